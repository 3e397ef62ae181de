/*
 * Reads and writes resources, then adds small platform helpers. Resources come from one of three
 * places: an open resource file, the resource search chain, or a file spec opened and closed for
 * the one call. Each read loads the resource bytes into a vector. StringOf, CopyOut, BigEndian or
 * ToCString then turn those bytes into a result. Each of these takes the load status first and
 * passes a failure through. InFile runs every per-file step inside CMP::Run, with the file made
 * current and the previous current file restored afterwards. The helpers cover type codes, file
 * spec comparison, modifier keys, memory, size text and pixel map rotation.
 */
#include "voskan/CUtilsMac.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/hitoolbox/CarbonEvents.h"
#include "platform/quickdraw/QDTypes.h"
#include "voskan/CMP.h"
#include "voskan/CUtil.h"
#include "voskan/VoskanPlatform.h"

namespace {

// Runs `work` on the platform with resFile current, restoring the current file after it; all of
// it where Resource Manager calls may run.
template <typename Work> OSErr InFile(SInt16 resFile, Work work) {
    // A reference of -1 stands for no file; the work is not run and resNotFound is returned.
    if (resFile == -1)
        return resNotFound;
    OSErr status = noErr;
    // status is set inside the callback and returned after Run, so the work's result comes back to
    // the caller.
    CMP::Run([&] {
        VoskanPlatform& platform = GetVoskanPlatform();
        SInt16 saved = platform.CurResFile();
        platform.UseResFile(resFile);
        status = work(platform);
        // The saved file is made current again, so later calls see the same current file as before
        // this one.
        platform.UseResFile(saved);
    });
    return status;
}

// Runs `work` in the file `file`, opened for it and closed after it.
template <typename Work> OSErr InSpec(const FSSpec& file, SInt8 permission, Work work) {
    SInt16 resFile = CMP::FSpOpenResFile(file, permission);
    if (resFile == -1)
        return resNotFound;
    OSErr status = InFile(resFile, work);
    // The file is closed whether or not the work succeeded.
    CMP::CloseResFile(resFile);
    return status;
}

constexpr SInt8 kReadPermission = 1;
constexpr SInt8 kReadWritePermission = 3;

OSErr LoadFromFile(SInt16 resFile, ResType type, SInt16 id, std::vector<UInt8>* data) {
    // The vector is cleared first, so a failed load never leaves bytes from an earlier use for the
    // conversion helpers.
    data->clear();
    return InFile(resFile, [&](VoskanPlatform& p) { return p.Get1Resource(type, id, data); });
}

OSErr LoadFromChain(ResType type, SInt16 id, std::vector<UInt8>* data) {
    data->clear();
    return CMP::GetResource(type, id, data);
}

SInt16 CountOf(const std::vector<UInt8>& data) {
    if (data.size() < 2)
        return 0;
    // The count is the first two bytes, big-endian. A count of 0x8000 or more becomes negative as
    // SInt16. GetStringCount turns that into 0, and StringAt rejects every index for it.
    return static_cast<SInt16>((data[0] << 8) | data[1]);
}

// The index-th string of a string list's data, never read past the data's end.
OSErr StringAt(const std::vector<UInt8>& data, SInt16 index, Str255& out) {
    if (index < 1 || index > CountOf(data))
        return resNotFound;
    size_t at = 2;
    for (SInt16 i = 1; i < index; ++i) {
        if (at >= data.size())
            return resNotFound;
        // Each entry is a length byte and that many characters. The walk skips one entry per step.
        // Worked example: bytes 00 02 03 'a' 'b' 'c' 02 'x' 'y'. Index 2 starts at 2, skips 4
        // bytes to 6, and checks that 6 + 1 + 2 is at most 9.
        at += 1 + data[at];
    }
    // Both the length byte and the whole entry must lie within the data before the copy.
    if (at >= data.size() || at + 1 + data[at] > data.size())
        return resNotFound;
    memcpy(out, &data[at], 1 + static_cast<size_t>(data[at]));
    return noErr;
}

// A string of loaded string-list data, or the load's failure; out is empty on failure.
OSErr StringOf(OSErr loaded, const std::vector<UInt8>& data, SInt16 index, Str255& out) {
    // out is emptied before and after the attempt, so a caller always gets a valid L text, empty
    // on any failure.
    out[0] = 0;
    OSErr status = loaded != noErr ? loaded : StringAt(data, index, out);
    if (status != noErr)
        out[0] = 0;
    return status;
}

// A length-prefixed string as zero-terminated text of at most size - 1 bytes.
OSErr ToCString(OSErr status, const Str255& text, char* out, size_t size) {
    if (out == nullptr || size == 0)
        return status;
    // The conversion runs even after a failure and then yields an empty Z text, because StringOf
    // emptied the L text.
    size_t n = std::min<size_t>(text[0], size - 1);
    memcpy(out, text + 1, n);
    out[n] = '\0';
    return status;
}

OSErr CopyOut(OSErr status, const std::vector<UInt8>& data, void* buffer, size_t size,
              size_t* length) {
    if (length != nullptr)
        *length = status == noErr ? data.size() : 0;
    if (status == noErr && buffer != nullptr)
        memcpy(buffer, data.data(), std::min(size, data.size()));
    return status;
}

template <typename T> OSErr BigEndian(OSErr status, const std::vector<UInt8>& data, T& value) {
    if (status != noErr)
        return status;
    // Only the first sizeof(T) bytes are used, and extra bytes are ignored. For example, bytes FF
    // FE read as SInt16 give -2.
    if (data.size() < sizeof(T))
        return resNotFound;
    uint32_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v = (v << 8) | data[i];
    value = static_cast<T>(v);
    return noErr;
}

// Replaces the resource (type, id) of the current file and writes the file.
OSErr Replace(VoskanPlatform& p, SInt16 resFile, ResType type, SInt16 id, const void* data,
              size_t size) {
    // The status of the removal is ignored, so a resource that does not exist yet is simply added.
    p.RemoveResource(type, id); // none to remove is fine
    const auto* bytes = static_cast<const UInt8*>(data);
    OSErr status = p.AddResource(type, id, std::vector<UInt8>(bytes, bytes + size));
    // The file is written only after a successful add.
    return status != noErr ? status : p.UpdateResFile(resFile);
}

} // namespace

