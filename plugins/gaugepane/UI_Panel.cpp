/*
 * Builds Gaugepane's pane inside the print dialog's user pane and drives the printer-info
 * refreshes. The constructor loads the nib window and moves its controls into the user pane. It
 * then creates the address pane and the display, and disposes of the loaded window. Show installs
 * a window event handler, then either refreshes with the stored address or asks for one. Command
 * events and control hits are routed to a refresh, a completion or the address handling. Each
 * refresh replaces the worker thread, and a completion is accepted only when the progress handler
 * reports it as current.
 */
#include "plugins/gaugepane/UI_Panel.h"

#include "pdeutils/ProgressHandler.h"
#include "pdeutils/UI_IPAddressPanel.h"
#include "plugins/gaugepane/PDEData.h"
#include "plugins/gaugepane/PrinterInfoProgressHandler.h"
#include "plugins/gaugepane/PrinterInfoThread.h"
#include "plugins/gaugepane/UI_PrinterInfo.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr OSType kUserSignature = 0x55736572;   // 'User'
constexpr OSType kArrowsSignature = 0x6172726F; // 'arro'
constexpr UInt32 kRefreshCommand = 0x63557064;  // 'cUpd'

ControlRef FindControl(WindowRef window, OSType signature, SInt32 id) {
    ControlID cid = {signature, id};
    ControlRef control = nullptr;
    // Returns null when the window has no control with this ID.
    return GetControlByID(window, &cid, &control) == noErr ? control : nullptr;
}

Rect BoundsOf(ControlRef control) {
    Rect r{0, 0, 0, 0};
    GetControlBounds(control, &r);
    return r;
}

} // namespace

UI_Panel::UI_Panel(IBNibRef nib, ControlRef userPane, PDEData* data)
    : mData(data), mUserPane(userPane) {
    mWindow = userPane != nullptr ? GetControlOwner(userPane) : nullptr;
    if (data == nullptr || data->PrinterName() == nullptr || nib == nullptr || mWindow == nullptr) {
        // mBuilt stays false, so ProjectPDE's MakeModel discards the pane.
        mLastStatus = paramErr;
        return;
    }
    // The name is retained before reset, so that mPrinterName is handed one reference of its own.
    CFRetain(data->PrinterName());
    mPrinterName.reset(data->PrinterName());
    WindowRef loaded = nullptr;
    mLastStatus = CreateWindowFromNib(nib, CFSTR("PDEMain"), &loaded);
    // In this case mLastStatus already holds the nib error.
    if (loaded == nullptr) {
        return;
    }
    Rect addressBounds;
    // The address pane is created only when the merge succeeds, and it takes the bounds of the
    // moved 'User' control.
    if (MergeEmbedUI(loaded, addressBounds)) {
        mIPPanel = std::make_unique<UI_IPAddressPanel>(mWindow, mUserPane, addressBounds, "",
                                                       mPrinterName.get(), false, true, false);
    }
    // The loaded window only serves as a template: the result pane and the arrows have already
    // been embedded in the user pane.
    DisposeWindow(loaded);
    // Building requires all three conditions: no nib error, an address pane, and that pane
    // reporting itself valid.
    mBuilt = mLastStatus == noErr && mIPPanel != nullptr && mIPPanel->isValid();
    if (mBuilt) {
        MakeDisplay();
    }
}

UI_Panel::~UI_Panel() {
    // The worker goes first (cancelled, joined): it uses the handler and reports to the window.
    mThread.reset();
    RemoveHandler();
    if (mHandlerUPP != nullptr) {
        DisposeEventHandlerUPP(mHandlerUPP);
    }
    if (mResultPane != nullptr && IsValidControlHandle(mResultPane)) {
        DisposeControl(mResultPane);
    }
    if (mData != nullptr) {
        mData->SetPrinterInfo(nullptr);
    }
    mDisplay.reset();
    mIPPanel.reset();
    mProgress.reset();
}

