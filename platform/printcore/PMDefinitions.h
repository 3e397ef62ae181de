// Types, result codes and well-known names of the print-system stand-in.
//
// Sessions and printers are reference-counted objects (PMRetain / PMRelease). Tickets are named
// by 32-bit handles into a process-wide table, never by pointers: a handle fits the 32-bit
// session-data entries the plug-ins read, and a stale handle is refused (kPMInvalidTicket)
// instead of reaching freed memory. Handle 0 is no ticket.
#pragma once

#include "platform/cf/CoreFoundation.h"

#define PM_EXTERN_C_BEGIN extern "C" {
#define PM_EXTERN_C_END }
// Exported from libplatform even when a bundle builds with hidden visibility.
#define PM_EXPORT __attribute__((visibility("default")))

PM_EXTERN_C_BEGIN

typedef struct OpaquePMPrintSession* PMPrintSession;
typedef struct OpaquePMPrinter* PMPrinter;
typedef const void* PMObject;
typedef UInt32 PMTicketRef;

enum : PMTicketRef { kPMNoTicket = 0 };

enum : OSStatus {
    kPMNoError = 0,
    kPMGeneralError = -30870,
    kPMNoSuchEntry = -30874,          // no item / no session data under the key
    kPMInvalidPrintSettings = -30875, // no print settings ticket where one is needed
    kPMInvalidPrintSession = -30879,
    kPMInvalidPrinter = -30880, // no printer, or a description type it does not have
    kPMInvalidKey = -30890,     // a null or non-string key
    kPMInvalidTicket = -30891,  // a handle that names no live ticket
    kPMItemWrongType = -30892,  // the item holds another type than asked for
    kPMItemIsLocked = -30893,   // a locked item cannot be replaced or removed
};

PM_EXTERN_C_END

// Session-data names of the session's tickets (each holds the ticket's handle as a CFNumber).
#define kPDE_PMPrintSettingsRef CFSTR("PMPrintSettingsTicket")
#define kPDE_PMPrinterInfoRef CFSTR("PMPrinterInfoTicket")

// Ticket types.
#define kPMPrintSettingsTicket CFSTR("com.apple.print.PrintSettingsTicket")
#define kPMPrinterInfoTicket CFSTR("com.apple.print.PrinterInfoTicket")

// Description types of PMPrinterGetDescriptionURL.
#define kPMPPDDescriptionType CFSTR("PMPPDDescriptionType")

// The key under which a ticket dump shows the PPD dictionary.
#define kPMTicketPPDDictKey CFSTR("com.apple.print.ticket.PPDDict")

// Printer information items filled by PCSessionCreateWithPPD.
#define kPMPrinterLongNameKey CFSTR("com.apple.print.PrinterInfo.PMPrinterLongName")
#define kPMMakeAndModelNameKey CFSTR("com.apple.print.PrinterInfo.PMMakeAndModelName")
#define kPMPrinterAddressKey CFSTR("com.apple.print.PrinterInfo.PMPrinterAddress")
#define kPMSupportsColorKey CFSTR("com.apple.print.PrinterInfo.PMSupportsColor")
#define kPMDoesCopiesKey CFSTR("com.apple.print.PrinterInfo.PMDoesCopies")
#define kPMDoesCopyCollateKey CFSTR("com.apple.print.PrinterInfo.PMDoesCopyCollate")
#define kPMDoesReverseOrderKey CFSTR("com.apple.print.PrinterInfo.PMDoesReverseOrder")
#define kPMInputFileTypeListKey CFSTR("com.apple.print.PrinterInfo.PMInputFileTypeList")
#define kPMOutputTypeListKey CFSTR("com.apple.print.PrinterInfo.PMOutputTypeList")
#define kPMPSTTRasterizerKey CFSTR("com.apple.print.PrinterInfo.PMPSTTRasterizer")
#define kPMTotalMemInstalledKey CFSTR("com.apple.print.PrinterInfo.PMTotalMemInstalled")
#define kPMDescriptionFileKey CFSTR("com.apple.print.PrinterInfo.PMDescriptionFile")
#define kPMColorDeviceIDKey CFSTR("com.apple.print.PrinterInfo.PMColorDeviceID")
#define kPMCompiledPPDKey CFSTR("com.apple.print.PrinterInfo.PMCompiledPPD")
#define kPMPostScriptLevelKey CFSTR("com.apple.print.PrinterInfo.PMPostScriptLevel")
#define kPMPSVersionKey CFSTR("com.apple.print.PrinterInfo.PMPSVersion")
#define kPMPSRevisionKey CFSTR("com.apple.print.PrinterInfo.PMPSRevision")

// Print settings items.
#define kPMCopiesKey CFSTR("com.apple.print.PrintSettings.PMCopies")
