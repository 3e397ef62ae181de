/*
 * Drives the expert colour dialog. setExpertColorFeatures takes a fetched feature list, reads the
 * option spellings this list uses and derives the flow state from the items' values. showmodal
 * builds the window if needed, snapshots the list's settings, runs the modal loop and then
 * disposes the window. A control event records mClicked, and the command that follows applies that
 * control's value to its item through applyControl. runFeatureHandler then re-reads the flow
 * state, enables or disables dependent features and redraws the arrow panes, whose draw callback
 * asks lineImage for an image chosen from that state.
 */
#include "plugins/tintpane/UI_ExpertColor.h"

#include "pdeutils/ControlUtils.h"
#include "pdeutils/PDEBundle.h"
#include "pdeutils/UI_VYRAlert.h"
#include "platform/cf/CFRef.h"
#include "plugins/tintpane/ExpertColorFeatures.h"
#include "plugins/tintpane/TintsmithBIDIItemList.h"
#include "plugins/tintpane/TintsmithErrorCodes.h"
#include "plugins/tintpane/TintsmithErrors.h"
#include "plugins/tintpane/TintsmithFlowRules.h"
#include "plugins/tintpane/TintsmithItem.h"
#include "plugins/tintpane/TintsmithPPDItemList.h"
#include "plugins/tintpane/UI_CustomRGBDialog.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <strings.h>
#include <vector>

namespace {

constexpr OSType kLineSig = 0x4C696E65;       // 'Line'
// Signature of the Defaults button, which is always looked up with id 0.
constexpr OSType kDefaultsSig = 0x64656673;   // 'defs'
// handleDialogEvent answers this command by setting every feature to its default and keeping the
// Defaults button disabled until showmodal runs again.
constexpr UInt32 kRevertCommand = 0x72767274; // 'rvrt'
// Commands of the feature controls that apply the clicked control's value.
constexpr UInt32 kApplyCommands[] = {
    0x636D796B /* cmyk */, 0x7073696D /* psim */, 0x73696D75 /* simu */, 0x6F767270 /* ovrp */,
    0x62696431 /* bid1 */, 0x62696432 /* bid2 */, 0x62696433 /* bid3 */, 0x62696434 /* bid4 */};

// Expert item indices. A feature's control has id 200 + index and its title 100 + index under
// kSignature, so kPureBlack uses control 208 and title 108.
enum : int {
    kRGBSource = 1,
    kCMYKSource = 3,
    kRGBSeparation = 5,
    kSimSpeed = 6,
    kSpotColors = 7,
    kPureBlack = 8,
    kBlackOverprint = 9,
    kRGBGamma = 10,
    kRGBWhitePoint = 11,
};

// Option keyword of the special roles: the first spelling, else the second.
std::string Spelling(TintsmithItem* item, const char* first, const char* second) {
    // A result of 0 from findItemKeyword means the first spelling gave nothing, so the second is
    // tried into the same string.
    std::string out;
    if (UI_TintsmithDialogBase::findItemKeyword(item, first, out) == 0) {
        UI_TintsmithDialogBase::findItemKeyword(item, second, out);
    }
    return out;
}

// The flow pieces redrawn after a change of a feature (RGB and CMYK sources have their own
// handling), by expert index.
const std::map<int, std::vector<int>> kLinesOf = {
    {kRGBSeparation, {2, 10}}, {kSimSpeed, {12, 13}},       {kSpotColors, {4, 16}},
    {kPureBlack, {19, 20}},    {kBlackOverprint, {19, 20}},
};

// A server's check box whose options use neither on/off spelling is on at this option: the
// first for simulation speed and spot colours, the second for the others.
SInt32 OnPosition(int index) {
    // For example, index 6 or 7 gives position 1 and index 8 gives position 2. applyControl stores
    // 3 - onAt for off, so positions 1 and 2 swap.
    return index == kSimSpeed || index == kSpotColors ? 1 : 2;
}

bool IsCheckBox(ControlRef control) {
    // The kind starts zeroed, so a GetControlKind that fills nothing reads as not a check box.
    ControlKind kind{0, 0};
    GetControlKind(control, &kind);
    return kind.kind == kControlKindCheckBox;
}

bool Is(const char* keyword, const char* text) {
    // A null keyword never matches, so an item without a value keyword falls to the last branch of
    // each choice in readFlowState.
    return keyword != nullptr && strcasecmp(keyword, text) == 0;
}

} // namespace

