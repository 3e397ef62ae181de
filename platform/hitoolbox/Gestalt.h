// The Gestalt registry: process-wide values under four-character selectors. Besides 32-bit
// numbers a selector may hold an address (the ...Pointer calls): a 32-bit value cannot hold one
// on a 64-bit host, and code that shares an object through Gestalt needs the whole address.
// The system-version selectors are registered from the start with the answers of version 10.4;
// tests may set others (SetGestaltValue). Thread safe.
#pragma once

#include "platform/hitoolbox/CarbonBase.h"

CARBON_EXTERN_C_BEGIN

enum : OSErr {
    gestaltUnknownErr = -5550,
    gestaltUndefSelectorErr = -5551, // no such selector
    gestaltDupSelectorErr = -5552,   // the selector is registered already
    gestaltLocationErr = -5553,      // the selector holds the other kind of value
};

enum : OSType {
    gestaltSystemVersion = 0x73797376,      // 'sysv': 0x1040, two BCD digits of major, then minor
    gestaltSystemVersionMajor = 0x73797331, // 'sys1': 10
    gestaltSystemVersionMinor = 0x73797332, // 'sys2': 4
};

// A number selector's value; gestaltLocationErr for a selector holding an address.
CARBON_EXPORT OSErr Gestalt(OSType selector, SInt32* response);
CARBON_EXPORT OSErr NewGestaltValue(OSType selector, SInt32 newValue);
// Replaces the value of a registered selector (of either kind).
CARBON_EXPORT OSErr ReplaceGestaltValue(OSType selector, SInt32 replacementValue);
// Registers or replaces.
CARBON_EXPORT OSErr SetGestaltValue(OSType selector, SInt32 newValue);
CARBON_EXPORT OSErr DeleteGestaltValue(OSType selector);

CARBON_EXPORT OSErr NewGestaltPointer(OSType selector, void* value);
CARBON_EXPORT OSErr ReplaceGestaltPointer(OSType selector, void* value);
// An address selector's value; gestaltLocationErr for a selector holding a number.
CARBON_EXPORT OSErr GetGestaltPointer(OSType selector, void** value);

CARBON_EXTERN_C_END
