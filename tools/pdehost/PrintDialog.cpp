/*
 * Hosts PDE panels in a simulated print dialog and records what they do. RunDialog drives one
 * PrintDialog in a fixed order: Setup makes the print session from the PPD, fills the print
 * settings ticket and creates the dialog window with its Print button; Load turns each bundle into
 * a PanelRun; Start calls each panel's Prologue, Initialize and Open inside its own user pane;
 * ApplyActions plays the scripted actions while AnswerDialog answers any modal windows from the
 * answer list; Finish syncs, reads summaries and releases the panels; Collect gathers the ticket,
 * alerts, window moves and job data files into a DialogResult. FormatReport turns that result into
 * text.
 */
#include "tools/pdehost/PrintDialog.h"

#include "pdeutils/JobDataFile.h"
#include "pdeutils/PDEIdentity.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/hitoolbox/Sound.h"
#include "platform/tolv/TolvSim.h"
#include "tools/pdehost/ServerFaultOption.h"

#include <sys/stat.h>

#include "platform/quickdraw/QDDisplayList.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace pdehost {

namespace {

// Data items up to this size are shown in the report as they are.
constexpr CFIndex kShownDataBytes = 256;
constexpr OSType kPrintButtonSignature = 0x70646568; // 'pdeh'

// Callers own the returned string and release it after use.
CFStringRef MakeString(const std::string& text) {
    return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                   CFIndex(text.size()), kCFStringEncodingUTF8, false);
}

// Reads the whole file as bytes; false when it cannot be opened or a read error sets badbit, while
// an empty file gives true with no bytes.
bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Any format the property list parser reads is accepted; the list comes back immutable and owned
// by the caller, and the parser's own error object is dropped in favour of a one-line message
// naming the path.
CFPropertyListRef ReadPropertyList(const std::string& path, std::string& error) {
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        error = "cannot read " + path;
        return nullptr;
    }
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                                  CFIndex(bytes.size()));
    CFErrorRef cfError = nullptr;
    CFPropertyListRef list =
        data != nullptr ? CFPropertyListCreateWithData(kCFAllocatorDefault, data,
                                                       kCFPropertyListImmutable, nullptr, &cfError)
                        : nullptr;
    if (data != nullptr) {
        CFRelease(data);
    }
    if (cfError != nullptr) {
        CFRelease(cfError);
    }
    if (list == nullptr) {
        error = path + " is not a property list";
    }
    return list;
}

// Sends a user event of the given class and kind, carrying `data` as its direct object, to
// `target`; the result of creating or handling it.
OSStatus SendUserEvent(EventClass eventClass, EventKind kind, EventParamType type, ByteCount size,
                       const void* data, EventTargetRef target) {
    EventRef event = nullptr;
    // The event is marked as a user event and released after sending, whether or not a handler
    // took it; a failed create skips the send and returns its status.
    OSStatus status = CreateEvent(nullptr, eventClass, kind, 0, kEventAttributeUserEvent, &event);
    if (status == noErr) {
        SetEventParameter(event, kEventParamDirectObject, type, size, data);
        status = SendEventToEventTarget(event, target);
        ReleaseEvent(event);
    }
    return status;
}

// Whether a hit nobody handled went on as the control's command: the panels act on a control's
// command and may leave it to the system (-9874) afterwards, so the command's sending is what
// the action achieved.
bool ActedThroughCommand(ControlRef control, OSStatus hitStatus) {
    UInt32 command = 0;
    // Example: a hit returning -9874 on a button whose command is 'ok  ' counts as done, while the
    // same status on a control with command 0 stays a failure.
    return hitStatus == eventNotHandledErr && GetControlCommandID(control, &command) == noErr &&
           command != 0;
}

// Whether `control` or a control embedded in it sends `command` when hit.
bool SendsCommand(ControlRef control, UInt32 command) {
    UInt32 own = 0;
    if (GetControlCommandID(control, &own) == noErr && own == command) {
        return true;
    }
    UInt16 count = 0;
    // Searches depth-first, so from the window's root it reaches every embedded control;
    // subcontrol indexes start at 1.
    CountSubControls(control, &count);
    for (UInt16 index = 1; index <= count; ++index) {
        ControlRef sub = nullptr;
        if (GetIndexedSubControl(control, index, &sub) == noErr && SendsCommand(sub, command)) {
            return true;
        }
    }
    return false;
}

// Whether a pressed command nobody handled is one a button of the window sends: pressing it is
// what pressing that button achieves, and the panels may act on it and leave it to the system
// (-9874) afterwards, as with a hit.
bool ActedAsButtonCommand(WindowRef window, UInt32 command, OSStatus status) {
    ControlRef root = nullptr;
    // A command that no control of the window sends, such as one only a menu would give, keeps its
    // eventNotHandledErr status.
    return status == eventNotHandledErr && command != 0 && GetRootControl(window, &root) == noErr &&
           SendsCommand(root, command);
}

} // namespace

OSStatus PanelRun::StatusOf(const std::string& operation, OSStatus fallback) const {
    // Searches from the newest call, so the last of several calls of the same operation (several
    // Syncs, say) decides; `fallback` when the operation was never called.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (it->operation == operation) {
            return it->status;
        }
    }
    return fallback;
}

PrintDialog::PrintDialog(const HostOptions& options) : mOptions(options) {
    // An empty PPD path is resolved here, so Setup stats and opens a real file.
    if (mOptions.ppd.empty()) {
        mOptions.ppd = DefaultPPDPath();
    }
}

PrintDialog::~PrintDialog() {
    // Unhooks AnswerDialog, which Setup registered with this object as its refcon, before any
    // window is disposed.
    _SetModalResponder(nullptr, nullptr);
    if (mWindow != nullptr) {
        DisposeWindow(mWindow);
    }
    if (mParentWindow != nullptr) {
        DisposeWindow(mParentWindow);
    }
    if (mSession != nullptr) {
        PMRelease(mSession);
    }
    // The factory UUIDs are released only here; RunDialog nulls them in the copy it hands out.
    for (PanelRun& panel : mResult.panels) {
        ReleaseFactory(panel.factory);
    }
}

PMTicketRef PrintDialog::PrintSettings() const {
    // kPMNoTicket before Setup has made a session, or when making it failed.
    return mSession != nullptr ? PCSessionGetTicket(mSession, kPDE_PMPrintSettingsRef)
                               : kPMNoTicket;
}

void PrintDialog::PumpEvents() {
    _PumpEvents();
}

