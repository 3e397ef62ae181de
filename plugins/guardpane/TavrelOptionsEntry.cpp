// Guardpane's context operations: the printers it accepts (a CUPS queue whose PPD is a Tavrel
// Zul-ii listed in the bundle's printer list), the panel object's life and the dialog's tickets.
#include "TavrelOptionsEntry.h"

#include "CTavrelOptions.h"
#include "CUPSQueue.h"
#include "VoskanToolboxPlatform.h"
#include "pdeutils/PDEBundle.h"
#include "pdeutils/PDEIdentity.h"
#include "pdeutils/PrinterListFile.h"
#include "pdeutils/PropertyListFile.h"
#include "platform/cf/CFStringUTF8.h"
#include "plugins/common/PDEPluginIdentity.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// The largest pane size the dialog is told about; TavrelPrologue hands these back through maxWidth
// and maxHeight.
constexpr UInt32 kTavrelPaneWidth = 600;
constexpr UInt32 kTavrelPaneHeight = 575;
// The 'STR#' list read by CopyPanelTitle from whichever resource file is current; TavrelPrologue
// makes the bundle's map current first.
constexpr SInt16 kTitleStringList = 231;
// Joined with the vendor prefix at compile time, so kVYRVendorPrefix must be a string literal.
// TavrelPrologue makes a new CFString from it on each call.
constexpr const char* kTavrelKind = kVYRVendorPrefix ".print.pde.TavrelOptions";
// TavrelInitialize turns this Sync status into noErr.
constexpr OSStatus kTavrelSyncNoPPDDict = -9589;
// GetTicketRef returns this whenever the session lacks the named ticket or holds something other
// than a 32-bit CFNumber there.
constexpr OSStatus kTavrelMissingTicket = -30891;
// Written into the dialog's flags by TavrelInitialize once the panel is set up.
constexpr PMPDEFlags kTavrelNoSummaryFlag = 1;

// The comm library's toolkit seam, installed while a dialog may show secure-access windows.
VoskanToolboxPlatform gVoskanPlatform;

// The dialog's opaque context is the TavrelContext pointer that TavrelPrologue released from its
// unique_ptr; null maps to null.
TavrelContext* ContextOf(PMPDEContext context) {
    return reinterpret_cast<TavrelContext*>(context);
}

// Makes the context's resource file current for the scope and puts the previous one back.
class UseContextResFile {
public:
    // The current file is saved before any switch. A null context or a resFile of -1 switches
    // nothing, and the destructor then just puts back the same file. Copying is deleted so the
    // restore happens exactly once.
    explicit UseContextResFile(const TavrelContext* context) : mSaved(CurResFile()) {
        if (context != nullptr && context->resFile != -1) {
            UseResFile(context->resFile);
        }
    }
    ~UseContextResFile() { UseResFile(mSaved); }
    UseContextResFile(const UseContextResFile&) = delete;
    UseContextResFile& operator=(const UseContextResFile&) = delete;

private:
    SInt16 mSaved;
};

// Item 1 of 'STR#' 231, else the localised "PDE Panel Title"; null when neither is there.
CFStringRef CopyPanelTitle(CFBundleRef bundle) {
    // Zeroed so that a length byte of 0 after GetIndString sends the lookup on to the bundle's
    // localised string.
    Str255 pascal = {0};
    GetIndString(pascal, kTitleStringList, 1);
    if (pascal[0] != 0) {
        // The caller owns this new string; the resource text is read as MacRoman.
        return CFStringCreateWithPascalString(kCFAllocatorDefault, pascal,
                                              kCFStringEncodingMacRoman);
    }
    CFStringRef title = PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"), bundle);
    if (title != nullptr) {
        // CFShow only prints the title to the console.
        CFShow(title);
    }
    return title;
}

