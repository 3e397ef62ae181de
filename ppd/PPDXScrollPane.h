// A scroll pane: the one group a property page shows, listing its roll-downs (not owned).
#pragma once

#include "ppd/PPDXGroup.h"

class PPDXGroups;

class PPDXScrollPane : public PPDXGroup {
public:
    PPDXScrollPane();
    PPDXScrollPane(const char* keyword, CFStringRef localName, const bool& visible);
    PPDXScrollPane(Settings& settings, const SInt32& id);
    ~PPDXScrollPane() override;

    // The element items, then the marker 'ScPn'.
    OSErr Save(Settings& settings, const SInt32& id) override;

    PPDXGroups* RollDowns() const { return mRollDowns; }

private:
    PPDXGroups* mRollDowns;
};
