// The recorded display list: shapes with the port's colours and pen, text with the fixed
// metrics, PNG images through CoreGraphics, pictures through graphics import, and user panes
// drawn into their window's port.
#include "ToolkitTestSupport.h"
#include "platform/quickdraw/QDDisplayList.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

using namespace toolkit_test;

namespace {

// Compares the four sides of two Rects field by field; Rect fields are top, left, bottom, right.
bool sameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// A port of its own, current for the test.
struct TestPort {
    // The port is created in the member initializer, before the constructor body gives it bounds
    // and makes it current.
    CGrafPtr port = CreateNewPort();
    CGrafPtr old = nullptr;
    // Default bounds are 200 high and 300 wide; QDSwapPort makes the test port current and saves
    // the previous port for the destructor.
    explicit TestPort(Rect bounds = {0, 0, 200, 300}) {
        SetPortBounds(port, &bounds);
        QDSwapPort(port, &old);
    }
    // Restores the previous port before disposal so no disposed port is left current for the next
    // test.
    ~TestPort() {
        SetPort(old);
        DisposePort(port);
    }
    // Returns a copy of what has been recorded for this port so far.
    std::vector<qd::DisplayItem> items() const { return qd::displayList(port); }
};

const RGBColor kRed{0xFFFF, 0, 0};
const RGBColor kGrey{49152, 49152, 49152};

} // namespace

// A tray-level bar as the printer-information pane draws it.
TEST(QuickDrawTest, ShapesCarryThePortState) {
    // The frame is recorded in black; insetting by 1 turns {10, 2, 27, 72} into {11, 3, 26, 71}
    // for the grey fill.
    TestPort p;
    Rect bar{10, 2, 27, 72};
    ForeColor(blackColor);
    PenSize(1, 1);
    FrameRect(&bar);
    InsetRect(&bar, 1, 1);
    RGBForeColor(&kGrey);
    PaintRect(&bar);
    ForeColor(redColor);
    // MoveTo only moves the pen and records nothing, so LineTo adds the single line item from (3,
    // 14) to (70, 14) in the red fore colour.
    MoveTo(3, 14);
    LineTo(70, 14);
    RGBBackColor(&kGrey);
    // EraseRect records the background colour, not the fore colour, which is why the back colour
    // is set to grey first.
    EraseRect(&bar);

    auto items = p.items();
    // Four items, one per drawing call, each carrying the colour current when it was made.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].op, qd::Op::frameRect);
    EXPECT_TRUE(sameRect(items[0].rect, Rect{10, 2, 27, 72}));
    EXPECT_EQ(items[0].color.red, 0);
    EXPECT_EQ(items[1].op, qd::Op::paintRect);
    EXPECT_TRUE(sameRect(items[1].rect, Rect{11, 3, 26, 71}));
    EXPECT_EQ(items[1].color.green, kGrey.green);
    EXPECT_EQ(items[2].op, qd::Op::line);
    EXPECT_EQ(items[2].from.h, 3);
    EXPECT_EQ(items[2].to.h, 70);
    EXPECT_EQ(items[2].to.v, 14);
    EXPECT_EQ(items[2].color.red, kRed.red);
    EXPECT_EQ(items[3].op, qd::Op::eraseRect);
    EXPECT_EQ(items[3].color.blue, kGrey.blue); // the background colour
    qd::clearDisplayList(p.port);
    EXPECT_TRUE(p.items().empty());

    // Without a current port nothing is drawn, and nothing breaks.
    SetPort(nullptr);
    // After SetPort(nullptr) there is no current port, so the paint is dropped and the test port's
    // list stays empty.
    PaintRect(&bar);
    EXPECT_TRUE(p.items().empty());
}

// All four cases agree with an advance of (size + 1) / 2 per character, one more when bold, and
// size 0 taken as 12: six characters at 13 points give 6 × 7 = 42.
TEST(QuickDrawTest, TextMetricsAreFixed) {
    struct Case {
        SInt16 size;
        Style face;
        const char* text;
        SInt16 width;
    };
    const Case cases[] = {
        {10, bold, "10", 12}, // (10 + 1) / 2 + 1 per character
        {13, normal, "Tray 1", 42},
        {0, normal, "abc", 18},                // size 0: 12 points
        {11, normal, "\xC3\xA9t\xC3\xA9", 18}, // UTF-8: three characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets a fresh port so the list holds only its own text item.
        TestPort p;
        TextSize(c.size);
        TextFace(c.face);
        Str255 s;
        // Builds a Pascal string, length byte then bytes; the length counts bytes while the width
        // counts characters.
        s[0] = static_cast<unsigned char>(std::strlen(c.text));
        std::memcpy(s + 1, c.text, s[0]);
        EXPECT_EQ(StringWidth(s), c.width);
        MoveTo(95, 40);
        DrawString(s);
        Point pen;
        GetPen(&pen);
        // DrawString advances the pen by exactly the StringWidth result.
        EXPECT_EQ(pen.h, 95 + c.width);
        auto items = p.items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].text, c.text);
        FontInfo fi;
        GetFontInfo(&fi);
        // The text item's rect runs from the ascent above the baseline at 40 to the descent below
        // it, and across the full advance from the pen start.
        EXPECT_TRUE(sameRect(items[0].rect, Rect{static_cast<SInt16>(40 - fi.ascent), 95,
                                                 static_cast<SInt16>(40 + fi.descent),
                                                 static_cast<SInt16>(95 + c.width)}));
    }
    // The same advance as the theme's metrics for the system font (13 points).
    Point dims{0, 0};
    GetThemeTextDimensions(CFSTR("Tray 1"), kThemeSystemFont, kThemeStateActive, false, &dims,
                           nullptr);
    EXPECT_EQ(dims.h, 42);
}

