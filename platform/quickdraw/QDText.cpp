// Text drawing and the fixed text metrics.
#include "platform/cf/CFString.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/quickdraw/QDInternal.h"

#include <algorithm>

namespace qd {

// Decodes the bytes as UTF-8 first and falls back to MacRoman only when CoreFoundation rejects
// them. Null, zero length, or both decodings failing give an empty string. The CFString is
// released before returning, so the result is a plain UTF-8 copy.
std::string textOf(const UInt8* bytes, size_t length) {
    if (bytes == nullptr || length == 0) {
        return {};
    }
    CFStringRef s = CFStringCreateWithBytes(nullptr, bytes, static_cast<CFIndex>(length),
                                            kCFStringEncodingUTF8, false);
    if (s == nullptr) {
        s = CFStringCreateWithBytes(nullptr, bytes, static_cast<CFIndex>(length),
                                    kCFStringEncodingMacRoman, false);
    }
    if (s == nullptr) {
        return {};
    }
    std::string out = CFStringToUTF8(s);
    CFRelease(s);
    return out;
}

// Counts the UTF-16 units the text would need without decoding it. Continuation bytes (10xxxxxx)
// are skipped, a lead of 0xF0 or above counts two for its surrogate pair, and any other lead
// counts one. For example "é" (C3 A9) gives 1 and U+1F600 (F0 9F 98 80) gives 2.
size_t utf16Length(const std::string& utf8) {
    size_t units = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) != 0x80) { // a lead byte
            units += c >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

} // namespace qd

namespace {

// Every character is equally wide, so the width is units times the per-character advance. Without
// a port the size is 12 and the face plain. The product is formed in long and capped at 32767 to
// fit SInt16.
SInt16 widthOf(CGrafPtr port, const std::string& text) {
    SInt16 size = port != nullptr ? qd::effectiveSize(port->size) : 12;
    Style face = port != nullptr ? port->face : Style{normal};
    long w = static_cast<long>(qd::utf16Length(text)) * _QDCharAdvance(size, face);
    return static_cast<SInt16>(std::min<long>(w, 32767));
}

// Records a display item instead of drawing pixels. It then moves the pen right by the text width,
// so consecutive calls lay out left to right. With no current port nothing is recorded and the pen
// stays put.
void draw(const std::string& text) {
    CGrafPtr port = qd::currentPort();
    if (port == nullptr) {
        return;
    }
    SInt16 width = widthOf(port, text);
    FontInfo fi;
    _QDFontInfo(qd::effectiveSize(port->size), &fi);
    qd::DisplayItem item = qd::itemFor(port, qd::Op::text);
    item.text = text;
    item.from = port->pen;
    // The box runs from ascent above the baseline to descent below it, starting at the pen. Its
    // right edge gets the same 32767 cap as the pen advance below.
    item.rect = Rect{static_cast<SInt16>(port->pen.v - fi.ascent), port->pen.h,
                     static_cast<SInt16>(port->pen.v + fi.descent),
                     static_cast<SInt16>(std::min(32767, port->pen.h + width))};
    qd::append(port, std::move(item));
    port->pen.h = static_cast<SInt16>(std::min(32767, port->pen.h + width));
}

// Negative offsets and non-positive counts give an empty string. draw still records that as a
// zero-width item, and widthOf measures it as 0.
std::string bytesOf(const void* textBuf, SInt16 firstByte, SInt16 byteCount) {
    if (textBuf == nullptr || firstByte < 0 || byteCount <= 0) {
        return {};
    }
    return qd::textOf(static_cast<const UInt8*>(textBuf) + firstByte,
                      static_cast<size_t>(byteCount));
}

} // namespace

// Half the effective size rounded up, plus one for bold. An effective size of 12 gives 6 (7 bold);
// 9 gives (9+1)/2 = 5.
SInt16 _QDCharAdvance(SInt16 size, Style face) {
    SInt16 s = qd::effectiveSize(size);
    return static_cast<SInt16>((s + 1) / 2 + ((face & bold) != 0 ? 1 : 0));
}

// The face is ignored and every metric comes from the effective size. For 12: ascent 12, descent
// 12/4+1 = 4, widMax the bold advance, leading 0.
void _QDFontInfo(SInt16 size, FontInfo* info) {
    if (info == nullptr) {
        return;
    }
    SInt16 s = qd::effectiveSize(size);
    info->ascent = s;
    info->descent = static_cast<SInt16>(s / 4 + 1);
    info->widMax = _QDCharAdvance(s, bold);
    info->leading = 0;
}

// TextFont, TextSize and TextFace change only the current port and do nothing without one. The
// size is stored as given and goes through effectiveSize only when text is measured.
void TextFont(SInt16 font) {
    if (CGrafPtr port = qd::currentPort()) {
        port->font = font;
    }
}

void TextSize(SInt16 size) {
    if (CGrafPtr port = qd::currentPort()) {
        port->size = size;
    }
}

void TextFace(Style face) {
    if (CGrafPtr port = qd::currentPort()) {
        port->face = face;
    }
}

// A port that livePort rejects reads as size 0 here and as the plain face below.
SInt16 GetPortTextSize(CGrafPtr port) {
    return qd::livePort(port) ? port->size : 0;
}

Style GetPortTextFace(CGrafPtr port) {
    return qd::livePort(port) ? port->face : Style(normal);
}

// A Pascal string: byte 0 is the length and the text follows it.
void DrawString(ConstStr255Param s) {
    if (s != nullptr) {
        draw(qd::textOf(s + 1, s[0]));
    }
}

void DrawText(const void* textBuf, SInt16 firstByte, SInt16 byteCount) {
    draw(bytesOf(textBuf, firstByte, byteCount));
}

SInt16 StringWidth(ConstStr255Param s) {
    return s != nullptr ? widthOf(qd::currentPort(), qd::textOf(s + 1, s[0])) : 0;
}

SInt16 TextWidth(const void* textBuf, SInt16 firstByte, SInt16 byteCount) {
    return widthOf(qd::currentPort(), bytesOf(textBuf, firstByte, byteCount));
}

// Without a current port the size passed is 0, leaving effectiveSize to choose the size.
void GetFontInfo(FontInfo* info) {
    CGrafPtr port = qd::currentPort();
    _QDFontInfo(port != nullptr ? port->size : 0, info);
}
