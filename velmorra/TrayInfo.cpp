/*
 * Holds one tray's names, capacity and level, and clamps each new level to the capacity. When it
 * changes a value it writes a line with CFShow.
 */
#include "velmorra/TrayInfo.h"

#include "velmorra/VelmorraOptions.h"

namespace {

// Formats the two integers into the message. CFRef releases the created string after it is shown.
void ShowLimiting(CFStringRef format, int32_t level, int32_t limit) {
    CFRef<CFStringRef> line(CFStringCreateWithFormat(nullptr, nullptr, format, level, limit));
    CFShow(line.get());
}

} // namespace

TrayInfo::TrayInfo(CFStringRef trayName, CFStringRef mediaName, CFStringRef mediaType,
                   int32_t maxCapacity)
    : mTrayName(trayName), mMediaName(mediaName), mMediaType(mediaType), mMaxCapacity(maxCapacity) {
}

void TrayInfo::SetTrayLevel(int32_t level) {
    if (level > mMaxCapacity) {
        ShowLimiting(CFSTR("TrayInfo::SetTrayLevel currentLevel %d > mMaxCapacity %d, limiting"),
                     level, mMaxCapacity);
        mCurrentLevel = mMaxCapacity;
    } else if (level < 0 && ClientOptions().negativeTrayLevelIsZero) {
        ShowLimiting(CFSTR("TrayInfo::SetTrayLevel currentLevel %d < %d, limiting"), level, 0);
        mCurrentLevel = 0;
    } else if (level >= 0) {
        mCurrentLevel = level;
    }
}

void TrayInfo::SetMediaName(CFStringRef name) {
    mMediaName.reset(name);
}
