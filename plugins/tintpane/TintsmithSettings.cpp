/*
 * Records the expert items' choices in a fixed array keyed by item index, and later selects those
 * choices again on the same item objects. Items with an index outside 0 to 11 are ignored both
 * ways. Restore is matched by option keyword, not by the stored value. Restore does nothing unless
 * a save has run.
 */
#include "plugins/tintpane/TintsmithSettings.h"

#include "plugins/tintpane/TintsmithItem.h"
#include "plugins/tintpane/TintsmithItemList.h"

namespace {

bool Recordable(const TintsmithItem* item) {
    // Expert indices 1 to 11 all fit; slot 0 is used only by an item whose index is 0.
    return item->getIndex() >= 0 && item->getIndex() < TintsmithSettings::kRecordCount;
}

} // namespace

TintsmithSettings::TintsmithSettings(TintsmithItemList* list) {
    if (list != nullptr)
        save(list);
}

bool TintsmithSettings::save(TintsmithItemList* list) {
    // Old records are cleared first, so items gone since the last save cannot be restored from
    // stale data.
    for (Record& record : mRecords)
        record = Record();
    if (list == nullptr)
        return false;
    for (TintsmithItem* item = list->first(); item != nullptr;
         item = TintsmithItemList::next(item)) {
        if (!Recordable(item))
            continue;
        const char* keyword = item->getValueKeyword();
        mRecords[item->getIndex()] = {item, item->getValue(), keyword != nullptr ? keyword : ""};
    }
    // Marked as saved even when no item was recordable.
    mSaved = true;
    return true;
}

void TintsmithSettings::restore(TintsmithItemList* list) {
    if (!mSaved || list == nullptr)
        return;
    for (TintsmithItem* item = list->first(); item != nullptr;
         item = TintsmithItemList::next(item)) {
        if (!Recordable(item))
            continue;
        const Record& record = mRecords[item->getIndex()];
        // The pointer check skips a different item that now holds the same index, such as one from
        // a rebuilt list, and skips items saved without a keyword.
        if (record.item == item && !record.keyword.empty())
            item->setValue(item->getValueByKeyword(record.keyword.c_str()));
    }
    // Restoring clears the changed flag, so the list counts as unchanged afterwards.
    mChanged = false;
}
