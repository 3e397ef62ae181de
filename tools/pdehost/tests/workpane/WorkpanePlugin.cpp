// Workpane: a small panel for the host's tests of panels with worker threads and dialogs, built
// as Gaugepane and Tintpane use the support library. Its pane holds the server-address pane,
// chasing arrows and a status area that it draws. When shown it looks its printer's address up
// in the per-user address list: with an address it starts a worker that reports its progress and
// its completion ('KWFe') to the window; without one it posts 'conf', which the address pane
// answers with the server-address dialog. An entered address ('IPcm') is stored in the list and
// starts the worker; a worker for an address that begins with "hang" waits until it is cancelled.
// The command 'tell' shows a two-line alert, 'askQ' the question (a dialog whose buttons send
// 'wkCL' and 'wkOK'), 'askD' the question with its Stop button disabled. The summary tells what
// happened.
#include "pdeutils/PrinterConnection.h"
#include "pdeutils/ProgressHandler.h"
#include "pdeutils/UI_ChasingArrows.h"
#include "pdeutils/UI_IPAddressPanel.h"
#include "pdeutils/UI_VYRAlert.h"
#include "pdeutils/VYRThread.h"
#include "pdeutils/VYRTolvanePrinterPList.h"
#include "platform/cf/CFStringUTF8.h"
#include "plugins/common/PDEInterface.h"
#include "plugins/common/PDEPanel.h"
#include "plugins/common/PDEPluginIdentity.h"

#include <chrono>
#include <memory>
#include <new>
#include <string>
#include <thread>

