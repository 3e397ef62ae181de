/*
 * Adapts PPD controls to the mixed-media item interface: a popup control through MixedMediaPPDItem
 * and a boolean control through MixedMediaBooleanItem, with shared code in MixedMediaItem. The
 * base class builds names, keywords, summary text and the value's keyword on top of per-kind
 * lookups by index (getNthItemName, getNthKeyword) and the current index. Item and keyword walks
 * use cursors stored in the item. A getFirst call must therefore come before its getNext calls,
 * and two walks of the same kind cannot interleave.
 */
#include "plugins/quirepane/MixedMediaItem.h"

#include "platform/cf/CFStringUTF8.h"
#include "plugins/common/ItemPostScript.h"
#include "plugins/quirepane/MMText.h"
#include "ppd/CString.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXPopupControl.h"

namespace {

std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

// Item n (from 0) of the popup; null past the items.
_PopupItem* NthItem(PPDXPopupControl* popup, SInt32 n) {
    // Popup items are reached only by stepping through FirstItem and NextItem, so item n costs n
    // steps and moves the popup's own position. A negative n gives null.
    _PopupItem* item = n >= 0 ? popup->FirstItem() : nullptr;
    for (SInt32 i = 0; item != nullptr && i < n; ++i) {
        item = popup->NextItem();
    }
    return item;
}

} // namespace

MixedMediaItem::MixedMediaItem(PPDXControl* control) : mControl(control) {}

SInt32 MixedMediaItem::getFeaturePostScript(unsigned char* buffer, SInt32 size) {
    return ItemPostScript(mControl, buffer, size);
}

bool MixedMediaItem::getFirstItem(std::string& name) {
    mItemCursor = 0;
    return getNextItem(name);
}

// The walk stops at itemCount, and the cursor advances only when a name is returned.
bool MixedMediaItem::getNextItem(std::string& name) {
    if (mItemCursor >= itemCount()) {
        return false;
    }
    name = getNthItemName(mItemCursor++);
    return true;
}

bool MixedMediaItem::getFirstKeyword(std::string& keyword) {
    mKeywordCursor = 0;
    return getNextKeyword(keyword);
}

// The walk ends at the first empty keyword rather than at a count. The cursor does not move on
// that call, so later calls keep returning false.
bool MixedMediaItem::getNextKeyword(std::string& keyword) {
    keyword = getNthKeyword(mKeywordCursor);
    if (keyword.empty()) {
        return false;
    }
    ++mKeywordCursor;
    return true;
}

std::string MixedMediaItem::getFeatureKeyword() const {
    return Text(mControl->Keyword());
}

std::string MixedMediaItem::getFeatureDisplayName() const {
    CFStringRef name = mControl->CFStringUserName();
    return name != nullptr ? CFStringToUTF8(name) : "";
}

CFRef<CFStringRef> MixedMediaItem::getFeatureKeywordCFString() const {
    return MMCFString(getFeatureKeyword());
}

CFRef<CFStringRef> MixedMediaItem::getFeatureDisplayNameCFString() const {
    return CFRef<CFStringRef>::Retain(mControl->CFStringUserName());
}

// Returns a 1-based position, with 0 for not found; the search stops at the first empty keyword.
// With keywords A, B, C, the keyword B gives 2.
SInt32 MixedMediaItem::getValueByKeyword(const std::string& keyword) const {
    for (SInt32 n = 0;; ++n) {
        std::string candidate = getNthKeyword(n);
        if (candidate.empty()) {
            return 0;
        }
        if (candidate == keyword) {
            return n + 1;
        }
    }
}

std::string MixedMediaItem::getValueKeyword() const {
    return getNthKeyword(currentIndex());
}

std::string MixedMediaItem::getValueItemName() const {
    return getNthItemName(currentIndex());
}

CFRef<CFStringRef> MixedMediaItem::getValueKeywordCFString() const {
    return MMCFString(getValueKeyword());
}

bool MixedMediaItem::getFeatureSummaryInfo(CFMutableStringRef title, CFMutableStringRef value,
                                           bool& enabled) const {
    CFRef<CFStringRef> name = getFeatureDisplayNameCFString();
    std::string item = getValueItemName();
    // Fails, leaving both strings untouched, when the control has no display name, the current
    // value has no name, or a target string is null.
    if (!name || item.empty() || title == nullptr || value == nullptr) {
        return false;
    }
    CFStringReplaceAll(title, name.get());
    CFStringReplaceAll(value, MMCFString(item).get());
    enabled = mEnabled;
    return true;
}

MixedMediaPPDItem::MixedMediaPPDItem(PPDXPopupControl* popup)
    : MixedMediaItem(popup), mPopupControl(popup) {}

// Without a popup control the value is 0.
SInt32 MixedMediaPPDItem::getValue() const {
    return mPopupControl != nullptr ? mPopupControl->GetValue() : 0;
}

SInt32 MixedMediaPPDItem::getDefaultValue() const {
    return mPopupControl->DefaultValue();
}

void MixedMediaPPDItem::setValue(SInt32 value) {
    mPopupControl->SetValue(value);
}

std::string MixedMediaPPDItem::getNthItemName(SInt32 n) const {
    _PopupItem* item = NthItem(mPopupControl, n);
    return item != nullptr && item->localName != nullptr ? CFStringToUTF8(item->localName) : "";
}

std::string MixedMediaPPDItem::getNthKeyword(SInt32 n) const {
    _PopupItem* item = NthItem(mPopupControl, n);
    // The item's keyword is reached through two pointers; a null at either level gives an empty
    // string.
    return item != nullptr && item->keyword != nullptr ? Text(*item->keyword) : "";
}

SInt32 MixedMediaPPDItem::itemCount() const {
    return SInt32(mPopupControl->ItemCount());
}

MixedMediaBooleanItem::MixedMediaBooleanItem(PPDXBooleanControl* control)
    : MixedMediaItem(control), mBoolean(control) {}

SInt32 MixedMediaBooleanItem::getValue() const {
    // True is 1 and false is 0.
    return mBoolean->IsTrue() ? 1 : 0;
}

SInt32 MixedMediaBooleanItem::getDefaultValue() const {
    return mBoolean->DefaultState() ? 1 : 0;
}

void MixedMediaBooleanItem::setValue(SInt32 value) {
    mBoolean->SetValue(value != 0);
}

std::string MixedMediaBooleanItem::getNthItemName(SInt32 n) const {
    // Index 0 is the false text and 1 the true text; any other index gives an empty string.
    if (n == 0 || n == 1) {
        return Text(n == 0 ? mBoolean->FalseDisplayText() : mBoolean->TrueDisplayText());
    }
    return "";
}

std::string MixedMediaBooleanItem::getNthKeyword(SInt32 n) const {
    // A boolean has one keyword, the feature's own, at index 0. A keyword walk yields it once, and
    // getValueByKeyword maps it to 1.
    return n == 0 ? getFeatureKeyword() : "";
}
