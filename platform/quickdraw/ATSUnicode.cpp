// Styled Unicode text: styles, layouts, measuring, truncation and drawing.
#include "platform/quickdraw/ATSUnicode.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/CFString.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/quickdraw/QDInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <numbers>
#include <string>
#include <unordered_set>
#include <vector>

// Keeps styled UTF-16 text in heap objects tracked by two registries, so each public call first
// checks that its handle is live and returns an error instead of touching a disposed or unknown
// pointer. A style stores only the attributes set on it; attribute() supplies defaults from
// styleAttributes(), and pointSize, faceOf and advance turn a style into the QuickDraw metrics
// used for widths. A layout copies its text and records one style per unit; lineOf slices a range
// into a GlyphLine and applies the layout's truncation, so measuring and drawing see the same
// line. Drawing splits that line into runs of one style and appends one text item per run, each
// placed after the previous one along a possibly rotated baseline.
struct OpaqueATSUStyle {
    // Keyed by tag; holds the exact bytes passed to ATSUSetAttributes, whose size was checked
    // against styleAttributes(). A missing tag means the attribute's default.
    std::map<ATSUAttributeTag, std::vector<UInt8>> values; // the attributes set, as given
};

struct OpaqueATSUTextLayout {
    std::vector<UniChar> text;
    // Same length as text: entry i is the style of text[i], so runs are expanded unit by unit. The
    // handles are not owned here.
    std::vector<ATSUStyle> styles; // the style of each unit of the text
    // Fixed 16.16; a value of 0 or less turns truncation off in lineOf.
    Fixed lineWidth = 0;
    // Fixed; ATSUDrawText divides it by 65536 to get the angle in degrees.
    Fixed rotation = 0; // degrees counterclockwise
    ATSULineTruncation truncation = kATSUTruncateNone;
};

