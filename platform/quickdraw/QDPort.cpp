// Ports, their state and display lists; shapes and rectangles.
#include "platform/quickdraw/QDInternal.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Every port created and not yet disposed; livePort checks pointers against this set. It is
// allocated once and never destroyed.
std::unordered_set<CGrafPtr>& livePorts() {
    static auto* ports = new std::unordered_set<CGrafPtr>;
    return *ports;
}

// May hold a pointer that is not a live port, because SetPort stores any pointer. currentPort
// filters it through livePort, so drawing with such a port does nothing.
GrafPtr gCurrent = nullptr;

const RGBColor kBlack{0, 0, 0};

// Maps the eight old-style colour constants to 16-bit RGB. Any other value returns false, and the
// callers then leave the port's colour unchanged.
bool oldStyleColor(SInt32 color, RGBColor* out) {
    switch (color) {
    case whiteColor:
        *out = {0xFFFF, 0xFFFF, 0xFFFF};
        return true;
    case blackColor:
        *out = {0, 0, 0};
        return true;
    case yellowColor:
        *out = {0xFFFF, 0xFFFF, 0};
        return true;
    case magentaColor:
        *out = {0xFFFF, 0, 0xFFFF};
        return true;
    case redColor:
        *out = {0xFFFF, 0, 0};
        return true;
    case cyanColor:
        *out = {0, 0xFFFF, 0xFFFF};
        return true;
    case greenColor:
        *out = {0, 0xFFFF, 0};
        return true;
    case blueColor:
        *out = {0, 0, 0xFFFF};
        return true;
    default:
        return false;
    }
}

// Shared by FrameRect, PaintRect and EraseRect: records the rectangle together with the port's
// state at this moment.
void shape(qd::Op op, const Rect* r) {
    CGrafPtr port = qd::currentPort();
    if (port == nullptr || r == nullptr) {
        return;
    }
    qd::DisplayItem item = qd::itemFor(port, op);
    item.rect = *r;
    // Erasing uses the background colour. The theme brush only describes where the foreground came
    // from, so it is reset for this item.
    if (op == qd::Op::eraseRect) {
        item.color = port->back;
        item.themeBrush = 0;
    }
    qd::append(port, std::move(item));
}

// The callers' sums are computed in int and widened before clamping, so 32000 + 1000 = 33000
// becomes 32767 instead of wrapping, and -40000 becomes -32768.
SInt16 clamp16(long v) {
    return static_cast<SInt16>(std::clamp<long>(v, -32768, 32767));
}

} // namespace

namespace qd {

bool livePort(CGrafPtr port) {
    return port != nullptr && livePorts().count(port) != 0;
}

CGrafPtr currentPort() {
    return livePort(gCurrent) ? gCurrent : nullptr;
}

// The port must be live, since it is dereferenced unchecked. A size of 0 is recorded as the
// effective 12, so the list shows the size actually used.
DisplayItem itemFor(CGrafPtr port, Op op) {
    DisplayItem item;
    item.op = op;
    item.color = port->fore;
    item.themeBrush = port->themeBrush;
    item.penSize = port->penSize;
    item.font = port->font;
    item.size = effectiveSize(port->size);
    item.face = port->face;
    return item;
}

void append(CGrafPtr port, DisplayItem item) {
    port->items.push_back(std::move(item));
}

SInt16 effectiveSize(SInt16 size) {
    return size > 0 ? size : 12;
}

// Returns a copy, so later drawing does not change a list already taken.
std::vector<DisplayItem> displayList(CGrafPtr port) {
    return livePort(port) ? port->items : std::vector<DisplayItem>{};
}

void clearDisplayList(CGrafPtr port) {
    if (livePort(port)) {
        port->items.clear();
    }
}

} // namespace qd

CGrafPtr CreateNewPort(void) {
    auto* port = new OpaqueGrafPtr;
    livePorts().insert(port);
    return port;
}

void DisposePort(CGrafPtr port) {
    if (!qd::livePort(port)) {
        return;
    }
    livePorts().erase(port);
    // Without this, a new port allocated at the same address would become current.
    if (gCurrent == port) {
        gCurrent = nullptr;
    }
    delete port;
}

Boolean IsValidPort(CGrafPtr port) {
    return qd::livePort(port);
}

// Stored unchecked; a dead or unknown port just makes the drawing calls do nothing until a live
// one is set.
void SetPort(GrafPtr port) {
    gCurrent = port;
}

void GetPort(GrafPtr* port) {
    if (port != nullptr) {
        *port = qd::currentPort();
    }
}

Boolean QDSwapPort(CGrafPtr inNewPort, CGrafPtr* outOldPort) {
    // `old` is NULL when the current port is not live, so swapping from a disposed port to NULL
    // returns false.
    CGrafPtr old = qd::currentPort();
    if (outOldPort != nullptr) {
        *outOldPort = old;
    }
    SetPort(inNewPort);
    return old != inNewPort;
}

Rect* GetPortBounds(CGrafPtr port, Rect* rect) {
    if (rect != nullptr) {
        *rect = qd::livePort(port) ? port->bounds : Rect{0, 0, 0, 0};
    }
    return rect;
}

void SetPortBounds(CGrafPtr port, const Rect* rect) {
    if (qd::livePort(port) && rect != nullptr) {
        port->bounds = *rect;
    }
}

void RGBForeColor(const RGBColor* color) {
    if (CGrafPtr port = qd::currentPort(); port != nullptr && color != nullptr) {
        // An explicit colour no longer comes from a theme brush, so the brush is reset;
        // RGBBackColor leaves the brush alone because it only describes the foreground.
        port->fore = *color;
        port->themeBrush = 0;
    }
}

