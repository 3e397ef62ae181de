// Theme pen, theme text boxes and truncation.
#include "platform/hitoolbox/Appearance.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/quickdraw/QDInternal.h"

#include <algorithm>

namespace {

// The two emphasized system fonts and the menu title font count as emphasized. They are bold in
// GetThemeFont and DrawThemeTextBox, and one pixel wider per character in TruncateThemeText.
bool emphasized(ThemeFontID font) {
    return font == kThemeSmallEmphasizedSystemFont || font == kThemeEmphasizedSystemFont ||
           font == kThemeMenuTitleFont;
}

// Looks the brush up in a fixed table of four brushes. Any other brush, including the dialog and
// list-view backgrounds, gets the same grey.
RGBColor brushColour(ThemeBrush brush) {
    struct Entry {
        ThemeBrush brush;
        RGBColor colour;
    };
    static const Entry colours[] = {
        {kThemeBrushWhite, {0xFFFF, 0xFFFF, 0xFFFF}},
        {kThemeBrushBlack, {0, 0, 0}},
        {kThemeBrushPrimaryHighlightColor, {0x3838, 0x7575, 0xD7D7}},
        {kThemeBrushSecondaryHighlightColor, {0xD4D4, 0xD4D4, 0xD4D4}},
    };
    for (const Entry& e : colours) {
        if (e.brush == brush) {
            return e.colour;
        }
    }
    return RGBColor{0xDDDD, 0xDDDD, 0xDDDD};
}

} // namespace

OSStatus GetThemeFont(ThemeFontID inFontID, ScriptCode, Str255 outFontName, SInt16* outFontSize,
                      Style* outStyle) {
    // A size of 0 is treated as an unknown font and gives paramErr, the same as a NULL output.
    SInt16 size = _ThemeFontSize(inFontID);
    if (size == 0 || outFontName == nullptr || outFontSize == nullptr || outStyle == nullptr) {
        return paramErr;
    }
    static const char kName[] = "System Font";
    // Writes a Pascal string: a length byte counting the name without its terminating NUL (11),
    // then the characters, with no terminator.
    outFontName[0] = static_cast<unsigned char>(sizeof kName - 1);
    std::copy(kName, kName + sizeof kName - 1, outFontName + 1);
    *outFontSize = size;
    *outStyle = emphasized(inFontID) ? bold : normal;
    return noErr;
}

// Depth and colour-device flags are ignored. The port keeps both the colour and the brush itself,
// so drawing recorded later can say which brush was meant.
OSStatus SetThemePen(ThemeBrush inBrush, SInt16, Boolean) {
    CGrafPtr port = qd::currentPort();
    if (port == nullptr) {
        return paramErr;
    }
    port->fore = brushColour(inBrush);
    port->themeBrush = inBrush;
    return noErr;
}

OSStatus DrawThemeTextBox(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState, Boolean,
                          const Rect* inBoundingBox, SInt16, void*) {
    SInt16 size = _ThemeFontSize(inFontID);
    CGrafPtr port = qd::currentPort();
    // Arguments are checked before the port, so bad input gives paramErr even without a port. A
    // missing port alone is not an error.
    if (inString == nullptr || inBoundingBox == nullptr || size == 0) {
        return paramErr;
    }
    if (port == nullptr) {
        return noErr; // nowhere to draw
    }
    qd::DisplayItem item = qd::itemFor(port, qd::Op::text);
    item.text = CFStringToUTF8(inString);
    item.rect = *inBoundingBox;
    // The text starts at the box's top-left corner. Wrapping, justification and draw state are not
    // applied here.
    item.from = Point{inBoundingBox->top, inBoundingBox->left};
    item.size = size;
    item.face = emphasized(inFontID) ? bold : normal;
    qd::append(port, std::move(item));
    return noErr;
}

OSStatus TruncateThemeText(CFMutableStringRef inString, ThemeFontID inFontID, ThemeDrawState,
                           SInt16 pixelWidthLimit, TruncCode truncWhere, Boolean* outTruncated) {
    if (outTruncated != nullptr) {
        *outTruncated = false;
    }
    SInt16 size = _ThemeFontSize(inFontID);
    if (inString == nullptr || size == 0 || (truncWhere != truncEnd && truncWhere != truncMiddle)) {
        return paramErr;
    }
    // Each character is taken as half the point size rounded up, plus one pixel for emphasized
    // fonts. At 12 points that is 6 pixels, so a 40-pixel limit fits 6 characters. A negative
    // limit fits none.
    const CFIndex advance = (size + 1) / 2 + (emphasized(inFontID) ? 1 : 0);
    const CFIndex length = CFStringGetLength(inString);
    const CFIndex fits = std::max<CFIndex>(0, pixelWidthLimit) / advance;
    if (length <= fits) {
        return noErr;
    }
    // Keep fits - 1 characters and the ellipsis (none when not even the ellipsis fits).
    const CFIndex keep = std::max<CFIndex>(0, fits - 1);
    const UniChar ellipsis = 0x2026;
    CFStringRef dots = CFStringCreateWithCharacters(nullptr, &ellipsis, 1);
    // With 10 characters and fits 6, keep is 5: end truncation deletes indices 5 to 9 and appends
    // the ellipsis, leaving 6 characters.
    if (truncWhere == truncEnd) {
        CFStringDelete(inString, CFRangeMake(keep, length - keep));
        if (fits > 0) {
            CFStringAppend(inString, dots);
        }
    } else {
        // Middle truncation gives the odd kept character to the front. Keep 5 gives head 3 and
        // tail 2, so the 5 characters from index 3 are replaced, leaving 6.
        const CFIndex head = (keep + 1) / 2;
        const CFIndex tail = keep - head;
        CFStringReplace(inString, CFRangeMake(head, length - head - tail),
                        fits > 0 ? dots : CFSTR(""));
    }
    CFRelease(dots);
    if (outTruncated != nullptr) {
        *outTruncated = true;
    }
    return noErr;
}