bool PrintDialog::Setup(std::string& error) {
    // HOME is set for the whole process before any panel runs, so the panels see the run's home
    // from their first call.
    if (!mOptions.home.empty()) {
        setenv("HOME", mOptions.home.c_str(), 1);
    }
    // Installed before any panel runs, so modal windows opened during Start are answered too.
    _SetModalResponder(AnswerDialog, this);
    for (const HostAction& action : mOptions.actions) {
        if (action.kind == HostAction::kWait) {
            // Each waited-for command's dispatch count is taken before any panel runs, so Wait
            // counts only dispatches of this run; e.g. 3 earlier dispatches mean the first --wait
            // for that command needs a 4th.
            mDispatchedBefore[action.command] = _CountDispatchedCommands(action.command);
        }
    }
    struct stat info;
    // The PPD must be a regular file; a directory or a missing path stops the run.
    if (stat(mOptions.ppd.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "no PPD file at " + mOptions.ppd;
        return false;
    }
    CFURLRef ppdURL = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(mOptions.ppd.c_str()),
        CFIndex(mOptions.ppd.size()), false);
    CFStringRef name = MakeString(mOptions.printerName);
    CFStringRef uri = MakeString(mOptions.deviceURI);
    OSStatus status = PCSessionCreateWithPPD(name, ppdURL, uri, &mSession);
    CFRelease(name);
    CFRelease(uri);
    if (ppdURL != nullptr) {
        CFRelease(ppdURL);
    }
    // mSession is cleared, so PrintSettings and the destructor never touch what a failed call may
    // have left there.
    if (status != noErr || mSession == nullptr) {
        mSession = nullptr;
        error = "cannot make a print session for the PPD " + mOptions.ppd + " (status " +
                std::to_string(status) + ")";
        return false;
    }

    // The page format, which tells the orientation.
    if (mOptions.orientation != 0) {
        // An orientation of 0 leaves the session's page format alone; otherwise a fresh page
        // format ticket carries just the orientation, and a failed create is passed over without a
        // message.
        PMTicketRef pageFormat = kPMNoTicket;
        if (PMTicketCreate(kCFAllocatorDefault, CFSTR("com.apple.print.PageFormatTicket"),
                           &pageFormat) == noErr) {
            PMTicketSetSInt32(pageFormat, CFSTR("pdehost"),
                              CFSTR("com.apple.print.PageFormat.PMOrientation"),
                              mOptions.orientation, false);
            PCSessionSetTicket(mSession, CFSTR("PMPageFormatTicket"), pageFormat);
            // The local reference is dropped once the session has been given the ticket.
            PMTicketRelease(pageFormat);
        }
    }
    if (!AddSettings(error)) {
        return false;
    }
    // Paths in the settings the run started from are not the run's own.
    NoteJobDataFiles();
    // Job data paths named by the starting settings are remembered in mPreloaded and the lists
    // cleared, so jobDataWritten only lists files named during the run and RemoveJobDataFiles
    // leaves the preloaded ones in place.
    mPreloaded = mResult.jobDataWritten;
    mResult.jobDataWritten.clear();
    mResult.jobDataNamed.clear();

    // Collect reports only alerts from this count on, so alerts shown earlier in the process are
    // skipped.
    mAlertsBefore = _CountAlerts();

    // The dialog window: a free document window, or a sheet on one.
    Rect bounds;
    bounds.left = mOptions.windowLeft;
    bounds.top = mOptions.windowTop;
    // The dialog's content is 620 x 460; e.g. the defaults top 200, left 100 give top 200, left
    // 100, bottom 660, right 720.
    bounds.right = SInt16(mOptions.windowLeft + 620);
    bounds.bottom = SInt16(mOptions.windowTop + 460);
    // For a sheet, mParentWindow is the document window and mWindow the sheet on it; windows made
    // before a failure are disposed by the destructor.
    if (mOptions.sheet) {
        if (CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds,
                            &mParentWindow) != noErr ||
            CreateNewWindow(kSheetWindowClass, kWindowStandardHandlerAttribute, &bounds,
                            &mWindow) != noErr ||
            ShowSheetWindow(mWindow, mParentWindow) != noErr) {
            error = "cannot make the dialog sheet";
            return false;
        }
    } else if (CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds,
                               &mWindow) != noErr) {
        error = "cannot make the dialog window";
        return false;
    }
    if (!AddPrintButton()) {
        error = "cannot make the dialog's Print button";
        return false;
    }
    return true;
}

// The dialog's default button, Print ('pdeh' 1), at the bottom right. Its command is counted:
// a pane refuses the click while its settings are invalid, and then no command comes.
bool PrintDialog::AddPrintButton() {
    Rect content;
    GetWindowBounds(mWindow, kWindowContentRgn, &content);
    Rect bounds;
    // Coordinates are local to the content; e.g. a 620 x 460 content gives right 600, left 520,
    // bottom 440, top 420.
    bounds.right = SInt16(content.right - content.left - 20);
    bounds.left = SInt16(bounds.right - 80);
    bounds.bottom = SInt16(content.bottom - content.top - 20);
    bounds.top = SInt16(bounds.bottom - 20);
    ControlRef button = nullptr;
    if (CreatePushButtonControl(mWindow, &bounds, CFSTR("Print"), &button) != noErr) {
        return false;
    }
    const ControlID id = {kPrintButtonSignature, 1};
    SetControlID(button, &id);
    // The button's press becomes kHICommandOK, which PrintCommandHandler counts; as default button
    // it is also what the fallback answer presses.
    SetControlCommandID(button, kHICommandOK);
    SetWindowDefaultButton(mWindow, button);
    static const EventTypeSpec command = {kEventClassCommand, kEventCommandProcess};
    // The handler sits on the dialog window and takes only command-process events.
    return InstallWindowEventHandler(mWindow, PrintCommandHandler, 1, &command, this, nullptr) ==
           noErr;
}

OSStatus PrintDialog::PrintCommandHandler(EventHandlerCallRef /*call*/, EventRef event,
                                          void* userData) {
    HICommand command{};
    // Any other command, or an event without an HICommand, goes on to the next handler; returning
    // noErr for OK ends its handling here.
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command) != noErr ||
        command.commandID != kHICommandOK) {
        return eventNotHandledErr;
    }
    ++static_cast<PrintDialog*>(userData)->mResult.printCommands;
    return noErr;
}

