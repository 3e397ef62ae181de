// Which PPD a saved PPD state was made from: the PPD file's path and a SHA-256 of its bytes, kept
// in the state's settings store beside the model. A printer keeps its name and its PPD's path when
// that PPD is replaced, so only the contents tell that a state belongs to another PPD.
#pragma once

#include "platform/cf/CoreFoundation.h"

class Settings;

// Adds the origin items for the PPD file `url`: false when the file cannot be read or the store
// refuses them.
bool RecordPPDOrigin(Settings& settings, CFURLRef url);
// True when the store's origin items name the file `url` and that file still holds the bytes
// they were made from; false for a store without them.
bool MadeFromPPD(Settings& settings, CFURLRef url);
