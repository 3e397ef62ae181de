/*
 * Keeps a list of colour feature items and works on it by walking it from first() through next()
 * in list order. The searches stop at the first match and return null when nothing matches.
 * setToDefaults resets every item. saveSettings records each item's pointer, option keyword and
 * enabled flag, and restoreSettings replays that record. The record holds raw item pointers, so
 * the items must still exist when restoreSettings runs.
 */
#include "plugins/tintpane/TintsmithItemList.h"

#include "plugins/tintpane/TintsmithItem.h"

#include <cstring>

namespace {

// A null on either side never matches, so an item with no name is not found even by a null search
// text.
bool Same(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

} // namespace

TintsmithItem* TintsmithItemList::first() const {
    return static_cast<TintsmithItem*>(PtrLinkList::first());
}

// Static because the link lives in the item itself; a null item ends the walk instead of crashing.
TintsmithItem* TintsmithItemList::next(const TintsmithItem* item) {
    return item != nullptr ? static_cast<TintsmithItem*>(item->next()) : nullptr;
}

TintsmithItem* TintsmithItemList::findByItemName(const char* name) const {
    for (TintsmithItem* item = first(); item != nullptr; item = next(item))
        if (Same(item->getFeatureDisplayName(), name))
            return item;
    return nullptr;
}

TintsmithItem* TintsmithItemList::findByKeyword(const char* keyword) const {
    for (TintsmithItem* item = first(); item != nullptr; item = next(item))
        if (Same(item->getFeatureKeyword(), keyword))
            return item;
    return nullptr;
}

TintsmithItem* TintsmithItemList::findByIndex(SInt32 index) const {
    for (TintsmithItem* item = first(); item != nullptr; item = next(item))
        if (item->getIndex() == index)
            return item;
    return nullptr;
}

bool TintsmithItemList::featureIsAvailable(const char* keyword) const {
    return findByKeyword(keyword) != nullptr;
}

void TintsmithItemList::setToDefaults() {
    for (TintsmithItem* item = first(); item != nullptr; item = next(item))
        item->setValue(item->getDefaultValue());
}

const char* TintsmithItemList::Keyword(UInt32 position) const {
    auto* item = static_cast<TintsmithItem*>(index(position));
    // The item is null past the end of the list, so the keyword is null too.
    return item != nullptr ? item->getFeatureKeyword() : nullptr;
}

void TintsmithItemList::saveSettings() {
    // Clearing first means a second save replaces the earlier record instead of appending to it.
    mSaved.clear();
    for (TintsmithItem* item = first(); item != nullptr; item = next(item)) {
        const char* keyword = item->getValueKeyword();
        // A null option keyword is stored as an empty string; restoreSettings then skips that
        // item's value but still puts back its enabled flag.
        mSaved.push_back({item, keyword != nullptr ? keyword : "", item->isEnabled()});
    }
}

void TintsmithItemList::restoreSettings() {
    for (const Saved& saved : mSaved) {
        if (!saved.keyword.empty())
            saved.item->setValue(saved.item->getValueByKeyword(saved.keyword.c_str()));
        // The enabled flag is restored even when no option keyword was kept.
        saved.enabled ? saved.item->setFeatureEnabled() : saved.item->setFeatureDisabled();
    }
}