bool PrintDialog::AddSettings(std::string& error) {
    // Items from the settings file are set first, then the --setting items, so a --setting of the
    // same key is set after the file's value.
    PMTicketRef settings = PrintSettings();
    CFStringRef client = CFSTR("pdehost");
    if (!mOptions.settingsFile.empty()) {
        CFPropertyListRef list = ReadPropertyList(mOptions.settingsFile, error);
        if (list == nullptr) {
            return false;
        }
        // Only a top-level dictionary is accepted, and each key must be a string.
        if (CFGetTypeID(list) != CFDictionaryGetTypeID()) {
            CFRelease(list);
            error = mOptions.settingsFile + " does not hold a dictionary";
            return false;
        }
        auto dict = static_cast<CFDictionaryRef>(list);
        CFIndex count = CFDictionaryGetCount(dict);
        // CFDictionaryGetKeysAndValues fills two parallel arrays; an empty dictionary gives count
        // 0 and the loop does nothing.
        std::vector<const void*> keys(static_cast<size_t>(count)),
            values(static_cast<size_t>(count));
        CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
        // Stops at the first key that is not a string or that the ticket refuses; items set before
        // it stay in the ticket.
        for (CFIndex i = 0; i < count; ++i) {
            if (CFGetTypeID(keys[i]) != CFStringGetTypeID() ||
                PMTicketSetItem(settings, client, static_cast<CFStringRef>(keys[i]), values[i],
                                false) != noErr) {
                // The message is made while the list, which owns the key, is still there.
                error = mOptions.settingsFile + ": cannot put item " +
                        CFStringToUTF8(static_cast<CFStringRef>(keys[i])) + " into the ticket";
                CFRelease(list);
                return false;
            }
        }
        CFRelease(list);
    }
    for (const HostSetting& setting : mOptions.settings) {
        // Each setting's key is made and released per item, and the value stored with the type its
        // option named.
        CFStringRef key = MakeString(setting.key);
        OSStatus status = noErr;
        switch (setting.type) {
        case HostSetting::kInteger:
            status = PMTicketSetSInt32(settings, client, key, setting.integer, false);
            break;
        case HostSetting::kBoolean:
            status = PMTicketSetBoolean(settings, client, key, setting.boolean, false);
            break;
        case HostSetting::kReal: {
            // A real is wrapped in a double CFNumber, released once set.
            CFNumberRef number =
                CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, &setting.real);
            status = PMTicketSetCFNumber(settings, client, key, number, false);
            CFRelease(number);
            break;
        }
        case HostSetting::kString: {
            CFStringRef text = MakeString(setting.text);
            status = PMTicketSetCFString(settings, client, key, text, false);
            CFRelease(text);
            break;
        }
        }
        CFRelease(key);
        // As with the file, the first failing setting stops Setup, with the ticket's status in the
        // message.
        if (status != noErr) {
            error = "cannot put the setting " + setting.key + " into the ticket (status " +
                    std::to_string(status) + ")";
            return false;
        }
    }
    return true;
}

// A panel joins mResult.panels only when the bundle loaded and the interface was obtained; when
// the interface fails the factory UUIDs are freed here, since no PanelRun will hold them.
bool PrintDialog::Load(const std::string& bundlePath, std::string& error) {
    PanelRun panel;
    if (!LoadPDEBundle(bundlePath, panel.factory, error)) {
        return false;
    }
    if (!CreatePDEInterface(panel.factory, panel.intf, error)) {
        ReleaseFactory(panel.factory);
        return false;
    }
    mResult.panels.push_back(std::move(panel));
    return true;
}

// Every panel call is logged here in call order, then events are pumped so work the call queued
// (timers, posted commands) runs before the next call, and the ticket is rescanned for job data
// paths.
void PrintDialog::Call(PanelRun& panel, const char* operation, OSStatus status) {
    panel.calls.push_back({operation, status});
    PumpEvents();
    NoteJobDataFiles();
}

void PrintDialog::NoteJobDataFiles() {
    PMTicketRef settings = PrintSettings();
    CFArrayRef keys = nullptr;
    // The ticket's keys are read afresh on every scan; without keys the lists keep their last
    // values.
    if (PMTicketCopyKeys(settings, &keys) != noErr || keys == nullptr) {
        return;
    }
    std::vector<std::string> named;
    for (CFIndex i = 0; i < CFArrayGetCount(keys); ++i) {
        auto key = static_cast<CFStringRef>(CFArrayGetValueAtIndex(keys, i));
        CFStringRef path = nullptr;
        // A key counts when it starts with kJobDataKeyPrefix, its value is a string, and that path
        // was not already named by the starting settings.
        if (CFStringToUTF8(key).rfind(kJobDataKeyPrefix, 0) == 0 &&
            PMTicketGetCFString(settings, key, &path) == noErr && path != nullptr &&
            std::find(mPreloaded.begin(), mPreloaded.end(), CFStringToUTF8(path)) ==
                mPreloaded.end()) {
            named.push_back(CFStringToUTF8(path));
        }
    }
    CFRelease(keys);
    // jobDataWritten gathers every distinct path seen in the run in first-seen order, while
    // jobDataNamed holds only the paths of this scan; e.g. a panel names A, then replaces it by B:
    // written is A, B and named is B.
    auto& seen = mResult.jobDataWritten;
    for (const std::string& file : named) {
        if (std::find(seen.begin(), seen.end(), file) == seen.end()) {
            seen.push_back(file);
        }
    }
    mResult.jobDataNamed = std::move(named);
}

namespace {

void RemoveJobDataFilesIn(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        // Only paths starting with kJobDataFilePrefix are removed, so a ticket item naming any
        // other file leaves it in place.
        if (file.rfind(kJobDataFilePrefix, 0) == 0) {
            std::remove(file.c_str());
        }
    }
}

} // namespace

void RemoveJobDataFiles(const DialogResult& result) {
    // Every job data file the run named at any point.
    RemoveJobDataFilesIn(result.jobDataWritten);
}

void RemoveNamedJobDataFiles(const DialogResult& result) {
    // Only the files named at the last scan of the ticket.
    RemoveJobDataFilesIn(result.jobDataNamed);
}

