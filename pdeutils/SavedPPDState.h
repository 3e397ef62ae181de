// The form of a saved PPD state in the print settings ticket: an XML property list whose root is
// one data element, the flattened settings store of the parsed PPD.
#pragma once

#include "platform/cf/CoreFoundation.h"

class Settings;

// Reads the store out of the ticket item's data; false when the data is no such state.
bool ReadSavedPPDState(CFDataRef saved, Settings& settings);
// The ticket item's data for the store (owned by the caller); null, with the reason in `status`,
// when it cannot be made.
CFDataRef CreateSavedPPDState(Settings& settings, OSStatus& status);
