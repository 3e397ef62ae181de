// Questions about colour controls and the tri-state texts of colour settings.
#pragma once

class PPDXControl;

namespace TavrelProperties {

bool isColorMode(const PPDXControl* control);      // keyword *KWColorMode
bool isImageSmoothing(const PPDXControl* control); // keyword *KWImageSmooth
// "On"/"Enabled" 0, "Off"/"Disabled" 1, anything else 2; case ignored.
int GetTriStateValue(const char* text);
// "SEPSIM" 0, "SEPOUT" 1, anything else 2; case ignored.
int GetPressSimulationAsTriState(const char* text);

} // namespace TavrelProperties
