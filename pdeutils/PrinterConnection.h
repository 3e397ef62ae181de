// The current printer of a print session and the kind of its connection.
#pragma once

#include "platform/printcore/PrintCore.h"

// The current printer's name (borrowed from the print system), or null.
CFStringRef GetCurrentPrinterName(PMPrintSession session);
// A new string holding the scheme of the printer's device URI ("usb", "ipp", ...), or null.
CFStringRef GetPrinterConnectionType(PMPrintSession session);
// True when the scheme is exactly "usb", "pap" or "ipp".
bool isUSBPrinterConnection(PMPrintSession session);
bool isAppleTalkPrinterConnection(PMPrintSession session);
bool isIPPrinterConnection(PMPrintSession session);