UI_ExpertColor::UI_ExpertColor(WindowRef parent) : UI_TintsmithDialogBase(parent) {}

UI_ExpertColor::~UI_ExpertColor() {
    // The custom RGB dialog was built with this dialog's window and is released before that window
    // is disposed.
    mCustomRGB.reset();
    disposeDialogWindow();
}

TintsmithItem* UI_ExpertColor::itemOfIndex(int index) const {
    // Returns null both when no list is set and when the list has no item at that index.
    return mList != nullptr ? mList->findByIndex(index) : nullptr;
}

ControlRef UI_ExpertColor::featureControl(int index) const {
    // Without a window there are no controls to look up.
    return mWindow != nullptr ? getControlByID(kSignature, 200 + index) : nullptr;
}

void UI_ExpertColor::resetExpertColorItemsList() {
    // Forgets the previous fetch's list and features without deleting them. The window and the
    // custom RGB dialog go too, because both were built around that list's items.
    destroyTintsmithWindow();
    mCustomRGB.reset();
    mList = nullptr;
    mFeatures = nullptr;
    mFeaturesSet = false;
}

UInt32 UI_ExpertColor::setExpertColorFeatures(ExpertColorFeatures* features) {
    resetExpertColorItemsList();
    TintsmithPPDItemList* list = features != nullptr ? features->getExpertColorFeatures() : nullptr;
    if (list == nullptr) {
        return kTintsmithInvalidItemsListErr;
    }
    // Server mode selects the bidi window and the by-position handling of check boxes in
    // ByPosition.
    mServerMode = dynamic_cast<TintsmithBIDIItemList*>(list) != nullptr;
    mFeatures = features;
    mList = list;
    // Spellings must be read before readFlowState, which compares item values against them.
    lookupSpecialKeywords();
    readFlowState();
    // An empty list is still kept in mList, but featuresSet stays false and the caller gets
    // kTintsmithNotSupportedErr.
    mFeaturesSet = mList->count() > 0;
    return mFeaturesSet ? kTintsmithNoErr : kTintsmithNotSupportedErr;
}

void UI_ExpertColor::lookupSpecialKeywords() {
    // Each role's spelling is read once per list, so later comparisons use the spelling this PPD
    // uses, not a fixed one.
    TintsmithItem* sep = itemOfIndex(kRGBSeparation);
    TintsmithItem* speed = itemOfIndex(kSimSpeed);
    TintsmithItem* overprint = itemOfIndex(kBlackOverprint);
    mSepOutput = Spelling(sep, "SEPOUT", "Output");
    mSepSimulation = Spelling(sep, "SEPSIM", "Simulation");
    mSpeedQuick = Spelling(speed, "FAST", "Quick");
    mSpeedSource = Spelling(speed, "BETR", "FullSource");
    mSpeedOutput = Spelling(speed, "S4X4", "FullOutput");
    mOverprintText = Spelling(overprint, "TEXTONLY", "TextOnly");
    mOverprintTextGraphics = Spelling(overprint, "TEXTGRAPHICS", "TextGraphics");
}

bool UI_ExpertColor::optionIs(TintsmithItem* item, const char* keyword) const {
    return item != nullptr && Is(item->getValueKeyword(), keyword);
}

