// KeywordTo_PPDControl: the model's map from a control keyword ("*PageSize") to the control, used
// to turn the keywords of constraint lines back into controls. Filled while parsing (or
// rebuilding) and sorted once by EndInsertion; the map does not own the controls.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class PPDXControl;

class KeywordTo_PPDControl {
public:
    struct Entry {
        std::string keyword;
        PPDXControl* control;
    };

    KeywordTo_PPDControl() = default;
    virtual ~KeywordTo_PPDControl() = default;
    KeywordTo_PPDControl(const KeywordTo_PPDControl&) = delete;
    KeywordTo_PPDControl& operator=(const KeywordTo_PPDControl&) = delete;

    // Appends an entry (a null keyword is ignored) and marks the map unsorted.
    void insert(const char* keyword, PPDXControl* control);
    // Sorts the entries by keyword, byte-wise; entries with equal keywords keep their order.
    void EndInsertion();
    bool Sorted() const { return mSorted; }

    // The control of the first entry whose keyword equals `keyword`; null when none. Binary
    // search once sorted, a linear one before.
    PPDXControl* Lookup(const char* keyword) const;
    PPDXControl* operator[](const char* keyword) const { return Lookup(keyword); }
    // The keyword of the first entry holding `control`; null when none.
    const char* Lookup(const PPDXControl* control) const;

    const Entry& operator[](size_t n) const { return mEntries[n]; }
    size_t size() const { return mEntries.size(); }

private:
    std::vector<Entry> mEntries;
    bool mSorted = true;
};