namespace {

// The event class that WorkHandler posts progress under and that BuildPane registers for, followed
// by the command codes that HandleCommand and HandleQuestion match.
constexpr UInt32 kEventClassWork = 0x4B575049;     // 'KWPI'
constexpr UInt32 kTellCommand = 0x74656C6C;        // 'tell'
constexpr UInt32 kAskCommand = 0x61736B51;         // 'askQ'
constexpr UInt32 kAskDisabledCommand = 0x61736B44; // 'askD'
constexpr UInt32 kStopCommand = 0x776B434C;        // 'wkCL'
constexpr UInt32 kGoOnCommand = 0x776B4F4B;        // 'wkOK'

// Turns each progress call from the worker into a window event of class kEventClassWork, carrying
// the progress kind and the step, so that all UI work happens on the main thread in
// HandleProgress.
class WorkHandler : public ProgressHandler {
public:
    using ProgressHandler::ProgressHandler;
    void done() { postCommand(kCompletionCommand); }

protected:
    OSStatus startImp(ProgressArg a, ProgressArg, ProgressArg) override {
        return postProgress(kEventClassWork, kProgressStart, UInt32(a));
    }
    OSStatus endImp(ProgressArg a, ProgressArg, ProgressArg) override {
        return postProgress(kEventClassWork, kProgressEnd, UInt32(a));
    }
    OSStatus updateImp(ProgressArg a, ProgressArg, ProgressArg) override {
        return postProgress(kEventClassWork, kProgressUpdate, UInt32(a));
    }
    // For errors the step is taken from the second argument, and the first argument travels as an
    // extra UInt32 parameter of the event.
    OSStatus errorImp(ProgressArg a, ProgressArg b, ProgressArg, ProgressArg) override {
        UInt32 error = UInt32(a);
        return postProgress(kEventClassWork, kProgressError, UInt32(b), &error);
    }
    OSStatus initImp() override { return noErr; }
};

// The "query": the length of the address, reported in steps. The result is read by the main
// thread only after 'KWFe'.
class WorkThread : public VYRThread {
public:
    // The handler is not owned here. The panel owns it, and DeleteModel and StartWorker destroy
    // the thread before the handler is reset or freed.
    WorkThread(std::string address, WorkHandler* handler)
        : VYRThread(nullptr, false), mAddress(std::move(address)), mHandler(handler) {}
    // Cancelling in the destructor means that resetting the owning unique_ptr also stops a worker
    // that is still waiting on a "hang" address.
    ~WorkThread() override { cancel(); }
    void threadProc(void*) override {
        // If the start report cannot be posted, the worker ends early and mResult keeps 0.
        if (mHandler->startProgress(kProgressConnecting) != noErr) {
            return;
        }
        while (mAddress.rfind("hang", 0) == 0 && !mHandler->isCancelled()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        mResult = mAddress.size();
        mHandler->updateProgress(kProgressProcessingStatus);
        mHandler->endProgress(5);
    }
    // A cancel is routed to the handler, and its isCancelled is what the wait loop in threadProc
    // polls.
    void cancelProc() override { mHandler->user_cancel(); }
    // Posts the completion command, which HandleCommand accepts only while the handler still
    // considers the event current.
    void threadDone(void*) override { mHandler->done(); }
    size_t Result() const { return mResult; }

private:
    std::string mAddress;
    WorkHandler* mHandler;
    size_t mResult = 0;
};

// The panel drives one worker at a time. BuildPane creates the controls and the window handler,
// ShowPane and the address pane's commands start workers, and the counters feed the summary.
class WorkpanePanel : public PDEPanel {
public:
    // Tearing down in the destructor stops the worker and removes the window handler before the
    // members they use are destroyed.
    ~WorkpanePanel() override { DeleteModel(); }

protected:
    OSStatus BuildModel(VYRJobTicket&, PrintSettingsTicket&) override { return BuildPane(); }
    // When a pane already exists it is kept as it is, so a rebuild does not create a second set of
    // controls.
    OSStatus RebuildModel(VYRJobTicket&, PrintSettingsTicket&) override {
        return mAddressPane ? OSStatus(noErr) : BuildPane();
    }
    OSStatus CommitModel(VYRJobTicket&, PrintSettingsTicket&) override { return noErr; }
    int GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value) override;
    // The address pane stands for the whole model. It is set first in BuildPane and cleared in
    // DeleteModel.
    bool HasModel() const override { return mAddressPane != nullptr; }
    void DeleteModel() override;
    void ShowPane() override;
    void HidePane() override {
        if (mAddressPane) {
            mAddressPane->hide();
        }
    }

private:
    OSStatus BuildPane();
    void StartWorker();
    void StoreAddress();
    void ShowStatus(const std::string& status);
    static OSStatus HandleEvent(EventHandlerCallRef, EventRef event, void* userData);
    OSStatus HandleProgress(EventRef event);
    OSStatus HandleCommand(EventRef event, UInt32 command);
    static void DrawStatus(ControlRef control, SInt16 part);
    void Ask(bool stopDisabled);
    static OSStatus HandleQuestion(EventHandlerCallRef, EventRef event, void* userData);
    // Every control and handler attaches to the window that owns the host's user pane.
    WindowRef Window() const { return GetControlOwner(mParentUserPane); }

