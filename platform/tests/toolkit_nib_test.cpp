// Window-description files: windows, controls, embedding and menus built from them, and the
// refusal of files that do not follow the form.
#include "ToolkitTestSupport.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace toolkit_test;

namespace {

// Each test opens the fixture bundle and the nib named "Sample" inside it. TearDown releases them
// in reverse order.
class NibTest : public ToolkitTest {
protected:
    void SetUp() override {
        CFRef<CFURLRef> url = fileURL(fixturePath("Fixture.plugin"));
        bundle_ = CFBundleCreate(nullptr, url.get());
        ASSERT_NE(bundle_, nullptr);
        ASSERT_EQ(CreateNibReferenceWithCFBundle(bundle_, cf("Sample").get(), &nib_), noErr);
    }
    void TearDown() override {
        DisposeNibReference(nib_);
        CFRelease(bundle_);
        ToolkitTest::TearDown();
    }
    CFBundleRef bundle_ = nullptr;
    IBNibRef nib_ = nullptr;
};

// Rect fields run top, left, bottom, right, so this window is 200 high and 300 wide.
const Rect kClockWindow{100, 100, 300, 400};
// The clock sits inside that window, 24 high and 190 wide.
const Rect kClockBounds{10, 10, 34, 200};

// One row of the state expected of a control in the nib's Dialog window. The control is found by
// its signature and id pair.
struct Expected {
    OSType signature;
    SInt32 id;
    OSType kind;
    Rect bounds;
    const char* title;
    SInt32 value;
    bool visible;
    SInt32 parentID; // 0 for the root control
};

} // namespace

