// The display list of a port: what was drawn into it, in order, for tests and hosts to check.
// Coordinates are the port's (for a window, its content region's local coordinates).
#pragma once

#include "platform/quickdraw/QDTypes.h"

#include <string>
#include <vector>

namespace qd {

enum class Op {
    frameRect,
    paintRect,
    eraseRect,
    invertRect,
    frameOval,
    paintOval,
    line,  // from `from` to `to`
    text,  // `text` with its pen start in `from`; `rect` is its box (ascent above, descent below)
           // or, for a rotated line (`angle`), the bounding box of the rotated box
    image, // the image `image` drawn into `rect`
};

struct DisplayItem {
    Op op;
    Rect rect{0, 0, 0, 0};
    Point from{0, 0};
    Point to{0, 0};
    RGBColor color{0, 0, 0}; // the colour used: foreground, or background for eraseRect
    SInt16 themeBrush = 0;   // the theme brush the colour came from (SetThemePen), 0 for none
    Point penSize{1, 1};     // v = height, h = width
    std::string text;        // UTF-8
    double angle = 0;        // text: degrees counterclockwise about `from` (ATSUI line rotation)
    SInt16 font = 0;
    SInt16 size = 0;
    Style face = normal;
    std::string image;       // the image file's name (last path component)
    bool flipped = false;    // images: drawn upside down (a vertically mirrored transformation)
    SInt32 graphicsMode = 0; // images drawn by a graphics importer: its graphics mode
};

// The items drawn into `port` since it was made or last cleared; empty for an invalid port.
CARBON_EXPORT std::vector<DisplayItem> displayList(CGrafPtr port);
CARBON_EXPORT void clearDisplayList(CGrafPtr port);

} // namespace qd
