/*
 * Checks a PPD control's keyword index to tell the colour-mode and image-smoothing controls apart.
 * Maps setting texts to tri-state values through small case-insensitive tables, giving 2 for any
 * text not listed, null included.
 */
#include "plugins/tintpane/TavrelProperties.h"

#include "plugins/tintpane/TintsmithKeywords.h"
#include "ppd/PPDXControl.h"

#include <strings.h>

namespace {

bool HasKeyword(const PPDXControl* control, int index) {
    return control != nullptr && control->Keyword() != nullptr &&
           getTintsmithKeywordIdx(control->Keyword()) == index;
}

struct TriStateText {
    const char* text;
    int value;
};

// Returns the value of the first table entry whose text matches, ignoring case, and a null text
// matches nothing. For example, "enabled" gives 0 and "Auto" falls through to 2.
template <size_t N> int TriState(const char* text, const TriStateText (&table)[N]) {
    for (const TriStateText& entry : table)
        if (text != nullptr && strcasecmp(text, entry.text) == 0)
            return entry.value;
    return 2;
}

} // namespace

bool TavrelProperties::isColorMode(const PPDXControl* control) {
    return HasKeyword(control, kKWColorMode);
}

bool TavrelProperties::isImageSmoothing(const PPDXControl* control) {
    return HasKeyword(control, kKWImageSmooth);
}

int TavrelProperties::GetTriStateValue(const char* text) {
    static const TriStateText table[] = {{"On", 0}, {"Enabled", 0}, {"Off", 1}, {"Disabled", 1}};
    return TriState(text, table);
}

int TavrelProperties::GetPressSimulationAsTriState(const char* text) {
    static const TriStateText table[] = {{"SEPSIM", 0}, {"SEPOUT", 1}};
    return TriState(text, table);
}