// The place of the address pane, the result pane and the arrows come into the user pane,
// centred, never above or left of its origin; the user pane grows to hold them.
bool UI_Panel::MergeEmbedUI(WindowRef loaded, Rect& addressBounds) {
    ControlRef user = FindControl(loaded, kUserSignature, 101);
    ControlRef result = FindControl(loaded, kResultPaneSignature, kAreaID);
    ControlRef arrows = FindControl(loaded, kArrowsSignature, 1);
    if (user == nullptr || result == nullptr || arrows == nullptr) {
        mLastStatus = errUnknownControl;
        return false;
    }
    Rect content;
    Rect pane = BoundsOf(mUserPane);
    GetWindowBounds(loaded, kWindowContentRgn, &content);
    // Worked example: a pane 400 wide at left 20 with content 300 wide gives (400-300)/2 + 20 =
    // 70. Content wider than the pane gives just 20, so the shift is never negative.
    const int dh =
        std::max(0, ((pane.right - pane.left) - (content.right - content.left)) / 2) + pane.left;
    const int dv =
        std::max(0, ((pane.bottom - pane.top) - (content.bottom - content.top)) / 2) + pane.top;
    Rect all{0, 0, 0, 0};
    // The union is built from all three moved controls. The first bounds seed `all`, so the empty
    // starting rect never enters the union.
    for (ControlRef control : {user, result, arrows}) {
        AdjustSubControl(control, dh, dv);
        Rect r = BoundsOf(control);
        if (EmptyRect(&all)) {
            all = r;
        } else {
            UnionRect(&all, &r, &all);
        }
    }
    // Read after the move, so the address pane is placed at the shifted position.
    addressBounds = BoundsOf(user);
    for (ControlRef control : {result, arrows}) {
        // A failed embed returns before mResultPane is set, so the destructor never disposes of a
        // control the pane did not take.
        OSStatus status = EmbedControl(control, mUserPane);
        if (status != noErr) {
            mLastStatus = status;
            return false;
        }
    }
    mResultPane = result;
    // The user pane only grows. For example, a pane whose right edge is 420 with controls reaching
    // 470 becomes 470 - pane.left wide.
    SizeControl(mUserPane, SInt16(std::max(pane.right, all.right) - pane.left),
                SInt16(std::max(pane.bottom, all.bottom) - pane.top));
    return true;
}

void UI_Panel::AdjustSubControl(ControlRef control, int dh, int dv) {
    Rect r = BoundsOf(control);
    MoveControl(control, SInt16(r.left + dh), SInt16(r.top + dv));
}

void UI_Panel::MakeDisplay() {
    ControlUserPaneDrawUPP draw = DrawResultPane;
    // The draw procedure takes no user data, so the panel pointer is carried in the control's
    // reference.
    SetControlReference(mResultPane, reinterpret_cast<SRefCon>(this));
    SetControlData(mResultPane, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof draw,
                   &draw);
    mDisplay = std::make_unique<UI_PrinterInfo>(mWindow, mData->HideToner(), mData->BinPaperLevel(),
                                                mData);
    // The display is registered with the data object, and the destructor clears this registration
    // before mDisplay is reset.
    mData->SetPrinterInfo(mDisplay.get());
}

// The result pane's draw procedure finds its pane through the control's reference.
void UI_Panel::DrawResultPane(ControlRef control, ControlPartCode) {
    auto* panel = reinterpret_cast<UI_Panel*>(GetControlReference(control));
    if (panel != nullptr && panel->mDisplay) {
        panel->mDisplay->UpdateUI();
    }
}

// Showing a pane that is shown already does nothing: a reinitialising Sync shows the new pane
// and the Open that follows must not start a second query.
void UI_Panel::Show() {
    if (!mBuilt || mShown) {
        return;
    }
    mShown = true;
    // Hide removes the handler and clears mWindowHandler, so the next Show installs it again. The
    // UPP is created once and reused.
    if (mWindowHandler == nullptr) {
        static const EventTypeSpec kEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                                {kEventClassControl, kEventControlHit}};
        mHandlerUPP = mHandlerUPP != nullptr ? mHandlerUPP : NewEventHandlerUPP(EventHandler);
        InstallWindowEventHandler(mWindow, mHandlerUPP, 2, kEvents, this, &mWindowHandler);
    }
    ShowControl(mResultPane);
    mIPPanel->show();
    mData->ResetTolvanePrinterList();
    if (!mDisplay->Initialized()) {
        mDisplay->Initialize();
    }
    CFStringRef address = mData->GetTolvanePrinterAddress(mPrinterName.get());
    // Cleared first, so that a printer with no stored address takes the request branch below.
    mIPAddress[0] = '\0';
    if (address != nullptr) {
        CFStringGetCString(address, mIPAddress, sizeof mIPAddress, kCFStringEncodingUTF8);
    }
    if (mIPAddress[0] != '\0') {
        mIPPanel->setIPAddress(mIPAddress);
        UpdatePrinterInfoUI();
        return;
    }
    // With no stored address the pane asks for one. The entry later arrives as the address-entered
    // command, which refreshes.
    UI_IPAddressPanel::RequestAddress(mWindow);
}

