// pdehost's command line: the bundles to load, the printer and its PPD, the print settings to
// start from, the scripted user actions and where to write the final ticket.
#pragma once

#include <string>
#include <vector>

#include "platform/cf/CoreFoundation.h"
#include "platform/tolv/TolvSim.h"

namespace pdehost {

// One scripted user action, applied after the panels are open.
struct HostAction {
    enum Kind {
        kSetControl, // set a control as the user does: a field's text, a check box's state, a
                     // radio group's button, a popup's item, another control's value
        kClick,      // click a part of a control, holding the mouse for some time
        kType,       // type text into the focused control, key by key
        kCommand,    // process a command (HICommand) in the dialog window
        kAdvance,    // let time pass on the toolkit's clock (timers fire)
        kScrap,      // put text on the scrap (clipboard), for a later paste
        kWait,       // wait (wall clock, bounded) until a command posted by a worker arrives
        kRow,        // click (or double-click) a row of a data browser
    };
    Kind kind = kSetControl;
    OSType signature = 0;
    SInt32 id = 0;
    std::string value;  // kSetControl: the new value or text; kType: the keys (escapes
                        // decoded); kScrap: the text
    SInt16 part = 10;   // kClick: the part (10 button, 20 up arrow, 21 down arrow)
    double seconds = 0; // kClick: how long the mouse is held; kAdvance: the time; kWait: the
                        // bound
    UInt32 command = 0; // kCommand: the command; kWait: the command waited for
    std::string text;   // as given, for messages
    std::string window; // the title of the window the action goes to; empty: the dialog
    UInt32 row = 0;     // kRow: the row (from 0, in the list's order)
    UInt32 clicks = 1;  // kRow: 1 a click, 2 a double click
};

// One print settings item to place into the ticket before the panels are initialised.
struct HostSetting {
    std::string key;
    enum Type { kString, kInteger, kBoolean, kReal } type = kString;
    std::string text;
    SInt32 integer = 0;
    bool boolean = false;
    double real = 0;
};

struct HostOptions {
    std::vector<std::string> bundles;
    std::string ppd; // empty: the bundled sample PPD
    std::string printerName = "Vanta Zul-ii";
    std::string deviceURI = "ipp://localhost/printers/vanta";
    std::string settingsFile; // XML property list (a dictionary) of print settings items
    std::string servers;      // folder of simulated print servers; empty: the default
    std::vector<tolvsim::Fault> serverFaults; // faults of those servers for this run
    std::vector<HostSetting> settings;
    std::vector<HostAction> actions;
    // Answers to the modal dialogs, alerts and sheets the panels show, in order: kCommand (press
    // a button by its command) or kSetControl (set a control of the dialog).
    std::vector<HostAction> answers;
    std::string home;       // HOME for the run: where the per-user files live
    bool drawing = false;   // report what the dialog window's panes and open windows draw
    std::string ticketOut;  // write the final print settings ticket here
    bool sheet = false;     // the dialog is a sheet on a document window
    SInt16 windowTop = 200; // content top of the dialog window (free window)
    SInt16 windowLeft = 100;
    SInt32 orientation = 1;    // page format orientation: 1 portrait, 2 landscape, ...
    bool reinitialize = false; // a reinitialising Sync after Initialize
    int syncCount = 1;         // committing Syncs at the end
    bool help = false;
};

// The sample PPD that the host uses when none is given.
std::string DefaultPPDPath();

// Parses the arguments (without the program name). False, with a message, for an unknown
// option, a missing or malformed value, or no bundle (unless --help).
bool ParseArguments(const std::vector<std::string>& args, HostOptions& options, std::string& error);

// The keys of --type TEXT: the text with its escapes decoded: \b backspace, \< \> \^ \v the
// left, right, up and down arrow keys, \\ a backslash. False for another escape.
bool DecodeTypedKeys(const std::string& text, std::string& keys, std::string& error);

// "SIG:ID" (a four-character signature and a decimal id).
bool ParseControlID(const std::string& text, OSType& signature, SInt32& id, std::string& error);
// A four-character code.
bool ParseFourCharCode(const std::string& text, UInt32& code);
// A command of one to four characters, padded with blanks ("ok" is 'ok  ').
bool ParseCommandCode(const std::string& text, UInt32& code);
std::string FourCharCodeText(UInt32 code);

// The --help text: every option.
std::string HelpText();

} // namespace pdehost