// PNG drawing as the control utilities do it: a context over the port, the vertical axis
// flipped to QuickDraw's, the image drawn into the control's bounds.
TEST(QuickDrawTest, PNGImagesThroughCoreGraphics) {
    // The port is 200 high, and both the flip below and the expected rect depend on that height.
    TestPort p(Rect{0, 0, 200, 300});
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(fixturePath("arrow.png").c_str());
    ASSERT_NE(provider, nullptr);
    CGImageRef image =
        CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    ASSERT_NE(image, nullptr);
    // The image is 3 by 2 pixels, yet each draw is recorded at the rect's size, not the image's.
    EXPECT_EQ(CGImageGetWidth(image), 3u);
    EXPECT_EQ(CGImageGetHeight(image), 2u);

    CGContextRef ctx = nullptr;
    // QDBeginCGContext opens a context over the port; QDEndCGContext closes it and sets the
    // reference back to null.
    ASSERT_EQ(QDBeginCGContext(p.port, &ctx), noErr);
    // Plain CoreGraphics space: y counts up from the port's bottom.
    CGContextDrawImage(ctx, CGRectMake(10, 150, 30, 20), image);
    // Flipped to QuickDraw's orientation.
    CGContextSaveGState(ctx);
    // Translating by the port height and scaling y by -1 maps CoreGraphics y onto QuickDraw's, so
    // a rect at y 30 that is 20 high covers QuickDraw rows 30 to 50.
    CGContextTranslateCTM(ctx, 0, 200);
    CGContextScaleCTM(ctx, 1, -1);
    CGContextDrawImage(ctx, CGRectMake(10, 30, 30, 20), image);
    CGContextRestoreGState(ctx);
    ASSERT_EQ(QDEndCGContext(p.port, &ctx), noErr);
    EXPECT_EQ(ctx, nullptr);
    CGImageRelease(image);

    auto items = p.items();
    ASSERT_EQ(items.size(), 2u);
    for (const auto& item : items) {
        EXPECT_EQ(item.op, qd::Op::image);
        EXPECT_EQ(item.image, "arrow.png");
        // Both draws land on the same QuickDraw rect: unflipped, y 150 and height 20 in a 200-high
        // port give top 200 − 150 − 20 = 30 and bottom 50, and x 10 with width 30 gives left 10,
        // right 40; only the flipped flag tells them apart.
        EXPECT_TRUE(sameRect(item.rect, Rect{30, 10, 50, 40}));
    }
    EXPECT_FALSE(items[0].flipped);
    EXPECT_TRUE(items[1].flipped);
}

TEST(QuickDrawTest, OnlyWellFormedPNGsLoad) {
    std::vector<UInt8> good;
    {
        // Reads the fixture's bytes once so each case can change a copy.
        FILE* f = std::fopen(fixturePath("arrow.png").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        int c;
        while ((c = std::fgetc(f)) != EOF) {
            good.push_back(static_cast<UInt8>(c));
        }
        std::fclose(f);
    }
    struct Case {
        const char* name;
        size_t offset; // the byte changed, or the length kept when truncating
        int value;     // -1: truncate
        bool loads;
    };
    // Each case overwrites one byte at offset, or with value -1 keeps only the first offset bytes;
    // only the case named as written is expected to load.
    const Case cases[] = {
        {"as written", 0, 0x89, true},
        {"bad signature", 1, 'Q', false},
        {"header CRC damaged", 30, 0x00, false},
        {"truncated header", 20, -1, false},
    };
    char path[] = "/tmp/quickdraw_png_XXXXXX";
    // mkstemp creates a unique file and returns an open descriptor, closed at once; the path is
    // rewritten with fopen for each case and removed after the loop.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UInt8> bytes = good;
        if (c.value < 0) {
            bytes.resize(c.offset);
        } else {
            bytes[c.offset] = static_cast<UInt8>(c.value);
        }
        FILE* f = std::fopen(path, "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        CGDataProviderRef provider = CGDataProviderCreateWithFilename(path);
        ASSERT_NE(provider, nullptr);
        // Damage shows at image creation, not when the provider opens the file: a provider is
        // asserted for each case and only the image result varies.
        CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, 0);
        EXPECT_EQ(image != nullptr, c.loads);
        CGImageRelease(image);
        CGDataProviderRelease(provider);
    }
    std::remove(path);
    // A path that does not exist yields no provider at all.
    EXPECT_EQ(CGDataProviderCreateWithFilename("/nonexistent/arrow.png"), nullptr);
}

