// Four counters over a set of model elements: how many there are, how many are orphans, hidden,
// and both. PPDXControls::Count turns them into the number shown under the display options.
#pragma once

#include "platform/cf/MacTypes.h"

class PPDXElement;

struct CountArray {
    UInt32 total = 0;
    UInt32 orphans = 0;
    UInt32 hidden = 0;
    UInt32 hiddenOrphans = 0;

    // Counts one element by its current parent and visibility.
    void Tally(const PPDXElement& element);
};