// The system version as major and minor ('sys1'/'sys2', or 'sysv' as BCD).
void SystemVersion(SInt32& major, SInt32& minor) {
    // The separate major and minor selectors are used when both answer. Otherwise the BCD value is
    // split: 0x1039 gives major 1*10+0 = 10 and minor 3, and the last digit is dropped.
    SInt32 sys1 = 0;
    SInt32 sys2 = 0;
    if (Gestalt(gestaltSystemVersionMajor, &sys1) == noErr &&
        Gestalt(gestaltSystemVersionMinor, &sys2) == noErr) {
        major = sys1;
        minor = sys2;
        return;
    }
    SInt32 bcd = 0;
    // Its status is ignored. On failure bcd stays 0, giving 0.0, which TavrelQueueInfoName leaves
    // unchanged because the major is not 10.
    Gestalt(gestaltSystemVersion, &bcd);
    major = ((bcd >> 12) & 0xF) * 10 + ((bcd >> 8) & 0xF);
    minor = (bcd >> 4) & 0xF;
}

// The session's printer name as the queue's printer-info text; "" without a printer.
std::string QueueInfoName(PMPrintSession session, OSStatus& printerStatus) {
    PMPrinter printer = nullptr;
    printerStatus = PMSessionGetCurrentPrinter(session, &printer);
    // The zeroed array plus a copy bounded to 255 bytes keeps the name terminated. It stays ""
    // when there is no current printer, and printerStatus tells the caller which case it was.
    char name[256] = {0};
    if (printerStatus == noErr) {
        std::strncpy(name, CFStringToUTF8(PMPrinterGetName(printer)).c_str(), sizeof name - 1);
    }
    SInt32 major = 0;
    SInt32 minor = 0;
    SystemVersion(major, minor);
    // Rewrites the name in place for the running system before it is looked up as a CUPS queue.
    TavrelQueueInfoName(name, major, minor);
    return name;
}

// An empty list accepts every printer; otherwise the PPD's *PCFileName must be one of its names
// (letter case aside).
bool IsListedPrinter(CFBundleRef bundle, ppd_file_t* ppd) {
    // The list comes from the bundle's support-files directory. A list that cannot be read counts
    // the same as an empty one, so neither restricts printers.
    CFRef<CFURLRef> contents(CFBundleCopySupportFilesDirectoryURL(bundle));
    PrinterListFile list(contents.get(), kCFPropertyListImmutable);
    if (!list.Valid() || CFArrayGetCount(list.Get()) == 0) {
        return true;
    }
    // A PPD without *PCFileName can never match a non-empty list.
    if (ppd->pcfilename == nullptr) {
        return false;
    }
    CFRef<CFStringRef> pcFileName(
        CFStringCreateWithCString(kCFAllocatorDefault, ppd->pcfilename, kCFStringEncodingUTF8));
    // When the name cannot be converted to a CFString, the loop never runs and the printer is
    // refused. List entries that are not strings are skipped.
    for (CFIndex i = 0; pcFileName && i < CFArrayGetCount(list.Get()); ++i) {
        CFTypeRef name = CFArrayGetValueAtIndex(list.Get(), i);
        if (CFGetTypeID(name) == CFStringGetTypeID() &&
            CFStringCompare(static_cast<CFStringRef>(name), pcFileName.get(),
                            kCFCompareCaseInsensitive) == kCFCompareEqualTo) {
            return true;
        }
    }
    return false;
}

// Reads MediaTypes.plist from the bundle's resources. Returns a retained dictionary that the
// caller releases, or null when the file is missing or does not hold a dictionary.
CFDictionaryRef CopyMediaTypes(CFBundleRef bundle) {
    CFRef<CFURLRef> url(
        CFBundleCopyResourceURL(bundle, CFSTR("MediaTypes"), CFSTR("plist"), nullptr));
    if (!url) {
        return nullptr;
    }
    PropertyListFile file(url.get(), kCFPropertyListImmutable, false);
    CFPropertyListRef plist = file.Get();
    if (plist == nullptr || CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
        return nullptr;
    }
    CFRetain(plist);
    return static_cast<CFDictionaryRef>(plist);
}