void RGBBackColor(const RGBColor* color) {
    if (CGrafPtr port = qd::currentPort(); port != nullptr && color != nullptr) {
        port->back = *color;
    }
}

// Without a current port this reports black, and GetBackColor reports white, the defaults of a new
// port.
void GetForeColor(RGBColor* color) {
    if (color != nullptr) {
        CGrafPtr port = qd::currentPort();
        *color = port != nullptr ? port->fore : kBlack;
    }
}

void GetBackColor(RGBColor* color) {
    if (color != nullptr) {
        CGrafPtr port = qd::currentPort();
        *color = port != nullptr ? port->back : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    }
}

void ForeColor(SInt32 color) {
    RGBColor rgb;
    if (oldStyleColor(color, &rgb)) {
        RGBForeColor(&rgb);
    }
}

void BackColor(SInt32 color) {
    RGBColor rgb;
    if (oldStyleColor(color, &rgb)) {
        RGBBackColor(&rgb);
    }
}

void PenSize(SInt16 width, SInt16 height) {
    if (CGrafPtr port = qd::currentPort()) {
        // Point stores v first, so the height goes to v and the width to h, matching
        // DisplayItem.penSize.
        port->penSize = Point{height, width};
    }
}

void PenNormal(void) {
    if (CGrafPtr port = qd::currentPort()) {
        port->penSize = Point{1, 1};
        // Also resets the foreground and its brush, but leaves the background, pen position and
        // text style as they are.
        port->fore = kBlack;
        port->themeBrush = 0;
    }
}

void MoveTo(SInt16 h, SInt16 v) {
    if (CGrafPtr port = qd::currentPort()) {
        port->pen = Point{v, h};
    }
}

void Move(SInt16 dh, SInt16 dv) {
    if (CGrafPtr port = qd::currentPort()) {
        // Moving past the coordinate range pins the pen at the edge instead of wrapping.
        port->pen = Point{clamp16(port->pen.v + dv), clamp16(port->pen.h + dh)};
    }
}

void GetPen(Point* pt) {
    if (pt != nullptr) {
        CGrafPtr port = qd::currentPort();
        *pt = port != nullptr ? port->pen : Point{0, 0};
    }
}

void LineTo(SInt16 h, SInt16 v) {
    CGrafPtr port = qd::currentPort();
    if (port == nullptr) {
        return;
    }
    qd::DisplayItem item = qd::itemFor(port, qd::Op::line);
    // The line runs from the old pen position, and then the pen moves to its end, so successive
    // LineTo calls join up.
    item.from = port->pen;
    item.to = Point{v, h};
    qd::append(port, std::move(item));
    port->pen = Point{v, h};
}

void Line(SInt16 dh, SInt16 dv) {
    if (CGrafPtr port = qd::currentPort()) {
        // With the pen at h 10, v 20, Line(5, -30) draws to h 15, v -10 and leaves the pen there.
        LineTo(clamp16(port->pen.h + dh), clamp16(port->pen.v + dv));
    }
}

void FrameRect(const Rect* r) {
    shape(qd::Op::frameRect, r);
}

void PaintRect(const Rect* r) {
    shape(qd::Op::paintRect, r);
}

void EraseRect(const Rect* r) {
    shape(qd::Op::eraseRect, r);
}

void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    // The arguments come in left, top, right, bottom order, while Rect stores top, left, bottom,
    // right.
    if (r != nullptr) {
        *r = Rect{top, left, bottom, right};
    }
}

void OffsetRect(Rect* r, SInt16 dh, SInt16 dv) {
    if (r != nullptr) {
        *r = Rect{clamp16(r->top + dv), clamp16(r->left + dh), clamp16(r->bottom + dv),
                  clamp16(r->right + dh)};
    }
}

void InsetRect(Rect* r, SInt16 dh, SInt16 dv) {
    if (r != nullptr) {
        *r = Rect{clamp16(r->top + dv), clamp16(r->left + dh), clamp16(r->bottom - dv),
                  clamp16(r->right - dh)};
        // Insetting past the middle collapses the rectangle to all zeros: {0,0,10,10} inset by 6
        // gives {6,6,4,4}, which is empty and becomes {0,0,0,0}. Negative insets enlarge it.
        if (EmptyRect(r)) {
            *r = Rect{0, 0, 0, 0};
        }
    }
}

// The result is the smallest rectangle enclosing both, with the inputs taken as given, empty ones
// included.
void UnionRect(const Rect* a, const Rect* b, Rect* dst) {
    if (a == nullptr || b == nullptr || dst == nullptr) {
        return;
    }
    *dst = Rect{std::min(a->top, b->top), std::min(a->left, b->left),
                std::max(a->bottom, b->bottom), std::max(a->right, b->right)};
}

Boolean EqualRect(const Rect* a, const Rect* b) {
    return a != nullptr && b != nullptr && a->top == b->top && a->left == b->left &&
           a->bottom == b->bottom && a->right == b->right;
}

// A null rectangle counts as empty, and so does zero or negative width or height, as in
// {0,0,10,0}.
Boolean EmptyRect(const Rect* r) {
    return r == nullptr || r->bottom <= r->top || r->right <= r->left;
}

Boolean PtInRect(Point pt, const Rect* r) {
    // Half-open: the top and left edges are inside, the bottom and right edges outside, so v = 10
    // is outside {0,0,10,10}.
    return r != nullptr && pt.v >= r->top && pt.v < r->bottom && pt.h >= r->left && pt.h < r->right;
}
