// Styled text of the Mixed Media list: styles made from theme fonts, measuring and drawing one
// line truncated to a width.
#pragma once

#include "platform/hitoolbox/Carbon.h"

#include <string>

// A new style from the theme font (font, size, horizontal, bold, underline, condensed and
// extended from the font's style) with italic as given. On failure nothing is kept.
OSStatus MakeThemeATSUIStyle(ThemeFontID themeFont, bool italic, ATSUStyle* style);
// Sets the style's bold attribute.
OSStatus SetStyleBold(ATSUStyle style, bool bold);
// The drawn width in pixels of the first 500 characters of the text in the style.
SInt32 MMTextWidth(const std::string& text, ATSUStyle style);
// Draws the text in the style with its baseline's left end at (x, y), cut at the end (with an
// ellipsis) to `width` pixels.
OSStatus MMDrawText(const std::string& text, ATSUStyle style, SInt16 x, SInt16 y, SInt16 width);
