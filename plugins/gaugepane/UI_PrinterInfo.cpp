/*
 * Draws the printer-info result into the pane: the status text and icon, a bar and labels for each
 * tray and each toner, and the lines of the print summary. Initialize clears the result and every
 * area, and it must run before UpdateUI draws anything. SetResult replaces the result that the
 * next UpdateUI draws. Drawing combines QuickDraw painting in the window's port with moving the
 * nib's label controls, which are found by signature and by ID plus the tray or toner index. The
 * constructor records the original bounds of the first labels and the tray area, and later moves
 * are computed from them so repeated redraws do not drift.
 */
#include "plugins/gaugepane/UI_PrinterInfo.h"

#include "pdeutils/ControlUtils.h"
#include "pdeutils/PDEBundle.h"
#include "platform/cf/CFRef.h"
#include "plugins/gaugepane/PDEData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Indexed by the status icon controls' IDs in DrawIconProc.
const char* const kIconNames[kIconCount] = {"red_status_bubble.png", "greyclear_status_bubble.png",
                                            "pink_status_bubble.png", "green_status_bubble.png"};
// These indices into kIconNames are also the control IDs of the status icons.
enum { kRedIcon = 0, kGreyIcon = 1, kGreenIcon = 3 };

constexpr SInt32 kBlack = 33, kWhite = 30, kRed = 205;
constexpr RGBColor kGrey = {49152, 49152, 49152};
constexpr RGBColor kLight = {65280, 65280, 65280};
constexpr RGBColor kRedRGB = {65535, 0, 0};
constexpr SInt16 kBinPaperShift = 53;
constexpr int kTonerBarWidth = 15, kTonerBarHeight = 78, kTonerLevelHeight = 75, kTonerPitch = 25;
constexpr int kTrayBarWidth = 70, kTrayBoxWidth = 105, kTrayNumberAt = 95, kTrayTenAt = 89;

// Vertical metrics of one tray row; DrawTray and DrawTrays pick either the normal or the compact
// set.
struct RowMetrics {
    int rowHeight;
    int gap;
    int boxHeight;
};
// Labels: the small system font at its own size; tray names of the compact rows in 10-point
// text.
constexpr LabelFont kLabelFont = {kControlFontSmallSystemFont, 0};
constexpr LabelFont kCompactNameFont = {0, 10};

constexpr RowMetrics kNormalRows = {17, 10, 15};
constexpr RowMetrics kCompactRows = {14, 8, 12}; // more than seven trays

// Makes the window's port current for the scope.
class WindowPort {
public:
    // Saves the previous port in mOld and restores it when the scope ends, so every exit path
    // leaves the caller's port in place.
    explicit WindowPort(WindowRef window) { QDSwapPort(GetWindowPort(window), &mOld); }
    ~WindowPort() { SetPort(mOld); }

private:
    CGrafPtr mOld = nullptr;
};

Rect BoundsOf(ControlRef control) {
    Rect r{0, 0, 0, 0};
    if (control != nullptr) {
        GetControlBounds(control, &r);
    }
    return r;
}

// Arguments follow QuickDraw's field order: top, left, bottom, right.
Rect MakeRect(int top, int left, int bottom, int right) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

void AppendUTF8(CFMutableStringRef string, const char* text) {
    CFStringAppendCString(string, text, kCFStringEncodingUTF8);
}

// "name (media)"
void AppendTrayTitle(CFMutableStringRef title, const PDE_TrayInfo& tray) {
    CFStringAppend(title, tray.GetTrayName());
    AppendUTF8(title, " (");
    CFStringAppend(title, tray.GetMediaName());
    AppendUTF8(title, ")");
}

// The bundle's text for `key`; "N/F" when it has none.
CFRef<CFStringRef> Localized(CFStringRef key) {
    // The text is null when the bundle has no entry. The fallback is retained so the CFRef owns
    // one reference in both branches.
    CFRef<CFStringRef> text(PDEBundle::GetLocalizedCFString(key));
    if (!text) {
        text.reset(CFSTR("N/F"));
        CFRetain(text.get());
    }
    return text;
}

