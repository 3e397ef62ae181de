/*
 * Each roll-down allocates its own control list in every constructor and deletes only that list
 * when destroyed; saving writes the group items under the 'RlDn' marker.
 */
#include "ppd/PPDXRollDown.h"

#include "ppd/PPDXControls.h"

PPDXRollDown::PPDXRollDown() : mControls(new PPDXControls) {}

PPDXRollDown::PPDXRollDown(const char* keyword, CFStringRef localName, const bool& visible)
    : PPDXGroup(keyword, localName, visible), mControls(new PPDXControls) {}

PPDXRollDown::PPDXRollDown(Settings& settings, const SInt32& id)
    : PPDXGroup(settings, id), mControls(new PPDXControls) {}

PPDXRollDown::~PPDXRollDown() {
    delete mControls;
}

OSErr PPDXRollDown::Save(Settings& settings, const SInt32& id) {
    return SaveWithMarker(settings, id, PPDXTag("RlDn"));
}
