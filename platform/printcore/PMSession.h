// Print sessions and printers.
//
// A session keeps session data by name (any CF object, retained) and a current printer. The
// session's tickets are placed in its data as CFNumbers holding their 32-bit handles
// (PCSessionSetTicket); the session keeps a reference to each such ticket while it lives.
// A printer has a name, a PPD description URL and a device URI.
//
// Objects returned by Get functions are borrowed; Copy and Create functions return new
// references. Every call is thread safe.
#pragma once

#include "platform/printcore/PMDefinitions.h"

PM_EXTERN_C_BEGIN

// Reference counting of sessions and printers. kPMInvalidParameter-style paramErr for NULL.
PM_EXPORT OSStatus PMRetain(PMObject object);
PM_EXPORT OSStatus PMRelease(PMObject object);

// An empty session: no data, no current printer.
PM_EXPORT OSStatus PMCreateSession(PMPrintSession* printSession);

// Session data. The getter gives kPMNoSuchEntry for a name without data; the setter retains
// `data` (NULL gives paramErr; use PMSessionRemoveDataFromSession).
PM_EXPORT OSStatus PMSessionGetDataFromSession(PMPrintSession session, CFStringRef key,
                                               CFTypeRef* data);
PM_EXPORT OSStatus PMSessionSetDataInSession(PMPrintSession session, CFStringRef key,
                                             CFTypeRef data);
PM_EXPORT OSStatus PMSessionRemoveDataFromSession(PMPrintSession session, CFStringRef key);

// kPMInvalidPrinter when the session has no printer.
PM_EXPORT OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* currentPrinter);
PM_EXPORT OSStatus PMSessionSetCurrentPMPrinter(PMPrintSession session, PMPrinter printer);

// A new printer (count 1). `ppdURL` and `deviceURI` may be NULL; `name` may not.
PM_EXPORT OSStatus PCPrinterCreate(CFStringRef name, CFURLRef ppdURL, CFStringRef deviceURI,
                                   PMPrinter* printer);
// The printer's name (borrowed); NULL for a NULL printer.
PM_EXPORT CFStringRef PMPrinterGetName(PMPrinter printer);
// The URL of the printer's description of the given type (borrowed). Only kPMPPDDescriptionType
// is known; another type, or a printer without PPD, gives kPMInvalidPrinter.
PM_EXPORT OSStatus PMPrinterGetDescriptionURL(PMPrinter printer, CFStringRef descriptionType,
                                              CFURLRef* fileURL);
// The device URI as a new URL ("ipp://host/printers/q", "usb://Maker/Model"); kPMInvalidPrinter
// when the printer has none or it is not a URL.
PM_EXPORT OSStatus PMPrinterCopyDeviceURI(PMPrinter printer, CFURLRef* deviceURI);

// Puts `ticket` into the session's data under `name` (its handle as a 32-bit CFNumber) and keeps
// a reference to it for the session's life; a ticket placed earlier under that name is let go.
PM_EXPORT OSStatus PCSessionSetTicket(PMPrintSession session, CFStringRef name, PMTicketRef ticket);

// A session for one printer whose PPD is the file at `ppdURL`, as the print dialog hands it to a
// panel: the current printer (name, PPD, device URI), an empty print settings ticket under
// kPDE_PMPrintSettingsRef and a printer information ticket under kPDE_PMPrinterInfoRef filled
// from the PPD's main keywords (kPMCompiledPPDKey holds them all as a dictionary; the long
// name, make and model, colour support, PostScript level, version and revision, memory, the
// description file's path and the device URI have their own items). fnfErr when the PPD file
// cannot be read.
PM_EXPORT OSStatus PCSessionCreateWithPPD(CFStringRef printerName, CFURLRef ppdURL,
                                          CFStringRef deviceURI, PMPrintSession* session);

// The ticket the session holds under `name`, kPMNoTicket when none (a convenience for hosts and
// tests).
PM_EXPORT PMTicketRef PCSessionGetTicket(PMPrintSession session, CFStringRef name);

PM_EXTERN_C_END