// The queue's PPD when it is a supported Tavrel model; null (and nothing kept) otherwise.
ppd_file_t* TakeTavrelPPD(CFBundleRef bundle, const std::string& queue, bool& secureAccess) {
    // An empty name means FindCUPSQueue found no queue, so no PPD is opened.
    if (queue.empty()) {
        return nullptr;
    }
    CUPSQueuePPD ppd(queue.c_str());
    // The checks short-circuit: IsTavrelModel sets secureAccess from the short nickname, and the
    // bundle's list is consulted only for a recognised model.
    if (ppd.Get() == nullptr ||
        !CModelInfo::IsTavrelModel(ppd.Get()->shortnickname, &secureAccess) ||
        !IsListedPrinter(bundle, ppd.Get())) {
        return nullptr;
    }
    return ppd.Take();
}

// Hands the print settings ticket and its PPD dictionary to the panel.
void GiveTickets(CTavrelOptions* options, PMPrintSession session, SInt16 resFile) {
    // The PPD dictionary, the ticket and the resource number are all set only when a ticket with a
    // non-null PPD dictionary is found. Otherwise the panel gets none of them here, and TavrelSync
    // supplies the ticket later.
    PMTicketRef ticket = kPMNoTicket;
    CFMutableDictionaryRef dict = nullptr;
    if (GetTicketRef(session, kPDE_PMPrintSettingsRef, &ticket) == noErr &&
        PMTicketGetPPDDict(ticket, &dict) == noErr && dict != nullptr) {
        options->SetPPDDict(dict);
        options->SetPrintSettingsTicket(ticket);
        options->SetTavrelResourceRefNum(resFile);
    }
}

OSStatus InitializePanel(TavrelContext* ctx, ControlRef userPane, PMPrintSession session) {
    PMTicketRef printerInfo = kPMNoTicket;
    // The printer-info ticket is only required to exist; its value is not used.
    if (session == nullptr || GetTicketRef(session, kPDE_PMPrinterInfoRef, &printerInfo) != noErr) {
        return kPMInvalidPDEContext;
    }
    OSStatus printerStatus = noErr;
    const std::string queue = FindCUPSQueue(QueueInfoName(session, printerStatus).c_str());
    bool secureAccess = false;
    ppd_file_t* ppd = TakeTavrelPPD(ctx->bundle, queue, secureAccess);
    // A PPD obtained while the printer query failed is closed rather than kept.
    if (printerStatus != noErr || ppd == nullptr) {
        if (ppd != nullptr) {
            ppdClose(ppd);
        }
        return kPMInvalidPDEContext;
    }
    PDEBundle::InitBundle(ctx->bundle);
    // No restore here; the guard in TavrelInitialize puts the previous file back.
    UseResFile(ctx->resFile);
    ctx->window = userPane != nullptr ? GetControlOwner(userPane) : nullptr;
    CModelInfo::SetTavrelPrinterName(session, queue.c_str());
    ctx->options = CTavrelOptions::CreateInstance(userPane, secureAccess);
    // Creation failed, so the PPD was never passed to a panel and is closed here.
    if (ctx->options == nullptr) {
        ppdClose(ppd);
        return memFullErr;
    }
    ctx->options->SetCUPSPPD(ppd);
    ctx->options->LoadImageURLs(ctx->bundle);
    // The CFRef releases the dictionary when this function returns.
    CFRef<CFDictionaryRef> mediaTypes(CopyMediaTypes(ctx->bundle));
    ctx->options->SetMediaTypes(mediaTypes.get());
    OSStatus status = ctx->options->InstallTavrelControlsInUI();
    // The tickets are handed over even when installing the controls failed, and that failure
    // status is what gets returned.
    GiveTickets(ctx->options, session, ctx->resFile);
    return status;
}

