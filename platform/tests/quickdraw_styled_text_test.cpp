// Styled text: theme fonts made into styles, measuring and truncating on the fixed metrics, and
// runs drawn into the display list.
#include "ToolkitTestSupport.h"
#include "platform/quickdraw/QDDisplayList.h"

#include <string>
#include <vector>

using namespace toolkit_test;

namespace {

// Checks styled text against fixed metrics: theme fonts become ATSU styles, and measured widths
// come out as whole pixels per UTF-16 unit that grow with point size and bold. Lines are cut to a
// set width with an ellipsis, and drawing puts one display-list item per style run into the
// current port. The helpers turn UTF-8 literals into UTF-16 units, theme fonts into styles, and
// styles into one- or two-run layouts, and read a layout's width back in whole pixels. Each test
// disposes of its layouts before the styles those layouts use.
std::vector<UniChar> units(const char* utf8) {
    CFRef<CFStringRef> s = cf(utf8);
    std::vector<UniChar> out(static_cast<size_t>(CFStringGetLength(s.get())));
    CFStringGetCharacters(s.get(), CFRangeMake(0, CFStringGetLength(s.get())), out.data());
    return out;
}

// A style from a theme font, as a list with styled text builds its plain and italic styles.
ATSUStyle themeStyle(ThemeFontID font, bool italicFace) {
    Str255 name;
    SInt16 size = 0;
    Style face = normal;
    // The helpers use EXPECT and never ASSERT, because a gtest ASSERT returns from the enclosing
    // function and only compiles in functions returning void.
    EXPECT_EQ(GetThemeFont(font, smSystemScript, name, &size, &face), noErr);
    ATSUFontID id = kATSUInvalidFontID;
    // The theme font name comes back as a Pascal string, so its characters start at name + 1 and
    // name[0] holds their count.
    EXPECT_EQ(ATSUFindFontFromName(name + 1, name[0], kFontFullName, kFontNoPlatformCode,
                                   kFontNoScriptCode, kFontNoLanguageCode, &id),
              noErr);
    // ATSU sizes are Fixed, so the theme's whole point size, such as 12, becomes Long2Fix(12).
    Fixed points = Long2Fix(size);
    // Bold is taken from the theme's face, so the emphasized system font comes out bold; italic is
    // taken only from the argument.
    Boolean isBold = (face & bold) != 0, isItalic = italicFace;
    ATSUVerticalCharacterType horizontal = kATSUStronglyHorizontal;
    // The tag, size and value arrays are parallel: entry i of each describes one attribute, and
    // the count of 5 passed below must match their length.
    const ATSUAttributeTag tags[] = {kATSUFontTag, kATSUSizeTag, kATSUQDBoldfaceTag,
                                     kATSUQDItalicTag, kATSUVerticalCharacterTag};
    const ByteCount sizes[] = {sizeof id, sizeof points, sizeof isBold, sizeof isItalic,
                               sizeof horizontal};
    const ATSUAttributeValuePtr values[] = {&id, &points, &isBold, &isItalic, &horizontal};
    ATSUStyle style = nullptr;
    EXPECT_EQ(ATSUCreateStyle(&style), noErr);
    // If any entry is refused, none is set (see AttributesAreCheckedBeforeAnyIsSet), so a failure
    // here leaves a style holding only defaults.
    EXPECT_EQ(ATSUSetAttributes(style, 5, tags, sizes, values), noErr);
    return style;
}

// A one-style layout over `text`.
ATSUTextLayout layoutOf(const std::vector<UniChar>& text, ATSUStyle style) {
    // A run length of kATSUToTextEnd makes the single style cover all of the text whatever its
    // length; empty text gives a layout that measures 0.
    UniCharCount run = kATSUToTextEnd;
    ATSUTextLayout layout = nullptr;
    EXPECT_EQ(ATSUCreateTextLayoutWithTextPtr(text.data(), 0, text.size(), text.size(), 1, &run,
                                              &style, &layout),
              noErr);
    return layout;
}

// "Body text" in two runs: "Body " in the views font (12 points), "text" in the emphasized
// system font (13 points, bold) made italic. The caller disposes of the layout and the styles.
ATSUTextLayout bodyTextLayout(ATSUStyle (&styles)[2]) {
    styles[0] = themeStyle(kThemeViewsFont, false);
    styles[1] = themeStyle(kThemeEmphasizedSystemFont, true);
    const std::vector<UniChar> text = units("Body text");
    // Run lengths must add up to the text length: 5 + 4 = 9 covers "Body " and "text". A shorter
    // total is refused, as the shortRun check shows.
    const UniCharCount runs[] = {5, 4};
    ATSUTextLayout layout = nullptr;
    EXPECT_EQ(ATSUCreateTextLayoutWithTextPtr(text.data(), 0, 9, 9, 2, runs, styles, &layout),
              noErr);
    return layout;
}

SInt32 widthOf(ATSUTextLayout layout) {
    // before and after are Fixed offsets of the line's left and right edges. Ascent and descent
    // are not asked for here, hence the null pointers.
    ATSUTextMeasurement before = 0, after = 0;
    EXPECT_EQ(ATSUGetUnjustifiedBounds(layout, kATSUFromTextBeginning, kATSUToTextEnd, &before,
                                       &after, nullptr, nullptr),
              noErr);
    // Fix2Long drops the fraction, so the width is in whole pixels: 10 units of 6 pixels give 60.
    return Fix2Long(after - before);
}

} // namespace