TEST_F(NibTest, BuildsTheWindowWithItsControls) {
    WindowRef w = nullptr;
    ASSERT_EQ(CreateWindowFromNib(nib_, cf("Dialog").get(), &w), noErr);
    // A successful build leaves no load error behind.
    EXPECT_EQ(_CopyNibLoadError(), nullptr);

    WindowClass cls = 0;
    GetWindowClass(w, &cls);
    EXPECT_EQ(cls, kMovableModalWindowClass);
    Rect bounds;
    GetWindowBounds(w, kWindowContentRgn, &bounds);
    // Rect is a plain struct with no equality operator, so the fields are compared one by one. The
    // window is 200 by 400 with its top-left at (100, 50).
    EXPECT_TRUE(
        (bounds.top == 100 && bounds.left == 50 && bounds.bottom == 300 && bounds.right == 450));
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(w, &title);
    EXPECT_EQ(text(title), "Offsets");
    CFRelease(title);
    // A window built from the nib starts hidden, and showing it is left to the caller.
    EXPECT_FALSE(IsWindowVisible(w));

    // Rows with parentID 1 are embedded in the user pane whose id is 1. The parent check below
    // compares only the id number, not the signature.
    const Expected controls[] = {
        {fourCC("User"), 1, kControlKindUserPane, {10, 10, 110, 390}, "", 0, true, 0},
        {fourCC("ImSh"), 4203, kControlKindEditUnicodeText, {20, 20, 36, 80}, "", 0, true, 1},
        {fourCC("ImSh"), 4207, kControlKindLittleArrows, {18, 84, 40, 97}, "", 0, true, 1},
        {fourCC("ImSh"), 4202, kControlKindRadioGroup, {50, 20, 100, 120}, "", 2, true, 1},
        {fourCC("ImSh"),
         4201,
         kControlKindCheckBox,
         {50, 200, 66, 380},
         "Align front and back images",
         0,
         true,
         1},
        {fourCC("ImSh"), 4230, kControlKindPopupButton, {70, 200, 90, 380}, "Unit:", 2, true, 1},
        {fourCC("alrt"), 1, kControlKindStaticText, {120, 10, 136, 390}, "", 0, false, 0},
        {fourCC("ok  "), 0, kControlKindPushButton, {160, 310, 180, 390}, "OK", 0, true, 0},
    };
    ControlRef root = nullptr;
    GetRootControl(w, &root);
    for (const Expected& e : controls) {
        SCOPED_TRACE(e.id);
        ControlRef c = controlByID(w, e.signature, e.id);
        ASSERT_NE(c, nullptr);
        ControlKind kind;
        GetControlKind(c, &kind);
        EXPECT_EQ(kind.kind, e.kind);
        Rect b;
        GetControlBounds(c, &b);
        EXPECT_TRUE((b.top == e.bounds.top && b.left == e.bounds.left &&
                     b.bottom == e.bounds.bottom && b.right == e.bounds.right));
        CFStringRef t = nullptr;
        CopyControlTitleAsCFString(c, &t);
        EXPECT_EQ(text(t), e.title);
        CFRelease(t);
        EXPECT_EQ(GetControl32BitValue(c), e.value);
        EXPECT_EQ(IsControlVisible(c), e.visible);
        ControlRef parent = nullptr;
        GetSuperControl(c, &parent);
        // A control at the top level has the window's root control as its super control.
        if (e.parentID == 0) {
            EXPECT_EQ(parent, root);
        } else {
            ControlID pid{};
            GetControlID(parent, &pid);
            EXPECT_EQ(pid.id, e.parentID);
        }
    }

    ControlRef field = controlByID(w, fourCC("ImSh"), 4203);
    EXPECT_EQ(controlText(field), "1.50");
    ControlRef arrows = controlByID(w, fourCC("ImSh"), 4207);
    // The little arrows get their range, -36 to 36, from the file.
    EXPECT_EQ(GetControl32BitMinimum(arrows), -36);
    EXPECT_EQ(GetControl32BitMaximum(arrows), 36);

    // The unit group holds three radio buttons; the second is on.
    ControlRef group = controlByID(w, fourCC("ImSh"), 4202);
    UInt16 count = 0;
    CountSubControls(group, &count);
    ASSERT_EQ(count, 3);
    ControlRef inches = nullptr;
    // Subcontrol indexes start at 1, so index 2 is the second radio button. This agrees with the
    // group's value of 2 in the table.
    GetIndexedSubControl(group, 2, &inches);
    EXPECT_EQ(GetControl32BitValue(inches), 1);
    // The group's maximum equals its three buttons.
    EXPECT_EQ(GetControl32BitMaximum(group), 3);

    // The popup's menu is the file's "Units", built for it and gone with it.
    ControlRef popup = controlByID(w, fourCC("ImSh"), 4230);
    MenuRef menu = GetControlPopupMenuHandle(popup);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuID(menu), 128);
    EXPECT_EQ(CountMenuItems(menu), 3);
    EXPECT_EQ(_GetMenuItemCommand(menu, 2), fourCC("inch"));
    // Item 3 of the popup's menu is disabled.
    EXPECT_FALSE(IsMenuItemEnabled(menu, 3));

    UInt32 command = 0;
    GetControlCommandID(controlByID(w, fourCC("ImSh"), 4201), &command);
    EXPECT_EQ(command, fourCC("algn"));
    ControlRef ok = nullptr, cancel = nullptr;
    // The default and cancel buttons are assigned from the file. The "canc" button is not in the
    // table but must exist for this comparison.
    GetWindowDefaultButton(w, &ok);
    GetWindowCancelButton(w, &cancel);
    EXPECT_EQ(ok, controlByID(w, fourCC("ok  "), 0));
    EXPECT_EQ(cancel, controlByID(w, fourCC("canc"), 0));

    DisposeWindow(w);
    // The popup's menu belongs to the window, so it is no longer valid after DisposeWindow.
    EXPECT_FALSE(IsValidMenu(menu));

    // Each window made is a window of its own.
    WindowRef a = nullptr, b = nullptr;
    ASSERT_EQ(CreateWindowFromNib(nib_, cf("Sheet").get(), &a), noErr);
    ASSERT_EQ(CreateWindowFromNib(nib_, cf("Sheet").get(), &b), noErr);
    // Two windows from the same description get distinct controls, not shared ones.
    EXPECT_NE(controlByID(a, fourCC("ok  "), 0), controlByID(b, fourCC("ok  "), 0));
    DisposeWindow(a);
    DisposeWindow(b);
}

