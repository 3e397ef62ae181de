// CoreGraphics contexts over ports, data providers and PNG images.
#include "platform/quickdraw/CGContext.h"
#include "platform/quickdraw/QDInternal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Implements a small CoreGraphics subset over QuickDraw ports: a context wraps a live port with a
// transform, a stack of saved transforms and a fill color, and its drawing calls map rectangles
// through the transform, flip y against the port's bounds and append display items to the port.
// Data providers read a whole file into memory under a size cap. PNG image creation checks only
// the signature and header chunk and keeps the width, height and the provider's file name, which
// image drawing records. Providers and images start with one reference and are deleted by their
// Release calls; a context must be ended with QDEndCGContext on the port it began with.
struct CGContext {
    // QDEndCGContext requires this same port back.
    CGrafPtr port = nullptr;
    // Starts as identity; apply maps a point as x' = a x + c y + tx, y' = b x + d y + ty.
    CGAffineTransform ctm{1, 0, 0, 1, 0, 0};
    // Save and restore keep only the transform; the fill color is not saved.
    std::vector<CGAffineTransform> saved;
    RGBColor fill{0, 0, 0};
};

struct CGDataProvider {
    // Starts at 1 for the creator; only the Release call decrements it, deleting at 0.
    int refs = 1;
    std::vector<UInt8> bytes;
    // Last path component of the file read, handed on to images for their display items.
    std::string name;
};

struct CGImage {
    int refs = 1;
    size_t width = 0;
    size_t height = 0;
    std::string name;
};

