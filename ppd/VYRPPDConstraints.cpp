// UI constraint queries of the model.
#include <cinttypes>
#include <cstring>
#include <memory>

#include "ppd/CString.h"
#include "ppd/CStringSoup.h"
#include "ppd/KeywordTo_PPDControl.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VYRPPD.h"

UInt32 VYRPPD::sConstraintLines = 0;
UInt32 VYRPPD::sRequiresLines = 0;

UInt32 VYRPPD::ConstraintLinesStored() {
    return sConstraintLines;
}

UInt32 VYRPPD::RequiresLinesStored() {
    return sRequiresLines;
}

// Returns the records for `value` taken as an option of `control`; what that option is comes from
// OptionOfValue, and the lookup itself is QueryConstraints over the constraint forest.
int32_t VYRPPD::GetConstraintList(void* control, int32_t value, SharedConstraintRec** out) {
    return QueryConstraints(mConstraints.get(), control, value, out);
}

// Asks with value 0, which for a popup names its first item (the item walk stops at once) and for
// a boolean names "False".
int32_t VYRPPD::GetRequiresList(void* control, SharedConstraintRec** out) {
    return QueryConstraints(mRequires.get(), control, 0, out);
}

int32_t VYRPPD::GetRequiresList(void* control, int32_t value, SharedConstraintRec** out) {
    return QueryConstraints(mRequires.get(), control, value, out);
}

// The array comes from new[] in QueryConstraints; resetting the caller's pointer makes a second
// release a no-op.
void VYRPPD::ReleaseConstraintList(SharedConstraintRec*& list) {
    delete[] list;
    list = nullptr;
}

void VYRPPD::ReleaseRequiresList(SharedConstraintRec*& list) {
    delete[] list;
    list = nullptr;
}

namespace {

// The option keyword a control's value stands for: a popup's item `value` (the first item for
// values below 1; none past the last), "True" or "False" for a boolean, "" for other kinds.
// Returns false when the value names no option.
bool OptionOfValue(PPDXControl* control, int32_t value, std::string& option) {
    // The popup's item cursor is walked from FirstItem, so this reads the item at a 1-based
    // position: with 3 items, value 2 steps once to the second item, value 4 returns false, and 0
    // or negatives give the first.
    option.clear();
    if (auto* popup = dynamic_cast<PPDXPopupControl*>(control)) {
        if (value > static_cast<int32_t>(popup->ItemCount()) || popup->ItemCount() == 0)
            return false;
        _PopupItem* item = popup->FirstItem();
        for (int32_t n = 1; n < value && item != nullptr; ++n)
            item = popup->NextItem();
        if (item == nullptr || item->keyword == nullptr)
            return false;
        option = static_cast<const char*>(*item->keyword);
        return true;
    }
    if (dynamic_cast<PPDXBooleanControl*>(control) != nullptr) {
        option = value != 0 ? "True" : "False";
        return true;
    }
    // Controls of other kinds have no option words, so only the lines stored for any option apply
    // to them.
    return true;
}

} // namespace

// The option field of a record for `control` and the option keyword of a constraint line.
uint16_t VYRPPD::RecordOption(PPDXControl* control, const char* option) const {
    // Popups map the option to its 1-based item position, clamped so a position at or past
    // kAnyConstraintOption reads as any option; booleans map "True" to 1 and "False" to 0; every
    // other word, or a control the keyword map does not know, means any option.
    if (control == nullptr || option == nullptr || option[0] == '\0')
        return kAnyConstraintOption;
    if (auto* popup = dynamic_cast<PPDXPopupControl*>(control)) {
        uint32_t n = 1;
        for (_PopupItem* item = popup->FirstItem(); item != nullptr;
             item = popup->NextItem(), ++n) {
            if (item->keyword != nullptr && *item->keyword == option)
                return static_cast<uint16_t>(
                    n < uint32_t(kAnyConstraintOption) ? n : uint32_t(kAnyConstraintOption));
        }
        return kAnyConstraintOption;
    }
    if (dynamic_cast<PPDXBooleanControl*>(control) != nullptr) {
        if (std::strcmp(option, "True") == 0)
            return 1;
        if (std::strcmp(option, "False") == 0)
            return 0;
    }
    return kAnyConstraintOption;
}

