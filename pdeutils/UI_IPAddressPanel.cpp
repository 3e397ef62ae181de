// The server-address pane.
#include "pdeutils/UI_IPAddressPanel.h"

#include "pdeutils/ControlUtils.h"
#include "pdeutils/CustomCarbonEvent.h"
#include "pdeutils/PDEBundle.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt16 kInset = 2;
constexpr SInt16 kMinWidth = 250;
constexpr SInt16 kMinHeight = 50;
constexpr SInt16 kRowHeight = 18;
constexpr SInt16 kCaptionWidth = 100;
constexpr SInt16 kButtonWidth = 90;

CFStringRef bidiString(CFStringRef key) {
    return PDEBundle::GetLocalizedCFStringFromFile(key, CFSTR("BidiStrings"));
}

// A rectangle of the given height starting at top and spanning left to right. For example,
// rectAt(24, 10, 18, 110) gives top 24, left 10, bottom 42 and right 110.
Rect rectAt(SInt16 top, SInt16 left, SInt16 height, SInt16 right) {
    return Rect{top, left, SInt16(top + height), right};
}

// Posts the command to the window's main queue (class 'cmds', kind 1, high priority).
void PostCommand(WindowRef window, UInt32 command) {
    // Only the command identifier is set; the attributes are 0 and there is no menu.
    HICommand hiCommand{0, command, {nullptr, 0}};
    CustomCarbonEvent event(hiCommand, window, kEventClassCommand, kEventCommandProcess);
    event.send(nullptr, kEventPriorityHigh);
}

void setEnabled(ControlRef control, bool on) {
    if (control != nullptr) {
        on ? EnableControl(control) : DisableControl(control);
    }
}

} // namespace

UI_IPAddressPanel::UI_IPAddressPanel(WindowRef window, ControlRef parent, const Rect& bounds,
                                     const char* address, CFStringRef printerName, bool bidiOn,
                                     bool allowed, bool showCheckBox)
    : mPrinterName(CFRef<CFStringRef>::Retain(printerName)), mAllowed(allowed), mWindow(window) {
    // If any condition fails, the pane stays null and isValid returns false. The methods that
    // touch controls check for null.
    if (!PDEBundle::isInitialized() || window == nullptr ||
        bounds.right - bounds.left < kMinWidth || bounds.bottom - bounds.top < kMinHeight) {
        return;
    }
    mBounds = Rect{SInt16(bounds.top + kInset), SInt16(bounds.left + kInset),
                   SInt16(bounds.bottom - kInset), SInt16(bounds.right - kInset)};
    if (CreateUserPaneControl(window, &mBounds, kControlSupportsEmbedding, &mPane) != noErr) {
        mPane = nullptr;
        return;
    }
    if (parent != nullptr) {
        EmbedControl(mPane, parent);
    }
    HideControl(mPane);
    // Must run before setIPAddress, which shows the address only in a text control that already
    // exists.
    mBuilt = initialize(mBounds, showCheckBox);
    setIPAddress(address);
    // Two-way mode needs an address: bidiOn with an empty address starts with the mode off and the
    // box clear.
    mBidi = bidiOn && !mAddress.empty();
    if (mCheckBox != nullptr) {
        SetControl32BitValue(mCheckBox, mBidi ? 1 : 0);
    }
    enableBidiUI(mBidi);
}

UI_IPAddressPanel::~UI_IPAddressPanel() {
    // The dialog goes first, then both handlers, so no event is dispatched to this object while
    // its controls are disposed.
    mDialog.reset();
    for (EventHandlerRef handler : {mHitHandler, mCommandHandler}) {
        if (handler != nullptr) {
            RemoveEventHandler(handler);
        }
    }
    if (mPane != nullptr && IsValidControlHandle(mPane)) {
        DisposeControl(mPane); // with the controls embedded in it
    }
}

ControlRef UI_IPAddressPanel::addControl(OSStatus made, ControlRef control, OSType signature,
                                         UInt32 command) {
    // Failure yields null, which initialize counts against mBuilt. Otherwise the control is named
    // by its signature (number 0), given its command and embedded in the pane.
    if (made != noErr || control == nullptr) {
        return nullptr;
    }
    const ControlID id = {signature, 0};
    SetControlID(control, &id);
    SetControlCommandID(control, command);
    EmbedControl(control, mPane);
    return control;
}

