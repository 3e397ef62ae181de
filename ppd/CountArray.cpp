/*
 * Counts one element into the tallies; an element that is both orphan and hidden raises all four
 * counters.
 */
#include "ppd/CountArray.h"

#include "ppd/PPDXElement.h"

void CountArray::Tally(const PPDXElement& element) {
    ++total;
    const bool orphan = element.IsOrphan();
    const bool isHidden = !element.IsVisible();
    if (orphan)
        ++orphans;
    if (isHidden)
        ++hidden;
    if (orphan && isHidden)
        ++hiddenOrphans;
}
