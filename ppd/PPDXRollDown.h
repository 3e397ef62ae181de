// A roll-down group: holds the controls shown together under one disclosure. Its control list
// does not own the controls (the model does).
#pragma once

#include "ppd/PPDXGroup.h"

class PPDXControls;

class PPDXRollDown : public PPDXGroup {
public:
    PPDXRollDown();
    PPDXRollDown(const char* keyword, CFStringRef localName, const bool& visible);
    PPDXRollDown(Settings& settings, const SInt32& id);
    ~PPDXRollDown() override;

    // The element items, then the marker 'RlDn'.
    OSErr Save(Settings& settings, const SInt32& id) override;

    PPDXControls* Controls() const { return mControls; }

private:
    PPDXControls* mControls;
};