// The level label's size: 8 points on systems whose version has both bits, else 11.
SInt16 LevelLabelSize() {
    SInt32 version = 0;
    Gestalt(0x73797376 /* 'sysv' */, &version);
    return (version & 0x1000) != 0 && (version & 0x0020) != 0 ? 8 : 11;
}

// Paints the part of a bar's inside that the level fills, `fullHeight` at 100 percent. Levels
// above 100 draw a full bar, never one longer than its box.
Rect LevelPart(const Rect& inside, int level, int fullHeight) {
    int shown = std::clamp(level, 0, 100);
    // Worked example: level 40 with fullHeight 75 gives top = bottom - 30. A level of 0 gives top
    // = bottom, and after ShrinkRect the rect is inverted, so EmptyRect reports it as empty.
    int top = inside.bottom - int(shown / 100.0 * fullHeight);
    return ShrinkRect(MakeRect(top, inside.left, inside.bottom, inside.right));
}

} // namespace

Rect ShrinkRect(const Rect& r) {
    // Moves in by one pixel on each side, so the rect fills the inside of a frame drawn on r.
    return MakeRect(r.top + 1, r.left + 1, r.bottom - 1, r.right - 1);
}

UI_PrinterInfo::UI_PrinterInfo(WindowRef window, bool hideToner, bool binPaperLevel, PDEData* data)
    : mHideToner(hideToner), mBinPaperLevel(binPaperLevel), mData(data), mWindow(window) {
    // -1 marks a tray row whose original top has not been recorded yet.
    std::fill(std::begin(mTrayRowTops), std::end(mTrayRowTops), -1);
    // These bounds are captured before any move and serve as bases for later placement.
    mTrayLevel0 = BoundsOf(getControlByID(0, kTrayLevelLabelID));
    mTrayMediaName0 = BoundsOf(getControlByID(0, kTrayNameLabelID));
    mTrayArea = BoundsOf(getControlByID(kTrayAreaSignature, kAreaID));
}

UI_PrinterInfo::~UI_PrinterInfo() = default;

// Returns null when no window is set or when the control is not found.
ControlRef UI_PrinterInfo::getControlByID(OSType signature, SInt32 id) const {
    ControlID cid = {signature, id};
    ControlRef control = nullptr;
    if (mWindow == nullptr || GetControlByID(mWindow, &cid, &control) != noErr) {
        return nullptr;
    }
    return control;
}

void UI_PrinterInfo::SetHost(const char* host) {
    // Copies the host and truncates it to the size of mHost; a null host gives an empty string.
    std::snprintf(mHost, sizeof mHost, "%s", host != nullptr ? host : "");
}

void UI_PrinterInfo::SetResult(PrinterInfoResult result) {
    mResult = std::move(result);
}

// ---- Clearing ----

void UI_PrinterInfo::Initialize() {
    WindowPort port(mWindow);
    // With an empty result, DumpStatus below takes its not-connected branch and shows the grey
    // icon.
    mResult = PrinterInfoResult();
    EraseControlArea();
    DumpStatus();
    InitializeIconHandlers();
    DisplayIcon(kGreyIcon);
    EraseToner();
    EraseTrays();
    HideIconControls();
    HideCMYKControls();
    HideTrayControls();
    EnableRefreshButton(false);
    // Set only at the end, so UpdateUI keeps drawing nothing until a full clear has run.
    mInitialized = true;
}

void UI_PrinterInfo::EraseControl(OSType signature, SInt32 id) {
    if (ControlRef control = getControlByID(signature, id)) {
        Rect r = BoundsOf(control);
        EraseRect(&r);
    }
}

void UI_PrinterInfo::EraseControlArea() {
    EraseControl(kResultPaneSignature, kAreaID);
}

void UI_PrinterInfo::EraseToner() {
    EraseControl(kTonerAreaSignature, kAreaID);
}

void UI_PrinterInfo::EraseTrays() {
    EraseControl(kTrayAreaSignature, kAreaID);
}

void UI_PrinterInfo::HideTrayControls() {
    // Hides the labels of every possible tray row, not just the rows of the last result.
    for (SInt32 i = 0; i < kMaxInfoTrays; ++i) {
        HideControl(getControlByID(0, kTrayNameLabelID + i));
        HideControl(getControlByID(0, kTrayLevelLabelID + i));
    }
}