void PrintDialog::Start() {
    // Per panel, in order: Retain, GetAPIVersion, Prologue, then only with a context a user pane
    // and Initialize, then only when initialised an optional reinitialising Sync and Open; a
    // failing step skips the panel's later steps but its calls stay logged for the report.
    for (PanelRun& panel : mResult.panels) {
        PlugInIntfVTable* table = panel.intf->vtable;
        Call(panel, "Retain", table->Retain(panel.intf));
        Call(panel, "GetAPIVersion", table->GetAPIVersion(panel.intf, &panel.version));

        CFStringRef kind = nullptr;
        CFStringRef title = nullptr;
        // Prologue is called directly rather than inside Call so its outputs can be read before
        // logging; the kind string is released here, the title is not.
        OSStatus status = table->Prologue(&panel.context, &panel.creator, &kind, &title,
                                          &panel.maxWidth, &panel.maxHeight);
        if (status == noErr) {
            panel.kind = CFStringToUTF8(kind);
            panel.title = CFStringToUTF8(title); // the panel's own; not released here
        }
        if (kind != nullptr) {
            CFRelease(kind);
        }
        Call(panel, "Prologue", status);
        if (status != noErr || panel.context == nullptr) {
            continue;
        }

        // The panel's user pane, centred at the top of the dialog's content.
        Rect content;
        GetWindowBounds(mWindow, kWindowContentRgn, &content);
        int width = content.right - content.left;
        // Sizes are capped at 4000 so the pane rectangle fits SInt16; e.g. a 620 content and a 400
        // pane give left 110, right 510, top 20, bottom 20 plus the height.
        int paneWidth = int(std::min<UInt32>(panel.maxWidth, 4000));
        int paneHeight = int(std::min<UInt32>(panel.maxHeight, 4000));
        Rect pane;
        // A pane wider than the content starts at 0 and runs past the right edge.
        pane.left = SInt16(width > paneWidth ? (width - paneWidth) / 2 : 0);
        pane.top = 20;
        pane.right = SInt16(pane.left + paneWidth);
        pane.bottom = SInt16(pane.top + paneHeight);
        // kControlSupportsEmbedding lets the panel embed its controls in the pane; the status is
        // not checked before Initialize receives the pane.
        CreateUserPaneControl(mWindow, &pane, kControlSupportsEmbedding, &panel.userPane);

        status = table->Initialize(panel.context, &panel.flags, nullptr, panel.userPane, mSession);
        Call(panel, "Initialize", status);
        // Only initialised panels are later synced, summarised and closed by Finish.
        panel.initialized = status == noErr;
        if (!panel.initialized) {
            continue;
        }
        if (mOptions.reinitialize) {
            Call(panel, "Sync(reinitialise)", table->Sync(panel.context, mSession, true));
        }
        Call(panel, "Open", table->Open(panel.context));
    }
}

bool PrintDialog::ApplyActions(std::string& error) {
    // Actions run in order and the run stops at the first one that cannot be applied at all; a
    // status the panels return is only recorded.
    for (const HostAction& action : mOptions.actions) {
        WindowRef window = mWindow;
        if (!action.window.empty()) {
            CFStringRef title = MakeString(action.window);
            // The window is looked up by title among the visible windows for each action, so an
            // action can reach a window an earlier action opened.
            window = _FindVisibleWindow(title);
            CFRelease(title);
            if (window == nullptr) {
                error = "no visible window \"" + action.window + "\" (action " + action.text + ")";
                return false;
            }
        }
        // Beeps are counted across the action and the pump after it, so a refusal that beeps while
        // the queued events run is charged to this action.
        const UInt32 beepsBefore = _SysBeepCount();
        if (!ApplyAction(action, window, mResult.actions, error)) {
            return false;
        }
        PumpEvents();
        // Each successful ApplyAction appends exactly one log entry, which back() reaches.
        mResult.actions.back().beeps = _SysBeepCount() - beepsBefore;
    }
    return true;
}

void PrintDialog::Finish() {
    // Runs for every loaded panel, even one that failed in Start: Sync, GetSummaryText and Close
    // only when initialised, Terminate whenever there is a context, and the two Releases always.
    for (PanelRun& panel : mResult.panels) {
        PlugInIntfVTable* table = panel.intf->vtable;
        if (panel.context != nullptr && panel.initialized) {
            // syncCount committing Syncs (false: not reinitialising); with a count of 0 none runs.
            for (int i = 0; i < mOptions.syncCount; ++i) {
                Call(panel, "Sync", table->Sync(panel.context, mSession, false));
            }
            CFArrayRef titles = nullptr;
            CFArrayRef values = nullptr;
            OSStatus status = table->GetSummaryText(panel.context, &titles, &values);
            if (status == noErr && titles != nullptr && values != nullptr) {
                // Titles and values are paired by index up to the shorter array; e.g. 3 titles and
                // 2 values give 2 summary lines.
                CFIndex count = std::min(CFArrayGetCount(titles), CFArrayGetCount(values));
                for (CFIndex i = 0; i < count; ++i) {
                    panel.summary.emplace_back(
                        CFStringToUTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(titles, i))),
                        CFStringToUTF8(
                            static_cast<CFStringRef>(CFArrayGetValueAtIndex(values, i))));
                }
            }
            if (titles != nullptr) {
                CFRelease(titles);
            }
            if (values != nullptr) {
                CFRelease(values);
            }
            Call(panel, "GetSummaryText", status);
            Call(panel, "Close", table->Close(panel.context));
        }
        if (panel.context != nullptr) {
            Call(panel, "Terminate", table->Terminate(panel.context, noErr));
            // Cleared so the context is not used after Terminate.
            panel.context = nullptr;
        }
        // One Release for the Retain, one for the reference QueryInterface handed out.
        PlugInIntf* intf = panel.intf;
        // Release takes the pointer by address and may change it, so each call gets a fresh copy
        // of panel.intf.
        Call(panel, "Release", table->Release(&intf));
        intf = panel.intf;
        Call(panel, "Release", table->Release(&intf));
        panel.intf = nullptr;
    }
}