TEST_F(NibTest, MenusAndMissingObjects) {
    MenuRef menu = nullptr;
    // Built on its own, the menu belongs to the test, which disposes it below.
    ASSERT_EQ(CreateMenuFromNib(nib_, cf("Units").get(), &menu), noErr);
    CFStringRef item = nullptr;
    CopyMenuItemTextAsCFString(menu, 3, &item);
    EXPECT_EQ(text(item), "Millimetres");
    CFRelease(item);
    // Item marks: none at first, one set and taken off again; none for an item that is not there.
    CharParameter mark = checkMark;
    GetItemMark(menu, 2, &mark);
    EXPECT_EQ(mark, noMark);
    SetItemMark(menu, 2, checkMark);
    GetItemMark(menu, 2, &mark);
    EXPECT_EQ(mark, checkMark);
    SetItemMark(menu, 2, noMark);
    GetItemMark(menu, 2, &mark);
    EXPECT_EQ(mark, noMark);
    // Item 99 does not exist. Setting its mark changes nothing, and reading it reports noMark.
    SetItemMark(menu, 99, checkMark);
    GetItemMark(menu, 99, &mark);
    EXPECT_EQ(mark, noMark);
    DisposeMenu(menu);

    WindowRef w = nullptr;
    EXPECT_EQ(CreateWindowFromNib(nib_, cf("Missing").get(), &w), kIBCarbonRuntimeCantFindObject);
    EXPECT_EQ(w, nullptr);
    // A menu asked for by a window's name is not found, because lookups are made per kind of
    // object.
    EXPECT_EQ(CreateMenuFromNib(nib_, cf("Dialog").get(), &menu), kIBCarbonRuntimeCantFindObject);
    IBNibRef none = nullptr;
    EXPECT_EQ(CreateNibReferenceWithCFBundle(bundle_, cf("NoSuchFile").get(), &none),
              kIBCarbonRuntimeCantFindNibFile);
    EXPECT_EQ(none, nullptr);
}

// Files that do not follow the form are refused as a whole, with the place of the fault.
TEST(NibFileTest, MalformedDescriptionsAreRefused) {
    // Builds a minimal file: one window "W" with bounds 0, 0, 100, 100 and the given controls
    // array.
    auto window = [](const std::string& controls) {
        return "<dict><key>Windows</key><dict><key>W</key><dict><key>Bounds</key><array>"
               "<integer>0</integer><integer>0</integer><integer>100</integer><integer>100"
               "</integer></array><key>Controls</key><array>" +
               controls + "</array></dict></dict></dict>";
    };
    // One control of the given kind with 10-by-10 bounds, with extra keys appended after the
    // bounds.
    auto control = [](const std::string& kind, const std::string& more) {
        return "<dict><key>Kind</key><string>" + kind +
               "</string><key>Bounds</key><array><integer>0</integer><integer>0</integer>"
               "<integer>10</integer><integer>10</integer></array>" +
               more + "</dict>";
    };
    // A data browser's columns, each a property (digits: an integer) and more keys.
    auto columns = [](std::initializer_list<std::pair<std::string, std::string>> list) {
        std::string out = "<key>Columns</key><array>";
        for (const auto& [property, more] : list) {
            // A property made only of digits is written as an integer, anything else as a string.
            // An empty property also counts as all digits.
            const bool number = property.find_first_not_of("0123456789") == std::string::npos;
            out += "<dict><key>Property</key>" +
                   (number ? "<integer>" + property + "</integer>"
                           : "<string>" + property + "</string>") +
                   more + "</dict>";
        }
        return out + "</array>";
    };
    struct Case {
        const char* name;
        std::string body;
        OSStatus expected;
        const char* message; // a part of the reported fault
    };
    // Each failing case changes one thing in an otherwise well-formed body, and its message is
    // matched as a substring. 40000 is outside the range of a Rect's SInt16 coordinates (at most
    // 32767), "Controls 1" counts controls from 1, and property 7 is below the 1024 limit.
    const Case cases[] = {
        {"well formed", window(control("push", "")), noErr, ""},
        {"not a property list", "<dict><key>Windows</key>",
         kIBCarbonRuntimeObjectNotOfRequestedType, "not a property list"},
        {"no windows", "<dict/>", kIBCarbonRuntimeObjectNotOfRequestedType, "no Windows"},
        {"unknown top key", "<dict><key>Windws</key><dict/></dict>",
         kIBCarbonRuntimeObjectNotOfRequestedType, "unknown key \"Windws\""},
        {"three-number bounds",
         "<dict><key>Windows</key><dict><key>W</key><dict><key>Bounds</key><array><integer>0"
         "</integer><integer>0</integer><integer>1</integer></array></dict></dict></dict>",
         kIBCarbonRuntimeObjectNotOfRequestedType, "window \"W\": Bounds: not four integers"},
        {"unknown kind", window(control("butn", "")), kIBCarbonRuntimeObjectNotOfRequestedType,
         "unknown kind \"butn\""},
        {"five-letter signature",
         window(control("push", "<key>Signature</key><string>ImShX</string>")),
         kIBCarbonRuntimeObjectNotOfRequestedType, "Signature: \"ImShX\" is not four characters"},
        {"coordinate out of range",
         window("<dict><key>Kind</key><string>push</string><key>Bounds</key><array><integer>0"
                "</integer><integer>0</integer><integer>40000</integer><integer>10</integer>"
                "</array></dict>"),
         kIBCarbonRuntimeObjectNotOfRequestedType, "out of range"},
        {"push button embedding",
         window(control("push", "<key>Controls</key><array>" + control("push", "") + "</array>")),
         kIBCarbonRuntimeObjectNotOfRequestedType, "cannot embed controls"},
        {"text on a button", window(control("push", "<key>Text</key><string>x</string>")),
         kIBCarbonRuntimeObjectNotOfRequestedType, "only static and edit texts have a text"},
        {"menu not in the file", window(control("popb", "<key>Menu</key><string>Units</string>")),
         kIBCarbonRuntimeObjectNotOfRequestedType, "no menu \"Units\""},
        {"value not an integer", window(control("cbox", "<key>Value</key><real>1.5</real>")),
         kIBCarbonRuntimeObjectNotOfRequestedType, "Controls 1: Value: not an integer"},
        {"misspelt key", window(control("cbox", "<key>Titel</key><string>x</string>")),
         kIBCarbonRuntimeObjectNotOfRequestedType, "unknown key \"Titel\""},
        {"browser with columns", window(control("datb", columns({{"bNam", ""}, {"ipAd", ""}}))),
         noErr, ""},
        {"columns on a button", window(control("push", "<key>Columns</key><array/>")),
         kIBCarbonRuntimeObjectNotOfRequestedType, "only data browsers have columns"},
        {"browser's own property", window(control("datb", columns({{"7", ""}}))),
         kIBCarbonRuntimeObjectNotOfRequestedType, "Property: below 1024"},
        {"column twice", window(control("datb", columns({{"bNam", ""}, {"bNam", ""}}))),
         kIBCarbonRuntimeObjectNotOfRequestedType, "Columns 2: Property: the browser has a column"},
        {"unknown column type",
         window(control("datb", columns({{"bNam", "<key>Type</key><string>icon</string>"}}))),
         kIBCarbonRuntimeObjectNotOfRequestedType, "Type: neither"},
    };
    // mkdtemp replaces the XXXXXX in place, so dir then holds the real directory path.
    char dir[] = "/tmp/toolkit_nib_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/Case.nib.plist";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case rewrites the same file. The temporary stream is flushed and closed at the end
        // of the statement, before the load below reads the file.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                            << c.body << "</plist>\n";
        IBNibRef nib = nullptr;
        EXPECT_EQ(_CreateNibReferenceWithURL(fileURL(path).get(), &nib), c.expected);
        // The load error is taken on every case, and CFRef releases it. It must be null after a
        // successful load.
        CFRef<CFStringRef> error(_CopyNibLoadError());
        if (c.expected == noErr) {
            EXPECT_NE(nib, nullptr);
            EXPECT_EQ(error.get(), nullptr);
            DisposeNibReference(nib);
        } else {
            EXPECT_EQ(nib, nullptr);
            // On failure the full error text is printed next to the substring that was looked for.
            EXPECT_NE(text(error.get()).find(c.message), std::string::npos) << text(error.get());
        }
    }
    // The file is removed first because rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(dir);
}

