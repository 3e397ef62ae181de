/*
 * Builds ATSUI styles from theme fonts and measures or draws single lines with them. Text goes
 * from UTF-8 to a CFString, then to at most 500 UTF-16 units, then to a layout with one run in one
 * style. The layout is disposed after each measure or draw. Styles belong to the caller.
 */
#include "plugins/quirepane/MMStyledText.h"

#include "platform/cf/CFRef.h"
#include "plugins/quirepane/MMText.h"

#include <algorithm>
#include <vector>

namespace {

// The cap applies to measuring and drawing alike: a longer text is laid out from its first 500
// units only.
constexpr CFIndex kMostMeasuredCharacters = 500;

std::vector<UniChar> UTF16(const std::string& text) {
    CFRef<CFStringRef> string = MMCFString(text);
    // A failed conversion, such as invalid UTF-8, gives no units, so the width is 0 and nothing is
    // drawn.
    if (!string) {
        return {};
    }
    CFIndex length = std::min(CFStringGetLength(string.get()), kMostMeasuredCharacters);
    std::vector<UniChar> units(static_cast<size_t>(length));
    CFStringGetCharacters(string.get(), CFRangeMake(0, length), units.data());
    return units;
}

// A layout of the text in one style; null for empty text or on failure.
ATSUTextLayout NewLayout(const std::vector<UniChar>& units, ATSUStyle style) {
    ATSUTextLayout layout = nullptr;
    if (units.empty()) {
        return nullptr;
    }
    UniCharCount run = units.size();
    // The whole text is one run: offset 0, length run, total length run, with one run length and
    // one style.
    if (ATSUCreateTextLayoutWithTextPtr(units.data(), 0, run, run, 1, &run, &style, &layout) !=
        noErr) {
        return nullptr;
    }
    return layout;
}

} // namespace

OSStatus MakeThemeATSUIStyle(ThemeFontID themeFont, bool italic, ATSUStyle* style) {
    Str255 name;
    SInt16 size = 0;
    Style face = 0;
    // The theme gives a Pascal string, with name[0] as its length and the characters from name +
    // 1, plus a point size and QuickDraw face bits.
    OSStatus status = GetThemeFont(themeFont, 0, name, &size, &face);
    ATSUFontID font = kATSUInvalidFontID;
    if (status == noErr) {
        status = ATSUFindFontFromName(name + 1, name[0], kFontFullName, kFontNoPlatformCode,
                                      kFontNoScriptCode, kFontNoLanguageCode, &font);
    }
    // A failure before the style is created returns without touching *style.
    if (status == noErr) {
        status = ATSUCreateStyle(style);
    }
    if (status != noErr) {
        return status;
    }
    Fixed points = Long2Fix(size);
    ATSUVerticalCharacterType horizontal = kATSUStronglyHorizontal;
    // Each QuickDraw face bit becomes the matching ATSUI Boolean attribute, while italic comes
    // from the caller.
    Boolean emboldened = (face & bold) != 0;
    Boolean underlined = (face & underline) != 0;
    Boolean condensed = (face & condense) != 0;
    Boolean extended = (face & extend) != 0;
    Boolean slanted = italic;
    const ATSUAttributeTag tags[] = {
        kATSUFontTag,        kATSUSizeTag,        kATSUVerticalCharacterTag, kATSUQDBoldfaceTag,
        kATSUQDUnderlineTag, kATSUQDCondensedTag, kATSUQDExtendedTag,        kATSUQDItalicTag};
    const ByteCount sizes[] = {sizeof font,       sizeof points,     sizeof horizontal,
                               sizeof emboldened, sizeof underlined, sizeof condensed,
                               sizeof extended,   sizeof slanted};
    const ATSUAttributeValuePtr values[] = {&font,       &points,    &horizontal, &emboldened,
                                            &underlined, &condensed, &extended,   &slanted};
    // The three arrays line up by position; there are 8 attributes.
    status = ATSUSetAttributes(*style, 8, tags, sizes, values);
    if (status != noErr) {
        // The half-made style is disposed and the pointer is nulled, so the caller keeps nothing.
        ATSUDisposeStyle(*style);
        *style = nullptr;
    }
    return status;
}

OSStatus SetStyleBold(ATSUStyle style, bool bold) {
    Boolean value = bold;
    const ATSUAttributeTag tag = kATSUQDBoldfaceTag;
    const ByteCount size = sizeof value;
    ATSUAttributeValuePtr pointer = &value;
    return ATSUSetAttributes(style, 1, &tag, &size, &pointer);
}

SInt32 MMTextWidth(const std::string& text, ATSUStyle style) {
    ATSUTextLayout layout = NewLayout(UTF16(text), style);
    if (layout == nullptr) {
        return 0;
    }
    ATSUTextMeasurement before = 0;
    ATSUTextMeasurement after = 0;
    // before and after are the Fixed left and right edges of the unjustified line, and their
    // difference is the width.
    ATSUGetUnjustifiedBounds(layout, kATSUFromTextBeginning, kATSUToTextEnd, &before, &after,
                             nullptr, nullptr);
    ATSUDisposeTextLayout(layout);
    return Fix2Long(after - before);
}

OSStatus MMDrawText(const std::string& text, ATSUStyle style, SInt16 x, SInt16 y, SInt16 width) {
    ATSUTextLayout layout = NewLayout(UTF16(text), style);
    if (layout == nullptr) {
        // Empty text or a failed layout draws nothing and still reports success.
        return noErr;
    }
    // A negative width is treated as 0; the line is cut to this width at its end.
    ATSUTextMeasurement lineWidth = Long2Fix(std::max<SInt16>(width, 0));
    ATSULineTruncation truncation = kATSUTruncateEnd;
    const ATSUAttributeTag tags[] = {kATSULineWidthTag, kATSULineTruncationTag};
    const ByteCount sizes[] = {sizeof lineWidth, sizeof truncation};
    const ATSUAttributeValuePtr values[] = {&lineWidth, &truncation};
    OSStatus status = ATSUSetLayoutControls(layout, 2, tags, sizes, values);
    if (status == noErr) {
        status =
            ATSUDrawText(layout, kATSUFromTextBeginning, kATSUToTextEnd, Long2Fix(x), Long2Fix(y));
    }
    ATSUDisposeTextLayout(layout);
    return status;
}
