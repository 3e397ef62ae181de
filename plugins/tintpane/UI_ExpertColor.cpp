#include "plugins/tintpane/UI_ExpertColor.h"

#include "pdeutils/ControlUtils.h"
#include "pdeutils/PDEBundle.h"
#include "pdeutils/UI_VYRAlert.h"
#include "platform/cf/CFRef.h"
#include "plugins/tintpane/ExpertColorFeatures.h"
#include "plugins/tintpane/TintsmithBIDIItemList.h"
#include "plugins/tintpane/TintsmithErrorCodes.h"
#include "plugins/tintpane/TintsmithErrors.h"
#include "plugins/tintpane/TintsmithItem.h"
#include "plugins/tintpane/TintsmithPPDItemList.h"
#include "plugins/tintpane/UI_CustomRGBDialog.h"

#include <algorithm>
#include <iterator>
#include <strings.h>

namespace {

constexpr OSType kLineSig = 0x4C696E65;       // 'Line'
constexpr OSType kDefaultsSig = 0x64656673;   // 'defs'
constexpr UInt32 kRevertCommand = 0x72767274; // 'rvrt'
// Commands of the feature controls that apply the clicked control's value.
constexpr UInt32 kApplyCommands[] = {
    0x636D796B /* cmyk */, 0x7073696D /* psim */, 0x73696D75 /* simu */, 0x6F767270 /* ovrp */,
    0x62696431 /* bid1 */, 0x62696432 /* bid2 */, 0x62696433 /* bid3 */, 0x62696434 /* bid4 */};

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
    std::string out;
    if (UI_TintsmithDialogBase::findItemKeyword(item, first, out) == 0) {
        UI_TintsmithDialogBase::findItemKeyword(item, second, out);
    }
    return out;
}

bool Is(const char* keyword, const char* text) {
    return keyword != nullptr && strcasecmp(keyword, text) == 0;
}

} // namespace

UI_ExpertColor::UI_ExpertColor(WindowRef parent) : UI_TintsmithDialogBase(parent) {}

UI_ExpertColor::~UI_ExpertColor() {
    mCustomRGB.reset();
    disposeDialogWindow();
}

TintsmithItem* UI_ExpertColor::itemOfIndex(int index) const {
    for (TintsmithItem* item = mList ? mList->first() : nullptr; item != nullptr;
         item = TintsmithItemList::next(item)) {
        if (item->getIndex() == index) {
            return item;
        }
    }
    return nullptr;
}

ControlRef UI_ExpertColor::featureControl(int index) const {
    return mWindow != nullptr ? getControlByID(kSignature, 200 + index) : nullptr;
}

void UI_ExpertColor::resetExpertColorItemsList() {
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
    mServerMode = dynamic_cast<TintsmithBIDIItemList*>(list) != nullptr;
    mFeatures = features;
    mList = list;
    lookupSpecialKeywords();
    readFlowState();
    mFeaturesSet = mList->count() > 0;
    return mFeaturesSet ? kTintsmithNoErr : kTintsmithNotSupportedErr;
}

void UI_ExpertColor::lookupSpecialKeywords() {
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
    mRGBNone = optionIs(rgb, "NONE");
    mCMYKNone = optionIs(cmyk, "NONE");
    const char* sepKeyword = sep != nullptr ? sep->getValueKeyword() : nullptr;
    mPressSimulation = Is(sepKeyword, mSepSimulation.c_str()) ? 0
                       : Is(sepKeyword, mSepOutput.c_str())   ? 1
                                                              : 2;
    mSpotColors = spot == nullptr                                       ? 2
                  : optionIs(spot, "On") || optionIs(spot, "Enabled")   ? 0
                  : optionIs(spot, "Off") || optionIs(spot, "Disabled") ? 1
                                                                        : 2;
    TintsmithItem* black = itemOfIndex(kPureBlack);
    TintsmithItem* overprint = itemOfIndex(kBlackOverprint);
    mPureBlack = black != nullptr && checkForBooleanValue(black->getValueKeyword()) == 1;
    mOverprint = overprint != nullptr && checkForBooleanValue(overprint->getValueKeyword()) == 1;
}

const char* UI_ExpertColor::lineImage(int n) const {
    const bool blackOn = mPureBlack || mOverprint;
    switch (n) {
    case 2:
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
    auto* dialog = static_cast<UI_ExpertColor*>(GetControlReference(control));
    ControlID id{0, 0};
    GetControlID(control, &id);
    const char* image = dialog != nullptr ? dialog->lineImage(int(id.id)) : nullptr;
    if (image != nullptr) {
        ControlUtils::DrawPNG(GetWindowPort(GetControlOwner(control)), control, image);
        return;
    }
    Rect bounds;
    GetControlBounds(control, &bounds);
    EraseRect(&bounds);
    SetThemePen(19, 16, true); // the theme pen of plain flow pieces
    PaintRect(&bounds);
}

void UI_ExpertColor::redrawLines(std::initializer_list<int> lines) {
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
    if (mWindow != nullptr) {
        return true;
    }
    if (loadWindow(CFSTR("Tintsmith"),
                   mServerMode ? CFSTR("TintsmithUI-bidi") : CFSTR("TintsmithUI")) != noErr) {
        disposeDialogWindow();
        return false;
    }
    setStandardButtonTitles();
    CFRef<CFStringRef> defaults(PDEBundle::GetLocalizedCFString(CFSTR("Defaults")));
    if (ControlRef button = getControlByID(kDefaultsSig, 0); button && defaults) {
        SetControlTitleWithCFString(button, defaults.get());
    }
    ControlUserPaneDrawUPP draw = drawLine;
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
        SysBeep(1);
        return false;
    }
    return InitializeUIFromPPD() == kTintsmithNoErr;
}

