// A colour feature that is a pick-one popup of the PPD (or a server popup made in it).
#pragma once

#include "plugins/tintpane/TintsmithItem.h"

class PPDXPopupControl;
struct _PopupItem;

class TintsmithPPDItem : public TintsmithItem {
public:
    // A control that is not a popup leaves the item empty. The control is borrowed from the PPD.
    explicit TintsmithPPDItem(PPDXControl* control);

    SInt32 getValue() override;
    SInt32 getDefaultValue() override;
    const char* getFeatureDisplayName() override;
    const char* getFeatureKeyword() override;
    void setValue(SInt32 value) override;
    SInt32 getFeaturePostScript(unsigned char* buffer, SInt32 size) override;
    const char* getFirstItem() override;
    const char* getNextItem() override;
    PPDXControl* getPPDXControl() override;
    const char* getFirstKeyword() override;
    const char* getNextKeyword() override;
    using TintsmithItem::getFeatureDisplayName;
    using TintsmithItem::getFeatureKeyword;

    PPDXPopupControl* getPopup() const { return mPopup; }

private:
    PPDXPopupControl* mPopup = nullptr;
};
