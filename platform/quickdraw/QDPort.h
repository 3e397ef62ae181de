// QuickDraw drawing into recorded ports. Nothing is rasterised: every drawing call appends an
// item to its port's display list (QDDisplayList.h), with the port's state at that moment
// (colours, pen, text style), so that tests can state what was drawn where.
//
// Text metrics are fixed, the same on every machine and the same as the theme text metrics
// (platform/hitoolbox/TextUtils.h): each UTF-16 unit of a text in size s advances (s + 1) / 2
// pixels, one more when bold; the ascent is s, the descent s / 4 + 1, no leading. Font 0 and
// size 0 mean the system font at 12 points. Byte strings are taken as UTF-8 (MacRoman when not).
//
// Main thread only, as on the Mac. Drawing without a current port does nothing.
#pragma once

#include "platform/quickdraw/QDTypes.h"

CARBON_EXTERN_C_BEGIN

// ---- Ports ----

// A port of its own (for tests and hosts), with empty bounds until SetPortBounds; windows
// have theirs (GetWindowPort).
CARBON_EXPORT CGrafPtr CreateNewPort(void);
CARBON_EXPORT void DisposePort(CGrafPtr port);
CARBON_EXPORT Boolean IsValidPort(CGrafPtr port);
CARBON_EXPORT void SetPort(GrafPtr port);
CARBON_EXPORT void GetPort(GrafPtr* port);
// Sets the port and returns whether it changed (the old one in *outOldPort, may be NULL).
CARBON_EXPORT Boolean QDSwapPort(CGrafPtr inNewPort, CGrafPtr* outOldPort);
CARBON_EXPORT Rect* GetPortBounds(CGrafPtr port, Rect* rect);
CARBON_EXPORT void SetPortBounds(CGrafPtr port, const Rect* rect);

// ---- Colours and pen ----

CARBON_EXPORT void RGBForeColor(const RGBColor* color);
CARBON_EXPORT void RGBBackColor(const RGBColor* color);
CARBON_EXPORT void GetForeColor(RGBColor* color);
CARBON_EXPORT void GetBackColor(RGBColor* color);
// One of the eight old-style colours (blackColor...); others are ignored.
CARBON_EXPORT void ForeColor(SInt32 color);
CARBON_EXPORT void BackColor(SInt32 color);
CARBON_EXPORT void PenSize(SInt16 width, SInt16 height);
// Pen 1 x 1, black foreground.
CARBON_EXPORT void PenNormal(void);
CARBON_EXPORT void MoveTo(SInt16 h, SInt16 v);
CARBON_EXPORT void Move(SInt16 dh, SInt16 dv);
CARBON_EXPORT void GetPen(Point* pt);

// ---- Shapes ----

CARBON_EXPORT void LineTo(SInt16 h, SInt16 v);
CARBON_EXPORT void Line(SInt16 dh, SInt16 dv);
CARBON_EXPORT void FrameRect(const Rect* r);
CARBON_EXPORT void PaintRect(const Rect* r);
// Fills with the background colour.
CARBON_EXPORT void EraseRect(const Rect* r);

// ---- Text ----

CARBON_EXPORT void TextFont(SInt16 font);
CARBON_EXPORT void TextSize(SInt16 size);
CARBON_EXPORT void TextFace(Style face);
// The port's text size (0: the default, 12) and face; 0 and normal for an invalid port.
CARBON_EXPORT SInt16 GetPortTextSize(CGrafPtr port);
CARBON_EXPORT Style GetPortTextFace(CGrafPtr port);
// Draws at the pen (left end of the baseline) and moves the pen past the text.
CARBON_EXPORT void DrawString(ConstStr255Param s);
CARBON_EXPORT void DrawText(const void* textBuf, SInt16 firstByte, SInt16 byteCount);
// Widths in the current port's font, size and face.
CARBON_EXPORT SInt16 StringWidth(ConstStr255Param s);
CARBON_EXPORT SInt16 TextWidth(const void* textBuf, SInt16 firstByte, SInt16 byteCount);
CARBON_EXPORT void GetFontInfo(FontInfo* info);
// The metrics of a size and face, without a port (for the toolkit's own measuring).
CARBON_EXPORT SInt16 _QDCharAdvance(SInt16 size, Style face);
CARBON_EXPORT void _QDFontInfo(SInt16 size, FontInfo* info);

// ---- Rectangles ----

CARBON_EXPORT void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
CARBON_EXPORT void OffsetRect(Rect* r, SInt16 dh, SInt16 dv);
CARBON_EXPORT void InsetRect(Rect* r, SInt16 dh, SInt16 dv);
// False (and an empty *dst) when they do not meet.
CARBON_EXPORT void UnionRect(const Rect* src1, const Rect* src2, Rect* dstRect);
CARBON_EXPORT Boolean EqualRect(const Rect* rect1, const Rect* rect2);
CARBON_EXPORT Boolean EmptyRect(const Rect* r);
CARBON_EXPORT Boolean PtInRect(Point pt, const Rect* r);

CARBON_EXTERN_C_END