    std::unique_ptr<UI_IPAddressPanel> mAddressPane;
    std::unique_ptr<UI_ChasingArrows> mArrows;
    // This handler is shared with the current WorkThread through a raw pointer, so it must outlive
    // that thread.
    std::unique_ptr<WorkHandler> mHandler;
    std::unique_ptr<WorkThread> mThread;
    // A user pane control whose draw procedure is DrawStatus. It is disposed in DeleteModel only
    // if its handle is still valid.
    ControlRef mStatusPane = nullptr;
    EventHandlerRef mHandlerRef = nullptr;
    std::string mStatus = "idle";
    // mReports and mStale count progress events of the current run and of earlier runs. The two
    // completion counters split completions the same way.
    int mReports = 0;
    int mStale = 0;
    int mCompletions = 0;
    int mStaleCompletions = 0;
    // Reset to 0 each time the question opens, so a question closed by anything other than its two
    // buttons leaves 0, which shows as empty text.
    UInt32 mQuestion = 0; // the command that closed the question
    WindowRef mQuestionWindow = nullptr;
    UInt32 mAlertResult = 0;
    // The index of the next summary line, from 0 to 8, kept between calls to GetSummaryLine.
    int mLine = 0;
};

// A four-character code as text; empty for 0.
std::string CodeText(UInt32 code) {
    // Takes bytes from the highest to the lowest (shifts 24, 16, 8, 0). code itself never changes,
    // so any nonzero code yields exactly four characters, and 0 yields an empty string.
    std::string text;
    for (int shift = 24; shift >= 0 && code != 0; shift -= 8) {
        text += char((code >> shift) & 0xFF);
    }
    return text;
}

// Reads the per-user list fresh on each call. enabled receives the printer's two-way flag, and the
// address is returned as UTF-8.
std::string AddressOf(CFStringRef printer, bool& enabled) {
    VYRTolvanePrinterPList list;
    enabled = list.getIPEnabled(printer);
    return CFStringToUTF8(list.Find(printer));
}

// Stacks three areas inside the user pane: the address pane from top+4 to top+84, the arrows from
// top+90 to top+110, and the status from top+116 to top+160, each inset 4 or 8 from the sides.
OSStatus WorkpanePanel::BuildPane() {
    Rect area;
    GetControlBounds(mParentUserPane, &area);
    CFStringRef printer = GetCurrentPrinterName(mSession);
    bool enabled = false;
    std::string address = AddressOf(printer, enabled);
    Rect paneBounds{SInt16(area.top + 4), SInt16(area.left + 4), SInt16(area.top + 84),
                    SInt16(area.right - 4)};
    mAddressPane = std::make_unique<UI_IPAddressPanel>(
        Window(), mParentUserPane, paneBounds, address.c_str(), printer, enabled, true, true);
    // When the address pane reports that it is invalid, the build stops before the arrows, the
    // handler, the status pane or the event handler exist.
    if (!mAddressPane->isValid()) {
        return 1;
    }
    Rect arrows{SInt16(area.top + 90), SInt16(area.left + 8), SInt16(area.top + 110),
                SInt16(area.right - 8)};
    mArrows =
        std::make_unique<UI_ChasingArrows>(Window(), arrows, false, mParentUserPane, true, nullptr);
    mHandler = std::make_unique<WorkHandler>(Window(), this);
    Rect status{SInt16(area.top + 116), SInt16(area.left + 8), SInt16(area.top + 160),
                SInt16(area.right - 8)};
    CreateUserPaneControl(Window(), &status, 0, &mStatusPane);
    EmbedControl(mStatusPane, mParentUserPane);
    // The static DrawStatus finds the panel again through this control reference.
    SetControlReference(mStatusPane, this);
    ControlUserPaneDrawUPP draw = DrawStatus;
    SetControlData(mStatusPane, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof draw,
                   &draw);
    // One handler serves both the worker's progress events and command processing for the whole
    // window.
    static const EventTypeSpec kEvents[] = {{kEventClassWork, kProgressEventKind},
                                            {kEventClassCommand, kEventCommandProcess}};
    return InstallWindowEventHandler(Window(), HandleEvent, 2, kEvents, this, &mHandlerRef);
}

// The order matters. The thread goes first, then the window handler so that no queued event
// reaches freed members, then the controls, and the progress handler last, because the thread used
// it.
void WorkpanePanel::DeleteModel() {
    mThread.reset(); // cancelled and joined before what it uses goes
    if (mHandlerRef != nullptr) {
        RemoveEventHandler(mHandlerRef);
        mHandlerRef = nullptr;
    }
    mArrows.reset();
    mAddressPane.reset();
    mHandler.reset();
    if (mStatusPane != nullptr && IsValidControlHandle(mStatusPane)) {
        DisposeControl(mStatusPane);
    }
    mStatusPane = nullptr;
}

// Two-way mode starts a worker at once. Otherwise, an empty address asks the address pane for one
// by posting 'conf'. When the mode is off and an address is present, nothing is started.
void WorkpanePanel::ShowPane() {
    if (!mAddressPane) {
        return;
    }
    mAddressPane->show();
    if (mAddressPane->isBidiMode()) {
        StartWorker();
        return;
    }
    if (*mAddressPane->getIPAddress() == '\0') {
        UI_IPAddressPanel::RequestAddress(Window()); // as Gaugepane does
    }
}

// The old thread is destroyed, which cancels it, before the handler is reset. HandleProgress and
// HandleCommand then rely on isCurrent to set apart events still queued from the earlier run.
void WorkpanePanel::StartWorker() {
    mThread.reset();
    mHandler->reset();
    mThread = std::make_unique<WorkThread>(mAddressPane->getIPAddress(), mHandler.get());
    // On failure the thread object stays in place but never reports, and only the status line
    // shows the failure.
    if (mThread->run() != noErr) {
        ShowStatus("no worker");
    }
}

// The address is saved together with the current two-way flag. If the address cannot be made into
// a platform string, nothing is stored.
void WorkpanePanel::StoreAddress() {
    VYRTolvanePrinterPList list;
    CFStringRef address =
        CFStringCreateWithCString(nullptr, mAddressPane->getIPAddress(), kCFStringEncodingUTF8);
    if (address != nullptr) {
        list.Add(GetCurrentPrinterName(mSession), address, mAddressPane->isBidiMode());
        list.Save();
        CFRelease(address);
    }
}

// Draw1Control redraws at once through DrawStatus, which reads mStatus, so mStatus must be set
// first.
void WorkpanePanel::ShowStatus(const std::string& status) {
    mStatus = status;
    Draw1Control(mStatusPane);
}

// Both event kinds must carry an HICommand direct object, and an event without one is passed on
// unhandled. The event class alone decides whether it is treated as progress or as a command.
OSStatus WorkpanePanel::HandleEvent(EventHandlerCallRef, EventRef event, void* userData) {
    auto* panel = static_cast<WorkpanePanel*>(userData);
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command) != noErr) {
        return eventNotHandledErr;
    }
    return GetEventClass(event) == kEventClassWork ? panel->HandleProgress(event)
                                                   : panel->HandleCommand(event, command.commandID);
}