bool PrintDialog::Collect(std::string& error) {
    if (mWindow != nullptr) {
        GetWindowBounds(mWindow, kWindowContentRgn, &mResult.windowBounds);
        mResult.windowMoves.clear();
        // Each recorded move is the new top left as (h, v); FormatReport shows the last one's v as
        // the top.
        for (ItemCount i = 0; i < _CountWindowMoves(mWindow); ++i) {
            Point topLeft;
            if (_GetWindowMove(mWindow, i, &topLeft) == noErr) {
                mResult.windowMoves.emplace_back(topLeft.h, topLeft.v);
            }
        }
    }
    mResult.alerts.clear();
    // Only alerts from after Setup are reported; one whose record cannot be copied is left out.
    for (ItemCount i = mAlertsBefore; i < _CountAlerts(); ++i) {
        CFStringRef message = nullptr;
        if (_CopyAlertRecord(i, nullptr, &message, nullptr, nullptr) == noErr) {
            mResult.alerts.push_back(CFStringToUTF8(message));
            CFRelease(message);
        }
    }
    PMTicketRef settings = PrintSettings();
    // ticketXML is the full ticket and what --ticket-out writes; when no item is shortened the
    // report shows the same text.
    CFDataRef xml = PCTicketCreateXMLData(settings);
    if (xml != nullptr) {
        mResult.ticketXML.assign(reinterpret_cast<const char*>(CFDataGetBytePtr(xml)),
                                 size_t(CFDataGetLength(xml)));
        CFRelease(xml);
    }
    // For the report: data items longer than kShownDataBytes (the parsed PPD's saved state) by
    // their size, so that the settings stay readable.
    mResult.ticketShown = mResult.ticketXML;
    mResult.ticketItemsShortened = 0;
    // E.g. a data item of 4096 bytes is replaced in the copy by the string "(4096 bytes of data)"
    // and the copy re-serialised; if that fails ticketShown keeps the full XML.
    if (CFDictionaryRef items = PCTicketCreatePropertyList(settings)) {
        CFMutableDictionaryRef shown = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, items);
        CFIndex count = CFDictionaryGetCount(items);
        std::vector<const void*> itemKeys(static_cast<size_t>(count));
        std::vector<const void*> itemValues(static_cast<size_t>(count));
        CFDictionaryGetKeysAndValues(items, itemKeys.data(), itemValues.data());
        for (CFIndex i = 0; i < count; ++i) {
            CFTypeRef value = itemValues[size_t(i)];
            if (CFGetTypeID(value) == CFDataGetTypeID() &&
                CFDataGetLength(static_cast<CFDataRef>(value)) > kShownDataBytes) {
                std::string note = "(" +
                                   std::to_string(CFDataGetLength(static_cast<CFDataRef>(value))) +
                                   " bytes of data)";
                CFStringRef text = MakeString(note);
                CFDictionarySetValue(shown, itemKeys[size_t(i)], text);
                CFRelease(text);
                ++mResult.ticketItemsShortened;
            }
        }
        if (mResult.ticketItemsShortened > 0) {
            if (CFDataRef data = CFPropertyListCreateXMLData(kCFAllocatorDefault, shown)) {
                mResult.ticketShown.assign(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                                           size_t(CFDataGetLength(data)));
                CFRelease(data);
            }
        }
        CFRelease(shown);
        CFRelease(items);
    }

    CFArrayRef keys = nullptr;
    // Each job data key gives one JobDataFile read through ReadJobDataFile; a non-string value
    // gives an entry with the key and an error only.
    if (PMTicketCopyKeys(settings, &keys) == noErr && keys != nullptr) {
        for (CFIndex i = 0; i < CFArrayGetCount(keys); ++i) {
            auto key = static_cast<CFStringRef>(CFArrayGetValueAtIndex(keys, i));
            std::string name = CFStringToUTF8(key);
            if (name.rfind(kJobDataKeyPrefix, 0) != 0) {
                continue;
            }
            CFStringRef path = nullptr;
            if (PMTicketGetCFString(settings, key, &path) == noErr && path != nullptr) {
                mResult.jobData.push_back(ReadJobDataFile(name, CFStringToUTF8(path)));
            } else {
                JobDataFile file;
                file.key = name;
                file.error = "the item is not a path";
                mResult.jobData.push_back(file);
            }
        }
        CFRelease(keys);
    }
    if (!mOptions.ticketOut.empty()) {
        // The full ticket, not the shortened one, is written; the stream is checked after close,
        // so a failed final flush is reported too.
        std::ofstream out(mOptions.ticketOut, std::ios::binary | std::ios::trunc);
        out << mResult.ticketXML;
        out.close();
        if (!out) {
            error = "cannot write the ticket to " + mOptions.ticketOut;
            return false;
        }
    }
    return true;
}

bool PrintDialog::ApplyAction(const HostAction& action, WindowRef window, std::vector<PDECall>& log,
                              std::string& error) {
    // Logs one entry under the option's name followed by the action's text, quoted when it holds
    // control bytes.
    auto record = [&log, &action](const char* option, OSStatus status) {
        log.push_back({std::string(option) + " " + LineText(action.text), status});
    };
    // Command, type, advance, wait and scrap actions need no control and finish in this switch;
    // set, click and row actions look up their control below. False means the action could not be
    // applied at all (no control, a bad value); a status the panels return is only logged.
    switch (action.kind) {
    case HostAction::kCommand: {
        HICommand command{};
        command.commandID = action.command;
        // The command is marked as coming from the window and sent to the window's target, as a
        // button's press would be.
        command.attributes = kHICommandFromWindow;
        OSStatus status = SendUserEvent(kEventClassCommand, kEventCommandProcess, typeHICommand,
                                        sizeof(command), &command, GetWindowEventTarget(window));
        record("--press", ActedAsButtonCommand(window, action.command, status) ? noErr : status);
        return true;
    }
    case HostAction::kType: {
        OSStatus status = _TypeText(window, action.value.c_str());
        // paramErr from _TypeText means the text is not UTF-8; any other failure is taken as no
        // focused control.
        if (status != noErr) {
            error = "cannot type " + QuoteBytes(action.value) + ": " +
                    (status == paramErr ? "the text is not UTF-8"
                                        : "no control has the keyboard focus");
            return false;
        }
        record("--type", status);
        return true;
    }
    case HostAction::kAdvance:
        record("--advance", _AdvanceEventClock(action.seconds));
        return true;
    case HostAction::kWait:
        record("--wait", Wait(action));
        return true;
    case HostAction::kScrap: {
        ScrapRef scrap = nullptr;
        // The scrap is cleared and fetched again before the text goes in, so it holds only this
        // text flavour.
        OSStatus status = ClearCurrentScrap();
        if (status == noErr) {
            status = GetCurrentScrap(&scrap);
        }
        if (status == noErr) {
            status = PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone,
                                    Size(action.value.size()), action.value.data());
        }
        record("--scrap", status);
        return true;
    }
    case HostAction::kSetControl:
    case HostAction::kClick:
    case HostAction::kRow:
        break;
    }

    // The control's name in the SIG:ID form of the options, for messages.
    const std::string name = FourCharCodeText(action.signature) + ":" + std::to_string(action.id);
    ControlID id = {action.signature, action.id};
    ControlRef control = nullptr;
    if (GetControlByID(window, &id, &control) != noErr || control == nullptr) {
        error = "no control " + name + " in " +
                (action.window.empty() ? std::string("the dialog") : "\"" + action.window + "\"") +
                " (action " + LineText(action.text) + ")";
        return false;
    }
    // A row action needs its data browser control, so it is handled only after the lookup.
    if (action.kind == HostAction::kRow) {
        return ClickRow(action, control, log, error);
    }
    if (action.kind == HostAction::kClick) {
        record("--click", _ClickControl(control, action.part, action.seconds));
        return true;
    }

    ControlKind kind{};
    GetControlKind(control, &kind);
    if (kind.kind == kControlKindEditText || kind.kind == kControlKindEditUnicodeText) {
        // The field takes the focus, gets the text and loses the focus again, which is when a
        // pane checks what was typed.
        OSStatus status = _ClickControl(control, kControlEntireControl, 0);
        CFStringRef text = MakeString(action.value);
        if (status == noErr) {
            // The tag takes a CFStringRef by address, so the size is that of the pointer.
            status = SetControlData(control, kControlEntireControl, kControlEditTextCFStringTag,
                                    sizeof(text), &text);
        }
        CFRelease(text);
        if (status == noErr) {
            status = ClearKeyboardFocus(window);
        }
        record("--set", status);
        return true;
    }

    long long value = 0;
    const std::string& text = action.value;
    // The value must be a whole decimal number in SInt32 range with nothing after it; e.g. "3" and
    // "-1" pass, "3x", "" and "4294967296" fail.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        value < INT32_MIN || value > INT32_MAX) {
        error = "the control " + name + " takes a number, not " + QuoteBytes(text);
        return false;
    }
    OSStatus status = noErr;
    if (kind.kind == kControlKindCheckBox) {
        if (value != 0 && value != 1) {
            error = "the check box " + name + " takes 0 or 1, not " + text;
            return false;
        }
        // Clicked only when the value differs, so setting a check box to its current state sends
        // no hit.
        if (GetControl32BitValue(control) != value) {
            status = _ClickControl(control, kControlButtonPart, 0);
        }
    } else if (kind.kind == kControlKindRadioGroup) {
        UInt16 count = 0;
        ControlRef button = nullptr;
        CountSubControls(control, &count);
        // Buttons count from 1; e.g. a group of 3 takes 1 to 3.
        if (value < 1 || value > count ||
            GetIndexedSubControl(control, UInt16(value), &button) != noErr) {
            error = "the radio group " + name + " has no button " + text;
            return false;
        }
        status = _ClickControl(button, kControlButtonPart, 0);
    } else if (kind.kind == kControlKindPopupButton) {
        // Any failure to choose is reported as an item the popup does not have.
        status = _ChoosePopupItem(control, MenuItemIndex(value));
        if (status != noErr) {
            error = "the popup " + name + " has no item " + text;
            return false;
        }
    } else {
        // A control the user does not set directly: take the value and report the hit.
        SetControl32BitValue(control, SInt32(value));
        // The hit's status decides; a -9874 on a control with a command counts as done through
        // ActedThroughCommand.
        status = SendUserEvent(kEventClassControl, kEventControlHit, typeControlRef,
                               sizeof(control), &control, GetControlEventTarget(control));
        status = ActedThroughCommand(control, status) ? noErr : status;
    }
    record("--set", status);
    return true;
}

