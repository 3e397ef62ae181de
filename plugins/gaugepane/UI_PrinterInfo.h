// UI_PrinterInfo: Gaugepane's display. It holds the result of the last query (trays, colorants,
// the server's status texts) and draws it into the pane: a row per tray with its fill bar,
// number and labels, a bar per colorant with its level and short name (or a notice when the PPD
// hides toner levels), and a status icon with the server's text. It also gives the summary
// lines. Main thread only, except QueryVelmorra, which a worker runs into a result of its own.
#pragma once

#include "platform/hitoolbox/Carbon.h"
#include "plugins/gaugepane/PrinterInfoRecords.h"

class PDEData;
class PrinterInfoProgressHandler;
class QueryConnection;
class TrayInfo;
class DeviceColorInfo;

// Control ids of the window "PDEMain".
enum : OSType {
    kTrayAreaSignature = 0x54726159,  // 'TraY'
    kTonerAreaSignature = 0x546F6E52, // 'TonR'
    kStatusSignature = 0x53746174,    // 'Stat'
    kRefreshSignature = 0x63557064,   // 'cUpd'
    kResultPaneSignature = 0x52657355 // 'ResU'
};
enum : SInt32 {
    kAreaID = 1000,
    kTrayHeaderID = 1000,
    kTonerHeaderID = 1001,
    kStatusTextID = 1002,
    kStatusHeaderID = 1003,
    kHiddenTonerNoticeID = 1004,
    kTrayNameLabelID = 130,   // 130-139
    kTrayLevelLabelID = 150,  // 150-159
    kTonerLevelLabelID = 200, // 200-206
    kTonerNameLabelID = 500,  // 500-506
    kIconCount = 4,
};

// A label's font and size (0: the font's own size).
struct LabelFont {
    SInt16 font;
    SInt16 size;
};

class UI_PrinterInfo {
public:
    UI_PrinterInfo(WindowRef window, bool hideToner, bool binPaperLevel, PDEData* data);
    ~UI_PrinterInfo();
    UI_PrinterInfo(const UI_PrinterInfo&) = delete;
    UI_PrinterInfo& operator=(const UI_PrinterInfo&) = delete;

    // Worker thread: asks the server at `host` for its messages, trays and colorants.
    static void QueryVelmorra(const char* host, PrinterInfoResult& result,
                              QueryConnection& connection, PrinterInfoProgressHandler* progress);
    static void DumpTrayInfo(PrinterInfoResult& result, const TrayInfo* tray, int32_t index);
    static void DumpColorInfo(PrinterInfoResult& result, const DeviceColorInfo* color,
                              int32_t index);

    // Clears the display: no data, empty texts, areas erased, labels hidden, grey icon.
    void Initialize();
    bool Initialized() const { return mInitialized; }
    // Takes the result of a finished query.
    void SetResult(PrinterInfoResult result);
    // Draws everything (when initialised).
    void UpdateUI();
    void EnableRefreshButton(bool on);
    // One summary line: n 0 the colorants, 1 to the tray count the trays; false for no line.
    bool PrepareSummary(CFMutableStringRef title, CFMutableStringRef value, int32_t n) const;

    void SetHost(const char* host);
    const char* Host() const { return mHost; }
    int32_t TrayCount() const { return mResult.trayCount; }
    int32_t TonerCount() const { return mResult.tonerCount; }
    bool Connected() const { return mResult.connected; }
    PDEData* Data() const { return mData; }
    void SetProgressHandler(PrinterInfoProgressHandler* handler) { mProgress = handler; }

private:
    void DrawTrays();
    void DrawTray(int32_t i, const Rect& area, int rowBottom, bool compact);
    void AddTrayLabels(int32_t i);
    void PlaceTrayLabels(int32_t i, ControlRef name, ControlRef level);
    void DrawToner();
    void DrawTonerBar(int32_t i, const Rect& area);
    void AddTonerLabels(int32_t i);
    void DumpStatus();
    void DisplayIcon(int index);
    void AdjustFontForHeaders();
    void EraseToner();
    void EraseTrays();
    void EraseControlArea();
    void HideTrayControls();
    void HideCMYKControls();
    void HideIconControls();
    void InitializeIconHandlers();
    static void DrawIconProc(ControlRef control, ControlPartCode part);
    ControlRef getControlByID(OSType signature, SInt32 id) const;
    void EraseControl(OSType signature, SInt32 id);
    void SetLabel(ControlRef label, CFStringRef text, bool low, LabelFont font, SInt16 just);

    SInt32 mTrayRowTops[kMaxInfoTrays];
    PrinterInfoResult mResult;
    bool mInitialized = false;
    bool mHideToner;
    bool mBinPaperLevel;
    char mHost[kInfoTextSize] = {};
    PDEData* mData;
    bool mIconsInstalled = false;
    WindowRef mWindow;
    PrinterInfoProgressHandler* mProgress = nullptr;
    // Bounds as the window had them when the display was made.
    Rect mTrayLevel0{0, 0, 0, 0};
    Rect mTrayMediaName0{0, 0, 0, 0};
    Rect mTrayArea{0, 0, 0, 0};
};

// The rectangle inset by one pixel on every side.
Rect ShrinkRect(const Rect& r);