// A free dialog window (not a sheet) moves up, keeping its left edge, from the top t of its content
// to t-1, t-5, t-9, ... for as long as the new top exceeds 60.
void MoveWindowUp(WindowRef window) {
    // Sheets, recognised by having a parent window, are not moved. For a top of 100, the window
    // moves to 99, 95, 91 and so on down to 63: ten moves. A top of 61 or less gives no moves.
    WindowRef parent = nullptr;
    Rect bounds{};
    if (window == nullptr || GetSheetWindowParent(window, &parent) == noErr ||
        GetWindowBounds(window, kWindowContentRgn, &bounds) != noErr) {
        return;
    }
    for (int top = bounds.top - 1; top > 60; top -= 4) {
        MoveWindow(window, bounds.left, SInt16(top), false);
    }
}

} // namespace

// Only 10.0 through 10.3 are changed. For example, "Zul ii 3.1" becomes "Zul_ii_3_1" on 10.2 but
// "Zul_ii_3.1" on 10.3.
void TavrelQueueInfoName(char* name, SInt32 major, SInt32 minor) {
    if (major != 10 || minor >= 4) {
        return;
    }
    for (char* c = name; *c != '\0'; ++c) {
        if (*c == ' ' || (minor == 2 && *c == '.')) {
            *c = '_';
        }
    }
}

// The session stores each ticket as a CFNumber holding a 32-bit value, which is cast back to a
// ticket. On any failure *ticket is left untouched.
OSStatus GetTicketRef(PMPrintSession session, CFStringRef name, PMTicketRef* ticket) {
    CFTypeRef data = nullptr;
    SInt32 value = 0;
    if (session == nullptr || ticket == nullptr ||
        PMSessionGetDataFromSession(session, name, &data) != noErr || data == nullptr ||
        CFGetTypeID(data) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &value)) {
        return kTavrelMissingTicket;
    }
    *ticket = static_cast<PMTicketRef>(value);
    return noErr;
}

// On success the caller gets a new kind string to own, a title the context still owns, and the
// context. On an early return, ctx's unique_ptr deletes the record and *context stays null.
OSStatus TavrelPrologue(PMPDEContext* context, OSType* creator, CFStringRef* kind,
                        CFStringRef* title, UInt32* maxWidth, UInt32* maxHeight) {
    if (context == nullptr || creator == nullptr || kind == nullptr || title == nullptr ||
        maxWidth == nullptr || maxHeight == nullptr) {
        return paramErr;
    }
    *context = nullptr;
    auto ctx = std::make_unique<TavrelContext>();
    ctx->bundle = GetBundleRef();
    if (ctx->bundle == nullptr) {
        return kPMInvalidPDEContext;
    }
    // From here on the map stays open in the context until TavrelTerminate closes it.
    ctx->resFile = CFBundleOpenBundleResourceMap(ctx->bundle);
    if (ctx->resFile == -1) {
        return kPMInvalidPDEContext;
    }
    UseContextResFile use(ctx.get());
    // Installs the global seam on every Prologue call. The same object is used for every dialog.
    SetVoskanPlatform(&gVoskanPlatform);
    *maxWidth = kTavrelPaneWidth;
    *maxHeight = kTavrelPaneHeight;
    // When no title is found, *title is left as the caller set it.
    ctx->title.reset(CopyPanelTitle(ctx->bundle));
    if (ctx->title) {
        *title = ctx->title.get();
    }
    *kind = CFStringCreateWithCString(kCFAllocatorDefault, kTavrelKind, kCFStringEncodingUTF8);
    UInt32 code = 0;
    GetCreatorID(code);
    *creator = code;
    *context = reinterpret_cast<PMPDEContext>(ctx.release());
    return noErr;
}