void UI_PrinterInfo::HideCMYKControls() {
    for (SInt32 i = 0; i < kMaxInfoToners; ++i) {
        HideControl(getControlByID(0, kTonerLevelLabelID + i));
        HideControl(getControlByID(0, kTonerNameLabelID + i));
    }
    HideControl(getControlByID(kStatusSignature, kHiddenTonerNoticeID));
}

void UI_PrinterInfo::HideIconControls() {
    for (SInt32 i = 0; i < kIconCount; ++i) {
        HideControl(getControlByID(kStatusSignature, i));
    }
}

void UI_PrinterInfo::InitializeIconHandlers() {
    // The draw procedure and the reference are installed once per display, on the first
    // Initialize.
    if (mIconsInstalled) {
        return;
    }
    ControlUserPaneDrawUPP draw = DrawIconProc;
    for (SInt32 i = 0; i < kIconCount; ++i) {
        if (ControlRef icon = getControlByID(kStatusSignature, i)) {
            SetControlReference(icon, this);
            SetControlData(icon, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof draw,
                           &draw);
        }
    }
    mIconsInstalled = true;
}

void UI_PrinterInfo::DrawIconProc(ControlRef control, ControlPartCode) {
    auto* display = reinterpret_cast<UI_PrinterInfo*>(GetControlReference(control));
    ControlID id{};
    // The control ID selects the PNG; an ID outside the table draws nothing.
    if (display == nullptr || GetControlID(control, &id) != noErr || id.id < 0 ||
        id.id >= kIconCount) {
        return;
    }
    ControlUtils::DrawPNG(GetWindowPort(display->mWindow), control, kIconNames[id.id]);
}

void UI_PrinterInfo::DisplayIcon(int index) {
    // All status icons are hidden first, so at most one is visible afterwards.
    HideIconControls();
    if (ControlRef icon = getControlByID(kStatusSignature, index)) {
        ShowControl(icon);
        Draw1Control(icon);
    }
}

void UI_PrinterInfo::EnableRefreshButton(bool on) {
    ControlRef button = getControlByID(kRefreshSignature, kAreaID);
    if (button == nullptr) {
        return;
    }
    on ? EnableControl(button) : DisableControl(button);
    Draw1Control(button);
}

// ---- Drawing ----

void UI_PrinterInfo::UpdateUI() {
    if (!mInitialized) {
        return;
    }
    WindowPort port(mWindow);
    // Trays, status and toner are redrawn in that order inside the window's port; the header fonts
    // are set again after the trays and after the toner.
    DrawTrays();
    AdjustFontForHeaders();
    DumpStatus();
    DrawToner();
    AdjustFontForHeaders();
}

void UI_PrinterInfo::AdjustFontForHeaders() {
    ControlUtils::setControlFontInfo(getControlByID(kStatusSignature, kTrayHeaderID), -1, 13, -1,
                                     teCenter);
    ControlUtils::setControlFontInfo(getControlByID(kStatusSignature, kTonerHeaderID), -1, 13, -1,
                                     teCenter);
    ControlUtils::setControlFontInfo(getControlByID(kStatusSignature, kStatusHeaderID), -1, 13, -1,
                                     -1);
}

void UI_PrinterInfo::DumpStatus() {
    ControlRef text = getControlByID(kStatusSignature, kStatusTextID);
    ControlFontStyleRec style{};
    style.flags = kControlUseSizeMask;
    style.size = 13;
    // When not connected, only the size is set and the grey icon is shown; the status title is
    // left as it was.
    if (!mResult.connected) {
        SetControlFontStyle(text, &style);
        DisplayIcon(kGreyIcon);
        return;
    }
    // Any error text takes precedence: it is shown in red with the red icon. Otherwise the status
    // text is shown with the green icon.
    const bool error = mResult.error[0] != '\0';
    if (error) {
        style.flags |= kControlUseForeColorMask;
        style.foreColor = kRedRGB;
    }
    SetControlFontStyle(text, &style);
    CFRef<CFStringRef> shown(CFStringCreateWithCString(
        nullptr, error ? mResult.error : mResult.status, kCFStringEncodingUTF8));
    ControlUtils::SetControlTitle(text, shown ? shown.get() : CFSTR(""));
    Draw1Control(text);
    DisplayIcon(error ? kRedIcon : kGreenIcon);
}