void UI_Panel::Hide() {
    mShown = false;
    if (mResultPane != nullptr) {
        HideControl(mResultPane);
    }
    RemoveHandler();
}

void UI_Panel::RemoveHandler() {
    if (mWindowHandler != nullptr) {
        RemoveEventHandler(mWindowHandler);
        mWindowHandler = nullptr;
    }
}

void UI_Panel::UpdatePrinterInfoUI() {
    if (!mDisplay) {
        return;
    }
    // Clears the display before every query, so an older result is not drawn while the new query
    // runs.
    mDisplay->Initialize();
    if (!mProgress) {
        // The progress handler is created once and reused across refreshes; reset below prepares
        // it for each new query.
        mProgress = std::make_unique<PrinterInfoProgressHandler>(mWindow, this);
        mDisplay->SetProgressHandler(mProgress.get());
    }
    mThread.reset(); // a previous query is cancelled, not waited for
    mProgress->reset();
    mDisplay->EnableRefreshButton(false);
    mDisplay->SetHost(mIPAddress);
    // The thread copies the host into its own string, so later edits to mIPAddress never reach a
    // running query.
    mThread = std::make_unique<PrinterInfoThread>(mIPAddress, mProgress.get());
    mThread->run();
}

OSStatus UI_Panel::EventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* panel = static_cast<UI_Panel*>(userData);
    if (GetEventClass(event) == kEventClassControl) {
        return panel->ProcessControlHit(event);
    }
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command) != noErr) {
        // Command events that carry no HICommand are passed on unhandled.
        return eventNotHandledErr;
    }
    return panel->ProcessCommandEvent(command, event);
}

OSStatus UI_Panel::ProcessControlHit(EventRef event) {
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control,
                      nullptr, &control);
    ControlID id{};
    if (control == nullptr || GetControlID(control, &id) != noErr ||
        id.signature != kRefreshSignature || id.id != kAreaID) {
        return eventNotHandledErr;
    }
    UpdatePrinterInfoUI();
    return noErr;
}

OSStatus UI_Panel::ProcessCommandEvent(const HICommand& command, EventRef event) {
    switch (command.commandID) {
    case kCompletionCommand:
        TakeFinishedQuery(event);
        break;
    case kBidiSwitchedCommand:
        // With bidi mode on, the server is queried; with it off, the display is only cleared.
        mIPPanel->isBidiMode() ? UpdatePrinterInfoUI() : mDisplay->Initialize();
        break;
    case kAddressEnteredCommand:
        ProcessIPAddressEvent();
        break;
    case kRefreshCommand:
        UpdatePrinterInfoUI();
        break;
    default:
        break;
    }
    // Every command is reported as unhandled, so the other handlers in the chain still receive it.
    return eventNotHandledErr;
}

// The completion of the current query: its result goes to the display, which draws it.
void UI_Panel::TakeFinishedQuery(EventRef event) {
    // A completion from a thread that a newer refresh has already replaced fails isCurrent and is
    // dropped.
    if (!mThread || !mProgress || !mProgress->isCurrent(event)) {
        return;
    }
    // TakeResult joins before moving the result out, so the worker has finished writing it.
    mDisplay->SetResult(mThread->TakeResult());
    // The finished thread is deleted now, so the next refresh has nothing left to cancel.
    mThread.reset();
    mDisplay->UpdateUI();
    mDisplay->EnableRefreshButton(true);
}

void UI_Panel::ProcessIPAddressEvent() {
    // Reads the entered address into mIPAddress first, so the query and the stored address both
    // use it.
    mIPPanel->IPAddressHasChanged(mIPAddress, sizeof mIPAddress);
    UpdatePrinterInfoUI();
    mData->SetTolvanePrinterAddress(mPrinterName.get(), mIPAddress);
}