bool UI_IPAddressPanel::initialize(const Rect& b, bool showCheckBox) {
    mShowCheckBox = showCheckBox;
    CFRef<CFStringRef> useBidi(bidiString(CFSTR("USE_BIDI")));
    CFRef<CFStringRef> caption(bidiString(CFSTR("PRINTER_ADDR")));
    CFRef<CFStringRef> configure(bidiString(CFSTR("CONFIG_BTN")));
    ControlRef made = nullptr;
    if (showCheckBox) {
        Rect box = rectAt(b.top, b.left, kRowHeight, b.right);
        OSStatus status = CreateCheckBoxControl(mWindow, &box, useBidi.get(), 0, true, &made);
        mCheckBox = addControl(status, made, kBidiCommand, kBidiCommand);
        // The user can change the box only when the constructor was told that two-way
        // communication is allowed.
        setEnabled(mCheckBox, mAllowed);
    }
    // The address row starts 24 pixels below the top whether or not the check box is there.
    SInt16 row = SInt16(b.top + kRowHeight + 6);
    Rect captionBounds = rectAt(row, b.left, kRowHeight, SInt16(b.left + kCaptionWidth));
    OSStatus status =
        CreateStaticTextControl(mWindow, &captionBounds, caption.get(), nullptr, &made);
    mCaption = addControl(status, made, 0, 0);
    // With b.left 10 and b.right 300, the caption spans 10 to 110, the address text 114 to 206 and
    // the button 210 to 300. The 20-pixel button starts 2 pixels above the 18-pixel row.
    Rect textBounds = rectAt(row, SInt16(captionBounds.right + 4), kRowHeight,
                             SInt16(b.right - kButtonWidth - 4));
    status = CreateStaticTextControl(mWindow, &textBounds, CFSTR(""), nullptr, &made);
    mAddressText = addControl(status, made, 0, 0);
    Rect buttonBounds = rectAt(SInt16(row - 2), SInt16(b.right - kButtonWidth), 20, b.right);
    status = CreatePushButtonControl(mWindow, &buttonBounds, configure.get(), &made);
    mConfigure = addControl(status, made, kConfigureCommand, kConfigureCommand);
    static const EventTypeSpec kHit = {kEventClassControl, kEventControlHit};
    static const EventTypeSpec kCommand = {kEventClassCommand, kEventCommandProcess};
    // Both handlers lead to handleEvent. One receives hits on controls inside the pane; the other
    // receives commands anywhere in the window, including 'conf' posted by RequestAddress.
    InstallControlEventHandler(mPane, handleEvent, 1, &kHit, this, &mHitHandler);
    InstallWindowEventHandler(mWindow, handleEvent, 1, &kCommand, this, &mCommandHandler);
    return (mCheckBox != nullptr || !showCheckBox) && mCaption && mAddressText && mConfigure;
}

void UI_IPAddressPanel::show() {
    if (mPane != nullptr) {
        ShowControl(mPane);
    }
}

void UI_IPAddressPanel::hide() {
    if (mPane != nullptr) {
        HideControl(mPane);
    }
}

bool UI_IPAddressPanel::isVisible() const {
    return mPane != nullptr && IsControlVisible(mPane);
}

void UI_IPAddressPanel::setIPAddress(const char* address) {
    // strnlen stops at the limit, so the address is cut to kMaxAddressLength bytes and need not be
    // terminated within them.
    mAddress = address != nullptr ? std::string(address, strnlen(address, kMaxAddressLength))
                                  : std::string();
    if (mAddressText == nullptr) {
        return;
    }
    CFRef<CFStringRef> text(
        CFStringCreateWithCString(nullptr, mAddress.c_str(), kCFStringEncodingUTF8));
    // Text that is not valid UTF-8 gives no CFString, and the control then shows an empty title.
    ControlUtils::SetControlTitle(mAddressText, text ? text.get() : CFSTR(""));
}

void UI_IPAddressPanel::setPrinterName(CFStringRef name) {
    mPrinterName = CFRef<CFStringRef>::Retain(name);
    if (mDialog) {
        mDialog->setPrinterName(name);
    }
}

void UI_IPAddressPanel::enableBidiUI(bool on) {
    for (ControlRef control : {mCaption, mAddressText, mConfigure}) {
        setEnabled(control, on);
    }
}

void UI_IPAddressPanel::setCheckBoxState(bool on) {
    if (mShowCheckBox && mCheckBox != nullptr) {
        SetControl32BitValue(mCheckBox, on ? 1 : 0);
        handleBiDi();
    }
}