// ---- Strings

OSErr CUtilsMac::GetPString(SInt16 resFile, Str255& out, SInt16 id, SInt16 index) {
    std::vector<UInt8> data;
    return StringOf(LoadFromFile(resFile, kStringListType, id, &data), data, index, out);
}

OSErr CUtilsMac::GetPString(Str255& out, SInt16 id, SInt16 index) {
    std::vector<UInt8> data;
    return StringOf(LoadFromChain(kStringListType, id, &data), data, index, out);
}

OSErr CUtilsMac::GetPString(const FSSpec& file, Str255& out, SInt16 id, SInt16 index) {
    std::vector<UInt8> data;
    OSErr loaded = InSpec(file, kReadPermission, [&](VoskanPlatform& p) {
        return p.Get1Resource(kStringListType, id, &data);
    });
    return StringOf(loaded, data, index, out);
}

OSErr CUtilsMac::GetCString(SInt16 resFile, char* out, size_t size, SInt16 id, SInt16 index) {
    Str255 text;
    return ToCString(GetPString(resFile, text, id, index), text, out, size);
}

OSErr CUtilsMac::GetCString(char* out, size_t size, SInt16 id, SInt16 index) {
    Str255 text;
    return ToCString(GetPString(text, id, index), text, out, size);
}

OSErr CUtilsMac::GetCString(const FSSpec& file, char* out, size_t size, SInt16 id, SInt16 index) {
    Str255 text;
    return ToCString(GetPString(file, text, id, index), text, out, size);
}

SInt16 CUtilsMac::GetStringCount(SInt16 resFile, SInt16 id) {
    std::vector<UInt8> data;
    if (LoadFromFile(resFile, kStringListType, id, &data) != noErr)
        return 0;
    SInt16 count = CountOf(data);
    return count < 0 ? 0 : count;
}

// ---- Reading resources

OSErr CUtilsMac::ReadLocalRes(SInt16 resFile, ResType type, SInt16 id, void* buffer, size_t size,
                              size_t* length) {
    std::vector<UInt8> data;
    return CopyOut(LoadFromFile(resFile, type, id, &data), data, buffer, size, length);
}

OSErr CUtilsMac::ReadChainRes(ResType type, SInt16 id, void* buffer, size_t size, size_t* length) {
    std::vector<UInt8> data;
    return CopyOut(LoadFromChain(type, id, &data), data, buffer, size, length);
}

OSErr CUtilsMac::ReadRes(const FSSpec& file, ResType type, SInt16 id, void* buffer, size_t size,
                         size_t* length) {
    std::vector<UInt8> data;
    OSErr loaded = InSpec(file, kReadPermission,
                          [&](VoskanPlatform& p) { return p.Get1Resource(type, id, &data); });
    return CopyOut(loaded, data, buffer, size, length);
}

