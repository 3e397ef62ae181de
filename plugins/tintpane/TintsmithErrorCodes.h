// The error codes of Tintpane's colour features (their texts are the bundle's "TintsmithErr"
// strings).
#pragma once

#include "platform/cf/MacTypes.h"

enum : UInt32 {
    kTintsmithNoErr = 0,
    kTintsmithPPDInitErr = 2,
    kTintsmithNotSupportedErr = 6,
    kTintsmithRolldownNotFoundErr = 16,
};
