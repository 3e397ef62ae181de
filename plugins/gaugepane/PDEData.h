// PDEData: Gaugepane's data object. The printer's name and the server address stored for it in
// the per-user address list, the PPD's two display switches, and the summary lines made from
// the display's last query. Gaugepane writes nothing into the job.
#pragma once

#include "platform/cf/CFRef.h"
#include "plugins/common/PDEPluginInterface.h"

#include <memory>

class ProjectPDE;
class UI_PrinterInfo;
class VYRJobTicket;
class VYRPPD;
class VYRTolvanePrinterPList;

class PDEData {
public:
    // Valid when the session has a current printer.
    PDEData(PMPrintSession session, VYRPPD* ppd, ProjectPDE* panel);
    ~PDEData();
    PDEData(const PDEData&) = delete;
    PDEData& operator=(const PDEData&) = delete;

    bool Valid() const { return mValid; }
    bool HideToner() const { return mHideToner; }
    bool BinPaperLevel() const { return mBinPaperLevel; }
    CFStringRef PrinterName() const { return mPrinterName.get(); }
    CFStringRef PrinterAddress() const { return mPrinterAddress.get(); }

    // The display, set by the pane that made it (not owned; null when it goes).
    void SetPrinterInfo(UI_PrinterInfo* display) { mPrinterInfo = display; }
    UI_PrinterInfo* PrinterInfo() const { return mPrinterInfo; }

    // Loads the address list afresh; true when it could be read.
    bool ResetTolvanePrinterList();
    // The address stored for the printer (also recorded here); null without one or a list.
    CFStringRef GetTolvanePrinterAddress(CFStringRef printerName);
    // Stores `address` for the printer (this object's when null) and saves the list. The
    // two-way flag already stored for the printer is kept. False when it cannot be saved; the
    // user is then told why.
    bool SetTolvanePrinterAddress(CFStringRef printerName, const char* address);

    // Gaugepane adds nothing to the job: 0.
    OSStatus OutPostscriptData(VYRJobTicket& jobTicket);

    // One summary line at a time: the colorant line, then one line per tray. False after the
    // last; before any data the title and value get "N/A" and the result is false.
    bool GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& more);

private:
    UI_PrinterInfo* mPrinterInfo = nullptr;
    bool mHideToner = false;
    bool mBinPaperLevel = false;
    CFRef<CFStringRef> mPrinterName;
    CFRef<CFStringRef> mPrinterAddress;
    std::unique_ptr<VYRTolvanePrinterPList> mPrinterList;
    bool mValid = false;
    // This panel's position in a summary being given (0: the colorant line).
    int32_t mSummaryCounter = 0;
};
