/*
 * Each scroll pane allocates its own roll-down list in every constructor and deletes only that
 * list when destroyed; saving writes the group items under the 'ScPn' marker.
 */
#include "ppd/PPDXScrollPane.h"

#include "ppd/PPDXGroups.h"

PPDXScrollPane::PPDXScrollPane() : mRollDowns(new PPDXGroups) {}

PPDXScrollPane::PPDXScrollPane(const char* keyword, CFStringRef localName, const bool& visible)
    : PPDXGroup(keyword, localName, visible), mRollDowns(new PPDXGroups) {}

PPDXScrollPane::PPDXScrollPane(Settings& settings, const SInt32& id)
    : PPDXGroup(settings, id), mRollDowns(new PPDXGroups) {}

PPDXScrollPane::~PPDXScrollPane() {
    delete mRollDowns;
}

OSErr PPDXScrollPane::Save(Settings& settings, const SInt32& id) {
    return SaveWithMarker(settings, id, PPDXTag("ScPn"));
}