bool PrintDialog::ClickRow(const HostAction& action, ControlRef browser, std::vector<PDECall>& log,
                           std::string& error) {
    // Rows count from 0 in the list's order and the click goes to the first column's property;
    // clicks 2 makes a double click, whose status is logged.
    DataBrowserItemID item = kDataBrowserNoItem;
    DataBrowserPropertyID column = kDataBrowserItemNoProperty;
    if (_GetDataBrowserItemAtRow(browser, action.row, &item) != noErr ||
        GetDataBrowserTableViewColumnProperty(browser, 0, &column) != noErr) {
        error = "the list " + FourCharCodeText(action.signature) + ":" + std::to_string(action.id) +
                " has no row " + std::to_string(action.row);
        return false;
    }
    log.push_back(
        {"--row " + action.text, _ClickDataBrowserItem(browser, item, column, action.clicks, 0)});
    return true;
}

OSStatus PrintDialog::Wait(const HostAction& action) {
    const UInt32 command = action.command;
    // The dispatch count to reach: those before the run, plus those already waited for, plus one;
    // e.g. 2 before and one earlier --wait mean waiting for the 4th, so two waits for a command
    // need two dispatches.
    const ItemCount wanted = mDispatchedBefore[command] + mWaitedFor[command] + 1;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(action.seconds);
    // Events are pumped once first, so a command already posted is counted without waiting.
    _PumpEvents();
    while (_CountDispatchedCommands(command) < wanted) {
        std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
        if (left.count() <= 0) {
            return eventLoopTimedOutErr;
        }
        // Sleeps in slices of at most 0.1 s so the deadline is checked often; a bound of 0 times
        // out at once unless the command has already come.
        _WaitForEvents(std::min(left.count(), 0.1));
    }
    // Only a met wait counts, so after a timeout the next wait for that command expects the same
    // dispatch.
    ++mWaitedFor[command];
    return noErr;
}

Boolean PrintDialog::AnswerDialog(WindowRef window, void* refcon) {
    // Static entry for _SetModalResponder; the refcon is the PrintDialog that Setup registered.
    return static_cast<PrintDialog*>(refcon)->Answer(window);
}

namespace {

// How the report names a waiting window: its title, else its first line of text.
std::string DescribeWindow(WindowRef window) {
    // A window without a title is named by the text of its 'alrt' 1 static text; with neither it
    // shows as "".
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(window, &title);
    std::string text = CFStringToUTF8(title);
    if (title != nullptr) {
        CFRelease(title);
    }
    const ControlID firstLine = {0x616C7274 /* 'alrt' */, 1};
    ControlRef line = nullptr;
    CFStringRef message = nullptr;
    if (text.empty() && GetControlByID(window, &firstLine, &line) == noErr &&
        GetControlData(line, kControlEntireControl, kControlStaticTextCFStringTag, sizeof message,
                       &message, nullptr) == noErr) {
        text = CFStringToUTF8(message);
        CFRelease(message);
    }
    return "\"" + text + "\"";
}

} // namespace

// With no answer left the dialog's own cancel button is clicked, then its default button, so
// that the run cannot wait for ever; a window without such a button gets the command 'not!',
// then 'ok  '. `button` is the button to click, null for a command. False when both were tried.
bool PrintDialog::FallbackAnswer(WindowRef window, HostAction& answer, ControlRef& button) {
    static const struct {
        OSStatus (*button)(WindowRef, ControlRef*);
        UInt32 command;
        const char* name;
    } kSteps[] = {{GetWindowCancelButton, kHICommandCancel, "the cancel button"},
                  {GetWindowDefaultButton, kHICommandOK, "the default button"}};
    // The count is kept per window: a different window starts again at the cancel step.
    if (window != mFallbackWindow) {
        mFallbackWindow = window;
        mFallbacks = 0;
    }
    // After both steps this window gets no more answers and Answer returns false.
    if (mFallbacks >= 2) {
        return false;
    }
    const auto& step = kSteps[mFallbacks++];
    UInt32 command = step.command;
    button = nullptr;
    // A hidden or disabled button is not clicked; the step's command is sent to the window
    // instead.
    if (step.button(window, &button) == noErr && button != nullptr && IsControlVisible(button) &&
        IsControlEnabled(button)) {
        answer.kind = HostAction::kClick;
        // The text names the button's own command, which may differ from the step's.
        GetControlCommandID(button, &command);
        answer.text = std::string(step.name) + " " + FourCharCodeText(command);
    } else {
        button = nullptr;
        answer.kind = HostAction::kCommand;
        answer.command = command;
        answer.text = FourCharCodeText(command);
    }
    answer.text += " (no answer left)";
    return true;
}