void UI_ExpertColor::destroyTintsmithWindow() {
    disposeDialogWindow();
    mClicked = nullptr;
}

UInt32 UI_ExpertColor::InitializeUIFromPPD() {
    if (mList == nullptr) {
        return kTintsmithInvalidItemsListErr;
    }
    for (TintsmithItem* item = mList->first(); item != nullptr;
         item = TintsmithItemList::next(item)) {
        setTintsmithControlTitle(getControlByID(kSignature, 100 + item->getIndex()), item);
        setTintsmithControlData(featureControl(item->getIndex()), item);
    }
    syncFeatureSettingsToUI();
    return mList->count() > 0 ? kTintsmithNoErr : kTintsmithNotSupportedErr;
}

void UI_ExpertColor::syncFeatureSettingsToUI() {
    for (TintsmithItem* item = mList ? mList->first() : nullptr; item != nullptr;
         item = TintsmithItemList::next(item)) {
        setTintsmithControl(featureControl(item->getIndex()), item, item->getValue());
        runFeatureHandler(item);
    }
}

void UI_ExpertColor::enableFeature(int index, bool on) {
    if (TintsmithItem* item = itemOfIndex(index)) {
        on ? item->setFeatureEnabled() : item->setFeatureDisabled();
    }
    for (SInt32 id : {100 + index, 200 + index}) {
        if (ControlRef control = mWindow ? getControlByID(kSignature, id) : nullptr) {
            on ? EnableControl(control) : DisableControl(control);
        }
    }
}

void UI_ExpertColor::runFeatureHandler(TintsmithItem* item) {
    readFlowState();
    switch (item->getIndex()) {
    case kRGBSource:
        enableFeature(kRGBSeparation, !mRGBNone);
        if (optionIs(item, "OTHER")) {
            if (mWindow != nullptr && IsWindowActive(mWindow) && !mCustomRGBRequested) {
                ShowCustomRGBDialog();
            }
        } else {
            mCustomRGBRequested = false;
        }
        redrawLines({2, 10});
        break;
    case kCMYKSource:
        enableFeature(kSimSpeed, !mCMYKNone);
        redrawLines({12});
        break;
    case kRGBSeparation:
        redrawLines({2, 10});
        break;
    case kSimSpeed:
        redrawLines({12, 13});
        break;
    case kSpotColors:
        redrawLines({4, 16});
        break;
    case kPureBlack:
    case kBlackOverprint:
        redrawLines({19, 20});
        break;
    default:
        break;
    }
}

void UI_ExpertColor::ShowCustomRGBDialog() {
    if (!mCustomRGB) {
        mCustomRGB = std::make_unique<UI_CustomRGBDialog>(itemOfIndex(kRGBGamma),
                                                          itemOfIndex(kRGBWhitePoint), mWindow);
    }
    mCustomRGBRequested = mCustomRGB->runDialog() == 1;
}

void UI_ExpertColor::applyControl(ControlRef control) {
    auto* item =
        control != nullptr ? static_cast<TintsmithItem*>(GetControlReference(control)) : nullptr;
    if (item == nullptr) {
        return;
    }
    setPPDFromControl(control, item);
    runFeatureHandler(item);
}

void UI_ExpertColor::setExpertColorDefaults(ExpertColorFeatures* features) {
    if (features != nullptr) {
        features->setFeaturesToDefaults();
    } else if (mList != nullptr) {
        mList->setToDefaults();
    }
    mCustomRGBRequested = false;
    if (mList != nullptr && mWindow != nullptr) {
        syncFeatureSettingsToUI();
    }
}

UInt32 UI_ExpertColor::showmodal() {
    if (mList == nullptr || (mWindow == nullptr && !createTintsmithWindow())) {
        return kDialogNotShown;
    }
    mList->saveSettings();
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
        mList->restoreSettings();
        syncFeatureSettingsToUI();
    }
    endDialog(kDialogCancelled);
}

bool UI_ExpertColor::handleTintsmithError(UInt32 code) {
    if (code == kTintsmithNoErr) {
        return false;
    }
    CFRef<CFStringRef> first(TintsmithErrors::TintsmithErrorString(kTintsmithServerErr));
    CFRef<CFStringRef> second(TintsmithErrors::TintsmithErrorString(code));
    UI_VYRAlert::TellUser(first.get(), second.get(), kAlertHideCancel | kAlertSmallFirstLine,
                          mParent);
    return true;
}

OSStatus UI_ExpertColor::handleDialogEvent(EventRef event) {
    OSStatus status = eventNotHandledErr;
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
    if (ControlRef defaults = mWindow ? getControlByID(kDefaultsSig, 0) : nullptr) {
        mDefaultsDisabled ? DisableControl(defaults) : EnableControl(defaults);
    }
    return status;
}
