// Graphics importers for TIFF and PNG files.
#include "platform/quickdraw/GraphicsImport.h"
#include "platform/cf/CFURL.h"
#include "platform/hitoolbox/MacMemory.h"
#include "platform/quickdraw/QDInternal.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

// The state of one importer, from GetGraphicsImporterForDataRef until CloseComponent: the picture
// size read from the file's header, plus what the setters store for GraphicsImportDraw to copy
// into a display item. `bounds` starts as the natural bounds, and `port` starts as NULL so that
// drawing falls back to the current port.
struct ComponentInstanceRecord {
    std::string name; // the file's last path component
    UInt32 width = 0;
    UInt32 height = 0;
    CGrafPtr port = nullptr;
    Rect bounds{0, 0, 0, 0};
    SInt32 mode = 0;
};

namespace {

// Every importer handed out and not yet closed; live() checks handles against this set, so a
// closed or unknown handle is rejected before it is dereferenced. The set is allocated once and
// never destroyed, so it stays usable through program exit.
std::unordered_set<ComponentInstance>& liveImporters() {
    static auto* set = new std::unordered_set<ComponentInstance>;
    return *set;
}

bool live(GraphicsImportComponent gi) {
    return gi != nullptr && liveImporters().count(gi) != 0;
}

// The header bytes of a picture: enough for a PNG header or a TIFF's first directory.
bool readHead(const char* path, std::vector<UInt8>& out) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        return false;
    }
    // Reads at most the first 64 KiB; a shorter file just yields fewer bytes, and only a read
    // error fails. The size parsers therefore see only structures that lie inside this head.
    out.resize(1 << 16);
    size_t n = std::fread(out.data(), 1, out.size(), f);
    bool ok = std::ferror(f) == 0;
    std::fclose(f);
    out.resize(n);
    return ok;
}

// Reads an unsigned 32-bit value at `at` in either byte order; the caller must first check that
// four bytes are there. For example, bytes 08 00 00 00 give 8 little-endian and 134217728
// big-endian.
UInt32 read32(const std::vector<UInt8>& b, size_t at, bool little) {
    return little ? (UInt32{b[at]} | UInt32{b[at + 1]} << 8 | UInt32{b[at + 2]} << 16 |
                     UInt32{b[at + 3]} << 24)
                  : (UInt32{b[at]} << 24 | UInt32{b[at + 1]} << 16 | UInt32{b[at + 2]} << 8 |
                     UInt32{b[at + 3]});
}

UInt32 read16(const std::vector<UInt8>& b, size_t at, bool little) {
    return little ? (UInt32{b[at]} | UInt32{b[at + 1]} << 8) : (UInt32{b[at]} << 8 | b[at + 1]);
}

// Width and height from the first image directory of a TIFF file.
bool tiffSize(const std::vector<UInt8>& b, UInt32* width, UInt32* height) {
    // A TIFF header is 8 bytes: the byte-order mark "II" (little-endian) or "MM" (big-endian), the
    // number 42, and the offset of the first image directory.
    if (b.size() < 8) {
        return false;
    }
    bool little;
    if (b[0] == 'I' && b[1] == 'I') {
        little = true;
    } else if (b[0] == 'M' && b[1] == 'M') {
        little = false;
    } else {
        return false;
    }
    if (read16(b, 2, little) != 42) {
        return false;
    }
    UInt32 ifd = read32(b, 4, little);
    // The directory must start after the header, and its 2-byte entry count must lie inside the
    // head; an offset of 8 needs at least 10 bytes.
    if (ifd < 8 || static_cast<size_t>(ifd) + 2 > b.size()) {
        return false;
    }
    UInt32 count = read16(b, ifd, little);
    // Each directory entry is 12 bytes (tag, type, count, value), so 5 entries at offset 8 need 8
    // + 2 + 60 = 70 bytes.
    if (static_cast<size_t>(ifd) + 2 + static_cast<size_t>(count) * 12 > b.size()) {
        return false;
    }
    *width = *height = 0;
    for (UInt32 i = 0; i < count; ++i) {
        size_t e = ifd + 2 + static_cast<size_t>(i) * 12;
        UInt32 tag = read16(b, e, little);
        UInt32 type = read16(b, e + 2, little);
        UInt32 n = read32(b, e + 4, little);
        // Only the image width (256) and image length (257) tags with a single value are used. All
        // other entries are skipped, and a repeated tag overwrites the earlier value.
        if ((tag != 256 && tag != 257) || n != 1) {
            continue;
        }
        UInt32 value;
        if (type == 3) { // SHORT, in the first two bytes of the value field
            value = read16(b, e + 8, little);
        } else if (type == 4) { // LONG
            value = read32(b, e + 8, little);
        } else {
            // A width or height of any type other than SHORT or LONG rejects the whole file, not
            // just that entry.
            return false;
        }
        (tag == 256 ? *width : *height) = value;
    }
    // Both tags must have been found with nonzero values.
    return *width > 0 && *height > 0;
}

bool pngSize(const std::vector<UInt8>& b, UInt32* width, UInt32* height) {
    static const UInt8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 8-byte signature is followed by the IHDR chunk: a 4-byte length, "IHDR" at offset 12,
    // then the big-endian width at 16 and height at 20, so 24 bytes suffice.
    if (b.size() < 24 || std::memcmp(b.data(), kSignature, 8) != 0 ||
        std::memcmp(&b[12], "IHDR", 4) != 0) {
        return false;
    }
    *width = read32(b, 16, false);
    *height = read32(b, 20, false);
    return *width > 0 && *height > 0;
}