TEST(StyledTextTest, ThemeFonts) {
    struct Case {
        ThemeFontID font;
        SInt16 size;
        Style face;
    };
    for (Case c : {Case{kThemeViewsFont, 12, normal}, Case{kThemeSystemFont, 13, normal},
                   Case{kThemeEmphasizedSystemFont, 13, bold},
                   Case{kThemeSmallEmphasizedSystemFont, 11, bold}}) {
        SCOPED_TRACE(c.font);
        Str255 name;
        SInt16 size = 0;
        // face starts at -1 rather than normal, so the check below shows that GetThemeFont wrote
        // the face and did not leave the old value.
        Style face = -1;
        ASSERT_EQ(GetThemeFont(c.font, smSystemScript, name, &size, &face), noErr);
        // Every theme font here resolves to the same name; only size and face tell them apart.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "System Font");
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(face, c.face);
    }
    Str255 name;
    SInt16 size = 0;
    Style face = 0;
    EXPECT_EQ(GetThemeFont(999, smSystemScript, name, &size, &face), paramErr);
    // id starts at 7 so the check below shows that a failed lookup writes kATSUInvalidFontID
    // instead of leaving the old value.
    ATSUFontID id = 7;
    EXPECT_EQ(ATSUFindFontFromName("Helvetica", 9, kFontFullName, kFontNoPlatformCode,
                                   kFontNoScriptCode, kFontNoLanguageCode, &id),
              kATSUInvalidFontErr);
    EXPECT_EQ(id, kATSUInvalidFontID);
}

