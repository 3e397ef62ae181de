/*
 * Builds and runs the colour part of a print pane. BuildUI loads the PDEMain nib window, moves its
 * group box, tintsmith controls, image-smoothing popup, server-address area and arrows into the
 * user pane, and then sets up the colour-mode radios. Show installs one window handler; Dispatch
 * sends commands, clicks and hits to the Process methods. Address commands start an asynchronous
 * feature fetch through SettingsChanged, and the completion command leads through
 * UpdateExpertColorUI to InitializeExpertColorList. That method gives the list to the owned
 * UI_ExpertColor and enables the Settings button. Colour-mode changes follow the kModes table,
 * which ties together each radio's command, stored value, model mode and index.
 */
#include "plugins/tintpane/UI_Panel.h"

#include "pdeutils/ControlUtils.h"
#include "pdeutils/MenuUtils.h"
#include "pdeutils/PDEBundle.h"
#include "pdeutils/UI_IPAddressPanel.h"
#include "platform/cf/CFStringUTF8.h"
#include "plugins/tintpane/ExpertColorFeatures.h"
#include "plugins/tintpane/TintsmithData.h"
#include "plugins/tintpane/TintsmithPPDItemList.h"
#include "plugins/tintpane/TintsmithProgressHandler.h"
#include "plugins/tintpane/UI_ExpertColor.h"
#include "plugins/tintpane/UI_TintsmithControls.h"
#include "ppd/PPDXPopupControl.h"

#include <algorithm>
#include <utility>

