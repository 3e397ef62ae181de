// TintsmithErrors: the localised text of a colour-feature error code (the bundle's strings table
// "TintsmithErr") and the alert that shows it.
#pragma once

#include "platform/hitoolbox/Carbon.h"

class TintsmithErrors {
public:
    // The key of a code ("kTintsmithConnErr"); null for a code without one.
    static const char* TintsmithErrorKey(UInt32 code);
    // New strings (released by the caller); null for a code without a key.
    static CFStringRef TintsmithErrorString(UInt32 code);
    static CFStringRef TintsmithErrorString(CFStringRef key);
    // A one-button alert with the code's text attached to `window`; nothing for a code without
    // a key.
    static void ReportTintsmithError(UInt32 code, WindowRef window);
};