void UI_PrinterInfo::DrawTrays() {
    EraseTrays();
    ControlRef areaControl = getControlByID(kTrayAreaSignature, kAreaID);
    if (areaControl == nullptr) {
        return;
    }
    if (mBinPaperLevel) {
        // The area is moved from its recorded original place, so repeated redraws shift it only
        // once.
        MoveControl(areaControl, SInt16(mTrayArea.left + kBinPaperShift), mTrayArea.top);
    }
    Rect area = BoundsOf(areaControl);
    // Worked example: 8 trays use compact rows, 14 high with a gap of 8, and the area is raised by
    // 6. Seven or fewer trays use rows 17 high with a gap of 10.
    const bool compact = mResult.trayCount > 7;
    const RowMetrics& rows = compact ? kCompactRows : kNormalRows;
    if (compact) {
        area.top -= 6;
    }
    // Each row bottom advances by rowHeight + gap. With normal rows the bottoms fall at top+17,
    // top+44 and top+71.
    int rowBottom = area.top + rows.rowHeight;
    for (int32_t i = 0; i < mResult.trayCount; ++i) {
        DrawTray(i, area, rowBottom, compact);
        AddTrayLabels(i);
        rowBottom += rows.rowHeight + rows.gap;
    }
}

void UI_PrinterInfo::DrawTray(int32_t i, const Rect& area, int rowBottom, bool compact) {
    // A null tray entry leaves its row blank, but the next row still advances.
    const PDE_TrayInfo* tray = mResult.trays[size_t(i)].get();
    if (tray == nullptr) {
        return;
    }
    const RowMetrics& rows = compact ? kCompactRows : kNormalRows;
    const int left = area.left + 2;
    PenNormal();
    Rect box = MakeRect(rowBottom + 3 - rows.boxHeight, left, rowBottom + 3, left + kTrayBoxWidth);
    // A level of 9 or less paints the number box red.
    ForeColor(tray->GetLevel() <= 9 ? kRed : kBlack);
    PaintRect(&box);

    ForeColor(kWhite);
    TextFont(0);
    TextSize(10);
    TextFace(bold);
    const SInt16 baseline = SInt16(box.bottom - (rows.boxHeight - 8) / 2);
    // Tray 10 draws its two digits separately at fixed offsets; any other tray draws only the last
    // digit of its number.
    if (tray->GetNumber() == 10) {
        MoveTo(SInt16(left + kTrayTenAt), baseline);
        DrawText("1", 0, 1);
        MoveTo(SInt16(left + kTrayNumberAt), baseline);
        DrawText("0", 0, 1);
    } else {
        char number[4];
        std::snprintf(number, sizeof number, "%d", int(tray->GetNumber() % 10));
        MoveTo(SInt16(left + kTrayNumberAt), baseline);
        DrawText(number, 0, SInt16(std::strlen(number)));
    }
    TextFace(normal);

    // The bar's frame starts 3 pixels above the row height, and its fill is scaled to rowHeight.
    Rect bar = MakeRect(rowBottom - rows.rowHeight - 3, left, rowBottom, left + kTrayBarWidth);
    ForeColor(kBlack);
    FrameRect(&bar);
    Rect inside = ShrinkRect(bar);
    RGBForeColor(&kGrey);
    PaintRect(&inside);
    // The filled part is painted light over the grey inside; an empty part is not painted.
    Rect part = LevelPart(inside, tray->GetLevel(), rows.rowHeight);
    RGBForeColor(&kLight);
    if (!EmptyRect(&part)) {
        PaintRect(&part);
    }
    RGBForeColor(&kGrey);
    // Grey lines on every second row stripe the filled part. An empty part draws none, because its
    // top+1 is not below its bottom.
    for (int v = part.top + 1; v < part.bottom; v += 2) {
        MoveTo(part.left, SInt16(v));
        LineTo(SInt16(part.right - 1), SInt16(v));
    }
    ForeColor(kBlack);
}

