// The objects behind ports, shared by the files of the QuickDraw stand-in and by the toolkit's
// drawing (window ports, theme pens and text). Not for use outside platform/.
#pragma once

#include "platform/quickdraw/QDDisplayList.h"
#include "platform/quickdraw/QDPort.h"

#include <string>
#include <vector>

struct OpaqueGrafPtr {
    Rect bounds{0, 0, 0, 0};
    RGBColor fore{0, 0, 0};
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
    SInt16 themeBrush = 0; // the brush the foreground came from, 0 for none
    Point pen{0, 0};
    Point penSize{1, 1};
    SInt16 font = 0;
    SInt16 size = 0;
    Style face = normal;
    SInt16 mode = srcOr;
    std::vector<qd::DisplayItem> items;
};

namespace qd {

bool livePort(CGrafPtr port);
// The current port when it is live, else NULL.
CGrafPtr currentPort();
// A new item carrying the port's colour, brush, pen and text style.
DisplayItem itemFor(CGrafPtr port, Op op);
void append(CGrafPtr port, DisplayItem item);
// UTF-8 text of bytes in the application's encoding (MacRoman when they are not UTF-8).
std::string textOf(const UInt8* bytes, size_t length);
// The number of UTF-16 units of UTF-8 text.
size_t utf16Length(const std::string& utf8);
// The effective point size of a port size (0: 12).
SInt16 effectiveSize(SInt16 size);

} // namespace qd