namespace {

// Signatures used to find the nib's controls: the group box, the mode radios (ids 301 to 303),
// plain controls (Settings 108, smoothing 105), the address area and the arrows.
constexpr OSType kGroupSig = 0x426F7843;  // 'BoxC'
constexpr OSType kRadioSig = 0x73526431;  // 'sRd1'
constexpr OSType kCntlSig = 0x436E746C;   // 'Cntl'
constexpr OSType kUserSig = 0x55736572;   // 'User'
constexpr OSType kArrowsSig = 0x6172726F; // 'arro'
constexpr SInt32 kFirstRadio = 301;
constexpr SInt32 kSettingsID = 108;
constexpr SInt32 kSmoothingID = 105;
constexpr UInt32 kSmoothingCommand = 0x536D7468; // 'Smth'
// The merged controls are made the pane width less 20, the pane itself is widened by 20, and the
// Settings button sits 20 inside the group's right edge.
constexpr SInt16 kWiden = 20;
constexpr SInt16 kGap = 10; // between the merged controls and the server-address area
// Indices 0 to 2 title the radios, and index 3 titles the group box and the print-mode setting.
constexpr const char* kTitleKeys[4] = {"Standard Color", "Expert Color", "Grayscale", "Print Mode"};

// Radio command, print-mode value, model mode and radio index (0 standard, 1 expert, 2 gray).
struct ModeRow {
    UInt32 command;
    SInt32 value;
    int colorMode;
    // When set, choosing this mode resets every expert feature to its default.
    bool expertDefaults;
};
constexpr ModeRow kModes[3] = {
    {UI_Panel::kStandardCommand, UI_Panel::kModeStandard, kColorModeStandard, true},
    // Expert colour prints with CMYK on the PPD's popup; the stored value 2 brings the expert
    // radio back.
    {UI_Panel::kExpertCommand, UI_Panel::kModeExpert, kColorModeStandard, false},
    {UI_Panel::kGrayCommand, UI_Panel::kModeGrayscale, kColorModeGrayscale, true},
};

// Returns null for a command that is not in kModes.
const ModeRow* RowOfCommand(UInt32 command) {
    auto it = std::find_if(std::begin(kModes), std::end(kModes),
                           [command](const ModeRow& r) { return r.command == command; });
    return it == std::end(kModes) ? nullptr : it;
}

// Returns null for a value that belongs to no mode.
const ModeRow* RowOfValue(SInt32 value) {
    auto it = std::find_if(std::begin(kModes), std::end(kModes),
                           [value](const ModeRow& r) { return r.value == value; });
    return it == std::end(kModes) ? nullptr : it;
}

ControlRef FindControl(WindowRef window, OSType signature, SInt32 id) {
    ControlID cid{signature, id};
    // Stays null when the window has no control with this signature and id.
    ControlRef control = nullptr;
    GetControlByID(window, &cid, &control);
    return control;
}

CFStringRef NewCFString(const std::string& text) {
    // The returned string comes from a CF Create function, so the caller owns it.
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

} // namespace

UI_Panel::UI_Panel(IBNibRef nib, ControlRef userPane, TintsmithData* data)
    : mData(data), mUserPane(userPane) {
    // The controls are merged into the window that owns the user pane.
    mWindow = userPane != nullptr ? GetControlOwner(userPane) : nullptr;
    mValid = BuildUI(nib);
}

UI_Panel::~UI_Panel() {
    // The event handler is removed first. A running fetch is then cancelled and its progress
    // handler unset before mProgress is freed, which the comment below requires.
    Hide();
    if (mData != nullptr && mData->GetExpertColorFeatures() != nullptr) {
        // The worker reports to the progress handler, which goes with the pane.
        mData->GetExpertColorFeatures()->cancelExpertColorFeaturesAsync();
        mData->GetExpertColorFeatures()->setProgressHandler(nullptr);
    }
    mExpertDialog.reset();
    mAddressPane.reset();
    mProgress.reset();
    // Embedded controls are disposed before mControls is freed, because RemoveEmbeddedControls
    // reads that object's list.
    RemoveEmbeddedControls();
    mControls.reset();
}

void UI_Panel::Embed(ControlRef control) {
    EmbedControl(control, mUserPane);
    // Recorded so that RemoveEmbeddedControls disposes it with the pane.
    mEmbedded.push_back(control);
}

// The controls this pane moved into the user pane go with it, so that a pane built after it (a
// reinitialising Sync) is the only one found there by its controls' identifiers.
void UI_Panel::RemoveEmbeddedControls() {
    // Copied so that mEmbedded can be cleared afterwards. Handles that are no longer valid
    // controls are skipped.
    std::vector<ControlRef> embedded = mEmbedded;
    if (mControls != nullptr) {
        embedded.insert(embedded.end(), mControls->embedded().begin(), mControls->embedded().end());
    }
    for (ControlRef control : embedded) {
        if (IsValidControlHandle(control)) {
            DisposeControl(control);
        }
    }
    mEmbedded.clear();
}

CFStringRef UI_Panel::Localized(const char* key) {
    CFRef<CFStringRef> cfKey(NewCFString(key));
    CFStringRef text = PDEBundle::GetLocalizedCFString(cfKey.get());
    // Falls back to a new string of the key itself when the bundle gives no text.
    return text != nullptr ? text : NewCFString(key);
}

std::string UI_Panel::PrepForPopup(const char* label) {
    // A label L becomes "L: ", and a null label gives ": ".
    return std::string(label != nullptr ? label : "") + ": ";
}

bool UI_Panel::BuildUI(IBNibRef nib) {
    if (nib == nullptr || mUserPane == nullptr || mWindow == nullptr || mData == nullptr) {
        mLastStatus = paramErr;
        return false;
    }
    // The pane's bounds are read before merging but widened by 20 only when everything built.
    Rect pane;
    GetControlBounds(mUserPane, &pane);
    pane.right = SInt16(pane.right + kWiden);
    WindowRef loaded = nullptr;
    mLastStatus = CreateWindowFromNib(nib, CFSTR("PDEMain"), &loaded);
    if (loaded == nullptr) {
        // No nib window means failure, with mLastStatus set to CreateWindowFromNib's status.
        return false;
    }
    mControls = std::make_unique<UI_TintsmithControls>(mData->GetTintsmithPaneItemList());
    bool built = MergeEmbedUI(loaded) && SetupColorMode();
    if (built) {
        SetControlBounds(mUserPane, &pane);
    }
    // The nib window is disposed whether or not the build succeeded, after its controls have been
    // moved into the pane.
    DisposeWindow(loaded);
    return built;
}

// Widened to the pane less 20 (never narrowed) and centred in it; a pane taller than the window
// the controls come from gets them half the height difference lower.
void UI_Panel::WidenControl(ControlRef control, const Rect& pane, const Rect& content) {
    Rect bounds;
    GetControlBounds(control, &bounds);
    SInt16 width = SInt16(bounds.right - bounds.left);
    SInt16 paneWidth = SInt16(pane.right - pane.left);
    if (paneWidth - kWiden > width) {
        width = SInt16(paneWidth - kWiden);
    }
    // Example: with a 400-wide pane and a 300-wide control, the width becomes 380 and left =
    // pane.left + 10. With a pane 260 tall and content 200 tall, the control moves 30 further
    // down. The lower a shorter pane would give is clamped to 0.
    const int lower = std::max(0, (pane.bottom - pane.top) - (content.bottom - content.top)) / 2;
    SInt16 left = SInt16(pane.left + (paneWidth - width) / 2);
    SizeControl(control, width, SInt16(bounds.bottom - bounds.top));
    MoveControl(control, left, SInt16(bounds.top + pane.top + lower));
}

// Moves the control up to 10 below the merged area when it lies lower.
void UI_Panel::MoveUpBelow(ControlRef control, Rect& merged) {
    Rect bounds;
    GetControlBounds(control, &bounds);
    // Example: with the merged bottom at 150 the target top is 160, so a control at 200 moves up
    // to 160 and one at 140 stays. Either way, merged then includes it.
    const SInt16 top = SInt16(merged.bottom + kGap);
    if (bounds.top > top) {
        MoveControl(control, bounds.left, top);
        GetControlBounds(control, &bounds);
    }
    UnionRect(&merged, &bounds, &merged);
}

void UI_Panel::AdjustSubControl(ControlRef control, const Rect& pane) {
    Rect bounds;
    GetControlBounds(control, &bounds);
    // Centred horizontally in the pane but never left of it, and shifted down by the pane's top.
    SInt16 left = SInt16(pane.left + ((pane.right - pane.left) - (bounds.right - bounds.left)) / 2);
    MoveControl(control, std::max(left, pane.left), SInt16(bounds.top + pane.top));
}

bool UI_Panel::MergeEmbedUI(WindowRef window) {
    Rect pane;
    GetControlBounds(mUserPane, &pane);
    mGroup = FindControl(window, kGroupSig, 101);
    mAddressArea = FindControl(window, kUserSig, 101);
    mArrows = FindControl(window, kArrowsSig, 0);
    // The group box, address area and arrows are required, and errUnknownControl reports a missing
    // one. Missing radios are caught later in SetColorModeRadioButtonText.
    if (mGroup == nullptr || mAddressArea == nullptr || mArrows == nullptr) {
        mLastStatus = errUnknownControl;
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        mRadios[i] = FindControl(window, kRadioSig, kFirstRadio + i);
    }
    mSettings = FindControl(window, kCntlSig, kSettingsID);
    Rect content;
    GetWindowBounds(window, kWindowContentRgn, &content);
    Rect merged;
    WidenControl(mGroup, pane, content);
    Embed(mGroup);
    // Order matters: the group's bounds seed merged, then the tintsmith controls and smoothing
    // popup extend it, so that the address area can be moved to 10 below all of them.
    GetControlBounds(mGroup, &merged);
    mLastStatus = mControls->MergeEmbedUI(window, mUserPane, merged);
    SetupImageSmoothing(window, pane, merged);
    WidenControl(mAddressArea, pane, content);
    MoveUpBelow(mAddressArea, merged);
    Embed(mAddressArea);
    AdjustSubControl(mArrows, pane);
    Embed(mArrows);
    // A failed tintsmith merge is reported only now, after the address area and arrows are
    // embedded and so recorded for disposal.
    if (mLastStatus != noErr) {
        return false;
    }
    Rect area;
    GetControlBounds(mAddressArea, &area);
    bool enabled = false;
    // The address pane starts from the printer's stored address.
    CFStringRef address = mData->GetTolvanePrinterAddress(nullptr, &enabled);
    mAddressPane = std::make_unique<UI_IPAddressPanel>(
        mWindow, mUserPane, area, CFStringToUTF8(address).c_str(), mData->GetCurrentPrinterName(),
        false, true, true);
    if (!mAddressPane->isValid()) {
        return false;
    }
    // Built with the pane's window. isValid holds only when that window is non-null.
    mExpertDialog = std::make_unique<UI_ExpertColor>(mWindow);
    return mExpertDialog->isValid();
}

bool UI_Panel::SetupColorMode() {
    for (int i = 0; i < 4; ++i) {
        // All four titles are loaded before anything uses them.
        mTitles[i] = CFRef<CFStringRef>(Localized(kTitleKeys[i]));
    }
    SetControlTitleWithCFString(mGroup, mTitles[3].get());
    mData->SetPrintModeTitle(mTitles[3].get());
    if (!SetColorModeRadioButtonText()) {
        return false;
    }
    if (mSettings != nullptr) {
        CFRef<CFStringRef> title(Localized("Settings"));
        SetControlTitleWithCFString(mSettings, title.get());
        ControlUtils::SizeControl(mSettings, mWindow, false);
        Rect group;
        Rect button;
        GetControlBounds(mGroup, &group);
        GetControlBounds(mSettings, &button);
        // The Settings button is sized to its title, then right-aligned 20 inside the group box on
        // its own row.
        MoveControl(mSettings, SInt16(group.right - kWiden - (button.right - button.left)),
                    button.top);
    }
    // Expert settings stay disabled until a feature list is taken, and only then is the stored
    // mode applied to the radios.
    EnableExpertSettings(false);
    SetupColorModeValue();
    return true;
}

bool UI_Panel::SetColorModeRadioButtonText() {
    for (int i = 0; i < 3; ++i) {
        if (mRadios[i] == nullptr) {
            return false;
        }
        SetControlTitleWithCFString(mRadios[i], mTitles[i].get());
    }
    return true;
}

OSStatus UI_Panel::DoSetColorModeEvent() {
    for (const ModeRow& row : kModes) {
        // The radio index equals the row's position in kModes; the first checked radio's command
        // is re-applied.
        ControlRef radio = mRadios[&row - kModes];
        if (radio != nullptr && GetControl32BitValue(radio) != 0) {
            return HandleColorModeRadioButtonCommand(row.command);
        }
    }
    return eventNotHandledErr;
}

// The popup ('Cntl', 105) of image smoothing when no pane position shows that feature: filled
// from the PPD's image-smoothing popup and placed in the pane, or disabled and untitled when the
// PPD has none.
void UI_Panel::SetupImageSmoothing(WindowRef window, const Rect& pane, Rect& merged) {
    ControlRef popup = FindControl(window, kCntlSig, kSmoothingID);
    PPDXPopupControl* smoothing = mData->GetImageSmoothingPPDControl();
    // Nothing happens when the pane's tintsmith controls already show this popup or the PPD's
    // smoothing control.
    if (popup == nullptr || mControls->Shows(popup) || mControls->ShowsPPDControl(smoothing)) {
        return;
    }
    if (smoothing == nullptr) {
        DisableControl(popup);
        SetControlTitleWithCFString(popup, CFSTR(""));
        return;
    }
    CFRef<CFStringRef> title(NewCFString(PrepForPopup(smoothing->UserName())));
    SetControlTitleWithCFString(popup, title.get());
    SetControl32BitMaximum(popup,
                           SetupMenuFromPPDControl(smoothing, GetControlPopupMenuHandle(popup)));
    SetControl32BitValue(popup, smoothing->GetValue());
    Rect bounds;
    GetControlBounds(popup, &bounds);
    // The nib position is offset by the pane's origin, and merged grows to include the popup.
    MoveControl(popup, SInt16(bounds.left + pane.left), SInt16(bounds.top + pane.top));
    GetControlBounds(popup, &bounds);
    UnionRect(&merged, &bounds, &merged);
    Embed(popup);
    ShowControl(popup);
    mSmoothing = popup;
}

void UI_Panel::SetupColorModeValue() {
    SInt32 value = -1;
    mData->GetColorModeValue(value);
    // Without a stored value, the keyword decides: the grayscale keyword gives grayscale, the
    // expert keyword gives expert only when the PPD defines expert colour, and anything else gives
    // standard.
    if (value < 0) {
        char keyword[256] = "";
        mData->GetColorModeValueKeyword(keyword, sizeof keyword);
        const std::string k = keyword;
        value = k == mData->GetGrayscaleColorKeyword() ? kModeGrayscale
                : mData->ExpertColorDefinedInPPD() && k == mData->GetExpertColorKeyword()
                    ? kModeExpert
                    : kModeStandard;
    }
    SetColorModeButton(value);
}

OSStatus UI_Panel::SetColorModeButton(SInt32 mode) {
    const ModeRow* row = RowOfValue(mode);
    // An unknown mode returns paramErr and changes nothing.
    return row != nullptr ? HandleColorModeRadioButtonCommand(row->command) : paramErr;
}

OSStatus UI_Panel::SetColorModeRadioButtons(SInt32 mode) {
    // An unknown mode leaves the radios as they are; otherwise only the matching radio is checked.
    if (RowOfValue(mode) == nullptr) {
        return eventNotHandledErr;
    }
    for (const ModeRow& row : kModes) {
        SetControl32BitValue(mRadios[&row - kModes], row.value == mode ? 1 : 0);
    }
    return noErr;
}

OSStatus UI_Panel::HandleColorModeRadioButtonCommand(UInt32 command) {
    const ModeRow* row = RowOfCommand(command);
    if (row == nullptr || mData == nullptr) {
        return eventNotHandledErr;
    }
    // Expert mode sets the model's standard mode but stores its own value, so the expert radio
    // comes back.
    mData->SetColorMode(row->colorMode);
    SetColorModeRadioButtons(row->value);
    // Standard and grayscale reset the expert features to their defaults, while expert keeps them.
    if (row->expertDefaults && mData->GetExpertColorFeatures() != nullptr) {
        mExpertDialog->setExpertColorDefaults(mData->GetExpertColorFeatures());
    }
    mData->SetColorModeValue(mTitles[row - kModes].get(), row->value);
    // Always returns eventNotHandledErr, even after acting, so the event continues to later
    // handlers.
    return eventNotHandledErr;
}

void UI_Panel::ResetUI(TintsmithData* data) {
    // Only the data pointer changes; controls and handlers stay as they are.
    mData = data;
}

void UI_Panel::ShowAddress() {
    // The printer list is reset before the address and the two-way box are read back into the
    // address pane.
    mData->ResetTolvanePrinterList();
    bool enabled = false;
    CFStringRef address = mData->GetTolvanePrinterAddress(nullptr, &enabled);
    mAddressPane->setIPAddress(CFStringToUTF8(address).c_str());
    mAddressPane->setCheckBoxState(enabled);
}

void UI_Panel::Show() {
    if (!mValid || mData == nullptr) {
        return;
    }
    // The handler is installed once and stays until Hide removes it.
    if (mHandler == nullptr) {
        static const EventTypeSpec kEvents[] = {
            {kEventClassCommand, kEventCommandProcess},
            {kEventClassControl, kEventControlClick},
            {kEventClassControl, kEventControlHit},
        };
        // On the window only: the events of the pane's controls reach it along their
        // containment path (a handler on the controls as well would act on them twice).
        InstallWindowEventHandler(mWindow, EventHandler, 3, kEvents, this, &mHandler);
    }
    mAddressPane->show();
    ShowAddress();
    ExpertColorFeatures* features = mData->GetExpertColorFeatures();
    // While a fetch runs nothing more happens here; its completion command sets up the list.
    if (features == nullptr || features->isFetching()) {
        return; // its completion follows
    }
    // Once this pane has started a fetch, Show takes its finished list. Otherwise Show starts the
    // first fetch.
    if (mFetchStarted) {
        InitializeExpertColorList();
    } else {
        SettingsChanged();
    }
}

void UI_Panel::Hide() {
    // Nulling the handle lets the next Show install the handler again.
    if (mHandler != nullptr) {
        RemoveEventHandler(mHandler);
        mHandler = nullptr;
    }
}

void UI_Panel::EnableExpertSettings(bool on) {
    mExpertEnabled = on;
    if (mSettings != nullptr) {
        on ? EnableControl(mSettings) : DisableControl(mSettings);
    }
}

void UI_Panel::SettingsChanged() {
    ExpertColorFeatures* features = mData->GetExpertColorFeatures();
    if (features == nullptr) {
        return;
    }
    // Settings stays disabled until the completion arrives.
    EnableExpertSettings(false);
    if (!mProgress) {
        // The progress handler is created once and reused for later fetches.
        mProgress = std::make_unique<TintsmithProgressHandler>(mWindow, this);
    }
    features->setAsyncMode(true);
    features->setProgressHandler(mProgress.get());
    // The dialog drops the old list before the fetch, so no stale list is used meanwhile.
    mExpertDialog->resetExpertColorItemsList();
    // Later Show calls take the result instead of starting another fetch.
    mFetchStarted = true;
    mData->UpdateSettings(nullptr, BIDIEnabled(), GetHostName());
}

// The panel switched two-way communication off after a failed fetch: the PPD's own features
// follow at once, as in a dialog opened with two-way off, without a fetch (whose failure would
// bring another alert).
void UI_Panel::FollowTwoWayOff() {
    ExpertColorFeatures* features = mData->GetExpertColorFeatures();
    if (features == nullptr) {
        return;
    }
    mExpertDialog->resetExpertColorItemsList();
    features->switchToPPDFeatures();
    // Settings stays disabled when the PPD's features cannot be taken.
    if (!InitializeExpertColorList()) {
        EnableExpertSettings(false);
    }
}

bool UI_Panel::BIDIEnabled() const {
    // Two-way needs both the box checked and a non-empty address.
    return mAddressPane != nullptr && mAddressPane->isBidiMode() &&
           *mAddressPane->getIPAddress() != '\0';
}

const char* UI_Panel::GetHostName() const {
    return BIDIEnabled() ? mAddressPane->getIPAddress() : nullptr;
}

bool UI_Panel::UpdateExpertColorUI() {
    ExpertColorFeatures* features = mData->GetExpertColorFeatures();
    if (features == nullptr) {
        return false;
    }
    // The fetch is completed before its error code is read.
    features->completeFetch();
    const UInt32 error = mData->GetTintsmithErr();
    if (error != 0 && mExpertDialog->handleTintsmithError(error)) {
        // The 'IPcb' this may bring is the panel's own: it starts no fetch.
        mSwitchedOffByPanel = mAddressPane->isBidiMode();
        mAddressPane->setCheckBoxState(false);
    }
    InitializeExpertColorList(); // after a failure, the last complete settings stay usable
    // True only when the fetch reported no error.
    return error == 0;
}

bool UI_Panel::InitializeExpertColorList() {
    ExpertColorFeatures* features = mData->GetExpertColorFeatures();
    if (features == nullptr || !features->isValid() ||
        mExpertDialog->setExpertColorFeatures(features) != noErr) {
        return false;
    }
    EnableExpertSettings(true);
    // The dialog's old window is disposed, so the next showmodal builds one from the new list.
    mExpertDialog->destroyTintsmithWindow();
    return true;
}

void UI_Panel::OpenExpertDialog() {
    ExpertColorFeatures* features = mData->GetExpertColorFeatures();
    // Beeps when expert settings are disabled or no valid feature list exists.
    if (!mExpertEnabled || features == nullptr || !features->isValid()) {
        SysBeep(1);
        return;
    }
    mExpertDialog->showmodal();
    // After the dialog closes, whatever its result, the expert radio is selected and expert mode
    // stored.
    SetColorModeButton(kModeExpert);
}

OSStatus UI_Panel::EventHandler(EventHandlerCallRef call, EventRef event, void* userData) {
    // A static trampoline; userData is the pane that Show registered.
    return static_cast<UI_Panel*>(userData)->Dispatch(call, event);
}

OSStatus UI_Panel::Dispatch(EventHandlerCallRef, EventRef event) {
    if (mData == nullptr) {
        return eventNotHandledErr;
    }
    if (GetEventClass(event) == kEventClassCommand) {
        HICommand command{};
        if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr,
                              sizeof command, nullptr, &command) != noErr) {
            return eventNotHandledErr;
        }
        if (command.commandID == kCompletionCommand && mProgress && !mProgress->isCurrent(event)) {
            return noErr; // the completion of a fetch given up since
        }
        // Each dispatched result is also kept in mLastStatus.
        return mLastStatus = ProcessCommandEvent(command.commandID);
    }
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control,
                      nullptr, &control);
    if (GetEventKind(event) == kEventControlClick) {
        return mLastStatus = ProcessControlClick(control);
    }
    return mLastStatus = ProcessControlHit(control);
}

