// One input tray of a device: names, capacity and level.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/cf/CFString.h"

#include <cstdint>

class TrayInfo {
public:
    // Takes ownership of the three strings.
    TrayInfo(CFStringRef trayName, CFStringRef mediaName, CFStringRef mediaType,
             int32_t maxCapacity);
    virtual ~TrayInfo() = default;

    // A level above the capacity is limited to it, with a line on standard error. A negative level
    // is ignored, or (ClientOptions().negativeTrayLevelIsZero) set to 0 with a line.
    void SetTrayLevel(int32_t level);
    void SetMediaName(CFStringRef name); // takes ownership

    CFStringRef GetTrayName() const { return mTrayName.get(); }
    CFStringRef GetMediaName() const { return mMediaName.get(); }
    CFStringRef GetMediaType() const { return mMediaType.get(); }
    int32_t GetMaxCapacity() const { return mMaxCapacity; }
    int32_t GetCurrentLevel() const { return mCurrentLevel; }

private:
    CFRef<CFStringRef> mTrayName;
    CFRef<CFStringRef> mMediaName;
    CFRef<CFStringRef> mMediaType;
    int32_t mMaxCapacity;
    int32_t mCurrentLevel = 0;
};