OSErr CUtilsMac::ReadLocalRes(SInt16 resFile, ResType type, SInt16 id, SInt16& value) {
    std::vector<UInt8> data;
    return BigEndian(LoadFromFile(resFile, type, id, &data), data, value);
}

OSErr CUtilsMac::ReadLocalRes(SInt16 resFile, ResType type, SInt16 id, SInt32& value) {
    std::vector<UInt8> data;
    return BigEndian(LoadFromFile(resFile, type, id, &data), data, value);
}

OSErr CUtilsMac::ReadLocalRes(SInt16 resFile, ResType type, SInt16 id, std::vector<UInt8>& data) {
    return LoadFromFile(resFile, type, id, &data);
}

OSErr CUtilsMac::ReadChainRes(ResType type, SInt16 id, SInt16& value) {
    std::vector<UInt8> data;
    return BigEndian(LoadFromChain(type, id, &data), data, value);
}

OSErr CUtilsMac::ReadChainRes(ResType type, SInt16 id, SInt32& value) {
    std::vector<UInt8> data;
    return BigEndian(LoadFromChain(type, id, &data), data, value);
}

OSErr CUtilsMac::ReadChainRes(ResType type, SInt16 id, std::vector<UInt8>& data) {
    return LoadFromChain(type, id, &data);
}

// ---- Changing resources

OSErr CUtilsMac::WriteLocalRes(SInt16 resFile, ResType type, SInt16 id, const void* data,
                               size_t size) {
    // A null data pointer is accepted only with size 0, which stores an empty resource.
    if (data == nullptr && size > 0)
        return paramErr;
    return InFile(resFile,
                  [&](VoskanPlatform& p) { return Replace(p, resFile, type, id, data, size); });
}

OSErr CUtilsMac::WriteRes(const FSSpec& file, ResType type, SInt16 id, const void* data,
                          size_t size) {
    if (data == nullptr && size > 0)
        return paramErr;
    // The file is opened for writing and then goes through WriteLocalRes, so the file is made
    // current and restored as for any open file.
    SInt16 resFile = CMP::FSpOpenResFile(file, kReadWritePermission);
    if (resFile == -1)
        return resNotFound;
    OSErr status = WriteLocalRes(resFile, type, id, data, size);
    CMP::CloseResFile(resFile);
    return status;
}

SInt16 CUtilsMac::CountRes(SInt16 resFile, ResType type) {
    SInt16 count = 0;
    InFile(resFile, [&](VoskanPlatform& p) {
        // A resFile of -1 leaves the count at 0, because InFile does not run the work.
        count = p.Count1Resources(type);
        return noErr;
    });
    return count;
}

OSErr CUtilsMac::DeleteRes(SInt16 resFile, ResType type, SInt16 id) {
    return InFile(resFile, [&](VoskanPlatform& p) {
        OSErr status = p.RemoveResource(type, id);
        // The file is written only when the removal succeeded.
        return status != noErr ? status : p.UpdateResFile(resFile);
    });
}

OSErr CUtilsMac::DeleteAllRes(SInt16 resFile, ResType type) {
    return InFile(resFile, [&](VoskanPlatform& p) {
        // Removes the first resource of the type until none is left; a removal that fails ends
        // the walk with its status.
        std::vector<UInt8> data;
        while (p.Count1Resources(type) > 0) {
            SInt16 id = 0;
            OSErr status = p.Get1IndResource(type, 1, &data, &id);
            if (status == noErr)
                status = p.RemoveResource(type, id);
            if (status != noErr)
                return status;
        }
        // The file is written once, after every resource of the type is removed.
        return p.UpdateResFile(resFile);
    });
}

// ---- Platform utilities

void CUtilsMac::OSTypeToCStr(OSType type, char (&out)[5]) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((type >> (24 - 8 * i)) & 0xFF);
    out[4] = '\0';
}

bool CUtilsMac::FSpCompare(const FSSpec& a, const FSSpec& b) {
    // The name compare uses a's length byte. Names of different lengths therefore differ at that
    // byte. Equal-length names are compared bytewise, case included.
    return a.vRefNum == b.vRefNum && a.parID == b.parID &&
           memcmp(a.name, b.name, 1 + size_t(a.name[0])) == 0;
}

bool CUtilsMac::CheckCommandKey() {
    return (GetVoskanPlatform().KeyModifiers() & cmdKey) != 0;
}

bool CUtilsMac::CheckOptionKey() {
    return (GetVoskanPlatform().KeyModifiers() & optionKey) != 0;
}

void CUtilsMac::DisableSleep() {}

void CUtilsMac::EnableSleep() {}