TEST(StyledTextTest, WidthsFollowSizeAndWeight) {
    struct Case {
        ThemeFontID font;
        bool italic;
        const char* text;
        SInt32 width;
    };
    // Each width is the unit count times a per-unit width set by size and weight. At 12 points a
    // unit is 6 pixels, so "Page Range" (10 units) measures 60. At 13 points bold a unit is 7 plus
    // 1, so "Body" measures 4 × 8 = 32. At 11 points a unit is 6, so "Preserve" measures 48. The
    // accented case counts UTF-16 units and not UTF-8 bytes: 36 is 6 units of 6. Empty text
    // measures 0.
    const Case cases[] = {
        {kThemeViewsFont, false, "Page Range", 60},               // 12 points: 6 a unit
        {kThemeViewsFont, true, "Page Range", 60},                // italics do not widen
        {kThemeEmphasizedSystemFont, false, "Body", 32},          // 13 bold: 7 + 1
        {kThemeSmallSystemFont, false, "Preserve", 48},           // 11: 6
        {kThemeViewsFont, false, "Caf\xC3\xA9 \xE2\x80\x94", 36}, // UTF-16 units
        {kThemeViewsFont, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ATSUStyle style = themeStyle(c.font, c.italic);
        std::vector<UniChar> text = units(c.text);
        ATSUTextLayout layout = layoutOf(text, style);
        EXPECT_EQ(widthOf(layout), c.width);
        ATSUDisposeTextLayout(layout);
        ATSUDisposeStyle(style);
    }
}

TEST(StyledTextTest, AttributesAreCheckedBeforeAnyIsSet) {
    ATSUStyle style = nullptr;
    ASSERT_EQ(ATSUCreateStyle(&style), noErr);
    Fixed size = 0;
    ByteCount actual = 0;
    // A new style reports the size as not set, yet it still writes the default of 12 points and
    // reports sizeof(Fixed) in actual.
    EXPECT_EQ(ATSUGetAttribute(style, kATSUSizeTag, sizeof size, &size, &actual), kATSUNotSetErr);
    EXPECT_EQ(size, Long2Fix(12));
    EXPECT_EQ(actual, sizeof(Fixed));

    // The cases point at these locals, so the locals must outlive the ATSUSetAttributes calls that
    // read through the value pointers.
    Boolean on = true;
    Fixed zero = 0, eighteen = Long2Fix(18);
    ATSUFontID unknown = 42;
    SInt16 small = 1;
    struct Case {
        const char* name;
        ATSUAttributeTag tag;
        ByteCount size;
        ATSUAttributeValuePtr value;
        OSStatus expected;
    };
    // One bad entry per case, each caught by a different check: an unknown tag, a size other than
    // sizeof(Fixed) for the size tag, a font id that names no font, and a zero point size.
    const Case cases[] = {
        {"unknown tag", 9999, sizeof on, &on, kATSUInvalidAttributeTagErr},
        {"wrong size", kATSUSizeTag, sizeof small, &small, kATSUInvalidAttributeSizeErr},
        {"unknown font", kATSUFontTag, sizeof unknown, &unknown, kATSUInvalidFontErr},
        {"size zero", kATSUSizeTag, sizeof zero, &zero, kATSUInvalidAttributeValueErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bold and 18 points go first in the same call, and are not set either.
        const ATSUAttributeTag tags[] = {kATSUQDBoldfaceTag, kATSUSizeTag, c.tag};
        const ByteCount sizes[] = {sizeof on, sizeof eighteen, c.size};
        const ATSUAttributeValuePtr values[] = {&on, &eighteen, c.value};
        // The whole call fails with the status of the bad third entry, even though the first two
        // entries are valid.
        EXPECT_EQ(ATSUSetAttributes(style, 3, tags, sizes, values), c.expected);
        // isBold starts true so the check below shows that reading the unset attribute writes the
        // default, false.
        Boolean isBold = true;
        EXPECT_EQ(ATSUGetAttribute(style, kATSUQDBoldfaceTag, sizeof isBold, &isBold, nullptr),
                  kATSUNotSetErr);
        EXPECT_FALSE(isBold);
    }
    ATSUDisposeStyle(style);
    // Disposing of a style a second time is refused with kATSUInvalidStyleErr.
    EXPECT_EQ(ATSUDisposeStyle(style), kATSUInvalidStyleErr);
}

TEST(StyledTextTest, LinesAreTruncatedToTheirWidth) {
    // A width of 60 holds 10 units of 6, ellipsis included. Truncating at the end keeps the first
    // 9 units; in the middle it keeps 5 at the front and 4 at the back; at the start it keeps the
    // last 9. A width of 114 fits all 19 units. kATSUTruncateNone and a width of 0 leave the line
    // whole. A width of 5 is less than one unit, so not even the ellipsis fits and nothing is
    // drawn.
    struct Case {
        const char* name;
        ATSULineTruncation where;
        SInt32 width;
        const char* shown;
    };
    // 19 units of 6 pixels: 114 wide.
    const Case cases[] = {
        {"end", kATSUTruncateEnd, 60, "Mixed Med\u2026"},
        {"middle", kATSUTruncateMiddle, 60, "Mixed\u2026ries"},
        {"start", kATSUTruncateStart, 60, "\u2026a Entries"},
        {"fits", kATSUTruncateEnd, 114, "Mixed Media Entries"},
        {"no truncation", kATSUTruncateNone, 60, "Mixed Media Entries"},
        {"no width", kATSUTruncateEnd, 0, "Mixed Media Entries"},
        {"not even the ellipsis", kATSUTruncateEnd, 5, ""},
    };
    ATSUStyle style = themeStyle(kThemeViewsFont, false);
    std::vector<UniChar> text = units("Mixed Media Entries");
    // ATSUDrawText draws into the current port's display list, so a port is made current before
    // the first draw and is detached with SetPort(nullptr) before it is disposed of.
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh layout, so no width or truncation set by an earlier case stays on
        // the line.
        ATSUTextLayout layout = layoutOf(text, style);
        Fixed width = Long2Fix(c.width);
        ATSULineTruncation where = c.where;
        const ATSUAttributeTag tags[] = {kATSULineWidthTag, kATSULineTruncationTag};
        const ByteCount sizes[] = {sizeof width, sizeof where};
        const ATSUAttributeValuePtr values[] = {&width, &where};
        ASSERT_EQ(ATSUSetLayoutControls(layout, 2, tags, sizes, values), noErr);
        // The measured width follows the truncation: it is the shown text's units times 6, which
        // is 10 × 6 = 60 for the cut cases and 0 when nothing is shown.
        EXPECT_EQ(widthOf(layout), static_cast<SInt32>(units(c.shown).size()) * 6);
        // The list is cleared before each draw so the joined text below holds only this case's
        // runs.
        qd::clearDisplayList(port);
        ASSERT_EQ(
            ATSUDrawText(layout, kATSUFromTextBeginning, kATSUToTextEnd, Long2Fix(4), Long2Fix(20)),
            noErr);
        auto items = qd::displayList(port);
        std::string drawn;
        for (const qd::DisplayItem& item : items) {
            drawn += item.text;
        }
        EXPECT_EQ(drawn, c.shown);
        ATSUDisposeTextLayout(layout);
    }
    // Controls a line does not have, or a truncation there is not, change nothing.
    ATSUTextLayout layout = layoutOf(text, style);
    // 9 is not one of the truncation values, so it is refused as a bad value.
    ATSULineTruncation bad = 9;
    Fixed size = Long2Fix(12);
    const ATSUAttributeTag badTags[] = {kATSULineTruncationTag, kATSUSizeTag};
    const ByteCount badSizes[] = {sizeof bad, sizeof size};
    const ATSUAttributeValuePtr badValues[] = {&bad, &size};
    // A count of 1 passes only the truncation entry. The next call moves each array on by one to
    // pass only the size tag, which is a style attribute and not a layout control.
    EXPECT_EQ(ATSUSetLayoutControls(layout, 1, badTags, badSizes, badValues),
              kATSUInvalidAttributeValueErr);
    EXPECT_EQ(ATSUSetLayoutControls(layout, 1, badTags + 1, badSizes + 1, badValues + 1),
              kATSUInvalidAttributeTagErr);
    // Neither refused call changed the line, so it still measures 19 units × 6 = 114.
    EXPECT_EQ(widthOf(layout), 114);
    ATSUDisposeTextLayout(layout);
    SetPort(nullptr);
    DisposePort(port);
    ATSUDisposeStyle(style);
}

TEST(StyledTextTest, RunsAreDrawnWithTheirStyles) {
    ATSUStyle styles[2];
    ATSUTextLayout layout = bodyTextLayout(styles);
    ASSERT_NE(layout, nullptr);
    // These copies of the two style references are kept for the disposes at the end.
    const ATSUStyle plain = styles[0], italicBold = styles[1];
    const std::vector<UniChar> text = units("Body text");
    // The line's ascent is that of its tallest run: 13 from the 13-point style against 12. The
    // descent of 4 is the same for both styles.
    ATSUTextMeasurement ascent = 0, descent = 0;
    ATSUGetUnjustifiedBounds(layout, kATSUFromTextBeginning, kATSUToTextEnd, nullptr, nullptr,
                             &ascent, &descent);
    EXPECT_EQ(Fix2Long(ascent), 13); // of the larger style
    EXPECT_EQ(Fix2Long(descent), 4);

    CGrafPtr port = CreateNewPort();
    SetPort(port);
    ASSERT_EQ(
        ATSUDrawText(layout, kATSUFromTextBeginning, kATSUToTextEnd, Long2Fix(10), Long2Fix(30)),
        noErr);
    auto items = qd::displayList(port);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "Body ");
    EXPECT_EQ(items[0].size, 12);
    EXPECT_EQ(items[0].face, normal);
    EXPECT_EQ(items[0].from.h, 10);
    EXPECT_EQ(items[0].from.v, 30);
    // Each run's rect spans its own style's ascent above the baseline at 30 and its descent below
    // it: 30 - 12 = 18 and 30 + 4 = 34 for the 12-point run.
    EXPECT_EQ(items[0].rect.top, 18);
    EXPECT_EQ(items[0].rect.bottom, 34);
    EXPECT_EQ(items[1].text, "text");
    EXPECT_EQ(items[1].size, 13);
    EXPECT_EQ(items[1].face, bold | italic);
    EXPECT_EQ(items[1].from.h, 40); // after 5 units of 6
    // The second run is 4 units of 8 (13 points: 7, plus 1 for bold), so its box ends at 40 + 32 =
    // 72.
    EXPECT_EQ(items[1].rect.right, 40 + 4 * 8);

    // Part of the line, and ranges outside it.
    qd::clearDisplayList(port);
    // Offset 5 and length 2 select "te" from the second run, so only part of that run is drawn, as
    // one item.
    ASSERT_EQ(ATSUDrawText(layout, 5, 2, 0, Long2Fix(30)), noErr);
    items = qd::displayList(port);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, "te");
    // Offset 8 plus length 2 reaches 10, past the 9 units, so the range is refused.
    EXPECT_EQ(ATSUDrawText(layout, 8, 2, 0, 0), kATSUInvalidTextRangeErr);
    // An offset of 10 starts past the end, so it is refused even with kATSUToTextEnd as the
    // length.
    EXPECT_EQ(ATSUDrawText(layout, 10, kATSUToTextEnd, 0, 0), kATSUInvalidTextRangeErr);

    ATSUDisposeTextLayout(layout);
    // A disposed layout is refused rather than drawn.
    EXPECT_EQ(ATSUDrawText(layout, 0, 1, 0, 0), kATSUInvalidTextLayoutErr);
    // Runs that leave text without a style make no layout.
    const UniCharCount shortRun[] = {3};
    // One run of 3 covers only the first 3 of the 9 units, so no layout is made and the out
    // parameter is set to nullptr, which the next check relies on.
    EXPECT_EQ(ATSUCreateTextLayoutWithTextPtr(text.data(), 0, 9, 9, 1, shortRun, styles, &layout),
              kATSUInvalidTextRangeErr);
    EXPECT_EQ(layout, nullptr);
    SetPort(nullptr);
    DisposePort(port);
    ATSUDisposeStyle(plain);
    ATSUDisposeStyle(italicBold);
}