// The flow state as the items' values give it.
void UI_ExpertColor::readFlowState() {
    TintsmithItem* rgb = itemOfIndex(kRGBSource);
    TintsmithItem* cmyk = itemOfIndex(kCMYKSource);
    TintsmithItem* sep = itemOfIndex(kRGBSeparation);
    TintsmithItem* spot = itemOfIndex(kSpotColors);
    mRGBNone = TintsmithFlowRules::SourceIsNone(rgb);
    mCMYKNone = TintsmithFlowRules::SourceIsNone(cmyk);
    const char* sepKeyword = sep != nullptr ? sep->getValueKeyword() : nullptr;
    // 0 when the separation item is at its simulation spelling, 1 at its output spelling, and 2
    // for any other option or a missing item.
    mPressSimulation = Is(sepKeyword, mSepSimulation.c_str()) ? 0
                       : Is(sepKeyword, mSepOutput.c_str())   ? 1
                                                              : 2;
    // 0 for On or Enabled, 1 for Off or Disabled, and 2 for a missing item or any other option.
    mSpotColors = spot == nullptr                                       ? 2
                  : optionIs(spot, "On") || optionIs(spot, "Enabled")   ? 0
                  : optionIs(spot, "Off") || optionIs(spot, "Disabled") ? 1
                                                                        : 2;
    TintsmithItem* black = itemOfIndex(kPureBlack);
    TintsmithItem* overprint = itemOfIndex(kBlackOverprint);
    // Only a checkForBooleanValue result of 1 counts as on. Any other result, or a missing item,
    // leaves the flag false.
    mPureBlack = black != nullptr && checkForBooleanValue(black->getValueKeyword()) == 1;
    mOverprint = overprint != nullptr && checkForBooleanValue(overprint->getValueKeyword()) == 1;
}

const char* UI_ExpertColor::lineImage(int n) const {
    // Panes 19 and 20 become active when either pure black or black overprint is on.
    const bool blackOn = mPureBlack || mOverprint;
    switch (n) {
    case 2:
        // For example, with an RGB source that is not none and mPressSimulation at 1 (output),
        // pane 2 is active and pane 10 is inactive.
        return !mRGBNone && mPressSimulation != 0 ? "down_bend_arrow.png"
                                                  : "down_bend_arrow_(inactive).png";
    case 4:
        return mSpotColors == 0 ? "up_arrow_(inactive).png" : "up_arrow.png";
    case 10:
        return !mRGBNone && mPressSimulation != 1 ? "down_arrow.png" : "down_arrow_(inactive).png";
    case 12:
        return mCMYKNone ? "right_arrow_(inactive).png" : "right_arrow.png";
    case 13:
        return "right_arrow.png";
    case 16:
        return mSpotColors == 1 ? "up_bend_arrow_(inactive).png" : "up_bend_arrow.png";
    case 19:
        return blackOn ? "extender.png" : "extender_(inactive).png";
    case 20:
        return blackOn ? "up_long_arrow.png" : "up_long_arrow_(inactive).png";
    case 21:
        return "RGB.png";
    case 22:
        return "CMYK.png";
    case 23:
        return "SpotColor.png";
    case 24:
        return "Text.png";
    default:
        return nullptr;
    }
}

void UI_ExpertColor::drawLine(ControlRef control, SInt16) {
    // This static user-pane callback finds its dialog through the reference that initializeUI set,
    // and the pane's id selects the image.
    auto* dialog = static_cast<UI_ExpertColor*>(GetControlReference(control));
    ControlID id{0, 0};
    GetControlID(control, &id);
    const char* image = dialog != nullptr ? dialog->lineImage(int(id.id)) : nullptr;
    if (image != nullptr) {
        ControlUtils::DrawPNG(GetWindowPort(GetControlOwner(control)), control, image);
        return;
    }
    // Panes without an image are erased and filled plainly with the theme pen.
    Rect bounds;
    GetControlBounds(control, &bounds);
    EraseRect(&bounds);
    SetThemePen(19, 16, true); // the theme pen of plain flow pieces
    PaintRect(&bounds);
}

