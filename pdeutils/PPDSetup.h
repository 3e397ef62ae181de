// Finding, parsing and restoring the current printer's PPD.
#pragma once

#include "platform/hitoolbox/Carbon.h"
#include "platform/printcore/PrintCore.h"

class VYRPPD;

// Parse options of a fresh parse: orphans and hidden elements.
constexpr UInt32 kPDEParseOptions = 3;

// The current printer's PPD: its URL (borrowed from the print session, valid while the session's
// printer is) and file reference. The print system's status when there is no printer or no PPD
// description; fnfErr (-43) when the URL names no existing file. `url` is null on failure.
OSStatus GetPPDFile(PMPrintSession session, CFURLRef& url, FSRef& file);

// A new parse of the current printer's PPD (the caller deletes it), checked against the
// supported-printer list in the Contents folder of the bundle with that identifier. Returned
// whether or not it passes IsValidPrinterName and IsValidPPD; null when the PPD file, the bundle
// or its list cannot be found.
VYRPPD* SetupPPD(PMPrintSession session, CFStringRef bundleID);
