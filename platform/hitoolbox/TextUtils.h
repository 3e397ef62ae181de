// Theme text measuring on deterministic metrics, so that layout code gives the same sizes on
// every machine and tests can state them: every UTF-16 unit of the text advances (size + 1) / 2
// pixels, one more in the emphasized (bold) fonts; a line is size + size / 4 + 1 pixels high.
// The theme fonts' sizes: system 13, emphasized system 13, small system 11, small emphasized 11,
// views 12, application 12, label 10, mini 9, menu fonts 14. The current port's font is
// measured as the system font (ports are not modelled here).
#pragma once

#include "platform/cf/CFString.h"
#include "platform/hitoolbox/CarbonBase.h"

CARBON_EXTERN_C_BEGIN

typedef UInt16 ThemeFontID;
enum : ThemeFontID {
    kThemeSystemFont = 0,
    kThemeSmallSystemFont = 1,
    kThemeSmallEmphasizedSystemFont = 2,
    kThemeViewsFont = 3,
    kThemeEmphasizedSystemFont = 4,
    kThemeApplicationFont = 5,
    kThemeLabelFont = 6,
    kThemeMenuTitleFont = 100,
    kThemeMenuItemFont = 102,
    kThemeMiniSystemFont = 109,
    kThemeCurrentPortFont = 200,
};

typedef UInt32 ThemeDrawState;
enum : ThemeDrawState {
    kThemeStateInactive = 0,
    kThemeStateActive = 1,
    kThemeStatePressed = 2,
};

// The text's width (ioBounds->h) and height (ioBounds->v). With inWrapToWidth and a positive
// ioBounds->h on entry, lines wrap at that width. Line feeds always start a new line.
// *outBaseline (may be NULL) is the descent below the baseline, negative. paramErr for a NULL
// string or bounds, or an unknown font.
CARBON_EXPORT OSStatus GetThemeTextDimensions(CFStringRef inString, ThemeFontID inFontID,
                                              ThemeDrawState inState, Boolean inWrapToWidth,
                                              Point* ioBounds, SInt16* outBaseline);

// The point size of a theme font; 0 for an unknown one.
CARBON_EXPORT SInt16 _ThemeFontSize(ThemeFontID inFontID);

CARBON_EXTERN_C_END