void UI_ExpertColor::redrawLines(const std::vector<int>& lines) {
    // Draw1Control makes each pane run drawLine again, so it shows the flow state that was just
    // read.
    for (int n : lines) {
        if (ControlRef line = mWindow ? getControlByID(kLineSig, n) : nullptr) {
            Draw1Control(line);
        }
    }
}

bool UI_ExpertColor::initializeUI() {
    if (mParent == nullptr) {
        return false;
    }
    // An existing window returns at once, so the nib is loaded and the handlers are installed only
    // on the first call.
    if (mWindow != nullptr) {
        return true;
    }
    if (loadWindow(CFSTR("Tintsmith"),
                   mServerMode ? CFSTR("TintsmithUI-bidi") : CFSTR("TintsmithUI")) != noErr) {
        // A failed load disposes whatever was partly built, and the caller sees false.
        disposeDialogWindow();
        return false;
    }
    setStandardButtonTitles();
    CFRef<CFStringRef> defaults(PDEBundle::GetLocalizedCFString(CFSTR("Defaults")));
    if (ControlRef button = getControlByID(kDefaultsSig, 0); button && defaults) {
        SetControlTitleWithCFString(button, defaults.get());
    }
    ControlUserPaneDrawUPP draw = drawLine;
    // Each line pane keeps this dialog as its reference and drawLine as its draw routine, which
    // ties its painting to this object's flow state.
    for (int n = 1; n <= kLineCount; ++n) {
        if (ControlRef line = getControlByID(kLineSig, n)) {
            SetControlReference(line, this);
            SetControlData(line, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof draw,
                           &draw);
        }
    }
    installEventHandler(mWindow);
    installDialogHandler();
    CFRef<CFStringRef> title(PDEBundle::GetLocalizedCFString(CFSTR("ExpertColor")));
    if (title) {
        SetWindowTitleWithCFString(mWindow, title.get());
    }
    return true;
}

bool UI_ExpertColor::createTintsmithWindow() {
    if (!initializeUI()) {
        // A window that cannot be built beeps, and it is not filled.
        SysBeep(1);
        return false;
    }
    return InitializeUIFromPPD() == kTintsmithNoErr;
}

void UI_ExpertColor::destroyTintsmithWindow() {
    disposeDialogWindow();
    // mClicked pointed into the disposed window's controls, so it is cleared along with them.
    mClicked = nullptr;
}

UInt32 UI_ExpertColor::InitializeUIFromPPD() {
    if (mList == nullptr) {
        return kTintsmithInvalidItemsListErr;
    }
    for (TintsmithItem* item = mList->first(); item != nullptr;
         item = TintsmithItemList::next(item)) {
        // Titles go to id 100 + index and values to 200 + index. Filling uses Origin::kShown, so
        // building the window changes no item's enabled state.
        setTintsmithControlTitle(getControlByID(kSignature, 100 + item->getIndex()), item);
        setTintsmithControlData(featureControl(item->getIndex()), item);
    }
    syncFeatureSettingsToUI(Origin::kShown);
    return mList->count() > 0 ? kTintsmithNoErr : kTintsmithNotSupportedErr;
}

void UI_ExpertColor::syncFeatureSettingsToUI(Origin origin) {
    // Works in list order: each item's value is shown, then its handler runs, so features that
    // depend on a source follow that source's current value.
    for (TintsmithItem* item = mList ? mList->first() : nullptr; item != nullptr;
         item = TintsmithItemList::next(item)) {
        showItemValue(featureControl(item->getIndex()), item);
        runFeatureHandler(item, origin);
    }
}