int32_t VYRPPD::QueryConstraints(ConstraintForest* forest, void* control, int32_t value,
                                 SharedConstraintRec** out) {
    // *out is cleared before the remaining checks, so every zero return leaves it null.
    if (out == nullptr)
        return 0;
    *out = nullptr;
    if (forest == nullptr || control == nullptr || !mKeywordMap || !mConstraintStrings)
        return 0;
    auto* asked = static_cast<PPDXControl*>(control);
    // A control whose keyword was never interned by a constraint line has no entries in either
    // forest.
    const char* keyword = mKeywordMap->Lookup(asked);
    const int32_t key = mConstraintStrings->Find(keyword);
    if (key < 0)
        return 0;

    // The lines stored for the control's current option, then those stored for any of its
    // options (an empty option in the line).
    std::unique_ptr<ItemConstraintList> specific, any;
    std::string option;
    if (OptionOfValue(asked, value, option) && !option.empty()) {
        const int32_t index = mConstraintStrings->Find(option.c_str());
        if (index >= 0)
            specific.reset(forest->GetConstraintList(key, index));
    }
    // Lines that give no option for their first keyword were stored under the interned empty
    // string.
    const int32_t anyIndex = mConstraintStrings->Find("");
    if (anyIndex >= 0)
        any.reset(forest->GetConstraintList(key, anyIndex));

    // For example, 2 lines for the current option and 1 for any option give 3 records, the
    // specific ones first.
    const size_t count = (specific ? specific->size() : 0) + (any ? any->size() : 0);
    if (count == 0)
        return 0;
    auto* records = new SharedConstraintRec[count];
    size_t n = 0;
    for (const ItemConstraintList* list : {specific.get(), any.get()}) {
        if (list == nullptr)
            continue;
        for (size_t i = 0; i < list->size(); ++i, ++n) {
            const auto& [key2, option2] = (*list)[i];
            // The constrained keyword may name no control in the map; its record then has a null
            // control and, through RecordOption, the any-option value.
            PPDXControl* constrained = mKeywordMap->Lookup(mConstraintStrings->Find(key2));
            records[n].control = constrained;
            records[n].option = RecordOption(constrained, mConstraintStrings->Find(option2));
        }
    }
    *out = records;
    return static_cast<int32_t>(count);
}

// Prints each keyword-map entry with its control's address and, given a forest, queries every
// interned string as that keyword's option, so the work grows with the product of map entries and
// interned strings.
int32_t VYRPPD::DumpConstraintMap(FILE* out, ConstraintForest* forest, const char* title) {
    if (out == nullptr || !mKeywordMap)
        return 0;
    std::fprintf(out, "--- %s ---\n", title != nullptr ? title : "");
    // Every interned string is tried as an option, including keywords and the empty string; most
    // of these queries find no list.
    const int32_t strings = mConstraintStrings ? mConstraintStrings->size() : 0;
    for (size_t e = 0; e < mKeywordMap->size(); ++e) {
        const KeywordTo_PPDControl::Entry& entry = (*mKeywordMap)[e];
        std::fprintf(out, "%s = %08" PRIxPTR "\n", entry.keyword.c_str(),
                     reinterpret_cast<uintptr_t>(entry.control));
        if (forest == nullptr)
            continue;
        const int32_t key = mConstraintStrings->Find(entry.keyword.c_str());
        for (int32_t i = 0; i < strings; ++i) {
            const char* option = mConstraintStrings->Find(i);
            std::fprintf(out, "GetConstraintList: %s(%d), %s(%d)\n", entry.keyword.c_str(), key,
                         option, i);
            std::unique_ptr<ItemConstraintList> list(key >= 0 ? forest->GetConstraintList(key, i)
                                                              : nullptr);
            if (!list)
                continue;
            for (size_t p = 0; p < list->size(); ++p) {
                const char* key2 = mConstraintStrings->Find((*list)[p].first);
                const char* option2 = mConstraintStrings->Find((*list)[p].second);
                std::fprintf(out, "*UIConstraints: %s %s %s %s\n", entry.keyword.c_str(), option,
                             key2 != nullptr ? key2 : "", option2 != nullptr ? option2 : "");
            }
        }
    }
    // The count is of keyword-map entries, whether or not a forest was given or any lines were
    // printed.
    return static_cast<int32_t>(mKeywordMap->size());
}