void UI_PrinterInfo::SetLabel(ControlRef label, CFStringRef text, bool low, LabelFont font,
                              SInt16 just) {
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseJustMask;
    style.font = font.font;
    style.just = just;
    // A size of 0 keeps the font's own size, which is the case for kLabelFont.
    if (font.size > 0) {
        style.flags |= kControlUseSizeMask;
        style.size = font.size;
    }
    if (low) {
        style.flags |= kControlUseForeColorMask;
        style.foreColor = kRedRGB;
    }
    SetControlFontStyle(label, &style);
    ControlUtils::SetControlTitle(label, text);
    ShowControl(label);
    Draw1Control(label);
}

void UI_PrinterInfo::AddTrayLabels(int32_t i) {
    const PDE_TrayInfo* tray = mResult.trays[size_t(i)].get();
    ControlRef name = getControlByID(0, kTrayNameLabelID + i);
    ControlRef level = getControlByID(0, kTrayLevelLabelID + i);
    if (tray == nullptr || name == nullptr || level == nullptr) {
        return;
    }
    PlaceTrayLabels(i, name, level);

    CFRef<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0));
    AppendTrayTitle(title.get(), *tray);
    Rect nameBounds = BoundsOf(name);
    TruncateThemeText(title.get(), kThemeSmallSystemFont, kThemeStateActive,
                      SInt16(2 * (nameBounds.right - nameBounds.left)), truncEnd, nullptr);

    CFRef<CFStringRef> levelText;
    if (mBinPaperLevel) {
        // With bin paper level, a tray shows only whether paper is loaded or the tray is empty;
        // otherwise it shows a percentage.
        levelText = Localized(tray->GetLevel() != 0 ? CFSTR("Paper Loaded") : CFSTR("Tray Empty"));
    } else {
        char percent[16];
        // Zero gets its own format because %2.0d prints no digits for 0, since the precision is
        // zero. For example, 7 gives " 7%".
        std::snprintf(percent, sizeof percent, tray->GetLevel() == 0 ? "0%%" : "%2.0d%%",
                      int(tray->GetLevel()));
        levelText.reset(CFStringCreateWithCString(nullptr, percent, kCFStringEncodingUTF8));
    }
    SetLabel(name, title.get(), false, mResult.trayCount > 7 ? kCompactNameFont : kLabelFont,
             teFlushLeft);
    SetLabel(level, levelText.get(), false, {kControlFontSmallSystemFont, LevelLabelSize()},
             teFlushRight);
}

void UI_PrinterInfo::PlaceTrayLabels(int32_t i, ControlRef name, ControlRef level) {
    if (mBinPaperLevel) {
        Rect r = BoundsOf(name);
        // The name label moves right by kBinPaperShift and narrows by the same amount, so its
        // right edge stays put. The level label widens by that amount instead.
        MoveControl(name, SInt16(mTrayMediaName0.left + kBinPaperShift), r.top);
        SizeControl(name, SInt16(mTrayMediaName0.right - mTrayMediaName0.left - kBinPaperShift),
                    SInt16(mTrayMediaName0.bottom - mTrayMediaName0.top));
        Rect l = BoundsOf(level);
        SizeControl(level, SInt16(mTrayLevel0.right - mTrayLevel0.left + kBinPaperShift),
                    SInt16(l.bottom - l.top));
    }
    // The first placement records the label's top from the nib; later moves start from that top,
    // so they do not accumulate.
    if (mTrayRowTops[i] == -1) {
        mTrayRowTops[i] = BoundsOf(name).top;
    }
    // Compact rows move up by 5*i+15: tray 0 by 15 and tray 3 by 30. The 5 per row equals the drop
    // in row pitch from 27 to 22.
    const int top = mTrayRowTops[i] - (mResult.trayCount > 7 ? 5 * i + 15 : 0);
    MoveControl(name, BoundsOf(name).left, SInt16(top));
    MoveControl(level, BoundsOf(level).left, SInt16(top));
}