// An event from an earlier run is swallowed with noErr and only counted, so its caption never
// reaches the arrows.
OSStatus WorkpanePanel::HandleProgress(EventRef event) {
    if (!mHandler->isCurrent(event)) {
        ++mStale;
        return noErr;
    }
    ++mReports;
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                      nullptr, &command);
    UInt32 step = 0;
    GetEventParameter(event, kProgressParamStep, typeUInt32, nullptr, sizeof step, nullptr, &step);
    // The step is turned into a caption, and the caller releases the string after handing it to
    // the arrows.
    CFStringRef text = ProgressHandler::getProgressString(step);
    mArrows->setCaption(text, false);
    if (text != nullptr) {
        CFRelease(text);
    }
    // The HICommand attributes carry the progress kind: the end kind hides the arrows, and every
    // other kind shows them.
    command.attributes == kProgressEnd ? mArrows->hide() : mArrows->show();
    return noErr;
}

OSStatus WorkpanePanel::HandleCommand(EventRef event, UInt32 command) {
    switch (command) {
    case kCompletionCommand:
        // A completion counts only when the event belongs to the current run and a thread exists
        // to read the result from.
        if (mHandler->isCurrent(event) && mThread) {
            ++mCompletions;
            ShowStatus("done, " + std::to_string(mThread->Result()) + " characters");
        } else {
            ++mStaleCompletions;
        }
        return noErr;
    case kAskCommand:
    case kAskDisabledCommand:
        Ask(command == kAskDisabledCommand);
        return noErr;
    case kAddressEnteredCommand:
        StoreAddress();
        StartWorker();
        return noErr;
    // A change of the two-way switch is saved but does not start a worker.
    case kBidiSwitchedCommand:
        StoreAddress();
        return noErr;
    case kTellCommand:
        // The alert blocks until it is answered, and its result code is kept for the summary's
        // "Alert" line.
        mAlertResult =
            UI_VYRAlert::TellUser("Workpane asks", "Go on?", kAlertSmallSecondLine, Window());
        return noErr;
    default:
        return eventNotHandledErr;
    }
}

