// One device of the server: its trays and colorants, read from attribute keys.
#pragma once

#include "platform/tolv/tolv10.h"
#include "velmorra/DeviceColorInfo.h"
#include "velmorra/TrayInfo.h"

#include <cstddef>
#include <memory>
#include <vector>

class Attributes;
class Velmorra;

class ServerDevice {
public:
    enum : int32_t { kMaxTrays = 10, kMaxColorants = 32 };
    using TrayList = std::vector<std::unique_ptr<TrayInfo>>;
    using ColorList = std::vector<std::unique_ptr<DeviceColorInfo>>;

    ServerDevice(Velmorra* owner, int32_t index);
    virtual ~ServerDevice();
    ServerDevice(const ServerDevice&) = delete;
    ServerDevice& operator=(const ServerDevice&) = delete;

    // Each fetches once successfully; true when the data is loaded.
    bool FetchTrayInfo();
    bool FetchColorInfo();
    // Fetches what is not loaded yet, then re-reads every tray's and colorant's level.
    void UpdateDeviceInfo();
    void GetAllDeviceInfo();
    // True once both trays and colorants were fetched successfully.
    bool IsLoaded() const { return mTraysLoaded && mColorsLoaded; }

    // The two status texts, each cut to its buffer (sizes in bytes, terminator included; "" when
    // the server has none); the interface's status, buffers untouched on failure.
    TolvStatus GetMessages(char* first, size_t firstSize, char* second, size_t secondSize);

    int32_t GetTrayCount() const { return static_cast<int32_t>(mTrays.size()); }
    int32_t GetColorCount() const { return static_cast<int32_t>(mColors.size()); }
    TrayInfo* GetTrayInfo(int32_t index) const;         // null outside the list
    DeviceColorInfo* GetColorInfo(int32_t index) const; // null outside the list
    TrayList::const_iterator TrayBegin() const { return mTrays.begin(); }
    TrayList::const_iterator TrayEnd() const { return mTrays.end(); }
    ColorList::const_iterator ColorBegin() const { return mColors.begin(); }
    ColorList::const_iterator ColorEnd() const { return mColors.end(); }
    // Lists every attribute of the device on standard error.
    void CheckAllScopes();

    int32_t GetIndex() const { return mIndex; }

private:
    Attributes* OpenAttributes();
    int32_t ReadInt(const char* format, int n);
    CFStringRef ReadText(const char* format, int n, bool localise);
    CFStringRef TrayMedia(int n, char** mediaList, int32_t mediaCount);
    std::unique_ptr<TrayInfo> ReadTray(int n, char** mediaList, int32_t mediaCount);

    int32_t mIndex;
    Velmorra* mOwner;
    std::unique_ptr<Attributes> mAttributes;
    TrayList mTrays;
    ColorList mColors;
    bool mTraysLoaded = false;
    bool mColorsLoaded = false;
};
