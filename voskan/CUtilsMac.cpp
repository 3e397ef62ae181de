#include "voskan/CUtilsMac.h"

#include <cstring>
#include <vector>

#include "voskan/VoskanPlatform.h"

namespace {

// Loads a resource of one resource file, leaving the current resource file as it was.
OSErr LoadFromFile(SInt16 resFile, ResType type, SInt16 id, std::vector<UInt8>* data) {
    data->clear();
    if (resFile == -1)
        return resNotFound;
    VoskanPlatform& platform = GetVoskanPlatform();
    SInt16 saved = platform.CurResFile();
    platform.UseResFile(resFile);
    OSErr status = platform.Get1Resource(type, id, data);
    platform.UseResFile(saved);
    return status;
}

SInt16 CountOf(const std::vector<UInt8>& data) {
    if (data.size() < 2)
        return 0;
    return static_cast<SInt16>((data[0] << 8) | data[1]);
}

} // namespace

OSErr CUtilsMac::GetPString(SInt16 resFile, Str255& out, SInt16 id, SInt16 index) {
    out[0] = 0;
    std::vector<UInt8> data;
    OSErr status = LoadFromFile(resFile, kStringListType, id, &data);
    if (status != noErr)
        return status;
    if (index < 1 || index > CountOf(data))
        return resNotFound;
    // Walk to the index-th string, never past the resource's end.
    size_t at = 2;
    for (SInt16 i = 1; i < index; ++i) {
        if (at >= data.size())
            return resNotFound;
        at += 1 + data[at];
    }
    if (at >= data.size() || at + 1 + data[at] > data.size())
        return resNotFound;
    memcpy(out, &data[at], 1 + static_cast<size_t>(data[at]));
    return noErr;
}

SInt16 CUtilsMac::GetStringCount(SInt16 resFile, SInt16 id) {
    std::vector<UInt8> data;
    if (LoadFromFile(resFile, kStringListType, id, &data) != noErr)
        return 0;
    SInt16 count = CountOf(data);
    return count < 0 ? 0 : count;
}
