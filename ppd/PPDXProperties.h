// The list of property pages. It does not own the pages: the model deletes them.
#pragma once

#include "ppd/PPDXProperty.h"
#include "ppd/PointerList.h"

class PPDXProperties {
public:
    PPDXProperties();
    // Rebuilds the pages saved under (3000, 3002) and ids 3001, 3002, ... The pages made here
    // belong to the caller (the model).
    explicit PPDXProperties(Settings& settings);
    virtual ~PPDXProperties();

    PPDXProperties(const PPDXProperties&) = delete;
    PPDXProperties& operator=(const PPDXProperties&) = delete;

    void Add(PPDXProperty* page); // null is ignored
    UInt32 Count() const;
    bool Empty() const;

    // Every page in order of addition (no display filtering); null at the end.
    PPDXProperty* First();
    PPDXProperty* Next();

    // The first page whose keyword equals `keyword` (exact) or contains it, ignoring case (not
    // exact). Does not move the First/Next cursor.
    PPDXProperty* Find(const char* keyword, const bool& exact) const;

    // The number of pages under (3000, 3002), then each page with ids 3001, 3002, ...; stops at
    // the first failure and returns its result.
    OSErr Save(Settings& settings);

private:
    PointerList mPages;
    PointerListItr mCursor;
};
