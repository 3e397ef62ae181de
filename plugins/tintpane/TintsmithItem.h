// A colour feature as Tintpane sees it: an item of a linked item list wrapping one PPD control.
// Options are numbered from 1; 0 means none. PostScript follows the items' sign convention
// (plugins/common/ItemPostScript.h).
#pragma once

#include "pdeutils/PtrLinkList.h"
#include "platform/cf/CoreFoundation.h"

#include <cstddef>

class PPDXControl;

class TintsmithItem : public LinkElement_Dual {
public:
    static constexpr int kRefConCount = 12;

    TintsmithItem() = default;
    ~TintsmithItem() override = default;

    virtual SInt32 getValue() = 0;
    virtual SInt32 getDefaultValue() = 0;
    virtual const char* getFeatureDisplayName() = 0; // null when none
    virtual const char* getFeatureKeyword() = 0;     // null when none
    virtual void setValue(SInt32 value) = 0;
    virtual SInt32 getFeaturePostScript(unsigned char* buffer, SInt32 size) = 0;
    // The options' display names and keywords, first to last; null after the last.
    virtual const char* getFirstItem() = 0;
    virtual const char* getNextItem() = 0;
    virtual PPDXControl* getPPDXControl() = 0;
    virtual const char* getFirstKeyword() = 0;
    virtual const char* getNextKeyword() = 0;

    // New strings (released by the caller); false, null, when there is no text.
    virtual bool getFeatureDisplayName(CFStringRef& name);
    virtual bool getFeatureKeyword(CFStringRef& keyword);
    // The feature's display name and its current option's display name into caller buffers
    // (cut at a whole character), and the enabled flag; false when either text is missing.
    virtual bool getFeatureSummaryInfo(char* title, size_t titleSize, char* value, size_t valueSize,
                                       bool& enabled);
    // The same as new strings; both null when false.
    virtual bool getFeatureSummaryInfo(CFStringRef& title, CFStringRef& value, bool& enabled);
    virtual const char* getNthItemName(SInt32 n);          // null past the end
    virtual const char* getValueKeyword();                 // the current option's; null when none
    virtual SInt32 getValueByKeyword(const char* keyword); // exact match; 0 when none
    virtual CFStringRef getValueKeywordCFString();         // new string; null when none
    virtual const char* getNthKeyword(SInt32 n);           // null past the end
    virtual const char* getValueItemName();                // the current option's display name
    virtual void setFeatureEnabled() { mEnabled = true; }
    virtual void setFeatureDisabled() { mEnabled = false; }
    virtual SInt32 itemCount();

    bool isEnabled() const { return mEnabled; }
    SInt32 getIndex() const { return mIndex; }
    void setIndex(SInt32 index) { mIndex = index; }
    // Reference constants by slot 0 to 11; other slots hold nothing.
    void SetRefCon(int slot, void* value);
    void* GetRefCon(int slot) const;

private:
    bool mEnabled = true;
    SInt32 mIndex = 0;
    void* mRefCons[kRefConCount] = {};
};
