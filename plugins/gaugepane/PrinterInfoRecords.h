// The records of one printer-information query: input trays and colorants as the display shows
// them, the level rules that turn the server's numbers into percentages, and the colorant table.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/cf/CFString.h"

#include <array>
#include <cstdint>
#include <memory>

class TrayInfo;
class DeviceColorInfo;

// One input tray: level in percent (0-100), number (position + 1), own copies of the names.
class PDE_TrayInfo {
public:
    PDE_TrayInfo(CFStringRef trayName, CFStringRef mediaName, int32_t number, int32_t level);
    int32_t GetLevel() const { return mLevel; }
    int32_t GetNumber() const { return mNumber; }
    CFStringRef GetTrayName() const { return mTrayName.get(); }
    CFStringRef GetMediaName() const { return mMediaName.get(); }

private:
    int32_t mLevel;
    int32_t mNumber;
    CFRef<CFMutableStringRef> mTrayName;
    CFRef<CFMutableStringRef> mMediaName;
};

// One colorant: level in percent or a special value (below 0: unknown), QuickDraw colour (-1
// unknown) and its short name.
class PDE_TonerInfo {
public:
    PDE_TonerInfo(CFStringRef name, int32_t level, int32_t color);
    int32_t GetLevel() const { return mLevel; }
    int32_t GetColorIntensity() const { return mColor; }
    CFStringRef GetTonerName() const { return mName.get(); }

private:
    int32_t mLevel;
    int32_t mColor;
    CFRef<CFMutableStringRef> mName;
};

enum : int32_t { kMaxInfoTrays = 10, kMaxInfoToners = 7, kInfoTextSize = 256 };

// What one query found. The worker fills a result of its own; the main thread takes it whole
// once the worker is done, so drawing never reads what a worker is writing.
struct PrinterInfoResult {
    bool connected = false;
    char status[kInfoTextSize] = {};
    char error[kInfoTextSize] = {};
    std::array<std::unique_ptr<PDE_TrayInfo>, kMaxInfoTrays> trays;
    std::array<std::unique_ptr<PDE_TonerInfo>, kMaxInfoToners> toners;
    int32_t trayCount = 0;
    int32_t tonerCount = 0;
};

// A colorant's level from the server's current level and maximum (special values included).
int32_t GetTonerLevel(int32_t current, int32_t maximum);
// A tray's fill level in percent, rounded, 0 to 100.
int32_t GetTrayPercent(float current, float maximum);
// The QuickDraw colour of a server colorant name; -1 for null or unknown.
int32_t GetColorIntensity(CFStringRef name);
// The short name ("C", "K", ...) of a server colorant name; "N/F" for null or unknown. Not
// owned by the caller.
CFStringRef GetLocalizedColorName(CFStringRef name);

// The records of a tray and a colorant of the server.
std::unique_ptr<PDE_TrayInfo> MakeTrayRecord(const TrayInfo& tray, int32_t index);
std::unique_ptr<PDE_TonerInfo> MakeTonerRecord(const DeviceColorInfo& colorant);
