// A snapshot of the expert colour items' choices, by item index, to put back when the user
// cancels the expert dialog.
#pragma once

#include "platform/cf/MacTypes.h"

#include <string>

class TintsmithItem;
class TintsmithItemList;

class TintsmithSettings {
public:
    static constexpr int kRecordCount = 12;

    // Saves the list at once (when given).
    explicit TintsmithSettings(TintsmithItemList* list = nullptr);

    // Records every item with an index 0 to 11: the item, its value and its option keyword.
    bool save(TintsmithItemList* list);
    // When saved: each item recorded under its index selects its recorded option again.
    void restore(TintsmithItemList* list);
    bool saved() const { return mSaved; }
    bool changed() const { return mChanged; }
    void setChanged(bool changed) { mChanged = changed; }

private:
    struct Record {
        TintsmithItem* item = nullptr;
        SInt32 value = 0;
        std::string keyword;
    };

    bool mSaved = false;
    bool mChanged = false;
    Record mRecords[kRecordCount];
};