void UI_Panel::ProcessIPAddressEvent(UInt32 command) {
    // std::exchange reads and clears the flag, so only the first switch command after the panel's
    // own switch-off is treated as the panel's.
    const bool panelsOwn =
        command == kBidiSwitchedCommand && std::exchange(mSwitchedOffByPanel, false);
    if (panelsOwn) {
        FollowTwoWayOff();
    } else {
        SettingsChanged();
    }
    CFRef<CFStringRef> address(NewCFString(mAddressPane->getIPAddress()));
    // A two-way switch only records the enabled state; the address is left unchanged.
    if (command == kBidiSwitchedCommand) {
        mData->SetIPAddressEnabled(mAddressPane->isBidiMode());
        return;
    }
    CFStringRef shown = mData->GetTolvanePrinterAddress(nullptr, nullptr);
    // The address is stored only when it differs from the stored one or none is stored.
    if (shown == nullptr || CFStringCompare(shown, address.get(), 0) != kCFCompareEqualTo) {
        mData->SetTolvanePrinterAddress(nullptr, address.get(), mAddressPane->isBidiMode());
    }
}

OSStatus UI_Panel::ProcessCommandEvent(UInt32 command) {
    switch (command) {
    case kBidiSwitchedCommand:
    case kAddressEnteredCommand:
        ProcessIPAddressEvent(command);
        return noErr;
    case kSettingsCommand:
        OpenExpertDialog();
        return noErr;
    case kCompletionCommand:
        UpdateExpertColorUI();
        return noErr;
    default:
        break;
    }
    // Mode radio commands come after the fixed commands.
    if (RowOfCommand(command) != nullptr) {
        return HandleColorModeRadioButtonCommand(command);
    }
    // The smoothing popup's value goes straight to the PPD control.
    if (command == kSmoothingCommand && mSmoothing != nullptr) {
        mData->GetImageSmoothingPPDControl()->SetValue(GetControl32BitValue(mSmoothing));
        return noErr;
    }
    // Any other command is offered to the tintsmith controls.
    return mControls->ProcessTintsmithCommand() ? OSStatus(noErr) : eventNotHandledErr;
}

