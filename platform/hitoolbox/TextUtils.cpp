// Deterministic theme text metrics.
#include "platform/hitoolbox/TextUtils.h"

#include <algorithm>
#include <vector>

namespace {

// Only the menu title font joins the two emphasized system fonts here, and this only adds the
// extra pixel to the advance, not to the size.
bool emphasized(ThemeFontID font) {
    return font == kThemeSmallEmphasizedSystemFont || font == kThemeEmphasizedSystemFont ||
           font == kThemeMenuTitleFont;
}

} // namespace

// A 0 here is what makes GetThemeTextDimensions answer paramErr, so every font it should measure
// needs a case with a nonzero size.
SInt16 _ThemeFontSize(ThemeFontID font) {
    switch (font) {
    case kThemeSystemFont:
    case kThemeEmphasizedSystemFont:
    case kThemeCurrentPortFont:
        return 13;
    case kThemeSmallSystemFont:
    case kThemeSmallEmphasizedSystemFont:
        return 11;
    case kThemeViewsFont:
    case kThemeApplicationFont:
        return 12;
    case kThemeLabelFont:
        return 10;
    case kThemeMiniSystemFont:
        return 9;
    case kThemeMenuTitleFont:
    case kThemeMenuItemFont:
        return 14;
    default:
        return 0;
    }
}

OSStatus GetThemeTextDimensions(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState,
                                Boolean inWrapToWidth, Point* ioBounds, SInt16* outBaseline) {
    SInt16 size = _ThemeFontSize(inFontID);
    if (inString == nullptr || ioBounds == nullptr || size == 0) {
        return paramErr;
    }
    const long advance = (size + 1) / 2 + (emphasized(inFontID) ? 1 : 0);
    const long lineHeight = size + size / 4 + 1;
    // A width of 100 pixels in the system font gives 100 / 7 = 14 units per line; a width below
    // one advance still allows 1 unit, and 0 turns wrapping off.
    const long wrap = inWrapToWidth && ioBounds->h > 0 ? std::max<long>(1, ioBounds->h / advance)
                                                       : 0; // characters per line

    // Units per line, split at line feeds.
    std::vector<long> lines(1, 0);
    CFIndex length = CFStringGetLength(inString);
    // An empty string still counts as one empty line, and a trailing line feed adds an empty line
    // that adds to the height but not to the width.
    for (CFIndex i = 0; i < length; ++i) {
        if (CFStringGetCharacterAtIndex(inString, i) == '\n') {
            lines.push_back(0);
        } else {
            ++lines.back();
        }
    }
    long width = 0, count = 0;
    for (long units : lines) {
        // A 30-unit line with wrap 14 takes (30 + 13) / 14 = 3 rows and is 14 * 7 = 98 pixels
        // wide, which can be less than the width given on entry.
        if (wrap > 0 && units > wrap) {
            width = std::max(width, wrap * advance);
            count += (units + wrap - 1) / wrap;
        } else {
            width = std::max(width, units * advance);
            count += 1;
        }
    }
    // Both results are capped at 32767 so that the cast to SInt16 cannot wrap to a negative size.
    ioBounds->h = static_cast<SInt16>(std::min<long>(width, 32767));
    ioBounds->v = static_cast<SInt16>(std::min<long>(count * lineHeight, 32767));
    // The descent is a quarter of the size plus one, negated: 13 gives -4.
    if (outBaseline != nullptr) {
        *outBaseline = static_cast<SInt16>(-(size / 4 + 1));
    }
    return noErr;
}