namespace {

constexpr ATSUFontID kSystemFontID = 1;
constexpr char kSystemFontName[] = "System Font";
constexpr UniChar kEllipsis = 0x2026;

// Allocated once and never freed, so the registry stays usable during static destruction at exit.
// Holds each style created and not yet disposed.
std::unordered_set<ATSUStyle>& liveStyles() {
    static auto* styles = new std::unordered_set<ATSUStyle>;
    return *styles;
}

std::unordered_set<ATSUTextLayout>& liveLayouts() {
    static auto* layouts = new std::unordered_set<ATSUTextLayout>;
    return *layouts;
}

// Null or unregistered handles fail here, so disposing twice returns kATSUInvalidStyleErr instead
// of deleting again.
bool liveStyle(ATSUStyle s) {
    return s != nullptr && liveStyles().count(s) != 0;
}

bool liveLayout(ATSUTextLayout l) {
    return l != nullptr && liveLayouts().count(l) != 0;
}

// One attribute: its size and default value, and whether a value is acceptable.
struct AttributeSpec {
    // The exact byte count a caller must pass; no shorter or longer value is accepted.
    ByteCount size;
    // The default that attribute() returns; Fixed and enum defaults are held as their raw 32-bit
    // pattern, e.g. 12 points is Long2Fix(12) = 786432.
    UInt32 defaultValue;
    // Called only after the size check has passed, so it may read that many bytes from value.
    bool (*valid)(const void* value);
};

using AttributeSpecs = std::map<ATSUAttributeTag, AttributeSpec>;

bool anyValue(const void*) {
    return true;
}

// Only the system font ID passes; any other ID, including kATSUInvalidFontID, is rejected.
bool knownFont(const void* value) {
    ATSUFontID id;
    std::memcpy(&id, value, sizeof id);
    return id == kSystemFontID;
}

// Compared as Fixed, so anything above 0, even 1/65536 point, passes; pointSize later clamps it up
// to 1.
bool positiveSize(const void* value) {
    Fixed size;
    std::memcpy(&size, value, sizeof size);
    return size > 0;
}

bool orientation(const void* value) {
    ATSUVerticalCharacterType v;
    std::memcpy(&v, value, sizeof v);
    return v == kATSUStronglyHorizontal || v == kATSUStronglyVertical;
}

// Built on first use; its keys are the only tags ATSUSetAttributes and ATSUGetAttribute accept.
const AttributeSpecs& styleAttributes() {
    static const AttributeSpecs specs{
        {kATSUQDItalicTag, {sizeof(Boolean), 0, anyValue}},
        {kATSUQDBoldfaceTag, {sizeof(Boolean), 0, anyValue}},
        {kATSUQDUnderlineTag, {sizeof(Boolean), 0, anyValue}},
        {kATSUQDCondensedTag, {sizeof(Boolean), 0, anyValue}},
        {kATSUQDExtendedTag, {sizeof(Boolean), 0, anyValue}},
        {kATSUFontTag, {sizeof(ATSUFontID), kSystemFontID, knownFont}},
        {kATSUSizeTag, {sizeof(Fixed), static_cast<UInt32>(Long2Fix(12)), positiveSize}},
        {kATSUVerticalCharacterTag,
         {sizeof(ATSUVerticalCharacterType), kATSUStronglyHorizontal, orientation}},
    };
    return specs;
}

// The type is unsigned, so exactly the values from kATSUTruncateNone through kATSUTruncateMiddle
// pass.
bool truncation(const void* value) {
    ATSULineTruncation t;
    std::memcpy(&t, value, sizeof t);
    return t <= kATSUTruncateMiddle;
}

// ATSUSetLayoutControls relies on these three being the only keys when it assigns its last case
// without testing the tag.
const AttributeSpecs& layoutControls() {
    static const AttributeSpecs specs{
        {kATSULineWidthTag, {sizeof(ATSUTextMeasurement), 0, anyValue}},
        {kATSULineRotationTag, {sizeof(Fixed), 0, anyValue}},
        {kATSULineTruncationTag, {sizeof(ATSULineTruncation), kATSUTruncateNone, truncation}},
    };
    return specs;
}

// Whether every tag is one of `specs` with a value of its size that it accepts.
OSStatus checkAttributes(const AttributeSpecs& specs, ItemCount count, const ATSUAttributeTag tag[],
                         const ByteCount size[], const ATSUAttributeValuePtr value[]) {
    // Null arrays are allowed only with a count of 0.
    if (count > 0 && (tag == nullptr || size == nullptr || value == nullptr)) {
        return paramErr;
    }
    // Every entry is checked before the caller stores any, so one bad entry leaves the style or
    // layout unchanged.
    for (ItemCount i = 0; i < count; ++i) {
        auto it = specs.find(tag[i]);
        if (it == specs.end()) {
            return kATSUInvalidAttributeTagErr;
        }
        // The size is tested before validity, so a validator never reads past a shorter value.
        if (size[i] != it->second.size || value[i] == nullptr) {
            return kATSUInvalidAttributeSizeErr;
        }
        if (!it->second.valid(value[i])) {
            // A rejected font ID gets its own error code; every other bad value shares one.
            return tag[i] == kATSUFontTag ? kATSUInvalidFontErr : kATSUInvalidAttributeValueErr;
        }
    }
    return noErr;
}

// The attribute's value, or its default, as a number.
UInt32 attribute(ATSUStyle style, ATSUAttributeTag tag) {
    // at() assumes a style tag; callers pass only keys of styleAttributes().
    const AttributeSpec& spec = styleAttributes().at(tag);
    auto it = style->values.find(tag);
    if (it == style->values.end()) {
        return spec.defaultValue;
    }
    // Booleans are stored as one byte, so only that byte is read; every other attribute is exactly
    // four bytes and is copied whole.
    if (spec.size == sizeof(Boolean)) {
        return it->second[0];
    }
    UInt32 v;
    std::memcpy(&v, it->second.data(), sizeof v);
    return v;
}

// ORs in the QuickDraw bit of each Boolean attribute set to nonzero; unset ones default to 0, so a
// fresh style gives normal.
Style faceOf(ATSUStyle style) {
    static const std::pair<ATSUAttributeTag, Style> faces[] = {
        {kATSUQDBoldfaceTag, bold},       {kATSUQDItalicTag, italic},
        {kATSUQDUnderlineTag, underline}, {kATSUQDCondensedTag, condense},
        {kATSUQDExtendedTag, extend},
    };
    Style face = normal;
    for (auto [tag, bit] : faces) {
        if (attribute(style, tag) != 0) {
            face = static_cast<Style>(face | bit);
        }
    }
    return face;
}

SInt16 pointSize(ATSUStyle style) {
    auto size = static_cast<SInt32>(attribute(style, kATSUSizeTag));
    // Rounds the Fixed size to the nearest whole point and clamps to 1..32767, e.g. 12.5 points
    // (819200) gives (819200 + 32768) / 65536 = 13.
    return static_cast<SInt16>(std::clamp<SInt32>((size + 0x8000) / 65536, 1, 32767));
}

// Every unit of a style advances by this same amount, so widths are plain sums of per-unit
// advances.
SInt32 advance(ATSUStyle style) {
    return _QDCharAdvance(pointSize(style), faceOf(style));
}

// A line to measure or draw: units with their styles.
struct Glyph {
    UniChar unit;
    ATSUStyle style;
};
using GlyphLine = std::deque<Glyph>;

// Each unit uses its own style's advance; an empty line is 0 wide.
SInt32 widthOf(const GlyphLine& line) {
    SInt32 w = 0;
    for (const Glyph& g : line) {
        w += advance(g.style);
    }
    return w;
}

// Shortens the line to `limit` pixels with an ellipsis where the truncation says.
GlyphLine truncated(const GlyphLine& line, SInt32 limit, ATSULineTruncation where) {
    // A line that already fits is returned unchanged, with no ellipsis.
    if (line.empty() || widthOf(line) <= limit) {
        return line;
    }
    const bool atStart = where == kATSUTruncateStart;
    // The ellipsis takes the style of the end it replaces: the first unit for start truncation,
    // the last otherwise.
    const Glyph dots{kEllipsis, (atStart ? line.front() : line.back()).style};
    SInt32 used = advance(dots.style);
    // If even the ellipsis does not fit, the result is an empty line.
    if (used > limit) {
        return {};
    }
    GlyphLine head, tail;
    size_t front = 0, back = line.size();
    // End and middle truncation begin keeping units from the front; start truncation keeps them
    // from the back.
    bool fromFront = !atStart;
    // Units are kept one at a time until the next would pass the limit; the loop stops at that
    // first misfit even if a unit from the other end would fit. With 10 units of 6 pixels and a
    // limit of 40, the ellipsis uses 6, five units bring it to 36 and a sixth would make 42, so
    // end truncation keeps 5 units then the ellipsis.
    while (front < back) {
        const Glyph& g = fromFront ? line[front] : line[back - 1];
        if (used + advance(g.style) > limit) {
            break;
        }
        used += advance(g.style);
        if (fromFront) {
            head.push_back(line[front++]);
        } else {
            tail.push_front(line[--back]);
        }
        // Middle truncation alternates ends, so the example above keeps three units from the front
        // and two from the back around the ellipsis.
        if (where == kATSUTruncateMiddle) {
            fromFront = !fromFront;
        }
    }
    // Head, ellipsis, tail: for end truncation the tail is empty, for start truncation the head
    // is.
    head.push_back(dots);
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The units [offset, offset + length) of the layout, truncated as its controls say; false for
// a range outside the text.
bool lineOf(ATSUTextLayout layout, UniCharArrayOffset offset, UniCharCount length, GlyphLine* out) {
    const size_t n = layout->text.size();
    // kATSUFromTextBeginning stands for offset 0; an offset equal to the text size is allowed and
    // gives an empty range.
    size_t start = offset == kATSUFromTextBeginning ? 0 : offset;
    if (start > n) {
        return false;
    }
    size_t count = length == kATSUToTextEnd ? n - start : length;
    // Compared against n - start, which cannot underflow because start <= n, so a huge length
    // fails without overflow.
    if (count > n - start) {
        return false;
    }
    out->clear();
    for (size_t i = start; i < start + count; ++i) {
        out->push_back(Glyph{layout->text[i], layout->styles[i]});
    }
    // Truncation needs both a mode and a positive width; the width is cut to whole pixels toward
    // zero.
    if (layout->truncation != kATSUTruncateNone && layout->lineWidth > 0) {
        *out = truncated(*out, Fix2Long(layout->lineWidth), layout->truncation);
    }
    return true;
}

// Passes through a CFString to turn UTF-16 units into the UTF-8 text a display item carries; CFRef
// releases the string.
std::string utf8(const std::vector<UniChar>& units) {
    CFRef<CFStringRef> s(
        CFStringCreateWithCharacters(nullptr, units.data(), static_cast<CFIndex>(units.size())));
    return CFStringToUTF8(s.get());
}

// Rounds to nearest, then clamps into the SInt16 range of QuickDraw coordinates.
SInt16 clampCoordinate(double v) {
    return static_cast<SInt16>(std::clamp<long>(std::lround(v), -32768, 32767));
}

// A line's origin and direction: a point `along` the baseline and `up` from it (above is
// positive), in port coordinates, where rows run downward.
struct Baseline {
    double x, y;
    double degrees;
    // Computed from degrees at construction, so x, y and degrees must be given in the initializer,
    // as ATSUDrawText does.
    double cosine = std::cos(degrees * std::numbers::pi / 180);
    double sine = std::sin(degrees * std::numbers::pi / 180);
    double X(double along, double up) const { return x + along * cosine - up * sine; }
    // Port rows grow downward, so both terms are subtracted: at 0 degrees Y(along, up) = y - up,
    // and at 90 degrees Y(along, 0) = y - along, the line running up the port.
    double Y(double along, double up) const { return y - along * sine - up * cosine; }
};

// The bounding box of the run's box [along, along + width] x [-descent, ascent].
Rect runBox(const Baseline& b, double along, double width, const FontInfo& fi) {
    // Sentinels only; the four corners below replace them.
    double top = 1e9, left = 1e9, bottom = -1e9, right = -1e9;
    // Transforms the run box's four corners and keeps their extremes, so a rotated run gets the
    // axis-aligned box that contains it.
    for (double a : {along, along + width}) {
        for (double u : {double(fi.ascent), -double(fi.descent)}) {
            top = std::min(top, b.Y(a, u));
            bottom = std::max(bottom, b.Y(a, u));
            left = std::min(left, b.X(a, u));
            right = std::max(right, b.X(a, u));
        }
    }
    return Rect{clampCoordinate(top), clampCoordinate(left), clampCoordinate(bottom),
                clampCoordinate(right)};
}

// Draws the glyphs [first, last) of one style `along` pixels from the line's origin.
SInt32 drawRun(CGrafPtr port, const GlyphLine& line, size_t first, size_t last,
               const Baseline& baseline, SInt32 along) {
    // The caller passes a nonempty range of one style, so line[first] gives the run's style.
    std::vector<UniChar> units;
    for (size_t i = first; i < last; ++i) {
        units.push_back(line[i].unit);
    }
    ATSUStyle style = line[first].style;
    FontInfo fi;
    _QDFontInfo(pointSize(style), &fi);
    // Width is the count times one advance because every unit in the run shares the style.
    const SInt32 width = static_cast<SInt32>(units.size()) * advance(style);
    qd::DisplayItem item = qd::itemFor(port, qd::Op::text);
    item.text = utf8(units);
    // Point takes the row first, then the column.
    item.from = Point{clampCoordinate(baseline.Y(along, 0)), clampCoordinate(baseline.X(along, 0))};
    item.rect = runBox(baseline, along, width, fi);
    item.angle = baseline.degrees;
    item.font = 0; // the system font
    item.size = pointSize(style);
    item.face = faceOf(style);
    qd::append(port, std::move(item));
    // Returned so ATSUDrawText can start the next run where this one ends.
    return width;
}

} // namespace

OSStatus ATSUCreateStyle(ATSUStyle* oStyle) {
    if (oStyle == nullptr) {
        return paramErr;
    }
    *oStyle = new OpaqueATSUStyle;
    // A new style has no values, so every attribute reads as its default until set.
    liveStyles().insert(*oStyle);
    return noErr;
}

OSStatus ATSUDisposeStyle(ATSUStyle iStyle) {
    if (!liveStyle(iStyle)) {
        return kATSUInvalidStyleErr;
    }
    // Removed from the registry before deletion so no later call can find the freed pointer.
    liveStyles().erase(iStyle);
    delete iStyle;
    return noErr;
}

OSStatus ATSUSetAttributes(ATSUStyle iStyle, ItemCount iAttributeCount,
                           const ATSUAttributeTag iTag[], const ByteCount iValueSize[],
                           const ATSUAttributeValuePtr iValue[]) {
    if (!liveStyle(iStyle)) {
        return kATSUInvalidStyleErr;
    }
    // All-or-nothing: storing starts only after every entry has passed.
    if (OSStatus err =
            checkAttributes(styleAttributes(), iAttributeCount, iTag, iValueSize, iValue);
        err != noErr) {
        return err;
    }
    for (ItemCount i = 0; i < iAttributeCount; ++i) {
        auto* bytes = static_cast<const UInt8*>(iValue[i]);
        // Setting a tag again replaces its bytes.
        iStyle->values[iTag[i]].assign(bytes, bytes + iValueSize[i]);
    }
    return noErr;
}

OSStatus ATSUGetAttribute(ATSUStyle iStyle, ATSUAttributeTag iTag, ByteCount iExpectedValueSize,
                          ATSUAttributeValuePtr oValue, ByteCount* oActualValueSize) {
    if (!liveStyle(iStyle)) {
        return kATSUInvalidStyleErr;
    }
    auto spec = styleAttributes().find(iTag);
    if (spec == styleAttributes().end()) {
        return kATSUInvalidAttributeTagErr;
    }
    // The size is reported even when no value is requested, so a caller can query it first.
    if (oActualValueSize != nullptr) {
        *oActualValueSize = spec->second.size;
    }
    if (oValue != nullptr) {
        // A mismatched expected size fails before anything is written.
        if (iExpectedValueSize != spec->second.size) {
            return kATSUInvalidAttributeSizeErr;
        }
        const UInt32 v = attribute(iStyle, iTag);
        if (spec->second.size == sizeof(Boolean)) {
            *static_cast<Boolean*>(oValue) = static_cast<Boolean>(v);
        } else {
            std::memcpy(oValue, &v, sizeof v);
        }
    }
    // Not-set is returned even though the default was written, so callers can tell a default from
    // an explicit value.
    return iStyle->values.count(iTag) != 0 ? OSStatus{noErr} : OSStatus{kATSUNotSetErr};
}

// The name code, platform, script and language arguments are not consulted; only the name's bytes
// matter.
OSStatus ATSUFindFontFromName(const void* iName, ByteCount iNameLength, FontNameCode,
                              FontPlatformCode, FontScriptCode, FontLanguageCode,
                              ATSUFontID* oFontID) {
    if (iName == nullptr || oFontID == nullptr) {
        return paramErr;
    }
    *oFontID = kATSUInvalidFontID;
    // Exact byte match of the name; the length must exclude the terminating NUL, so a length
    // counting it is rejected.
    if (iNameLength != sizeof kSystemFontName - 1 ||
        std::memcmp(iName, kSystemFontName, iNameLength) != 0) {
        return kATSUInvalidFontErr;
    }
    *oFontID = kSystemFontID;
    return noErr;
}

OSStatus ATSUCreateTextLayoutWithTextPtr(ConstUniCharArrayPtr iText, UniCharArrayOffset iTextOffset,
                                         UniCharCount iTextLength, UniCharCount iTextTotalLength,
                                         ItemCount iNumberOfRuns, const UniCharCount iRunLengths[],
                                         ATSUStyle iStyles[], ATSUTextLayout* oTextLayout) {
    if (oTextLayout == nullptr) {
        return paramErr;
    }
    *oTextLayout = nullptr;
    // Offset first, then length against what remains, so neither comparison overflows; a null text
    // is accepted only when its total length is 0.
    if ((iText == nullptr && iTextTotalLength > 0) || iTextOffset > iTextTotalLength ||
        iTextLength > iTextTotalLength - iTextOffset) {
        return kATSUInvalidTextRangeErr;
    }
    // At least one run and style are required even for empty text.
    if (iNumberOfRuns == 0 || iRunLengths == nullptr || iStyles == nullptr) {
        return paramErr;
    }
    std::vector<ATSUStyle> styles;
    // Runs are consumed until the text is covered; the runs after that, and their styles, are
    // never examined. For 10 units and runs {4, kATSUToTextEnd}, the first style gets 4 units and
    // the second 6.
    for (ItemCount r = 0; r < iNumberOfRuns && styles.size() < iTextLength; ++r) {
        if (!liveStyle(iStyles[r])) {
            return kATSUInvalidStyleErr;
        }
        size_t left = iTextLength - styles.size();
        // A run longer than what remains is cut to fit, so runs {4, 20} over 10 units also give 4
        // and 6.
        size_t run =
            iRunLengths[r] == kATSUToTextEnd ? left : std::min<size_t>(iRunLengths[r], left);
        styles.insert(styles.end(), run, iStyles[r]);
    }
    // Runs {4, 3} over 10 units leave 3 uncovered and fail here, before anything is allocated.
    if (styles.size() != iTextLength) {
        return kATSUInvalidTextRangeErr; // the runs do not cover the text
    }
    auto* layout = new OpaqueATSUTextLayout;
    // Only the requested range is copied; offsets later passed to lineOf count from its start.
    layout->text.assign(iText + iTextOffset, iText + iTextOffset + iTextLength);
    layout->styles = std::move(styles);
    liveLayouts().insert(layout);
    *oTextLayout = layout;
    return noErr;
}

OSStatus ATSUDisposeTextLayout(ATSUTextLayout iTextLayout) {
    if (!liveLayout(iTextLayout)) {
        return kATSUInvalidTextLayoutErr;
    }
    liveLayouts().erase(iTextLayout);
    delete iTextLayout;
    return noErr;
}

OSStatus ATSUSetLayoutControls(ATSUTextLayout iTextLayout, ItemCount iAttributeCount,
                               const ATSUAttributeTag iTag[], const ByteCount iValueSize[],
                               const ATSUAttributeValuePtr iValue[]) {
    if (!liveLayout(iTextLayout)) {
        return kATSUInvalidTextLayoutErr;
    }
    if (OSStatus err = checkAttributes(layoutControls(), iAttributeCount, iTag, iValueSize, iValue);
        err != noErr) {
        return err;
    }
    // The last branch is the truncation tag, the only other key layoutControls() accepts.
    for (ItemCount i = 0; i < iAttributeCount; ++i) {
        if (iTag[i] == kATSULineWidthTag) {
            // Width and rotation are Fixed and stored as given, with no range check.
            iTextLayout->lineWidth = *static_cast<const Fixed*>(iValue[i]);
        } else if (iTag[i] == kATSULineRotationTag) {
            iTextLayout->rotation = *static_cast<const Fixed*>(iValue[i]);
        } else {
            iTextLayout->truncation = *static_cast<const ATSULineTruncation*>(iValue[i]);
        }
    }
    return noErr;
}

OSStatus ATSUGetUnjustifiedBounds(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineStart,
                                  UniCharCount iLineLength, ATSUTextMeasurement* oTextBefore,
                                  ATSUTextMeasurement* oTextAfter, ATSUTextMeasurement* oAscent,
                                  ATSUTextMeasurement* oDescent) {
    if (!liveLayout(iTextLayout)) {
        return kATSUInvalidTextLayoutErr;
    }
    GlyphLine line;
    if (!lineOf(iTextLayout, iLineStart, iLineLength, &line)) {
        return kATSUInvalidTextRangeErr;
    }
    // Ascent and descent come from the largest point size in the line, including an ellipsis added
    // by truncation.
    SInt16 largest = 0;
    for (const Glyph& g : line) {
        largest = std::max(largest, pointSize(g.style));
    }
    FontInfo fi{};
    // An empty line leaves fi zeroed, so ascent and descent are reported as 0.
    if (largest > 0) {
        _QDFontInfo(largest, &fi);
    }
    // The line always starts at 0, so the width goes in oTextAfter; all four are pixels converted
    // to Fixed.
    const std::pair<ATSUTextMeasurement*, SInt32> outputs[] = {{oTextBefore, 0},
                                                               {oTextAfter, widthOf(line)},
                                                               {oAscent, fi.ascent},
                                                               {oDescent, fi.descent}};
    for (auto [out, value] : outputs) {
        if (out != nullptr) {
            *out = Long2Fix(value);
        }
    }
    return noErr;
}

OSStatus ATSUDrawText(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineOffset,
                      UniCharCount iLineLength, ATSUTextMeasurement iLocationX,
                      ATSUTextMeasurement iLocationY) {
    if (!liveLayout(iTextLayout)) {
        return kATSUInvalidTextLayoutErr;
    }
    GlyphLine line;
    // The range is checked before the port, so a bad range is an error even when there is nowhere
    // to draw.
    if (!lineOf(iTextLayout, iLineOffset, iLineLength, &line)) {
        return kATSUInvalidTextRangeErr;
    }
    CGrafPtr port = qd::currentPort();
    if (port == nullptr) {
        return noErr; // nowhere to draw
    }
    // Fix2Long drops the origin's fraction; the rotation keeps its fraction.
    const Baseline baseline{double(Fix2Long(iLocationX)), double(Fix2Long(iLocationY)),
                            iTextLayout->rotation / 65536.0};
    SInt32 along = 0;
    for (size_t first = 0; first < line.size();) {
        size_t last = first + 1;
        // Runs group adjacent units by style handle, so two distinct styles with equal attributes
        // still draw as separate items.
        while (last < line.size() && line[last].style == line[first].style) {
            ++last;
        }
        // along accumulates each run's width, so the runs follow one another along the rotated
        // baseline.
        along += drawRun(port, line, first, last, baseline, along);
        first = last;
    }
    return noErr;
}
