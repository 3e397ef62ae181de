// UI_CustomRGBDialog: the custom gamma (*KWRGBOtherGamma, 'RGBs' 201) and white point
// (*KWRGBOtherWtPt, 'RGBs' 202) of an RGB source "OTHER". OK keeps the values (result 1); Cancel
// puts both back to the values shown when the dialog was opened this time (result 0).
#pragma once

#include "plugins/tintpane/UI_TintsmithDialogBase.h"

class TintsmithItem;

class UI_CustomRGBDialog : public UI_TintsmithDialogBase {
public:
    static constexpr OSType kSignature = 0x52474273; // 'RGBs'

    UI_CustomRGBDialog(TintsmithItem* gamma, TintsmithItem* whitePoint, WindowRef parent);

    bool Initialize();
    bool isInitialized() const { return mWindow != nullptr; }
    // Shows the current values and runs the modal loop; the result (1 OK, 0 Cancel).
    int runDialog();
    void onOK() override;
    void onCancel() override;
    // Both items to their defaults; the controls follow.
    void restoreDefaults();
    int getResult() const { return mOK; }

protected:
    OSStatus handleDialogEvent(EventRef event) override;

private:
    void showValues();

    TintsmithItem* mItems[2];
    SInt32 mShown[2] = {0, 0};
    ControlRef mClicked = nullptr;
    int mOK = 0;
};
