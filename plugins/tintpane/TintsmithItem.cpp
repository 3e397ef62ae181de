/*
 * Builds the behaviour shared by every feature on top of the subclass's first/next option cursors.
 * The n-th option is found by walking from the first, so each such call resets the subclass's
 * cursor and takes up to n steps. The current option's keyword and name come from getValue fed
 * through that walk, and the CFString variants wrap those texts in new UTF-8 strings.
 */
#include "plugins/tintpane/TintsmithItem.h"

#include "velmorra/TextCopy.h"

#include <cstring>

namespace {

CFStringRef NewString(const char* text) {
    return text != nullptr ? CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8)
                           : nullptr;
}

} // namespace

bool TintsmithItem::getFeatureDisplayName(CFStringRef& name) {
    name = NewString(getFeatureDisplayName());
    return name != nullptr;
}

bool TintsmithItem::getFeatureKeyword(CFStringRef& keyword) {
    keyword = NewString(getFeatureKeyword());
    return keyword != nullptr;
}

bool TintsmithItem::getFeatureSummaryInfo(char* title, size_t titleSize, char* value,
                                          size_t valueSize, bool& enabled) {
    const char* name = getFeatureDisplayName();
    const char* option = getValueItemName();
    // The flag is written even when false is returned.
    enabled = mEnabled;
    if (name == nullptr || option == nullptr)
        return false;
    CopyText(title, titleSize, name);
    CopyText(value, valueSize, option);
    return true;
}

bool TintsmithItem::getFeatureSummaryInfo(CFStringRef& title, CFStringRef& value, bool& enabled) {
    title = value = nullptr;
    enabled = mEnabled;
    const char* name = getFeatureDisplayName();
    const char* option = getValueItemName();
    if (name == nullptr || option == nullptr)
        return false;
    title = NewString(name);
    value = NewString(option);
    return title != nullptr && value != nullptr;
}

// n is 1-based: n = 3 calls getFirstItem and then getNextItem twice; n of 0 or less, such as the
// value 0 for none, gives null without touching the cursor.
const char* TintsmithItem::getNthItemName(SInt32 n) {
    const char* name = n >= 1 ? getFirstItem() : nullptr;
    for (SInt32 i = 1; name != nullptr && i < n; ++i)
        name = getNextItem();
    return name;
}

const char* TintsmithItem::getNthKeyword(SInt32 n) {
    const char* keyword = n >= 1 ? getFirstKeyword() : nullptr;
    for (SInt32 i = 1; keyword != nullptr && i < n; ++i)
        keyword = getNextKeyword();
    return keyword;
}

const char* TintsmithItem::getValueKeyword() {
    return getNthKeyword(getValue());
}

const char* TintsmithItem::getValueItemName() {
    return getNthItemName(getValue());
}

// Numbers options from 1 while walking keywords; the first exact, case-sensitive match wins, so
// with keywords A, B, A a search for A gives 1.
SInt32 TintsmithItem::getValueByKeyword(const char* keyword) {
    SInt32 n = 1;
    for (const char* k = getFirstKeyword(); keyword != nullptr && k != nullptr;
         k = getNextKeyword(), ++n)
        if (std::strcmp(k, keyword) == 0)
            return n;
    return 0;
}

CFStringRef TintsmithItem::getValueKeywordCFString() {
    return NewString(getValueKeyword());
}

// Counts keywords, not item names, and leaves the keyword cursor past the end.
SInt32 TintsmithItem::itemCount() {
    SInt32 count = 0;
    for (const char* k = getFirstKeyword(); k != nullptr; k = getNextKeyword())
        ++count;
    return count;
}

void TintsmithItem::SetRefCon(int slot, void* value) {
    if (slot >= 0 && slot < kRefConCount)
        mRefCons[slot] = value;
}

void* TintsmithItem::GetRefCon(int slot) const {
    return slot >= 0 && slot < kRefConCount ? mRefCons[slot] : nullptr;
}