namespace {

// 64 MiB cap on a file read into a data provider.
constexpr size_t kMaxFileSize = 64u << 20;

CGPoint apply(const CGAffineTransform& t, CGPoint p) {
    return CGPoint{t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// Rounds to nearest, then clamps into the SInt16 range.
SInt16 toCoordinate(double v) {
    return static_cast<SInt16>(std::clamp<double>(std::llround(v), -32768.0, 32767.0));
}

// The rectangle in port coordinates that a rectangle of the context's space covers.
Rect toPort(const CGContext& c, CGRect r) {
    // Maps the four corners through the CTM, flips y against the port's bottom and takes the
    // extremes. With bounds {0, 0, 100, 200}, identity CTM and a rect at (10, 20) sized 30 by 40,
    // x spans 10..40 and y becomes 80 and 40, giving Rect{40, 10, 80, 40}.
    const Rect& b = c.port->bounds;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (double dx : {0.0, r.size.width}) {
        for (double dy : {0.0, r.size.height}) {
            CGPoint p = apply(c.ctm, CGPoint{r.origin.x + dx, r.origin.y + dy});
            double x = b.left + p.x;   // same direction
            double y = b.bottom - p.y; // CoreGraphics counts upwards from the bottom
            if (first) {
                minX = maxX = x;
                minY = maxY = y;
                first = false;
            } else {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    return Rect{toCoordinate(minY), toCoordinate(minX), toCoordinate(maxY), toCoordinate(maxX)};
}

// Reads four bytes, most significant first, as PNG stores its integers.
UInt32 bigEndian32(const UInt8* p) {
    return (UInt32{p[0]} << 24) | (UInt32{p[1]} << 16) | (UInt32{p[2]} << 8) | UInt32{p[3]};
}

// Table-driven checksum over the given bytes; the 256-entry table is built once on the first call.
UInt32 crc32(const UInt8* data, size_t length) {
    static const std::array<UInt32, 256> table = [] {
        std::array<UInt32, 256> t{};
        for (UInt32 n = 0; n < 256; ++n) {
            UInt32 c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    UInt32 c = 0xFFFFFFFFU;
    for (size_t i = 0; i < length; ++i) {
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFU;
}

// Without a slash the whole path is the name.
std::string lastComponent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

OSStatus QDBeginCGContext(CGrafPtr inPort, CGContextRef* outContext) {
    if (outContext == nullptr) {
        return paramErr;
    }
    *outContext = nullptr;
    // The output was nulled first, so a dead port leaves the caller with null.
    if (!qd::livePort(inPort)) {
        return paramErr;
    }
    auto* context = new CGContext;
    context->port = inPort;
    *outContext = context;
    return noErr;
}

OSStatus QDEndCGContext(CGrafPtr inPort, CGContextRef* inoutContext) {
    // Only a context begun on this same port may be ended with it; the caller's pointer is then
    // nulled.
    if (inoutContext == nullptr || *inoutContext == nullptr || (*inoutContext)->port != inPort) {
        return paramErr;
    }
    delete *inoutContext;
    *inoutContext = nullptr;
    return noErr;
}

void CGContextSaveGState(CGContextRef c) {
    if (c != nullptr) {
        c->saved.push_back(c->ctm);
    }
}

void CGContextRestoreGState(CGContextRef c) {
    if (c != nullptr && !c->saved.empty()) {
        c->ctm = c->saved.back();
        c->saved.pop_back();
    }
}

// Adds the offset mapped through the current linear part, so the translation is in current user
// space: after ScaleCTM(c, 1, -1), translating by (0, 10) lowers ty by 10.
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
    if (c != nullptr) {
        CGAffineTransform& t = c->ctm;
        t.tx += t.a * tx + t.c * ty;
        t.ty += t.b * tx + t.d * ty;
    }
}

// Scales the columns, so later coordinates are scaled before the existing transform; the
// translation is left as is.
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
    if (c != nullptr) {
        CGAffineTransform& t = c->ctm;
        t.a *= sx;
        t.b *= sx;
        t.c *= sy;
        t.d *= sy;
    }
}

void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image) {
    if (c == nullptr || image == nullptr || !qd::livePort(c->port)) {
        return;
    }
    qd::DisplayItem item = qd::itemFor(c->port, qd::Op::image);
    item.rect = toPort(*c, rect);
    item.image = image->name;
    // A negative determinant means the CTM mirrors one axis, e.g. after ScaleCTM(c, 1, -1).
    item.flipped = c->ctm.a * c->ctm.d - c->ctm.b * c->ctm.c < 0;
    qd::append(c->port, std::move(item));
}

void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat) {
    if (c != nullptr) {
        // Alpha is ignored; each channel is clamped to 0..1 then scaled to 16 bits, e.g. 0.5 gives
        // 32768.
        auto channel = [](CGFloat v) {
            return static_cast<UInt16>(std::llround(std::clamp(v, 0.0, 1.0) * 65535.0));
        };
        c->fill = RGBColor{channel(red), channel(green), channel(blue)};
    }
}

void CGContextFillRect(CGContextRef c, CGRect rect) {
    if (c == nullptr || !qd::livePort(c->port)) {
        return;
    }
    qd::DisplayItem item = qd::itemFor(c->port, qd::Op::paintRect);
    item.rect = toPort(*c, rect);
    item.color = c->fill;
    item.themeBrush = 0;
    qd::append(c->port, std::move(item));
}

CGDataProviderRef CGDataProviderCreateWithFilename(const char* filename) {
    if (filename == nullptr) {
        return nullptr;
    }
    FILE* f = std::fopen(filename, "rb");
    if (f == nullptr) {
        return nullptr;
    }
    auto* p = new CGDataProvider;
    p->name = lastComponent(filename);
    // Reads in 64 KiB chunks and gives up, returning null, once the total would pass kMaxFileSize.
    UInt8 buffer[65536];
    size_t n;
    bool tooBig = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (p->bytes.size() + n > kMaxFileSize) {
            tooBig = true;
            break;
        }
        p->bytes.insert(p->bytes.end(), buffer, buffer + n);
    }
    // A read error also discards the provider; only a complete read within the cap returns one.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || tooBig) {
        delete p;
        return nullptr;
    }
    return p;
}

CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url) {
    // The URL must convert to a NUL-terminated path that fits in 4096 bytes, or null is returned.
    char path[4096];
    if (url == nullptr ||
        !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path)) {
        return nullptr;
    }
    return CGDataProviderCreateWithFilename(path);
}

void CGDataProviderRelease(CGDataProviderRef provider) {
    if (provider != nullptr && --provider->refs == 0) {
        delete provider;
    }
}

CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat*, Boolean,
                                            CGColorRenderingIntent) {
    static const UInt8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (source == nullptr) {
        return nullptr;
    }
    const std::vector<UInt8>& b = source->bytes;
    // Signature, then the header chunk: length 13, "IHDR", 13 bytes, CRC.
    constexpr size_t kHeaderEnd = 8 + 4 + 4 + 13 + 4;
    // Requires the signature and a header chunk of length 13 typed IHDR whose checksum over type
    // and data (bytes 12 to 28) matches the one at byte 29; any failure returns null.
    if (b.size() < kHeaderEnd || !std::equal(kSignature, kSignature + 8, b.begin()) ||
        bigEndian32(&b[8]) != 13 || std::string(b.begin() + 12, b.begin() + 16) != "IHDR" ||
        crc32(&b[12], 4 + 13) != bigEndian32(&b[29])) {
        return nullptr;
    }
    UInt32 width = bigEndian32(&b[16]);
    UInt32 height = bigEndian32(&b[20]);
    // Zero sizes and values above the largest signed 32-bit number are rejected.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
        return nullptr;
    }
    // The image keeps a copy of the provider's name but not the provider, so the provider may be
    // released right after.
    auto* image = new CGImage;
    image->width = width;
    image->height = height;
    image->name = source->name;
    return image;
}

size_t CGImageGetWidth(CGImageRef image) {
    return image != nullptr ? image->width : 0;
}

size_t CGImageGetHeight(CGImageRef image) {
    return image != nullptr ? image->height : 0;
}

void CGImageRelease(CGImageRef image) {
    if (image != nullptr && --image->refs == 0) {
        delete image;
    }
}

// A null image gives an empty string; otherwise the pointer stays valid as long as the image does.
const char* _CGImageGetName(CGImageRef image) {
    return image != nullptr ? image->name.c_str() : "";
}