OSStatus UI_Panel::ProcessControlHit(ControlRef control) {
    // A control that sends a command is handled by its command, so that one hit acts once.
    UInt32 command = 0;
    if (control == nullptr || (GetControlCommandID(control, &command) == noErr && command != 0)) {
        return eventNotHandledErr;
    }
    ControlID id{0, 0};
    GetControlID(control, &id);
    // Accepted only when id - 300 is a mode value; the row used is kModes[id - 301].
    if (id.signature == kRadioSig && RowOfValue(id.id - kFirstRadio + 1) != nullptr) {
        HandleColorModeRadioButtonCommand(kModes[id.id - kFirstRadio].command);
    } else if (id.signature == kCntlSig && id.id == kSettingsID) {
        OpenExpertDialog();
    } else if (id.signature == kCntlSig && id.id > 106) {
        mControls->ProcessTintsmithCommand();
    }
    return eventNotHandledErr;
}

bool UI_Panel::CanHandle(ControlRef control) const {
    // With expert settings disabled, clicks on the tintsmith controls are refused; other controls
    // always pass.
    return mExpertEnabled || !mControls->Shows(control);
}

OSStatus UI_Panel::ProcessControlClick(ControlRef control) {
    if (!CanHandle(control)) {
        // A refused click beeps and is consumed with noErr.
        SysBeep(1);
        return noErr;
    }
    mControls->HandleTintsmithControl(control);
    // A handled click still returns eventNotHandledErr, so normal control tracking continues.
    return eventNotHandledErr;
}