// Rect coordinates are 16-bit, so any size above 32767 is cut down; a picture 40000 pixels wide
// gets a right edge of 32767.
SInt16 clampSize(UInt32 v) {
    return static_cast<SInt16>(v > 32767 ? 32767 : v);
}

} // namespace

OSErr GetGraphicsImporterForDataRef(Handle dataRef, OSType dataRefType,
                                    GraphicsImportComponent* gi) {
    // The output is cleared before any other check, so every later failure leaves it NULL.
    if (gi == nullptr) {
        return paramErr;
    }
    *gi = nullptr;
    if (dataRef == nullptr || *dataRef == nullptr || dataRefType != URLDataHandlerSubType) {
        return paramErr;
    }
    Size size = GetHandleSize(dataRef);
    // The handle holds URL text that may end in a NUL; cutting at the first NUL keeps the NUL out
    // of the URL.
    std::string text(*dataRef, static_cast<size_t>(size));
    if (size_t nul = text.find('\0'); nul != std::string::npos) {
        text.resize(nul);
    }
    CFURLRef url =
        CFURLCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                             static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, nullptr);
    char path[4096];
    // Turns the URL into a local path in a 4096-byte buffer. A URL that fails to parse or does not
    // fit gives paramErr, not fnfErr.
    bool havePath = url != nullptr && CFURLGetFileSystemRepresentation(
                                          url, true, reinterpret_cast<UInt8*>(path), sizeof path);
    if (url != nullptr) {
        CFRelease(url);
    }
    if (!havePath) {
        return paramErr;
    }
    std::vector<UInt8> head;
    if (!readHead(path, head)) {
        return fnfErr;
    }
    UInt32 width = 0, height = 0;
    // TIFF is tried first; if it fails, pngSize overwrites whatever the failed TIFF parse left in
    // width and height.
    if (!tiffSize(head, &width, &height) && !pngSize(head, &width, &height)) {
        return cantFindHandler;
    }
    auto* importer = new ComponentInstanceRecord;
    std::string p(path);
    size_t slash = p.find_last_of('/');
    importer->name = slash == std::string::npos ? p : p.substr(slash + 1);
    importer->width = width;
    importer->height = height;
    // Rect order is top, left, bottom, right, so a 100 x 50 picture gets {0, 0, 50, 100}, the same
    // as its natural bounds.
    importer->bounds = Rect{0, 0, clampSize(height), clampSize(width)};
    // The importer is registered only after every check has passed, so a failed lookup leaves
    // nothing to close.
    liveImporters().insert(importer);
    *gi = importer;
    return noErr;
}

ComponentResult GraphicsImportGetNaturalBounds(GraphicsImportComponent gi, Rect* naturalBounds) {
    if (!live(gi)) {
        return badComponentInstance;
    }
    if (naturalBounds == nullptr) {
        return paramErr;
    }
    *naturalBounds = Rect{0, 0, clampSize(gi->height), clampSize(gi->width)};
    return noErr;
}

ComponentResult GraphicsImportSetGWorld(GraphicsImportComponent gi, CGrafPtr port, void*) {
    if (!live(gi)) {
        return badComponentInstance;
    }
    // The port is not checked here; GraphicsImportDraw checks whichever port it ends up using. The
    // device argument is ignored.
    gi->port = port;
    return noErr;
}

ComponentResult GraphicsImportSetBoundsRect(GraphicsImportComponent gi, const Rect* bounds) {
    if (!live(gi)) {
        return badComponentInstance;
    }
    if (bounds == nullptr) {
        return paramErr;
    }
    gi->bounds = *bounds;
    return noErr;
}

ComponentResult GraphicsImportSetGraphicsMode(GraphicsImportComponent gi, SInt32 graphicsMode,
                                              const RGBColor*) {
    if (!live(gi)) {
        return badComponentInstance;
    }
    gi->mode = graphicsMode;
    return noErr;
}

ComponentResult GraphicsImportDraw(GraphicsImportComponent gi) {
    if (!live(gi)) {
        return badComponentInstance;
    }
    // With no port set, the port current at drawing time is used, so one importer can draw into
    // different ports in turn.
    CGrafPtr port = gi->port != nullptr ? gi->port : qd::currentPort();
    if (!qd::livePort(port)) {
        return paramErr;
    }
    // itemFor copies the port's colour, pen and text style; the importer then adds its bounds,
    // file name and mode, and `flipped` stays false.
    qd::DisplayItem item = qd::itemFor(port, qd::Op::image);
    item.rect = gi->bounds;
    item.image = gi->name;
    item.graphicsMode = gi->mode;
    qd::append(port, std::move(item));
    return noErr;
}

OSErr CloseComponent(ComponentInstance aComponentInstance) {
    if (!live(aComponentInstance)) {
        return static_cast<OSErr>(paramErr);
    }
    // Removed from the set before deletion, so live() rejects the handle afterwards and a second
    // close returns paramErr.
    liveImporters().erase(aComponentInstance);
    delete aComponentInstance;
    return noErr;
}
