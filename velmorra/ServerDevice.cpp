/*
 * Reads one device's trays and colorants from numbered attribute keys, numbered from 1. It goes
 * through an Attributes session that it creates and opens on first need and retries while the open
 * fails. FetchTrayInfo and FetchColorInfo each build their list, capped at kMaxTrays and
 * kMaxColorants, and set their loaded flag only on success; after that they read nothing more.
 * UpdateDeviceInfo then re-reads only the levels, matching list position i to key number i+1.
 * Missing tray names, types and media become "unknown".
 */
#include "velmorra/ServerDevice.h"

#include "velmorra/Attributes.h"
#include "velmorra/TextCopy.h"
#include "velmorra/TolvBlock.h"
#include "velmorra/Velmorra.h"

#include <algorithm>
#include <cstdio>

namespace {

CFStringRef Unknown() {
    // Returns a new reference on each call, for the caller to own.
    return CFStringCreateCopy(nullptr, CFSTR("unknown"));
}

// Null for an empty string (which it releases).
CFStringRef NonEmpty(CFStringRef text) {
    // An empty text counts as absent, so TrayMedia moves on to its next source.
    if (text != nullptr && CFStringGetLength(text) == 0) {
        CFRelease(text);
        return nullptr;
    }
    return text;
}

// A count attribute read without a transport failure (a missing key counts as 0).
bool CountRead(Attributes* a, const char* key, int32_t device, int32_t* count) {
    std::string value;
    TolvStatus status = a->GetAttributeValue(key, device, &value);
    *count = status == 0 ? a->GetAttributeSingleAsInt(key, device) : 0;
    return status == 0 || status == kTolvErrNotFound;
}

} // namespace

ServerDevice::ServerDevice(Velmorra* owner, int32_t index) : mIndex(index), mOwner(owner) {}

ServerDevice::~ServerDevice() = default;

Attributes* ServerDevice::OpenAttributes() {
    // The session is created once and reopened on later calls while it is not open. The method
    // returns null while the open fails, and callers then read 0 or null.
    if (mAttributes == nullptr) {
        mAttributes = std::make_unique<Attributes>(mOwner);
    }
    if (!mAttributes->IsOpen()) {
        mAttributes->OpenSession();
    }
    return mAttributes->IsOpen() ? mAttributes.get() : nullptr;
}

int32_t ServerDevice::ReadInt(const char* format, int n) {
    char key[64];
    std::snprintf(key, sizeof key, format, n);
    Attributes* a = OpenAttributes();
    return a != nullptr ? a->GetAttributeSingleAsInt(key, mIndex) : 0;
}

CFStringRef ServerDevice::ReadText(const char* format, int n, bool localise) {
    char key[64];
    std::snprintf(key, sizeof key, format, n);
    Attributes* a = OpenAttributes();
    return a != nullptr ? NonEmpty(a->GetAttributeSingleAsCFString(key, mIndex, localise))
                        : nullptr;
}

// Loaded media: the tray's own, the second choice, entry n of the tray-media list, "unknown".
CFStringRef ServerDevice::TrayMedia(int n, char** mediaList, int32_t mediaCount) {
    if (CFStringRef media = ReadText("vidInput%dMediaName", n, true)) {
        return media;
    }
    if (CFStringRef media = ReadText("vidMedia%dName", n, true)) {
        return media;
    }
    // n is 1-based while the list is 0-based: tray 3 reads entry 2, and only when mediaCount is at
    // least 3.
    if (mediaList != nullptr && n <= mediaCount && mediaList[n - 1] != nullptr) {
        return CFStringCreateWithCString(nullptr, mediaList[n - 1], kCFStringEncodingUTF8);
    }
    return Unknown();
}

std::unique_ptr<TrayInfo> ServerDevice::ReadTray(int n, char** mediaList, int32_t mediaCount) {
    // Capacity and level read as 0 when the attribute session cannot be opened. Name and type fall
    // back to "unknown" when absent or empty.
    CFStringRef name = ReadText("vidInput%dName", n, true);
    int32_t capacity = ReadInt("vidInput%dMaxCapacity", n);
    int32_t level = ReadInt("vidInput%dCurrentLevel", n);
    CFStringRef media = TrayMedia(n, mediaList, mediaCount);
    CFStringRef type = ReadText("vidInput%dMediaType", n, true);
    auto tray = std::make_unique<TrayInfo>(name != nullptr ? name : Unknown(), media,
                                           type != nullptr ? type : Unknown(), capacity);
    tray->SetTrayLevel(level);
    return tray;
}