// Pictures placed by their natural size and drawn with the importer's graphics mode.
TEST(QuickDrawTest, GraphicsImportOfPictures) {
    struct Case {
        const char* file;
        OSErr expected;
        Rect natural;
    };
    const Case cases[] = {
        {"page.tif", noErr, {0, 0, 5, 4}},
        {"arrow.png", noErr, {0, 0, 2, 3}},
        {"Fixture.plugin/Contents/Info.plist", cantFindHandler, {}},
        {"missing.tif", fnfErr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TestPort p;
        // The data reference is a handle holding a NUL-terminated file URL, hence the extra byte
        // in its size.
        std::string url = "file://" + fixturePath(c.file);
        Handle ref = NewHandle(static_cast<Size>(url.size() + 1));
        std::memcpy(*ref, url.c_str(), url.size() + 1);
        GraphicsImportComponent gi = nullptr;
        // A file no importer handles gives cantFindHandler and a missing file gives fnfErr, and in
        // both cases the component stays null.
        ASSERT_EQ(GetGraphicsImporterForDataRef(ref, URLDataHandlerSubType, &gi), c.expected);
        DisposeHandle(ref);
        if (c.expected != noErr) {
            EXPECT_EQ(gi, nullptr);
            continue;
        }
        Rect natural;
        ASSERT_EQ(GraphicsImportGetNaturalBounds(gi, &natural), noErr);
        EXPECT_TRUE(sameRect(natural, c.natural));
        // Placed at left 100, top 20 at natural size: page.tif's {0, 0, 5, 4} becomes {20, 100,
        // 25, 104}.
        Rect at{20, 100, static_cast<SInt16>(20 + natural.bottom),
                static_cast<SInt16>(100 + natural.right)};
        GraphicsImportSetGWorld(gi, p.port, nullptr);
        GraphicsImportSetBoundsRect(gi, &at);
        GraphicsImportSetGraphicsMode(gi, graphicsModeStraightAlpha, nullptr);
        ASSERT_EQ(GraphicsImportDraw(gi), noErr);
        EXPECT_EQ(CloseComponent(gi), noErr);
        // A closed instance is refused with badComponentInstance, while the draw made before
        // closing stays recorded.
        EXPECT_EQ(GraphicsImportDraw(gi), badComponentInstance);
        auto items = p.items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].image, c.file);
        EXPECT_EQ(items[0].graphicsMode, graphicsModeStraightAlpha);
        EXPECT_TRUE(sameRect(items[0].rect, at));
    }
}

// A user pane's draw procedure runs with its window's port current when the pane is drawn.
TEST(QuickDrawTest, UserPaneDrawsIntoItsWindowsPort) {
    TestWindow w;
    Rect r{10, 10, 60, 110};
    ControlRef pane = nullptr;
    ASSERT_EQ(CreateUserPaneControl(w, &r, 0, &pane), noErr);
    // The procedure paints the control's bounds into whatever port is current, so finding that
    // rect in the window's list shows the window port was current.
    ControlUserPaneDrawUPP draw = NewControlUserPaneDrawUPP([](ControlRef c, SInt16) {
        Rect bounds;
        GetControlBounds(c, &bounds);
        PaintRect(&bounds);
    });
    ASSERT_EQ(SetControlData(pane, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof draw,
                             &draw),
              noErr);
    CGrafPtr before = nullptr;
    GetPort(&before);
    // Draw1Control draws the pane once; after HideControl, DrawControls skips it, which leaves
    // exactly one item.
    Draw1Control(pane);
    HideControl(pane);
    DrawControls(w); // hidden: not drawn
    GrafPtr after = nullptr;
    GetPort(&after);
    // Drawing switches to the window port and back, so the current port afterwards is the one from
    // before.
    EXPECT_EQ(after, before);
    auto items = qd::displayList(GetWindowPort(w));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(sameRect(items[0].rect, r));
}