bool PrintDialog::Answer(WindowRef window) {
    HostAction answer;
    ControlRef button = nullptr;
    // Scripted answers are used in order across all modal windows; only when they run out does the
    // fallback apply.
    if (mNextAnswer < mOptions.answers.size()) {
        answer = mOptions.answers[mNextAnswer++];
    } else if (!FallbackAnswer(window, answer, button)) {
        return false;
    }
    // The answer's place is taken first: a dialog it opens (an alert over the dialog) is
    // answered, and recorded, before this answer returns.
    const std::string name = DescribeWindow(window) + ": ";
    const UInt32 beepsBefore = _SysBeepCount();
    const size_t slot = mResult.dialogs.size();
    // Placeholder that keeps this answer's place; its text and status are replaced below.
    mResult.dialogs.push_back({name + "--answer " + answer.text, noErr});
    std::vector<PDECall> log;
    std::string error;
    bool applied = true;
    if (button != nullptr) {
        // A fallback button is clicked directly; any other answer goes through ApplyAction on the
        // modal window, so answers can name that dialog's controls.
        log.push_back({"--click " + answer.text, _ClickControl(button, kControlButtonPart, 0)});
    } else {
        applied = ApplyAction(answer, window, log, error);
    }
    if (!IsValidWindowPtr(window) || !IsWindowVisible(window)) {
        mFallbackWindow = nullptr; // closed: a later window made at its address is another one
    }
    // A failed ApplyAction is recorded with paramErr and its error text.
    if (applied && !log.empty()) {
        mResult.dialogs[slot] = {name + log.back().operation, log.back().status};
    } else {
        mResult.dialogs[slot] = {name + "--answer " + LineText(answer.text) + ": " + error,
                                 paramErr};
    }
    // Beeps during the answer, including any nested answers, are charged to it.
    mResult.dialogs[slot].beeps = _SysBeepCount() - beepsBefore;
    return true;
}

namespace {

std::string RectText(const Rect& r) {
    // In top, left, bottom, right order.
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) +
           "," + std::to_string(r.right);
}

std::string ColorText(const RGBColor& c) {
    char text[16];
    // Keeps the high byte of each 16-bit component; e.g. red 0xFFFF, green 0x8000, blue 0 give
    // #ff8000.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red >> 8, c.green >> 8, c.blue >> 8);
    return text;
}

// The text's face as words after a blank each ("" for plain text).
std::string FaceText(Style face) {
    static const std::pair<Style, const char*> kFaces[] = {
        {bold, "bold"},          {italic, "italic"},   {underline, "underline"},
        {condense, "condensed"}, {extend, "extended"},
    };
    std::string text;
    for (auto [bit, name] : kFaces) {
        // E.g. bold and italic together give " bold italic".
        text += (face & bit) != 0 ? std::string(" ") + name : "";
    }
    return text;
}

std::string DrawingLine(const qd::DisplayItem& item) {
    static const char* const kNames[] = {"frameRect",  "paintRect", "eraseRect",
                                         "invertRect", "frameOval", "paintOval",
                                         "line",       "text",      "image"};
    // Indexed by the op's value, so this order must match qd::Op's.
    std::string line = kNames[static_cast<int>(item.op)];
    switch (item.op) {
    case qd::Op::line:
        return line + " " + std::to_string(item.from.h) + "," + std::to_string(item.from.v) +
               " to " + std::to_string(item.to.h) + "," + std::to_string(item.to.v) + " " +
               ColorText(item.color);
    case qd::Op::text:
        return line + " " + QuoteBytes(item.text) + " at " + std::to_string(item.from.h) + "," +
               std::to_string(item.from.v) + " size " + std::to_string(item.size) + " " +
               ColorText(item.color) + FaceText(item.face);
    case qd::Op::image:
        return line + " " + item.image + " in " + RectText(item.rect);
    default:
        return line + " " + RectText(item.rect) + " " + ColorText(item.color);
    }
}

// What the window's controls draw, drawn afresh.
std::vector<std::string> WindowDrawingLines(WindowRef window) {
    CGrafPtr port = GetWindowPort(window);
    // The port's display list is cleared before DrawControls, so the lines hold only this redraw.
    qd::clearDisplayList(port);
    DrawControls(window);
    std::vector<std::string> lines;
    for (const qd::DisplayItem& item : qd::displayList(port)) {
        lines.push_back(DrawingLine(item));
    }
    return lines;
}

} // namespace

void PrintDialog::CollectDrawing() {
    mResult.drawing = WindowDrawingLines(mWindow);
    mResult.windowDrawings.clear();
    // The first call gives the count, the second fills; the resize keeps only what the second
    // reported.
    std::vector<WindowRef> windows(_GetVisibleWindows(nullptr, 0));
    windows.resize(_GetVisibleWindows(windows.data(), windows.size()));
    for (WindowRef window : windows) {
        // The dialog window is reported separately as result.drawing and its parent is left out.
        if (window != mWindow && window != mParentWindow) {
            mResult.windowDrawings.push_back({DescribeWindow(window), WindowDrawingLines(window)});
        }
    }
}

bool RunDialog(const HostOptions& options, DialogResult& result, std::string& error) {
    if (!options.servers.empty()) {
        // The server folder and faults are set before the dialog exists; faults stays in scope
        // until after the dialog is destroyed.
        tolvsim::SetServerFolder(options.servers);
    }
    ServerFaultsForRun faults(options.serverFaults);
    PrintDialog dialog(options);
    bool ok = dialog.Setup(error);
    // Loading stops at the first bundle that fails.
    for (size_t i = 0; ok && i < options.bundles.size(); ++i) {
        ok = dialog.Load(options.bundles[i], error);
    }
    if (ok) {
        dialog.Start();
        ok = dialog.ApplyActions(error);
        if (options.drawing) {
            dialog.CollectDrawing();
        }
        // The panels are closed and released whether or not every action could be applied.
        dialog.Finish();
    }
    // Collect runs only when every action applied, but the result, with every panel's calls, is
    // returned either way.
    if (ok) {
        ok = dialog.Collect(error);
    }
    result = dialog.Result();
    // The result outlives the dialog: the factories' identifiers are the dialog's to release.
    for (PanelRun& panel : result.panels) {
        // The copy's UUIDs are nulled so ReleaseFactory on the result does nothing; the dialog's
        // destructor releases the originals.
        panel.factory.factoryID = nullptr;
        panel.factory.typeID = nullptr;
    }
    return ok;
}

