// The error codes of Tintpane's colour features (their texts are the bundle's "TintsmithErr"
// strings).
#pragma once

#include "platform/cf/MacTypes.h"

// The values are fixed: TintsmithErrors.cpp pairs each with a key spelled the same, so a new code
// needs an entry there as well, or it gets no text and no alert.
enum : UInt32 {
    kTintsmithNoErr = 0,
    kTintsmithNoBundleErr = 1,
    kTintsmithPPDInitErr = 2,
    kTintsmithServerNameErr = 3,
    kTintsmithConnErr = 4,
    kTintsmithPrinterNameErr = 5,
    kTintsmithNotSupportedErr = 6,
    kTintsmithNIBErr = 7,
    kTintsmithWindowErr = 8,
    kTintsmithItemsListInitErr = 9,
    kTintsmithControlNotFoundErr = 10,
    kTintsmithVelmorraInitErr = 11,
    kTintsmithDeviceErr = 12,
    kTintsmithTolvaneFeaturesErr = 13,
    kTintsmithSesssionErr = 14,
    kTintsmithInvalidItemsListErr = 15,
    kTintsmithRolldownNotFoundErr = 16,
    kTintsmithNoControlsErr = 17,
    kTintsmithItemsNotInitialized = 18,
    kTintsmithPPDErr = 19,
    kTintsmithMemoryErr = 20,
    kTintsmithBidiPPDErr = 21,
    kTintsmithParamErr = 22,
    kTintsmithHostNotFoundErr = 23,
    kTintsmithServerErr = 24,
    // The last two codes jump to 1001 and 1002; lookup goes by value, so the gap needs no filler
    // entries.
    kTintsmithUserCancelErr = 1001,
    kTintsmithGeneralErr = 1002,
};
