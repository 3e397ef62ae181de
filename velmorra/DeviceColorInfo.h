// One colorant of a device with its supply capacity and level.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/cf/CFString.h"

#include <cstdint>

class DeviceColorInfo {
public:
    // Takes ownership of the name.
    DeviceColorInfo(CFStringRef name, int32_t maxCapacity, int32_t level)
        : mName(name), mMaxCapacity(maxCapacity), mLevel(level) {}
    virtual ~DeviceColorInfo() = default;

    CFStringRef GetColorName() const { return mName.get(); }
    int32_t GetMaxCapacity() const { return mMaxCapacity; }
    int32_t GetLevel() const { return mLevel; }
    void SetLevel(int32_t level) { mLevel = level; }

private:
    CFRef<CFStringRef> mName;
    int32_t mMaxCapacity;
    int32_t mLevel;
};