JobDataFile ReadJobDataFile(const std::string& key, const std::string& path) {
    // The file must be an array of alternating SInt32 site and data entries; e.g. [1, <ab>, 2,
    // <cd>] gives two records. An odd count records an error but the complete pairs are still
    // read.
    JobDataFile file;
    file.key = key;
    file.path = path;
    CFPropertyListRef list = ReadPropertyList(path, file.error);
    if (list == nullptr) {
        return file;
    }
    if (CFGetTypeID(list) != CFArrayGetTypeID()) {
        file.error = "the root is not an array";
        CFRelease(list);
        return file;
    }
    auto array = static_cast<CFArrayRef>(list);
    CFIndex count = CFArrayGetCount(array);
    if (count % 2 != 0) {
        file.error = "an odd number of entries";
    }
    for (CFIndex i = 0; i + 1 < count; i += 2) {
        CFTypeRef site = CFArrayGetValueAtIndex(array, i);
        CFTypeRef bytes = CFArrayGetValueAtIndex(array, i + 1);
        JobRecord record;
        if (CFGetTypeID(site) != CFNumberGetTypeID() ||
            !CFNumberGetValue(static_cast<CFNumberRef>(site), kCFNumberSInt32Type, &record.site) ||
            CFGetTypeID(bytes) != CFDataGetTypeID()) {
            // The index is the array position of the pair's first entry; this error replaces an
            // odd-count one and stops reading.
            file.error = "entry " + std::to_string(i) + " is not a (site, data) pair";
            break;
        }
        auto data = static_cast<CFDataRef>(bytes);
        record.bytes.assign(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                            size_t(CFDataGetLength(data)));
        file.records.push_back(record);
    }
    CFRelease(list);
    return file;
}

std::string QuoteBytes(const std::string& bytes) {
    // Common escapes by name, other control and non-ASCII bytes as \xHH; e.g. a tab and byte 0xE9
    // give "\t\xE9".
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (unsigned char c : bytes) {
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
    return out;
}

std::string LineText(const std::string& text) {
    // Text with a control byte (below 0x20, or 0x7F) is quoted so the report line stays one line;
    // other text, UTF-8 included, is shown as is.
    const bool control = std::any_of(text.begin(), text.end(),
                                     [](unsigned char c) { return c < 0x20 || c == 0x7F; });
    return control ? QuoteBytes(text) : text;
}

namespace {

void FormatDrawing(std::ostream& out, const std::string& window,
                   const std::vector<std::string>& lines) {
    out << "\nDrawing of " << window << ":\n";
    if (lines.empty()) {
        out << "  (nothing)\n";
    }
    for (const std::string& line : lines) {
        out << "  " << line << "\n";
    }
}

// The end of an action's or answer's line: how many beeps it caused, so that a refusal shows.
std::string BeepsText(const PDECall& call) {
    return "; beeps: " + std::to_string(call.beeps);
}

} // namespace

std::string FormatReport(const HostOptions& options, const DialogResult& result) {
    // Sections come in a fixed order and empty ones are left out, except the ticket, which is
    // always printed.
    std::ostringstream out;
    std::string ppd = options.ppd.empty() ? DefaultPPDPath() : options.ppd;
    out << "Printer \"" << options.printerName << "\" with PPD " << ppd << "\n";
    for (const PanelRun& panel : result.panels) {
        out << "\n== " << panel.factory.path << " (" << panel.factory.identifier << ", factory "
            << panel.factory.factoryName << ")\n";
        for (const PDECall& call : panel.calls) {
            out << "  " << call.operation << " -> " << call.status;
            // Details are added only for a successful GetAPIVersion or Prologue, and a note for a
            // failed Initialize.
            if (call.operation == "GetAPIVersion" && call.status == noErr) {
                out << ": build " << panel.version.buildVersionMajor << "."
                    << panel.version.buildVersionMinor << ", base "
                    << panel.version.baseVersionMajor << "." << panel.version.baseVersionMinor;
            } else if (call.operation == "Prologue" && call.status == noErr) {
                out << ": creator '" << FourCharCodeText(panel.creator) << "', kind " << panel.kind
                    << ", title \"" << panel.title << "\", pane " << panel.maxWidth << " x "
                    << panel.maxHeight;
            } else if (call.operation == "Initialize" && call.status != noErr) {
                out << " (no panel for this printer)";
            }
            out << "\n";
        }
        if (panel.initialized) {
            out << "  Summary:";
            if (panel.summary.empty()) {
                out << " (no lines)";
            }
            out << "\n";
            for (const auto& [title, value] : panel.summary) {
                // A title that brings its own colon ("Chapter Starts:") is shown as it stands.
                const bool colon = !title.empty() && title.back() == ':';
                out << "    " << title << (colon ? " " : ": ") << value << "\n";
            }
        }
    }
    if (!result.actions.empty()) {
        out << "\nActions:\n";
        for (const PDECall& action : result.actions) {
            out << "  " << action.operation << " -> " << action.status
                << (action.status == eventNotHandledErr ? " (not handled)" : "")
                << (action.status == eventLoopTimedOutErr ? " (timed out)" : "")
                << BeepsText(action) << "\n";
        }
    }
    if (!result.dialogs.empty()) {
        out << "\nDialogs answered:\n";
        for (const PDECall& answer : result.dialogs) {
            out << "  " << answer.operation << " -> " << answer.status << BeepsText(answer) << "\n";
        }
    }
    if (options.drawing) {
        FormatDrawing(out, "the dialog window", result.drawing);
        for (const WindowDrawing& window : result.windowDrawings) {
            FormatDrawing(out, "the window " + window.title, window.lines);
        }
    }
    if (!result.alerts.empty()) {
        out << "\nAlerts:\n";
        for (const std::string& alert : result.alerts) {
            out << "  " << alert << "\n";
        }
    }
    if (result.printCommands > 0) {
        out << "\nPrint pressed: " << result.printCommands << "\n";
    }
    if (!result.windowMoves.empty()) {
        // Moves are (h, v) pairs, so second is the last top.
        out << "\nDialog window moved " << result.windowMoves.size() << " times, to top "
            << result.windowMoves.back().second << "\n";
    }
    out << "\n== Print settings ticket\n";
    if (result.ticketItemsShortened > 0) {
        out << "(data items longer than " << kShownDataBytes
            << " bytes are shown by their size; --ticket-out writes the ticket in full)\n";
    }
    out << result.ticketShown;
    // The ticket's text is ended with a newline when it lacks one, so the next section starts on
    // its own line.
    if (!result.ticketShown.empty() && result.ticketShown.back() != '\n') {
        out << "\n";
    }
    for (const JobDataFile& file : result.jobData) {
        out << "\n== Job data " << file.key << " = " << file.path << "\n";
        if (!file.error.empty()) {
            out << "  error: " << file.error << "\n";
        }
        for (const JobRecord& record : file.records) {
            out << "  site " << record.site << ": " << QuoteBytes(record.bytes) << "\n";
        }
    }
    return out.str();
}

} // namespace pdehost