void UI_PrinterInfo::DrawToner() {
    EraseToner();
    ControlRef areaControl = getControlByID(kTonerAreaSignature, kAreaID);
    if (areaControl == nullptr) {
        return;
    }
    Rect area = BoundsOf(areaControl);
    // After this trim the bars end 5 above the area's bottom, and DrawTonerBar subtracts another
    // 5.
    area.bottom -= 5;
    area.left += 2;
    // With hidden toner, the notice is centred across the area and no bars or labels are drawn.
    if (mHideToner) {
        ControlRef notice = getControlByID(kStatusSignature, kHiddenTonerNoticeID);
        if (notice != nullptr) {
            Rect r = BoundsOf(notice);
            const int width = r.right - r.left;
            MoveControl(notice, SInt16(area.left + ((area.right - area.left) - width) / 2),
                        area.top);
            ShowControl(notice);
            Draw1Control(notice);
        }
        return;
    }
    for (int32_t i = 0; i < mResult.tonerCount; ++i) {
        DrawTonerBar(i, area);
        AddTonerLabels(i);
    }
}

void UI_PrinterInfo::DrawTonerBar(int32_t i, const Rect& area) {
    const PDE_TonerInfo* toner = mResult.toners[size_t(i)].get();
    if (toner == nullptr) {
        return;
    }
    // Bars are spaced 25 apart, so toner 2 starts 50 to the right of the area's left edge.
    const int left = area.left + kTonerPitch * i;
    const int bottom = area.bottom - 5;
    Rect frame = MakeRect(bottom - kTonerBarHeight, left, bottom, left + kTonerBarWidth);
    PenSize(1, 1);
    ForeColor(kBlack);
    FrameRect(&frame);
    Rect inside = ShrinkRect(frame);
    // A level of 10 or less paints the empty inside red.
    if (toner->GetLevel() > 10) {
        RGBForeColor(&kGrey);
    } else {
        ForeColor(kRed);
    }
    PaintRect(&inside);
    // Levels of 0 or below skip the fill. A non-negative intensity is used as the fill's colour
    // index, and black is used otherwise.
    if (toner->GetLevel() > 0) {
        Rect part = LevelPart(inside, toner->GetLevel(), kTonerLevelHeight);
        ForeColor(toner->GetColorIntensity() >= 0 ? toner->GetColorIntensity() : kBlack);
        PaintRect(&part);
    }
    ForeColor(kBlack);
}

void UI_PrinterInfo::AddTonerLabels(int32_t i) {
    const PDE_TonerInfo* toner = mResult.toners[size_t(i)].get();
    ControlRef level = getControlByID(0, kTonerLevelLabelID + i);
    ControlRef name = getControlByID(0, kTonerNameLabelID + i);
    if (toner == nullptr || level == nullptr || name == nullptr) {
        return;
    }
    char text[16] = "???";
    if (toner->GetLevel() >= 0) {
        std::snprintf(text, sizeof text, "%d", int(toner->GetLevel()));
    }
    CFRef<CFStringRef> levelText(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
    // Levels of 10 or less, including negative unknown levels, get a red level label.
    SetLabel(level, levelText.get(), toner->GetLevel() <= 10, kLabelFont, teCenter);
    SetLabel(name, toner->GetTonerName(), false, kLabelFont, teCenter);
}

// ---- Summary ----

bool UI_PrinterInfo::PrepareSummary(CFMutableStringRef title, CFMutableStringRef value,
                                    int32_t n) const {
    char number[24];
    if (n == 0) {
        if (mResult.tonerCount == 0) {
            return false;
        }
        CFStringAppend(title, Localized(CFSTR("Toner Levels")).get());
        for (int32_t i = 0; i < mResult.tonerCount; ++i) {
            const PDE_TonerInfo* toner = mResult.toners[size_t(i)].get();
            CFStringAppend(value, toner->GetTonerName());
            // Every toner except the last is followed by a comma, for example " 40%, " and then "
            // 85%".
            std::snprintf(number, sizeof number, i + 1 < mResult.tonerCount ? " %d%%, " : " %d%%",
                          int(toner->GetLevel()));
            AppendUTF8(value, number);
        }
        return true;
    }
    // Any n outside 1 to trayCount has no summary line.
    if (n < 1 || n > mResult.trayCount) {
        return false;
    }
    const PDE_TrayInfo* tray = mResult.trays[size_t(n - 1)].get();
    AppendTrayTitle(title, *tray);
    std::snprintf(number, sizeof number, " %d%%", int(tray->GetLevel()));
    AppendUTF8(value, number);
    return true;
}
