/*
 * Turns one query's tray and colorant data from the server into the records the display keeps. The
 * level rules map the server's raw numbers, including negative special values, to percentages. A
 * fixed table maps server colorant names to a short name and a colour. Each record keeps its own
 * mutable copies of the names.
 */
#include "plugins/gaugepane/PrinterInfoRecords.h"

#include "velmorra/DeviceColorInfo.h"
#include "velmorra/TrayInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

CFMutableStringRef MutableCopy(CFStringRef text) {
    // Records never hold a null name: a null input becomes an empty string.
    return text != nullptr ? CFStringCreateMutableCopy(kCFAllocatorDefault, 0, text)
                           : CFStringCreateMutable(kCFAllocatorDefault, 0);
}

struct ColorRow {
    const char* serverName;
    CFStringRef shortName;
    int32_t color;
};

const ColorRow kColorTable[] = {
    {"ATTR_VPMCV3", CFSTR("R"), 205}, {"ATTR_VPMCV4", CFSTR("G"), 341},
    {"ATTR_VPMCV5", CFSTR("B"), 409}, {"ATTR_VPMCV6", CFSTR("C"), 273},
    {"ATTR_VPMCV7", CFSTR("M"), 137}, {"ATTR_VPMCV8", CFSTR("Y"), 69},
    {"ATTR_VPMCV9", CFSTR("K"), 33},
};

const ColorRow* FindColor(CFStringRef name) {
    if (name == nullptr) {
        return nullptr;
    }
    // Names too long for the 32-byte buffer fail conversion and count as unknown; the match is
    // exact, so "ATTR_VPMCV9" finds K.
    char text[32] = "";
    if (!CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8)) {
        return nullptr;
    }
    for (const ColorRow& row : kColorTable) {
        if (std::strcmp(row.serverName, text) == 0) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

PDE_TrayInfo::PDE_TrayInfo(CFStringRef trayName, CFStringRef mediaName, int32_t number,
                           int32_t level)
    : mLevel(level), mNumber(number), mTrayName(MutableCopy(trayName)),
      mMediaName(MutableCopy(mediaName)) {}

PDE_TonerInfo::PDE_TonerInfo(CFStringRef name, int32_t level, int32_t color)
    : mLevel(level), mColor(color), mName(MutableCopy(name)) {}

int32_t GetTonerLevel(int32_t current, int32_t maximum) {
    // The current value's cases come first, so current 0 gives 0 even when the maximum is 0.
    if (current == 0) {
        return 0;
    }
    if (current == -2) {
        return -2;
    }
    if (current == -3) {
        return 5;
    }
    if (maximum == -2) {
        // With maximum -2, a current of 1 gives 25 and any other current gives 100.
        return current == 1 ? 25 : 100;
    }
    if (maximum == -3) {
        return 5;
    }
    if (maximum == 0) {
        return -2;
    }
    // When both are positive the share is truncated: 30 of 120 gives 25, and 600 of 200 gives 300,
    // not capped at 100.
    if (maximum > 0 && current > 0) {
        // A level far above its maximum does not fit the result: it stays at the largest one.
        const double level = double(current) * 100.0 / double(maximum);
        return int32_t(std::min(level, double(INT32_MAX)));
    }
    // Any other mix, such as current -1 with maximum 50, gives 100.
    return 100;
}

int32_t GetTrayPercent(float current, float maximum) {
    // A maximum of 0 or less gives 0, as does any negative input; 1 of 3 rounds to 33, 2 of 3 to
    // 67, and 5 of 4 is capped at 100.
    float percent = maximum > 0 ? current / maximum * 100.0f : 0.0f;
    if (current < 0 || maximum < 0 || percent < 0) {
        percent = 0;
    }
    if (percent > 100) {
        percent = 100;
    }
    return int32_t(std::lround(percent));
}

int32_t GetColorIntensity(CFStringRef name) {
    const ColorRow* row = FindColor(name);
    return row != nullptr ? row->color : -1;
}

CFStringRef GetLocalizedColorName(CFStringRef name) {
    const ColorRow* row = FindColor(name);
    return row != nullptr ? row->shortName : CFSTR("N/F");
}

std::unique_ptr<PDE_TrayInfo> MakeTrayRecord(const TrayInfo& tray, int32_t index) {
    int32_t percent = GetTrayPercent(float(tray.GetCurrentLevel()), float(tray.GetMaxCapacity()));
    return std::make_unique<PDE_TrayInfo>(tray.GetTrayName(), tray.GetMediaName(), index + 1,
                                          percent);
}

std::unique_ptr<PDE_TonerInfo> MakeTonerRecord(const DeviceColorInfo& colorant) {
    CFStringRef name = colorant.GetColorName();
    // The short name from the table is not owned, and PDE_TonerInfo keeps its own copy.
    return std::make_unique<PDE_TonerInfo>(
        GetLocalizedColorName(name), GetTonerLevel(colorant.GetLevel(), colorant.GetMaxCapacity()),
        GetColorIntensity(name));
}
