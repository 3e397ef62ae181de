// The list of groups (plain groups, roll-downs, scroll panes). It does not own the groups: the
// model deletes them.
#pragma once

#include "ppd/PPDXGroup.h"
#include "ppd/PointerList.h"

class PPDXGroups {
public:
    PPDXGroups();
    // Rebuilds the groups saved under (4000, 4002) and ids 4001, 4002, ...; the class of each is
    // told by its marker item ('gGrp', 'RlDn', 'ScPn'); an id without marker is skipped. The
    // groups made here belong to the caller (the model), like those passed to Add.
    explicit PPDXGroups(Settings& settings);
    virtual ~PPDXGroups();

    PPDXGroups(const PPDXGroups&) = delete;
    PPDXGroups& operator=(const PPDXGroups&) = delete;

    void Add(PPDXGroup* group); // null is ignored

    // Walk the groups that the current display options show; null at the end.
    PPDXGroup* First();
    PPDXGroup* Next();

    // Over every group whatever the display options: the first whose keyword equals `keyword`
    // (exact) or contains it, ignoring case (not exact). Does not move the First/Next cursor.
    PPDXGroup* Find(const char* keyword, const bool& exact) const;

    // The number of groups First/Next visit under the current display options.
    UInt32 Count() const;
    // True when no group was added.
    bool Empty() const;

    // The number of groups under (4000, 4002), then every group with ids 4001, 4002, ...,
    // whatever the display options; stops at the first failure and returns its result.
    OSErr Save(Settings& settings);

private:
    PointerList mGroups;
    PointerListItr mCursor;
};