// Panel setup must succeed before Sync. Sync with reinitialize set fills every pane from the
// preferences.
OSStatus TavrelInitialize(PMPDEContext context, PMPDEFlags* flags, PMPDERef /*ref*/,
                          ControlRef parentUserPane, PMPrintSession session) {
    TavrelContext* ctx = ContextOf(context);
    if (ctx == nullptr) {
        return kPMInvalidPDEContext;
    }
    UseContextResFile use(ctx);
    OSStatus status = InitializePanel(ctx, parentUserPane, session);
    if (status != noErr) {
        return status;
    }
    if (flags != nullptr) {
        *flags = kTavrelNoSummaryFlag;
    }
    status = TavrelSync(context, session, true);
    return status == kTavrelSyncNoPPDDict ? noErr : status;
}

// The print settings ticket is refreshed on every call. With reinitialize, the UI is filled from
// preferences and the status of the PPD-dictionary lookup is still returned. Otherwise the UI is
// read into the dictionary only when one exists; a lookup that succeeds with no dictionary returns
// noErr.
OSStatus TavrelSync(PMPDEContext context, PMPrintSession session, Boolean reinitialize) {
    TavrelContext* ctx = ContextOf(context);
    if (ctx == nullptr || session == nullptr || ctx->options == nullptr) {
        return kTavrelNoSyncContext;
    }
    UseContextResFile use(ctx);
    PMTicketRef ticket = kPMNoTicket;
    OSStatus status = GetTicketRef(session, kPDE_PMPrintSettingsRef, &ticket);
    if (status != noErr) {
        return status;
    }
    ctx->options->SetPrintSettingsTicket(ticket);
    CFMutableDictionaryRef dict = nullptr;
    status = PMTicketGetPPDDict(ticket, &dict);
    if (reinitialize) {
        ctx->options->SetTavrelOptionsInUI(kTavrelAllPanes, kOptionTypePreferences);
    } else if (status == noErr && dict != nullptr) {
        ctx->options->SetPPDDict(dict);
        status = ctx->options->GetTavrelOptionsFromUI(kTavrelAllPanes, dict);
    }
    return status;
}

// Both outputs are cleared before the context check, so they are null on every failure path after
// the parameter check.
OSStatus TavrelGetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values) {
    TavrelContext* ctx = ContextOf(context);
    if (titles == nullptr || values == nullptr) {
        return paramErr;
    }
    *titles = nullptr;
    *values = nullptr;
    if (ctx == nullptr) {
        return kPMInvalidPDEContext;
    }
    UseContextResFile use(ctx);
    return CreateTavrelSummary(ctx->bundle, titles, values);
}

// Each time the pane opens, the window is moved up and every pane is reloaded from the
// preferences. Without a panel it does nothing and still returns noErr.
OSStatus TavrelOpen(PMPDEContext context) {
    TavrelContext* ctx = ContextOf(context);
    if (ctx == nullptr) {
        return kPMInvalidPDEContext;
    }
    UseContextResFile use(ctx);
    if (ctx->options != nullptr) {
        MoveWindowUp(ctx->window);
        ctx->options->SetTavrelOptionsInUI(kTavrelAllPanes, kOptionTypePreferences);
    }
    return noErr;
}

// Nothing is released here; TavrelTerminate frees everything.
OSStatus TavrelClose(PMPDEContext context) {
    return context == nullptr ? OSStatus(kPMInvalidPDEContext) : OSStatus(noErr);
}

// The panel's default-button handler is removed before the panel is deleted. The map is closed
// through the bundle found by its identifier. Deleting ctx also releases the title, so the context
// pointer is invalid afterwards.
OSStatus TavrelTerminate(PMPDEContext context, OSStatus /*status*/) {
    TavrelContext* ctx = ContextOf(context);
    if (ctx == nullptr) {
        return kPMInvalidPDEContext;
    }
    if (ctx->options != nullptr) {
        ctx->options->RemoveDefaultButtonHandler();
        delete ctx->options;
    }
    if (ctx->resFile != -1) {
        CFBundleCloseBundleResourceMap(
            CFBundleGetBundleWithIdentifier(CModelInfo::GetTavrelBundleID()), ctx->resFile);
        ctx->resFile = -1;
    }
    delete ctx;
    return noErr;
}