// The controls of the feature (and, for a change of settings, the item) enabled or disabled.
void UI_ExpertColor::enableFeature(int index, bool on, Origin origin) {
    TintsmithItem* item = itemOfIndex(index);
    if (item != nullptr && origin != Origin::kShown) {
        on ? item->setFeatureEnabled() : item->setFeatureDisabled();
    }
    // The title (100 + index) and the feature control (200 + index) are enabled or disabled
    // together.
    for (SInt32 id : {100 + index, 200 + index}) {
        if (ControlRef control = mWindow ? getControlByID(kSignature, id) : nullptr) {
            on ? EnableControl(control) : DisableControl(control);
        }
    }
}

void UI_ExpertColor::enableRGBCustomSettings(bool on) {
    for (int index : {kRGBGamma, kRGBWhitePoint}) {
        TintsmithItem* item = itemOfIndex(index);
        // Turning off first puts gamma and white point back to their defaults. Turning on keeps
        // whatever values they hold.
        if (item != nullptr && !on) {
            item->setValue(item->getDefaultValue());
        }
        enableFeature(index, on, Origin::kUser);
    }
}

// Updates the flow diagram after the item's value changed. Only a change the user made opens
// the custom RGB dialog; showing values (filling the dialog, Cancel) leaves the items as they are.
void UI_ExpertColor::runFeatureHandler(TintsmithItem* item, Origin origin) {
    // The state is re-read first, so the enable decisions and the pane images reflect the value
    // that just changed.
    readFlowState();
    switch (item->getIndex()) {
    case kRGBSource:
        enableFeature(kRGBSeparation, !mRGBNone, origin);
        if (!optionIs(item, "OTHER")) {
            // Leaving OTHER clears the request after a user or Defaults change. When values are
            // only shown, as after Cancel restored mCustomRGBShown, the request is kept.
            mCustomRGBRequested = mCustomRGBRequested && origin == Origin::kShown;
        } else if (origin == Origin::kUser && mWindow != nullptr && IsWindowActive(mWindow) &&
                   !mCustomRGBRequested) {
            // Opens only for a user's choice in an active window, and only when no accepted custom
            // setting is already requested.
            ShowCustomRGBDialog();
        }
        redrawLines({2, 10});
        break;
    case kCMYKSource:
        enableFeature(kSimSpeed, !mCMYKNone, origin);
        redrawLines({12});
        break;
    default:
        // Indices without an entry in kLinesOf redraw nothing.
        if (auto lines = kLinesOf.find(item->getIndex()); lines != kLinesOf.end()) {
            redrawLines(lines->second);
        }
        break;
    }
}

void UI_ExpertColor::ShowCustomRGBDialog() {
    // Built once around the gamma and white-point items and reused until a reset. A result of 1
    // marks the custom values as requested; any other result clears the request.
    if (!mCustomRGB) {
        mCustomRGB = std::make_unique<UI_CustomRGBDialog>(itemOfIndex(kRGBGamma),
                                                          itemOfIndex(kRGBWhitePoint), mWindow);
    }
    mCustomRGBRequested = mCustomRGB->runDialog() == 1;
}

bool UI_ExpertColor::ByPosition(ControlRef control, TintsmithItem* item) const {
    return mServerMode && control != nullptr && IsCheckBox(control) && !hasOnOffOption(item);
}

void UI_ExpertColor::showItemValue(ControlRef control, TintsmithItem* item) {
    if (ByPosition(control, item)) {
        // The box is checked when the value is at the on position. For example, spot colours at
        // value 1 are checked and at value 2 are unchecked.
        SetControl32BitValue(control, item->getValue() == OnPosition(item->getIndex()) ? 1 : 0);
    } else {
        setTintsmithControl(control, item, item->getValue());
    }
}

