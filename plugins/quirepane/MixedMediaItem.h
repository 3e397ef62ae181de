// The All Pages items of the pane: one PPD control each (media type, input slot, page size), a
// node of the item list with an enabled flag and the popup that shows it in the pane. A popup
// item's values are its items' numbers (from 1); a boolean item's values are 0 (false) and 1
// (true), and it lists its false text before its true text.
#pragma once

#include "pdeutils/PtrLinkList.h"
#include "platform/cf/CFRef.h"
#include "platform/hitoolbox/Carbon.h"

#include <string>

class PPDXBooleanControl;
class PPDXControl;
class PPDXPopupControl;

class MixedMediaItem : public LinkElement_Dual {
public:
    explicit MixedMediaItem(PPDXControl* control);
    ~MixedMediaItem() override = default;

    virtual SInt32 getValue() const = 0;
    virtual SInt32 getDefaultValue() const = 0;
    virtual void setValue(SInt32 value) = 0;
    // The control's current feature block: the bytes written when `size` holds it, else minus
    // its length (nothing written); 0 without one.
    virtual SInt32 getFeaturePostScript(unsigned char* buffer, SInt32 size);
    // The display name of item n (from 0); "" past the items.
    virtual std::string getNthItemName(SInt32 n) const = 0;
    // The option keyword n (from 0): a popup's item keywords, a boolean's control keyword
    // once; "" past them.
    virtual std::string getNthKeyword(SInt32 n) const = 0;
    virtual SInt32 itemCount() const = 0;
    // Walks the item names; false after the last.
    bool getFirstItem(std::string& name);
    bool getNextItem(std::string& name);
    // Walks the option keywords (a boolean's one keyword is its control's); false after the last.
    bool getFirstKeyword(std::string& keyword);
    bool getNextKeyword(std::string& keyword);

    std::string getFeatureKeyword() const;     // with its "*"
    std::string getFeatureDisplayName() const; // the control's user name
    CFRef<CFStringRef> getFeatureKeywordCFString() const;
    CFRef<CFStringRef> getFeatureDisplayNameCFString() const;
    // The 1-based position of the option keyword; 0 when absent.
    virtual SInt32 getValueByKeyword(const std::string& keyword) const;
    std::string getValueKeyword() const;  // the current item's keyword
    std::string getValueItemName() const; // the current item's display name
    CFRef<CFStringRef> getValueKeywordCFString() const;
    // title = the user name, value = the current item's name; false when either is missing.
    bool getFeatureSummaryInfo(CFMutableStringRef title, CFMutableStringRef value,
                               bool& enabled) const;

    void setFeatureEnabled() { mEnabled = true; }
    void setFeatureDisabled() { mEnabled = false; }
    bool isEnabled() const { return mEnabled; }
    PPDXControl* getPPDXControl() const { return mControl; }
    ControlRef getPopup() const { return mPopup; }
    void setPopup(ControlRef popup) { mPopup = popup; }

protected:
    // The position of the current value among the items (from 0); -1 for none.
    virtual SInt32 currentIndex() const = 0;

private:
    PPDXControl* mControl; // borrowed from the PPD model
    bool mEnabled = true;
    ControlRef mPopup = nullptr;
    SInt32 mItemCursor = 0;
    SInt32 mKeywordCursor = 0;
};

class MixedMediaPPDItem : public MixedMediaItem {
public:
    explicit MixedMediaPPDItem(PPDXPopupControl* popup);
    SInt32 getValue() const override;
    SInt32 getDefaultValue() const override;
    void setValue(SInt32 value) override;
    std::string getNthItemName(SInt32 n) const override;
    std::string getNthKeyword(SInt32 n) const override;
    SInt32 itemCount() const override;
    PPDXPopupControl* popupControl() const { return mPopupControl; }

protected:
    SInt32 currentIndex() const override { return getValue() - 1; }

private:
    PPDXPopupControl* mPopupControl;
};

class MixedMediaBooleanItem : public MixedMediaItem {
public:
    explicit MixedMediaBooleanItem(PPDXBooleanControl* control);
    SInt32 getValue() const override;
    SInt32 getDefaultValue() const override;
    void setValue(SInt32 value) override;
    std::string getNthItemName(SInt32 n) const override;
    std::string getNthKeyword(SInt32 n) const override;
    SInt32 itemCount() const override { return 2; }

protected:
    SInt32 currentIndex() const override { return getValue(); }

private:
    PPDXBooleanControl* mBoolean;
};
