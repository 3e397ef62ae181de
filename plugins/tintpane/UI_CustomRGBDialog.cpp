/*
 * Modal dialog for the two custom RGB items. Control i+1 in the 100s holds the title and i+1 in
 * the 200s the popup, so gamma uses 101 and 201 and white point uses 102 and 202. Each run copies
 * the items' current values into mShown. Menu picks write straight into the items, and Cancel puts
 * the mShown values back. The window is loaded once and reused by later runs.
 */
#include "plugins/tintpane/UI_CustomRGBDialog.h"

#include "plugins/tintpane/TintsmithItem.h"

UI_CustomRGBDialog::UI_CustomRGBDialog(TintsmithItem* gamma, TintsmithItem* whitePoint,
                                       WindowRef parent)
    : UI_TintsmithDialogBase(parent), mItems{gamma, whitePoint} {}

bool UI_CustomRGBDialog::Initialize() {
    // The window is loaded only on the first call; later calls keep it.
    if (mWindow == nullptr && loadWindow(CFSTR("Tintsmith"), CFSTR("RGBCustomSetup")) != noErr) {
        return false;
    }
    installEventHandler(mWindow);
    installDialogHandler();
    setStandardButtonTitles();
    // A null item leaves its two controls untouched.
    for (int i = 0; i < 2; ++i) {
        if (mItems[i] != nullptr) {
            setTintsmithControlTitle(getControlByID(kSignature, 101 + i), mItems[i]);
            setTintsmithControlData(getControlByID(kSignature, 201 + i), mItems[i]);
        }
    }
    return true;
}

void UI_CustomRGBDialog::showValues() {
    for (int i = 0; i < 2; ++i) {
        if (mItems[i] != nullptr) {
            setTintsmithControl(getControlByID(kSignature, 201 + i), mItems[i], mShown[i]);
        }
    }
}

int UI_CustomRGBDialog::runDialog() {
    if (!isInitialized() && !Initialize()) {
        return 0;
    }
    for (int i = 0; i < 2; ++i) {
        // Taken fresh on every run, so Cancel returns to the values of this opening rather than
        // the first one; a null item counts as 0.
        mShown[i] = mItems[i] != nullptr ? mItems[i]->getValue() : 0;
    }
    showValues();
    // Reset before the modal loop, so a dialog closed any way other than OK reports 0.
    mOK = 0;
    show();
    waitForUser();
    return mOK;
}

void UI_CustomRGBDialog::onOK() {
    mOK = 1;
    endDialog(kDialogOK);
}

void UI_CustomRGBDialog::onCancel() {
    for (int i = 0; i < 2; ++i) {
        if (mItems[i] != nullptr) {
            // The items are reset before showValues, so the controls match the restored values.
            mItems[i]->setValue(mShown[i]);
        }
    }
    showValues();
    mOK = 0;
    endDialog(kDialogCancelled);
}

void UI_CustomRGBDialog::restoreDefaults() {
    for (int i = 0; i < 2; ++i) {
        if (mItems[i] != nullptr) {
            mItems[i]->setValue(mItems[i]->getDefaultValue());
            // The control is set from the value the item actually took, which may differ from the
            // requested default.
            setTintsmithControl(getControlByID(kSignature, 201 + i), mItems[i],
                                mItems[i]->getValue());
        }
    }
}

OSStatus UI_CustomRGBDialog::handleDialogEvent(EventRef event) {
    if (GetEventClass(event) == kEventClassControl) {
        // A control event only remembers which control was touched; returning not handled lets
        // normal processing go on.
        GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof mClicked,
                          nullptr, &mClicked);
        return eventNotHandledErr;
    }
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                      nullptr, &command);
    // Only a command that came from a menu is acted on, and only after a control was touched.
    if ((command.attributes & kHICommandFromMenu) == 0 || mClicked == nullptr) {
        return eventNotHandledErr;
    }
    // The control's reference value is taken to be its TintsmithItem.
    auto* item = static_cast<TintsmithItem*>(GetControlReference(mClicked));
    if (item != nullptr) {
        // The menu item index becomes the item's value as it is; for example, picking the third
        // entry sets 3.
        item->setValue(command.menu.menuItemIndex);
    }
    return noErr;
}
