// PrintDialog: the host's stand-in for the print dialog. It makes a print session for a printer
// with the given PPD, the dialog window and one user pane per panel, loads the PDE bundles and
// drives their ten operations in the dialog's order, applies scripted user actions and collects
// what the panels produced: summary lines, the print settings ticket and the job-data records.
//
// Tests use it directly (RunDialog, or the steps one by one); pdehost's main formats its result.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/hitoolbox/HeadlessHost.h"
#include "plugins/common/PDEPluginInterface.h"
#include "tools/pdehost/HostOptions.h"
#include "tools/pdehost/PDEBundleLoader.h"

namespace pdehost {

// One call of a PDE operation and its status.
struct PDECall {
    std::string operation;
    OSStatus status = noErr;
    UInt32 beeps = 0; // the beeps (SysBeep) a scripted action or dialog answer caused
};

struct PanelRun {
    PDEBundleFactory factory;
    PlugInIntf* intf = nullptr;
    PMPDEContext context = nullptr;
    ControlRef userPane = nullptr;
    std::vector<PDECall> calls;
    PMPlugInAPIVersion version{};
    OSType creator = 0;
    std::string kind;
    std::string title;
    UInt32 maxWidth = 0;
    UInt32 maxHeight = 0;
    PMPDEFlags flags = 0;
    bool initialized = false; // Initialize returned 0: the panel is shown in the dialog
    std::vector<std::pair<std::string, std::string>> summary;

    // The status of the last call of `operation`; `fallback` when it was not called.
    OSStatus StatusOf(const std::string& operation, OSStatus fallback = 1) const;
};

struct JobRecord {
    SInt32 site = 0;
    std::string bytes;
};

// A job-data file named in the print settings ticket.
struct JobDataFile {
    std::string key;
    std::string path;
    std::vector<JobRecord> records;
    std::string error; // why the file could not be read as a record list
};

// --drawing: what a window's controls draw, one line per item.
struct WindowDrawing {
    std::string title;
    std::vector<std::string> lines;
};

struct DialogResult {
    std::vector<PanelRun> panels;
    std::vector<PDECall> actions; // each action and its event's status
    int printCommands = 0; // 'ok  ' commands the Print button sent (a pane may refuse the click)
    std::vector<std::string> alerts;  // the message of each alert shown during the run, in order
    std::vector<PDECall> dialogs;     // each answer given to a waiting dialog, alert or sheet
    std::vector<std::string> drawing; // --drawing: what the panes draw, one line per item
    // --drawing: every other visible window a panel opened (its windows, sheets, dialogs), in
    // the order they were made.
    std::vector<WindowDrawing> windowDrawings;
    std::vector<std::pair<SInt16, SInt16>> windowMoves; // (left, top) of each move, in order
    Rect windowBounds{0, 0, 0, 0};                      // final content bounds
    std::string ticketXML;   // the print settings ticket as an XML property list
    std::string ticketShown; // the same with long data items replaced by their size
    int ticketItemsShortened = 0;
    std::vector<JobDataFile> jobData;
    // Every job-data file the ticket named after some call, in order (earlier Syncs' files are
    // no longer named at the end). For tests that clean up after themselves.
    std::vector<std::string> jobDataWritten;
    // The run's own job-data files the ticket names after the last call (not those of the
    // settings the run started from).
    std::vector<std::string> jobDataNamed;
};

class PrintDialog {
public:
    explicit PrintDialog(const HostOptions& options);
    ~PrintDialog();
    PrintDialog(const PrintDialog&) = delete;
    PrintDialog& operator=(const PrintDialog&) = delete;

    // The print session and its tickets, and the dialog window. False with a message when the
    // PPD or a settings file cannot be used.
    bool Setup(std::string& error);
    // Loads a bundle and gets its PDE interface.
    bool Load(const std::string& bundlePath, std::string& error);
    // Retain, GetAPIVersion, Prologue, Initialize (and a reinitialising Sync when asked), Open.
    void Start();
    // The scripted actions, in order. False with a message for a control that is not there or a
    // value that does not fit it.
    bool ApplyActions(std::string& error);
    // The committing Syncs, GetSummaryText, Close, Terminate and the Releases.
    void Finish();
    // Ticket, job data and window state; then writes --ticket-out. False when that file cannot
    // be written.
    bool Collect(std::string& error);
    // Draws the controls of the dialog window and of every other visible window afresh and
    // keeps what they drew as text lines.
    void CollectDrawing();

    PMPrintSession Session() const { return mSession; }
    PMTicketRef PrintSettings() const;
    WindowRef Window() const { return mWindow; }
    DialogResult& Result() { return mResult; }

    // Adds the job-data files the ticket names now to the result's jobDataWritten (done after
    // every call the dialog makes; tests that call the operations themselves call it too).
    void NoteJobDataFiles();

    // Reads the pending events of the main queue and dispatches them.
    static void PumpEvents();

private:
    void Call(PanelRun& panel, const char* operation, OSStatus status);
    bool AddPrintButton();
    static OSStatus PrintCommandHandler(EventHandlerCallRef call, EventRef event, void* userData);
    bool AddSettings(std::string& error);
    // Applies the action in `window`, logging it in `log`.
    bool ApplyAction(const HostAction& action, WindowRef window, std::vector<PDECall>& log,
                     std::string& error);
    OSStatus Wait(const HostAction& action);
    // Clicks the action's row of a data browser.
    bool ClickRow(const HostAction& action, ControlRef browser, std::vector<PDECall>& log,
                  std::string& error);
    // The modal responder: plays the next --answer in the waiting window.
    static Boolean AnswerDialog(WindowRef window, void* refcon);
    bool Answer(WindowRef window);
    bool FallbackAnswer(WindowRef window, HostAction& answer, ControlRef& button);

    HostOptions mOptions;
    PMPrintSession mSession = nullptr;
    WindowRef mWindow = nullptr;
    WindowRef mParentWindow = nullptr;   // the document window a sheet belongs to
    std::vector<std::string> mPreloaded; // job-data paths in the settings the run started from
    ItemCount mAlertsBefore = 0;         // alerts of the process before the dialog was set up
    size_t mNextAnswer = 0;
    WindowRef mFallbackWindow = nullptr; // the dialog answered without script, and how often
    int mFallbacks = 0;
    std::map<UInt32, ItemCount> mDispatchedBefore; // per --wait command, at Setup
    std::map<UInt32, ItemCount> mWaitedFor;        // per --wait command, the arrivals taken
    DialogResult mResult;
};

// Setup, Load every bundle, Start, ApplyActions, Finish, Collect. False with a message when
// the dialog could not run (the result holds what was done until then).
bool RunDialog(const HostOptions& options, DialogResult& result, std::string& error);

// Reads a job-data file: an XML property list whose root array holds (site, bytes) pairs.
JobDataFile ReadJobDataFile(const std::string& key, const std::string& path);

// Removes the job-data files of the run (jobDataWritten); tests call this.
void RemoveJobDataFiles(const DialogResult& result);
// Removes the run's job-data files the final ticket names (jobDataNamed): what pdehost does when
// it exits without handing the ticket, and with it the files, to its caller.
void RemoveNamedJobDataFiles(const DialogResult& result);

// The text report pdehost prints.
std::string FormatReport(const HostOptions& options, const DialogResult& result);

// A byte string as a double-quoted C-style literal (\n, \t, \", \\, \xNN for other bytes).
std::string QuoteBytes(const std::string& bytes);
// A text for a line of the report: as it stands, or quoted (QuoteBytes) when it holds a line
// break or another control character, which would otherwise split the line.
std::string LineText(const std::string& text);

} // namespace pdehost
