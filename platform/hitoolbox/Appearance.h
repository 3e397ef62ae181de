// Theme drawing: the theme pen, theme text boxes and truncation of theme text, on the recorded
// ports of the QuickDraw stand-in and the fixed theme text metrics of TextUtils.h. Theme brush
// colours are not modelled: the pen takes a neutral grey (white, black and the two highlight
// colours for those brushes) and the display list records the brush itself.
#pragma once

#include "platform/cf/CFString.h"
#include "platform/hitoolbox/CarbonBase.h"
#include "platform/hitoolbox/TextUtils.h"
#include "platform/quickdraw/QDTypes.h"

CARBON_EXTERN_C_BEGIN

typedef SInt16 ThemeBrush;
enum : ThemeBrush {
    kThemeBrushWhite = -3,
    kThemeBrushBlack = -4,
    kThemeBrushPrimaryHighlightColor = -5,   // selected items in the front window
    kThemeBrushSecondaryHighlightColor = -6, // selected items in an inactive list
    kThemeBrushDialogBackgroundActive = 1,
    kThemeBrushListViewBackground = 10,
};

typedef SInt16 TruncCode;
enum : TruncCode {
    truncEnd = 0,
    truncMiddle = 0x4000,
};

enum : SInt16 {
    teFlushDefault = 0,
    teCenter = 1,
    teFlushRight = -1,
    teFlushLeft = -2,
};

// Sets the current port's foreground to the brush. paramErr without a current port.
CARBON_EXPORT OSStatus SetThemePen(ThemeBrush inBrush, SInt16 inDepth, Boolean inIsColorDevice);
// Draws the text into the box of the current port in the theme font (one display-list text item
// with the box as its rectangle). paramErr for a NULL text or box, or an unknown font.
CARBON_EXPORT OSStatus DrawThemeTextBox(CFStringRef inString, ThemeFontID inFontID,
                                        ThemeDrawState inState, Boolean inWrapToWidth,
                                        const Rect* inBoundingBox, SInt16 inJust, void* inContext);
// Shortens the text in place to fit `pixelWidthLimit` in the theme font, putting an ellipsis
// (U+2026) at its end or middle; *outTruncated (may be NULL) tells whether it was shortened.
CARBON_EXPORT OSStatus TruncateThemeText(CFMutableStringRef inString, ThemeFontID inFontID,
                                         ThemeDrawState inState, SInt16 pixelWidthLimit,
                                         TruncCode truncWhere, Boolean* outTruncated);

// The name, size and style of a theme font: every theme font is the family "System Font" at the
// size TextUtils.h gives, bold for the emphasized ones. paramErr for an unknown font or a NULL
// output.
CARBON_EXPORT OSStatus GetThemeFont(ThemeFontID inFontID, ScriptCode inScript, Str255 outFontName,
                                    SInt16* outFontSize, Style* outStyle);

CARBON_EXTERN_C_END
