/*
 * Gathers what Gaugepane shows for the session's current printer. The constructor records the
 * printer's name, loads the per-user address list, looks up the stored address and reads two
 * switches from the PPD. The address setter reloads the list before it stores, and GetSummaryLine
 * walks the display's colorant and tray lines with a counter that resets after each full pass.
 */
#include "plugins/gaugepane/PDEData.h"

#include "pdeutils/PDEBundle.h"
#include "pdeutils/PrinterConnection.h"
#include "pdeutils/VYRTolvanePrinterPList.h"
#include "plugins/gaugepane/UI_PrinterInfo.h"
#include "ppd/PPDXControls.h"
#include "ppd/VYRPPD.h"

namespace {

// A missing PPD, or one without controls, answers false instead of failing.
bool HasSpecialOption(VYRPPD* ppd, const char* keyword) {
    return ppd != nullptr && ppd->GetControls() != nullptr &&
           ppd->GetControls()->FindSpecialOption(keyword, true) != nullptr;
}

} // namespace

PDEData::PDEData(PMPrintSession session, VYRPPD* ppd, ProjectPDE* /*panel*/) {
    CFStringRef name = GetCurrentPrinterName(session);
    // Without a current printer nothing is loaded and mValid stays false, so callers get no name,
    // address or list.
    if (name == nullptr) {
        return;
    }
    CFRetain(name);
    mPrinterName.reset(name);
    ResetTolvanePrinterList();
    GetTolvanePrinterAddress(name);
    mHideToner = HasSpecialOption(ppd, "*KWConsumableHideToner");
    mBinPaperLevel = HasSpecialOption(ppd, "*KWConsumableBinPaperLevel");
    mValid = true;
}

PDEData::~PDEData() = default;

bool PDEData::ResetTolvanePrinterList() {
    mPrinterList = std::make_unique<VYRTolvanePrinterPList>();
    return mPrinterList->Valid();
}

CFStringRef PDEData::GetTolvanePrinterAddress(CFStringRef printerName) {
    if (!mPrinterList) {
        return nullptr;
    }
    CFStringRef found = mPrinterList->Find(printerName);
    // The found string is copied, so the returned reference stays usable until the next lookup or
    // this object's end; a printer with no entry clears the address recorded before.
    mPrinterAddress.reset(found != nullptr ? CFStringCreateCopy(nullptr, found) : nullptr);
    return mPrinterAddress.get();
}

bool PDEData::SetTolvanePrinterAddress(CFStringRef printerName, const char* address) {
    // A null printer name falls back to the one recorded at construction, and a null address is
    // stored as an empty string.
    CFStringRef name = printerName != nullptr ? printerName : mPrinterName.get();
    CFRef<CFStringRef> text(CFStringCreateWithCString(nullptr, address != nullptr ? address : "",
                                                      kCFStringEncodingUTF8));
    // Read afresh, so that the two-way flag another panel stored for the printer is kept.
    if (name == nullptr || !text || !ResetTolvanePrinterList()) {
        return false;
    }
    const bool enabled = mPrinterList->getIPEnabled(name);
    return mPrinterList->Store(name, text.get(), enabled);
}

OSStatus PDEData::OutPostscriptData(VYRJobTicket&) {
    return noErr;
}

bool PDEData::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& more) {
    const UI_PrinterInfo* display = mPrinterInfo;
    const int32_t trays = display != nullptr ? display->TrayCount() : 0;
    // Trays without colorants still get their lines.
    if (mSummaryCounter == 0 && display != nullptr && display->TonerCount() == 0 && trays > 0) {
        mSummaryCounter = 1;
    }
    if (display != nullptr && display->PrepareSummary(title, value, mSummaryCounter) &&
        mSummaryCounter <= trays) {
        ++mSummaryCounter;
        more = true;
        return true;
    }
    // The counter is 0 here only when there is no display or it prepared nothing; the N/A line
    // still sets more to true.
    if (mSummaryCounter == 0) {
        CFRef<CFStringRef> na(PDEBundle::GetLocalizedCFString(CFSTR("N/A")));
        CFStringAppend(title, na ? na.get() : CFSTR("N/A"));
        CFStringAppend(value, na ? na.get() : CFSTR("N/A"));
        more = true;
    } else {
        more = false;
    }
    mSummaryCounter = 0;
    return false;
}
