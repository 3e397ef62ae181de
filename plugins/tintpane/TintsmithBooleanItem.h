// A colour feature that is a boolean of the PPD. Its two options are numbered like a popup's:
// 1 "False", 2 "True".
#pragma once

#include "plugins/tintpane/TintsmithItem.h"

class PPDXBooleanControl;

class TintsmithBooleanItem : public TintsmithItem {
public:
    // A control that is not a boolean leaves the item empty; borrowed from the PPD.
    explicit TintsmithBooleanItem(PPDXControl* control);

    SInt32 getValue() override;        // 1 false, 2 true; 0 when empty
    SInt32 getDefaultValue() override; // the same for the default
    const char* getFeatureDisplayName() override;
    const char* getFeatureKeyword() override;
    void setValue(SInt32 value) override; // 1 or 2; others change nothing
    SInt32 getFeaturePostScript(unsigned char* buffer, SInt32 size) override;
    const char* getFirstItem() override;
    const char* getNextItem() override;
    PPDXControl* getPPDXControl() override;
    const char* getFirstKeyword() override;
    const char* getNextKeyword() override;
    using TintsmithItem::getFeatureDisplayName;
    using TintsmithItem::getFeatureKeyword;

private:
    const char* NameAt(int option) const;
    const char* KeywordAt(int option) const;

    PPDXBooleanControl* mBoolean = nullptr;
    int mCursor = 0;
};