// Opens the question window from the nib and runs it modally. RunAppModalLoopForWindow returns
// only after HandleQuestion quits the loop, and the window is then disposed. If the nib window
// cannot be created, nothing happens.
void WorkpanePanel::Ask(bool stopDisabled) {
    if (CreateWindowFromNib(mNibRef, CFSTR("Question"), &mQuestionWindow) != noErr) {
        return;
    }
    static const EventTypeSpec kCommand = {kEventClassCommand, kEventCommandProcess};
    InstallWindowEventHandler(mQuestionWindow, HandleQuestion, 1, &kCommand, this, nullptr);
    ControlRef stop = nullptr;
    // With askD the window's cancel button is disabled. If the window has no cancel button, the
    // question opens unchanged.
    if (stopDisabled && GetWindowCancelButton(mQuestionWindow, &stop) == noErr) {
        DisableControl(stop);
    }
    mQuestion = 0;
    ShowWindow(mQuestionWindow);
    RunAppModalLoopForWindow(mQuestionWindow);
    DisposeWindow(mQuestionWindow);
    mQuestionWindow = nullptr;
}

// The question's buttons close it; the standard commands do not.
OSStatus WorkpanePanel::HandleQuestion(EventHandlerCallRef, EventRef event, void* userData) {
    auto* panel = static_cast<WorkpanePanel*>(userData);
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                      nullptr, &command);
    // Commands other than the two buttons pass through so that the standard handling still
    // applies.
    if (command.commandID != kStopCommand && command.commandID != kGoOnCommand) {
        return eventNotHandledErr;
    }
    panel->mQuestion = command.commandID;
    HideWindow(panel->mQuestionWindow);
    QuitAppModalLoopForWindow(panel->mQuestionWindow);
    return noErr;
}

// Draws a frame and one line such as "Status: idle", placed 4 pixels from the left and 14 from the
// top of the control.
void WorkpanePanel::DrawStatus(ControlRef control, SInt16) {
    auto* panel = static_cast<WorkpanePanel*>(GetControlReference(control));
    Rect bounds;
    GetControlBounds(control, &bounds);
    FrameRect(&bounds);
    std::string line = "Status: " + panel->mStatus;
    MoveTo(SInt16(bounds.left + 4), SInt16(bounds.top + 14));
    DrawText(line.data(), 0, SInt16(line.size()));
}

// The host calls this repeatedly, and each call appends one title and value pair and returns 1.
// After the ninth line, or when there is no pane, it returns 0 and rewinds mLine so that the next
// summary starts from "Address" again.
int WorkpanePanel::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value) {
    static const char* const kTitles[] = {"Address", "Two-way",           "Reports",
                                          "Stale",   "Completions",       "Status",
                                          "Alert",   "Stale completions", "Question"};
    if (mLine >= 9 || !mAddressPane) {
        mLine = 0;
        return 0;
    }
    std::string text;
    switch (mLine) {
    case 0:
        text = mAddressPane->getIPAddress();
        break;
    case 1:
        text = mAddressPane->isBidiMode() ? "on" : "off";
        break;
    case 2:
        text = std::to_string(mReports);
        break;
    case 3:
        text = std::to_string(mStale);
        break;
    case 4:
        text = std::to_string(mCompletions);
        break;
    case 5:
        text = mStatus;
        break;
    case 6:
        text = CodeText(mAlertResult);
        break;
    case 7:
        text = std::to_string(mStaleCompletions);
        break;
    // Index 8 is the only case left, the "Question" line.
    default:
        text = CodeText(mQuestion);
    }
    CFStringAppendCString(title, kTitles[mLine], kCFStringEncodingUTF8);
    CFStringAppendCString(value, text.c_str(), kCFStringEncodingUTF8);
    ++mLine;
    return 1;
}

} // namespace

const PDEPluginIdentity gPDEPluginIdentity = {
    0x574F524B /* 'WORK' */,
    kVYRVendorPrefix ".print.pde.Workpane",
    "Workpane",
    420,
    170,
    false,
    false,
    false,
};

// With nothrow, a failed allocation returns null instead of throwing.
PDEPanel* CreatePDEPanel() {
    return new (std::nothrow) WorkpanePanel();
}

// The exported entry point forwards both arguments to the common factory.
PDE_EXPORT void* WorkpanePluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID) {
    return PDEPluginFactory(allocator, typeID);
}
