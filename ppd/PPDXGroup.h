// A named group of the PPD model. Roll-downs (which hold controls) and scroll panes (which hold
// roll-downs) are groups too; each class saves a marker item that tells the restore which it is.
#pragma once

#include "ppd/PPDXElement.h"

class PPDXGroup : public PPDXElement {
public:
    PPDXGroup() = default;
    PPDXGroup(const char* keyword, CFStringRef localName, const bool& visible)
        : PPDXElement(keyword, localName, visible) {}
    PPDXGroup(Settings& settings, const SInt32& id) : PPDXElement(settings, id) {}
    ~PPDXGroup() override;

    // The element items, then the one-byte marker 'gGrp'.
    OSErr Save(Settings& settings, const SInt32& id) override;

protected:
    // The element items followed by a one-byte marker item under `marker`.
    OSErr SaveWithMarker(Settings& settings, const SInt32& id, UInt32 marker);
};
