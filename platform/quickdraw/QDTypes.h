// QuickDraw's basic types: colours, text styles, ports.
#pragma once

#include "platform/cf/MacTypes.h"
#include "platform/hitoolbox/CarbonBase.h"

CARBON_EXTERN_C_BEGIN

// 16-bit colour channels.
struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};
typedef struct RGBColor RGBColor;

typedef SInt16 Style;
enum : Style {
    normal = 0,
    bold = 1,
    italic = 2,
    underline = 4,
    outline = 8,
    shadow = 16,
    condense = 32,
    extend = 64,
};

// A drawing port. Every window has one (GetWindowPort); more can be made with CreateNewPort.
typedef struct OpaqueGrafPtr* GrafPtr;
typedef GrafPtr CGrafPtr;

// A pixel map over memory its owner keeps: rows of `bounds` width, `rowBytes` apart (the two
// high bits are flags and not part of the count), `pixelSize` bits per pixel.
struct PixMap {
    Ptr baseAddr;
    SInt16 rowBytes;
    Rect bounds;
    SInt16 pixelSize;
};
typedef struct PixMap PixMap;

// The eight old-style colours of ForeColor / BackColor.
enum : SInt32 {
    whiteColor = 30,
    blackColor = 33,
    yellowColor = 69,
    magentaColor = 137,
    redColor = 205,
    cyanColor = 273,
    greenColor = 341,
    blueColor = 409,
};

typedef struct FontInfo {
    SInt16 ascent;
    SInt16 descent;
    SInt16 widMax;
    SInt16 leading;
} FontInfo;

// Transfer modes (recorded, not applied).
enum : SInt16 {
    srcCopy = 0,
    srcOr = 1,
    srcXor = 2,
    srcBic = 3,
    ditherCopy = 64,
};

CARBON_EXTERN_C_END