void CUtilsMac::MemMove(void* dst, const void* src, size_t count) {
    // memmove permits overlapping ranges. A null pointer makes the call do nothing.
    if (dst != nullptr && src != nullptr)
        memmove(dst, src, count);
}

void CUtilsMac::Clear(void* dst, size_t count) {
    if (dst != nullptr)
        memset(dst, 0, count);
}

void CUtilsMac::GetMBString(uint64_t bytes, char* out, size_t size) {
    if (out == nullptr || size == 0)
        return;
    static constexpr double kUnit = 1024.0;
    int item = 2; // bytes
    double value = double(bytes);
    // Each step divides by 1024 and moves to the next unit string, from 2 for bytes up to 5. The
    // unit text is string item of kUnitStringList, or empty when it cannot be loaded.
    while (value >= kUnit && item < 5) {
        value /= kUnit;
        ++item;
    }
    char unit[32] = "";
    GetCString(unit, sizeof unit, kUnitStringList, SInt16(item));
    char number[64];
    // Bytes are printed whole. Larger units get 2 decimals below 10, 1 below 100, and none
    // otherwise. For example, 1536 bytes become 1.5 at item 3, printed "1.50".
    const int decimals = item == 2 ? 0 : value < 10 ? 2 : value < 100 ? 1 : 0;
    // to_chars gets one byte less than the buffer, keeping room for the terminator written next.
    auto end = item == 2 ? std::to_chars(number, number + sizeof number - 1, bytes).ptr
                         : std::to_chars(number, number + sizeof number - 1, value,
                                         std::chars_format::fixed, decimals)
                               .ptr;
    *end = '\0';
    const std::string text = std::string(number) + unit;
    // The text is cut to size - 1 bytes and terminated.
    size_t n = std::min(text.size(), size - 1);
    memcpy(out, text.data(), n);
    out[n] = '\0';
}

namespace {

struct PixelGrid {
    UInt8* base;
    size_t rowBytes;
    int width, height;
    size_t pixelBytes;

    explicit PixelGrid(const PixMap& map)
        : base(reinterpret_cast<UInt8*>(map.baseAddr)),
          rowBytes(size_t(UInt16(map.rowBytes) & 0x3FFF)),
          width(map.bounds.right - map.bounds.left), height(map.bounds.bottom - map.bounds.top),
          pixelBytes(size_t(map.pixelSize) / 8) {}
    bool Empty() const { return base == nullptr || width <= 0 || height <= 0; }
    // Whether every row fits in rowBytes.
    bool Consistent() const { return size_t(width) * pixelBytes <= rowBytes; }
    UInt8* At(int x, int y) const { return base + size_t(y) * rowBytes + size_t(x) * pixelBytes; }
};

} // namespace

OSErr CUtilsMac::RotatePixMap(const PixMap& src, PixMap& dst, double degrees) {
    // Different depths, or depths below 8 bits, give -1. Whole bytes per pixel are needed for the
    // copies.
    if (src.pixelSize != dst.pixelSize || src.pixelSize < 8)
        return -1;
    const PixelGrid from(src), to(dst);
    if (from.Empty() || to.Empty() || !from.Consistent() || !to.Consistent())
        return noErr;
    double sine = 0, cosine = 0;
    CUtil::GetTrigs(degrees, &sine, &cosine);
    // Rotation is about the centre of each map. For a width of 5, the centre is 2.0.
    const double fromX = (from.width - 1) / 2.0, fromY = (from.height - 1) / 2.0;
    const double toX = (to.width - 1) / 2.0, toY = (to.height - 1) / 2.0;
    for (int y = 0; y < to.height; ++y) {
        for (int x = 0; x < to.width; ++x) {
            // The inverse rotation takes a destination pixel back to where it comes from.
            const double dx = x - toX, dy = y - toY;
            // lround picks the nearest source pixel. For 90 degrees, the sine is -1 and the cosine
            // 0, so sx = fromX + dy and sy = fromY - dx.
            const long sx = std::lround(fromX + dx * cosine - dy * sine);
            const long sy = std::lround(fromY + dx * sine + dy * cosine);
            // Destination pixels whose source lies outside the source map keep their previous
            // contents.
            if (sx >= 0 && sy >= 0 && sx < from.width && sy < from.height)
                memcpy(to.At(x, y), from.At(int(sx), int(sy)), to.pixelBytes);
        }
    }
    return noErr;
}

void CUtilsMac::DrawRotatedString(ConstStr255Param text, double degrees) {
    // Null or empty texts are not drawn.
    if (text != nullptr && text[0] > 0)
        GetVoskanPlatform().DrawRotatedText(text, degrees);
}