void UI_ExpertColor::applyControl(ControlRef control) {
    // The item comes from the control's reference. A null control, such as when no click has been
    // recorded, or a control without an item does nothing.
    auto* item =
        control != nullptr ? static_cast<TintsmithItem*>(GetControlReference(control)) : nullptr;
    if (item == nullptr) {
        return;
    }
    if (ByPosition(control, item)) {
        const bool on = GetControl32BitValue(control) != 0;
        const SInt32 onAt = OnPosition(item->getIndex());
        // Off takes the other position: onAt 1 stores 2, and onAt 2 stores 1.
        item->setValue(on ? onAt : 3 - onAt);
    } else {
        setPPDFromControl(control, item);
    }
    runFeatureHandler(item, Origin::kUser);
}

void UI_ExpertColor::setExpertColorDefaults(ExpertColorFeatures* features) {
    // Features that are given reset themselves; otherwise the list resets. The custom RGB request
    // is dropped in both cases, and an open window is refreshed with Origin::kDefaults so that
    // dependent features change their enabled state.
    if (features != nullptr) {
        features->setFeaturesToDefaults();
    } else if (mList != nullptr) {
        mList->setToDefaults();
    }
    mCustomRGBRequested = false;
    if (mList != nullptr && mWindow != nullptr) {
        syncFeatureSettingsToUI(Origin::kDefaults);
    }
}

UInt32 UI_ExpertColor::showmodal() {
    // Returns kDialogNotShown when there is no list or when the window cannot be built.
    if (mList == nullptr || (mWindow == nullptr && !createTintsmithWindow())) {
        return kDialogNotShown;
    }
    // The snapshot and mCustomRGBShown are what onCancel restores. The window is disposed after
    // the modal loop ends.
    mList->saveSettings();
    mCustomRGBShown = mCustomRGBRequested;
    mDefaultsDisabled = false;
    show();
    waitForUser();
    destroyTintsmithWindow();
    return mResult;
}

void UI_ExpertColor::onOK() {
    endDialog(kDialogOK);
}

void UI_ExpertColor::onCancel() {
    if (mList != nullptr) {
        // After restoring the snapshot, the controls are refreshed with kShown, so they show the
        // restored values without changing any item's enabled flag.
        mList->restoreSettings();
        mCustomRGBRequested = mCustomRGBShown;
        syncFeatureSettingsToUI(Origin::kShown);
    }
    endDialog(kDialogCancelled);
}

void UI_ExpertColor::showTintsmithError(UInt32 code) {
    if (code != kTintsmithNoErr) {
        TintsmithErrors::ReportTintsmithError(code, mParent);
    }
}

bool UI_ExpertColor::handleTintsmithError(UInt32 code) {
    if (code == kTintsmithNoErr) {
        return false;
    }
    // The alert's first line is the server-error text and the second is the text of the given
    // code.
    CFRef<CFStringRef> first(TintsmithErrors::TintsmithErrorString(kTintsmithServerErr));
    CFRef<CFStringRef> second(TintsmithErrors::TintsmithErrorString(code));
    UI_VYRAlert::TellUser(first.get(), second.get(), kAlertHideCancel | kAlertSmallFirstLine,
                          mParent);
    return true;
}

OSStatus UI_ExpertColor::handleDialogEvent(EventRef event) {
    OSStatus status = eventNotHandledErr;
    // A control event only records the control; the command that follows acts on it.
    if (GetEventClass(event) == kEventClassControl) {
        GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof mClicked,
                          nullptr, &mClicked);
    } else {
        HICommand command{};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command);
        if (command.commandID == kRevertCommand) {
            mDefaultsDisabled = true;
            setExpertColorDefaults(nullptr);
            status = noErr;
        } else if (std::find(std::begin(kApplyCommands), std::end(kApplyCommands),
                             command.commandID) != std::end(kApplyCommands) ||
                   (command.attributes & kHICommandFromMenu) != 0) {
            applyControl(mClicked);
            status = noErr;
        }
    }
    // The Defaults button's state is refreshed after every event.
    if (ControlRef defaults = mWindow ? getControlByID(kDefaultsSig, 0) : nullptr) {
        mDefaultsDisabled ? DisableControl(defaults) : EnableControl(defaults);
    }
    return status;
}
