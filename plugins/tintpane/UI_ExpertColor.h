// UI_ExpertColor: the dialog of expert colour settings. One control per expert feature
// ('JXSE', 200 + index, its title 100 + index) in a flow diagram whose arrows ('Line', 1 to 24)
// follow the settings; OK keeps the values, Cancel restores those shown when the dialog opened,
// Defaults ('rvrt') sets every feature to its default. Choosing "OTHER" as RGB source opens the
// custom RGB dialog. The window ("TintsmithUI-bidi" for the server's features, else
// "TintsmithUI") is built after each fetch and destroyed by OK or Cancel.
#pragma once

#include "plugins/tintpane/UI_TintsmithDialogBase.h"

#include <memory>
#include <string>
#include <vector>

class ExpertColorFeatures;
class TintsmithItem;
class TintsmithItemList;
class UI_CustomRGBDialog;

class UI_ExpertColor : public UI_TintsmithDialogBase {
public:
    static constexpr OSType kSignature = 0x4A585345; // 'JXSE'
    static constexpr int kLineCount = 24;

    explicit UI_ExpertColor(WindowRef parent);
    ~UI_ExpertColor() override;

    bool isValid() const { return mParent != nullptr; }
    bool isServerMode() const { return mServerMode; }
    bool featuresSet() const { return mFeaturesSet; }
    // Takes the features' list after a fetch: 0, 15 for a list of another kind, 6 without items.
    UInt32 setExpertColorFeatures(ExpertColorFeatures* features);
    void resetExpertColorItemsList();
    // Every feature and the custom RGB values to their defaults; the controls follow.
    void setExpertColorDefaults(ExpertColorFeatures* features);
    // Builds the window (beeping when that fails) and fills it; false on failure.
    bool createTintsmithWindow();
    void destroyTintsmithWindow();
    // Snapshots the values, shows the window and runs the modal loop: 'ok  ' or 'not!'.
    UInt32 showmodal();
    void onOK() override;
    void onCancel() override;
    // A non-zero code in an alert (first line the text of 24, then the code's); true when shown.
    bool handleTintsmithError(UInt32 code);
    // A non-zero code's text alone in an alert.
    void showTintsmithError(UInt32 code);
    // On: the custom gamma and white point take part. Off: both to their defaults, disabled
    // (sending nothing).
    void enableRGBCustomSettings(bool on);

    // The image drawn for line pane n under the current flow state; null when the pane is
    // painted plain.
    const char* lineImage(int n) const;
    // Reads the flow state from the items' values.
    void readFlowState();
    // The flow state.
    int spotColorState() const { return mSpotColors; }
    int pressSimulationState() const { return mPressSimulation; }
    bool rgbSourceNone() const { return mRGBNone; }
    bool cmykSourceNone() const { return mCMYKNone; }
    bool customRGBRequested() const { return mCustomRGBRequested; }
    UI_CustomRGBDialog* customRGBDialog() const { return mCustomRGB.get(); }
    TintsmithItem* itemOfIndex(int index) const;
    ControlRef featureControl(int index) const;
    // Applies a control's value to its item and runs the feature's handler (what a click and
    // its command do).
    void applyControl(ControlRef control);

protected:
    OSStatus handleDialogEvent(EventRef event) override;

private:
    // What moved an item's value: the dialog showing it (filling, Cancel), the user, Defaults.
    // Only the user and Defaults change which features take part.
    enum class Origin { kShown, kUser, kDefaults };

    bool initializeUI();
    UInt32 InitializeUIFromPPD();
    void syncFeatureSettingsToUI(Origin origin);
    void lookupSpecialKeywords();
    void runFeatureHandler(TintsmithItem* item, Origin origin);
    void enableFeature(int index, bool on, Origin origin);
    void redrawLines(const std::vector<int>& lines);
    // A server's check box whose options use neither on/off spelling: set and shown by position.
    bool ByPosition(ControlRef control, TintsmithItem* item) const;
    void showItemValue(ControlRef control, TintsmithItem* item);
    void ShowCustomRGBDialog();

    static void drawLine(ControlRef control, SInt16 part);
    bool optionIs(TintsmithItem* item, const char* keyword) const;

    ExpertColorFeatures* mFeatures = nullptr;
    TintsmithItemList* mList = nullptr;
    bool mServerMode = false;
    bool mFeaturesSet = false;
    bool mDefaultsDisabled = false;
    // Special option keywords as the PPD spells them.
    std::string mSepOutput, mSepSimulation, mSpeedQuick, mSpeedSource, mSpeedOutput, mOverprintText,
        mOverprintTextGraphics;
    int mSpotColors = 2;
    int mPressSimulation = 2;
    bool mPureBlack = false;
    bool mOverprint = false;
    bool mRGBNone = false;
    bool mCMYKNone = false;
    bool mCustomRGBRequested = false;
    bool mCustomRGBShown = false; // mCustomRGBRequested when the dialog opened
    ControlRef mClicked = nullptr;
    std::unique_ptr<UI_CustomRGBDialog> mCustomRGB;
};
