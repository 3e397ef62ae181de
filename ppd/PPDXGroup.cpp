/*
 * Saves a group as its element items plus a one-byte marker; subclasses call SaveWithMarker with
 * their own tag so a restore can tell the kinds apart.
 */
#include "ppd/PPDXGroup.h"

PPDXGroup::~PPDXGroup() = default;

OSErr PPDXGroup::Save(Settings& settings, const SInt32& id) {
    return SaveWithMarker(settings, id, PPDXTag("gGrp"));
}

OSErr PPDXGroup::SaveWithMarker(Settings& settings, const SInt32& id, UInt32 marker) {
    OSErr result = PPDXElement::Save(settings, id);
    if (result != noErr)
        return result;
    const UInt8 present = 1;
    return AddItem(settings, marker, id, &present, 1);
}
