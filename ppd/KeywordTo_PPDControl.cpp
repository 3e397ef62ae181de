/*
 * Holds keyword and control pairs in insertion order until EndInsertion sorts them. Keyword
 * lookups then switch from a linear scan to a binary search, while lookups by control always scan.
 */
#include "ppd/KeywordTo_PPDControl.h"

#include <algorithm>

void KeywordTo_PPDControl::insert(const char* keyword, PPDXControl* control) {
    if (keyword == nullptr)
        return;
    mEntries.push_back(Entry{keyword, control});
    // A later insert drops back to the linear search until EndInsertion runs again, since the new
    // entry may break the order.
    mSorted = false;
}

// The sort is stable, so lower_bound finds the first of several equal keywords, the same entry the
// linear scan returns before sorting.
void KeywordTo_PPDControl::EndInsertion() {
    // std::string compares its bytes as unsigned char.
    std::stable_sort(mEntries.begin(), mEntries.end(),
                     [](const Entry& a, const Entry& b) { return a.keyword < b.keyword; });
    mSorted = true;
}

PPDXControl* KeywordTo_PPDControl::Lookup(const char* keyword) const {
    if (keyword == nullptr)
        return nullptr;
    if (!mSorted) {
        for (const Entry& entry : mEntries)
            if (entry.keyword == keyword)
                return entry.control;
        return nullptr;
    }
    const std::string key(keyword);
    auto at = std::lower_bound(mEntries.begin(), mEntries.end(), key,
                               [](const Entry& e, const std::string& k) { return e.keyword < k; });
    return at != mEntries.end() && at->keyword == key ? at->control : nullptr;
}

const char* KeywordTo_PPDControl::Lookup(const PPDXControl* control) const {
    if (control == nullptr)
        return nullptr;
    for (const Entry& entry : mEntries)
        if (entry.control == control)
            return entry.keyword.c_str();
    return nullptr;
}
