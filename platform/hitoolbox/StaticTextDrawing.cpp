// How a static text control draws: its text, in its font style, into the window's display list.
#include "platform/cf/CFStringUTF8.h"
#include "platform/hitoolbox/ToolboxModel.h"
#include "platform/quickdraw/QDInternal.h"

namespace {

struct FontSize {
    SInt16 font;
    SInt16 size;
};

// The sizes of the fonts with a fixed meaning; any other font is drawn at 13 points.
constexpr FontSize kFontSizes[] = {
    {kControlFontSmallSystemFont, 11},
    {kControlFontSmallBoldSystemFont, 11},
    {kControlFontViewSystemFont, 12},
};

SInt16 sizeOf(SInt16 font) {
    for (const FontSize& entry : kFontSizes) {
        if (entry.font == font) {
            return entry.size;
        }
    }
    return 13;
}

bool uses(const ControlFontStyleRec& style, SInt16 mask) {
    return (style.flags & mask) != 0;
}

} // namespace

namespace toolbox {

// The style's font (the system font when it names none), size (the font's own when it names
// none), face and colour.
void drawStaticText(ControlRef control) {
    CGrafPtr port = GetWindowPort(control->owner);
    if (port == nullptr) {
        return;
    }
    const ControlFontStyleRec& style = control->font;
    qd::DisplayItem item = qd::itemFor(port, qd::Op::text);
    CFStringRef shown = copyShownText(control);
    item.text = CFStringToUTF8(shown);
    CFRelease(shown);
    item.rect = control->bounds;
    item.from = Point{control->bounds.top, control->bounds.left};
    item.font = uses(style, kControlUseFontMask) ? style.font : SInt16(kControlFontBigSystemFont);
    item.size = uses(style, kControlUseSizeMask) ? style.size : sizeOf(item.font);
    item.face = uses(style, kControlUseFaceMask) ? Style(style.style) : Style(normal);
    if (uses(style, kControlUseForeColorMask)) {
        item.color = style.foreColor;
    }
    qd::append(port, std::move(item));
}

} // namespace toolbox