// The clock control keeps the date it is given; other controls have no date.
TEST_F(NibTest, ClockControlReadsAndShowsItsDate) {
    WindowRef w = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &kClockWindow, &w), noErr);
    ControlRef clock = nullptr;
    ASSERT_EQ(CreateClockControl(w, &kClockBounds, &clock), noErr);
    LongDateRec date{};
    date.year = 2026;
    date.month = 8;
    date.day = 15;
    date.hour = 14;
    date.minute = 30;
    // The date is set on part 0 under the clock's long-date tag.
    ASSERT_EQ(SetControlData(clock, 0, kControlClockLongDateTag, sizeof date, &date), noErr);
    LongDateRec shown{};
    Size size = 0;
    ASSERT_EQ(GetControlData(clock, 0, kControlClockLongDateTag, sizeof shown, &shown, &size),
              noErr);
    // The size reported equals the whole record, so the full LongDateRec was written back. The
    // year, day and minute read back match those that were set.
    EXPECT_EQ(size, Size(sizeof shown));
    EXPECT_EQ(shown.year, 2026);
    EXPECT_EQ(shown.day, 15);
    EXPECT_EQ(shown.minute, 30);
    ControlRef button = nullptr;
    ASSERT_EQ(CreatePushButtonControl(w, &kClockBounds, nullptr, &button), noErr);
    // A push button refuses the clock's tag with errDataNotSupported. A null size pointer is
    // passed here.
    EXPECT_EQ(GetControlData(button, 0, kControlClockLongDateTag, sizeof shown, &shown, nullptr),
              errDataNotSupported);
    DisposeWindow(w);
}