bool UI_IPAddressPanel::IPAddressHasChanged(char* buffer, size_t size) {
    if (buffer != nullptr && size > 0) {
        // The address is cut to fit along with its terminator: an 11-byte address in an 8-byte
        // buffer gives its first 7 bytes.
        size_t length = std::min(mAddress.size(), size - 1);
        std::memcpy(buffer, mAddress.data(), length);
        buffer[length] = '\0';
    }
    bool changed = (mChanged & kAddressChanged) != 0;
    // Both bits are cleared, kBidiChanged included, whatever is returned.
    mChanged = 0;
    return changed;
}

void UI_IPAddressPanel::handleBiDi() {
    // A pane without a shown box treats the action as switching on.
    bool on = !mShowCheckBox || mCheckBox == nullptr || GetControl32BitValue(mCheckBox) != 0;
    bool before = mBidi;
    if (switchBidiMode(on) != before) {
        mChanged |= kBidiChanged;
    }
}

bool UI_IPAddressPanel::switchBidiMode(bool on) {
    // This call came from inside the open dialog's modal loop. Switching the mode or opening a
    // second dialog is refused here, and the current mode is reported.
    if (on && mAddress.empty() && mDialog) {
        return mBidi; // the open dialog's answer decides
    }
    bool entered = false;
    if (on && mAddress.empty()) {
        // On OK, ShowTwoWayCommuncationsDialog has already stored the address and posted 'IPcm',
        // so entered suppresses 'IPcb' below.
        entered = ShowTwoWayCommuncationsDialog() == kDialogOK;
        if (!entered) {
            on = false;
            if (mCheckBox != nullptr) {
                SetControl32BitValue(mCheckBox, 0);
            }
        }
    }
    // Example: the mode is off, the box is checked and there is no address. If the dialog is
    // cancelled, on becomes false, changed stays false and nothing is posted. With OK, mBidi turns
    // on and only 'IPcm' is posted.
    const bool changed = on != mBidi;
    mBidi = on;
    if (!entered && changed) {
        post(kBidiSwitchedCommand);
    }
    enableBidiUI(on);
    return on;
}

UInt32 UI_IPAddressPanel::ShowTwoWayCommuncationsDialog() {
    if (mDialog) {
        // Asked again while the dialog is open (from an event its modal loop runs): the open
        // dialog answers for both, and it is never freed under its own wait.
        return kDialogCancelled;
    }
    // Kept in mDialog while it runs, so that a reentrant call and setPrinterName can find it.
    mDialog =
        std::make_unique<UI_TwoWayCommDialog>(mAddress.c_str(), mPrinterName.get(), mWindow, false);
    // Blocks in the dialog's modal loop. Events dispatched meanwhile can call back into this pane,
    // which the mDialog check above handles.
    const UInt32 result = mDialog->waitforResults();
    if (result == kDialogOK) {
        // The address is read from the dialog before the dialog is freed below.
        setIPAddress(mDialog->address().c_str());
        mChanged |= kAddressChanged;
        post(kAddressEnteredCommand);
    }
    mDialog.reset();
    // Every result other than OK, kDialogNotShown among them, is reported as 'not!'.
    return result == kDialogOK ? result : UInt32(kDialogCancelled);
}

void UI_IPAddressPanel::post(UInt32 command) {
    PostCommand(mWindow, command);
}

void UI_IPAddressPanel::RequestAddress(WindowRef window) {
    PostCommand(window, kConfigureCommand);
}

OSStatus UI_IPAddressPanel::handleEvent(EventHandlerCallRef, EventRef event, void* userData) {
    auto* pane = static_cast<UI_IPAddressPanel*>(userData);
    // A hidden pane passes every event on, so only a visible pane reacts, to hits and to 'conf'
    // alike.
    if (!pane->isVisible()) {
        return eventNotHandledErr;
    }
    return GetEventClass(event) == kEventClassControl ? pane->handleHit(event)
                                                      : pane->handleCommand(event);
}

OSStatus UI_IPAddressPanel::handleHit(EventRef event) {
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control,
                      nullptr, &control);
    if (control != nullptr && control == mCheckBox) {
        handleBiDi();
        return noErr;
    }
    if (control != nullptr && control == mConfigure) {
        ShowTwoWayCommuncationsDialog();
        return noErr;
    }
    return eventNotHandledErr;
}

OSStatus UI_IPAddressPanel::handleCommand(EventRef event) {
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command) != noErr ||
        command.commandID != kConfigureCommand) {
        return eventNotHandledErr;
    }
    ShowTwoWayCommuncationsDialog();
    return noErr;
}