bool ServerDevice::FetchTrayInfo() {
    // Once loaded, the method reads nothing. A null session or a failed count read returns the
    // loaded flag, which is true only after an earlier success.
    Attributes* a = mTraysLoaded ? nullptr : OpenAttributes();
    int32_t count = 0;
    if (a == nullptr || !CountRead(a, "vidInputNumOfTrays", mIndex, &count)) {
        return mTraysLoaded;
    }
    TolvList media;
    int32_t mediaCount = 0;
    // A failing media query is not fatal: the count is set to 0, so TrayMedia skips the list.
    if (DEV_getTrayInfo(mOwner->GetServerHandle(), mIndex, media.out(), &mediaCount, nullptr)) {
        mediaCount = 0;
    }
    mTrays.clear();
    // At most kMaxTrays trays are built. A count of 12 builds trays 1 to 10, and a count of 0 or
    // less builds none.
    for (int n = 1; n <= std::min<int32_t>(count, kMaxTrays); ++n) {
        mTrays.push_back(ReadTray(n, media.get(), mediaCount));
    }
    mTraysLoaded = true;
    return true;
}

bool ServerDevice::FetchColorInfo() {
    Attributes* a = mColorsLoaded ? nullptr : OpenAttributes();
    int32_t count = 0;
    if (a == nullptr || !CountRead(a, "vidMarkerColorantNumOfColorants", mIndex, &count)) {
        return mColorsLoaded;
    }
    mColors.clear();
    for (int n = 1; n <= std::min<int32_t>(count, kMaxColorants); ++n) {
        mColors.push_back(std::make_unique<DeviceColorInfo>(
            ReadText("vidMarkerColorant%dValue", n, false),
            ReadInt("vidMarkerSupply%dMaxCapacity", n), ReadInt("vidMarkerSupply%dLevel", n)));
    }
    mColorsLoaded = true;
    return true;
}

void ServerDevice::UpdateDeviceInfo() {
    FetchTrayInfo();
    FetchColorInfo();
    // This runs after the fetches, so items loaded just now have their level read a second time.
    // Position i reads key number i+1.
    for (size_t i = 0; i < mTrays.size(); ++i) {
        mTrays[i]->SetTrayLevel(ReadInt("vidInput%dCurrentLevel", static_cast<int>(i) + 1));
    }
    for (size_t i = 0; i < mColors.size(); ++i) {
        mColors[i]->SetLevel(ReadInt("vidMarkerSupply%dLevel", static_cast<int>(i) + 1));
    }
}

void ServerDevice::GetAllDeviceInfo() {
    // FetchColorInfo runs here and again inside UpdateDeviceInfo. The second call returns at once
    // if the first one loaded the colorants.
    FetchColorInfo();
    UpdateDeviceInfo();
}

TolvStatus ServerDevice::GetMessages(char* first, size_t firstSize, char* second,
                                     size_t secondSize) {
    TolvText a, b;
    TolvStatus status =
        DEV_getMessages(mOwner->GetServerHandle(), mIndex, a.out(), b.out(), nullptr);
    // The buffers are written only on success, and CopyText turns a null text into "".
    if (status == 0) {
        CopyText(first, firstSize, a.get());
        CopyText(second, secondSize, b.get());
    }
    return status;
}

TrayInfo* ServerDevice::GetTrayInfo(int32_t index) const {
    // The index is checked against the current list, which stays empty until a fetch succeeds.
    return index >= 0 && index < GetTrayCount() ? mTrays[index].get() : nullptr;
}

DeviceColorInfo* ServerDevice::GetColorInfo(int32_t index) const {
    return index >= 0 && index < GetColorCount() ? mColors[index].get() : nullptr;
}

void ServerDevice::CheckAllScopes() {
    // Nothing is listed when the attribute session cannot be opened.
    if (Attributes* a = OpenAttributes()) {
        a->ListAllScopes(mIndex);
    }
}