// A static text draws its text in its font style: the style's font, size, face and colour, the
// system font at 13 points when it names none; a hidden one draws nothing.
TEST(QuickDrawTest, StaticTextDrawsInItsFontStyle) {
    TestWindow w;
    Rect r{10, 10, 30, 110};
    ControlRef plain = nullptr, styled = nullptr, hidden = nullptr;
    ASSERT_EQ(CreateStaticTextControl(w, &r, CFSTR("Plain"), nullptr, &plain), noErr);
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseForeColorMask;
    style.font = kControlFontSmallSystemFont;
    style.foreColor = RGBColor{65535, 0, 0};
    ASSERT_EQ(CreateStaticTextControl(w, &r, CFSTR("Small"), &style, &styled), noErr);
    // Adding the size and face masks to the same record gives the third control 8-point bold while
    // keeping the small font and red colour.
    style.flags |= kControlUseSizeMask | kControlUseFaceMask;
    style.size = 8;
    style.style = bold;
    ASSERT_EQ(CreateStaticTextControl(w, &r, CFSTR("Eight"), &style, &hidden), noErr);
    // Hidden during DrawControls and drawn afterwards by Draw1Control once shown, so it is the
    // last of the three items.
    HideControl(hidden);
    DrawControls(w);
    ShowControl(hidden);
    Draw1Control(hidden);
    auto items = qd::displayList(GetWindowPort(w));
    ASSERT_EQ(items.size(), 3u);
    // Plain has no style, so it gets the big system font at 13 in black; Small sets no size, and
    // its 11 comes from the small system font.
    const struct {
        const char* text;
        SInt16 font, size;
        Style face;
        UInt16 red;
    } expected[] = {{"Plain", kControlFontBigSystemFont, 13, normal, 0},
                    {"Small", kControlFontSmallSystemFont, 11, normal, 65535},
                    {"Eight", kControlFontSmallSystemFont, 8, bold, 65535}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].op, qd::Op::text);
        EXPECT_EQ(items[i].text, expected[i].text);
        EXPECT_EQ(items[i].font, expected[i].font) << i;
        EXPECT_EQ(items[i].size, expected[i].size) << i;
        EXPECT_EQ(items[i].face, expected[i].face) << i;
        EXPECT_EQ(items[i].color.red, expected[i].red) << i;
        EXPECT_TRUE(sameRect(items[i].rect, r));
    }
}

// The flow-diagram panes' plain fill: the theme pen is recorded with its brush.
TEST(QuickDrawTest, ThemePenAndTextBox) {
    TestPort p;
    Rect r{0, 0, 10, 40};
    // The brush 19 set here is recorded on the paint that follows.
    ASSERT_EQ(SetThemePen(19, 16, true), noErr);
    PaintRect(&r);
    // The emphasized system font is drawn as 13-point bold.
    ASSERT_EQ(DrawThemeTextBox(CFSTR("Toner Levels"), kThemeEmphasizedSystemFont, kThemeStateActive,
                               false, &r, teFlushLeft, nullptr),
              noErr);
    auto items = p.items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].themeBrush, 19);
    EXPECT_EQ(items[1].text, "Toner Levels");
    EXPECT_EQ(items[1].size, 13);
    EXPECT_EQ(items[1].face, bold);
    // A theme font number the call does not accept is refused with paramErr.
    EXPECT_EQ(DrawThemeTextBox(CFSTR("x"), 999, kThemeStateActive, false, &r, 0, nullptr),
              paramErr);
}

TEST(QuickDrawTest, TruncateThemeText) {
    struct Case {
        const char* text;
        SInt16 width; // small system font: 6 pixels a character
        TruncCode where;
        const char* expected;
        bool truncated;
    };
    // At 6 pixels a character, 90 holds all 15 characters; 60 holds ten, so truncEnd keeps nine
    // plus the mark and truncMiddle keeps five at the start and four at the end around it; 5 holds
    // not even the mark, leaving an empty string.
    const Case cases[] = {
        {"Tray 1 (Letter)", 90, truncEnd, "Tray 1 (Letter)", false},
        {"Tray 1 (Letter)", 60, truncEnd, "Tray 1 (L\xE2\x80\xA6", true},
        {"Tray 1 (Letter)", 60, truncMiddle, "Tray \xE2\x80\xA6ter)", true},
        {"Tray 1 (Letter)", 5, truncEnd, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        CFMutableStringRef s = CFStringCreateMutableCopy(nullptr, 0, cf(c.text).get());
        // Starts at the opposite of the expected flag so the check proves the call writes it.
        Boolean truncated = !c.truncated;
        ASSERT_EQ(TruncateThemeText(s, kThemeSmallSystemFont, kThemeStateActive, c.width, c.where,
                                    &truncated),
                  noErr);
        EXPECT_EQ(text(s), c.expected);
        EXPECT_EQ(truncated != 0, c.truncated);
        CFRelease(s);
    }
}
