// Guardpane's PDE context operations: one context record per dialog ties the dialog to its
// panel object. Every operation makes the context's resource file current and puts the previous
// one back before it returns.
#pragma once

#include "platform/cf/CFRef.h"
#include "plugins/common/PDEPluginInterface.h"

class CTavrelOptions;

// Status of Sync without a context or a session.
enum : OSStatus { kTavrelNoSyncContext = -30879 };

struct TavrelContext {
    SInt16 resFile = -1;
    CFBundleRef bundle = nullptr;
    WindowRef window = nullptr;
    CTavrelOptions* options = nullptr;
    CFRef<CFStringRef> title; // the panel's title, which the dialog borrows
};

OSStatus TavrelPrologue(PMPDEContext* context, OSType* creator, CFStringRef* kind,
                        CFStringRef* title, UInt32* maxWidth, UInt32* maxHeight);
OSStatus TavrelInitialize(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref,
                          ControlRef parentUserPane, PMPrintSession session);
OSStatus TavrelSync(PMPDEContext context, PMPrintSession session, Boolean reinitialize);
OSStatus TavrelGetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values);
OSStatus TavrelOpen(PMPDEContext context);
OSStatus TavrelClose(PMPDEContext context);
OSStatus TavrelTerminate(PMPDEContext context, OSStatus status);

// The session's ticket stored under `name`; -30891 when it is missing or cannot be read.
OSStatus GetTicketRef(PMPrintSession session, CFStringRef name, PMTicketRef* ticket);

// The queue's printer-info text made from the print system's printer name for the system
// version: before 10.4 blanks become '_', on 10.2 dots too.
void TavrelQueueInfoName(char* name, SInt32 major, SInt32 minor);

// The three summary pairs: new arrays; -108 (both left null) when either cannot be made.
OSStatus CreateTavrelSummary(CFBundleRef bundle, CFArrayRef* titles, CFArrayRef* values);