TEST(StyledTextTest, RotatedLinesRunFromTheirOrigin) {
    ATSUStyle styles[2]; // 12 points: 6 wide, 12 + 4 high; 13 points bold: 8 wide, 13 + 4
    ATSUTextLayout layout = bodyTextLayout(styles);
    ASSERT_NE(layout, nullptr);
    // Each case turns the line counterclockwise about its origin at h 10, v 30, with v growing
    // downward. At 90 degrees the 30-wide first run goes up to v 0, its ascent of 12 lies to the
    // left (h -2) and its descent of 4 to the right (h 14), and the second run starts at v 0. At
    // 180 degrees the line runs left to h -20 with the ascent below, down to v 42. At -90 degrees
    // it runs down to v 60. Rect values are top, left, bottom, right; Point values are v, h.
    const struct {
        SInt32 degrees; // counterclockwise
        Rect firstBox;  // of "Body " (30 wide) from (10, 30)
        Point secondFrom;
    } cases[] = {
        {0, {18, 10, 34, 40}, {30, 40}},
        {90, {0, -2, 30, 14}, {0, 10}},
        {180, {26, -20, 42, 10}, {30, -20}},
        {-90, {30, 6, 60, 22}, {60, 10}},
    };
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    for (const auto& c : cases) {
        // Setting the control again in each case replaces the previous rotation on the same
        // layout.
        Fixed rotation = Long2Fix(c.degrees);
        const ATSUAttributeTag tag = kATSULineRotationTag;
        const ByteCount size = sizeof rotation;
        ATSUAttributeValuePtr value = &rotation;
        ASSERT_EQ(ATSUSetLayoutControls(layout, 1, &tag, &size, &value), noErr);
        qd::clearDisplayList(port);
        ASSERT_EQ(ATSUDrawText(layout, kATSUFromTextBeginning, kATSUToTextEnd, Long2Fix(10),
                               Long2Fix(30)),
                  noErr);
        auto items = qd::displayList(port);
        ASSERT_EQ(items.size(), 2u);
        const Rect& r = items[0].rect;
        const Rect& e = c.firstBox;
        EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}),
                  (std::vector<int>{e.top, e.left, e.bottom, e.right}))
            << c.degrees;
        // The first run starts at the origin whatever the angle.
        EXPECT_EQ(items[0].from.h, 10) << c.degrees;
        EXPECT_EQ(items[0].from.v, 30) << c.degrees;
        EXPECT_EQ(items[1].from.h, c.secondFrom.h) << c.degrees;
        EXPECT_EQ(items[1].from.v, c.secondFrom.v) << c.degrees;
        // Each item records the angle it was drawn at, in the same degrees.
        EXPECT_EQ(items[1].angle, c.degrees);
    }
    SetPort(nullptr);
    DisposePort(port);
    ATSUDisposeTextLayout(layout);
    ATSUDisposeStyle(styles[0]);
    ATSUDisposeStyle(styles[1]);
}
