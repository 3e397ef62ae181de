// Quirepane's window descriptions load through the toolkit with the controls, signatures, ids,
// kinds and commands its pane, Mixed Media window and sheets look for, and the sheets leave room
// for one row of popups above their buttons.
#include "ToolkitTestSupport.h"

#include <string>
#include <vector>

using namespace toolkit_test;

namespace {

struct ControlSpec {
    // A control is found by signature and id together; the same id (101) appears under several
    // signatures.
    OSType signature;
    SInt32 id;
    OSType kind;
    UInt32 command; // 0: none
};

// One loaded window description and what it must contain.
struct WindowSpec {
    const char* file;
    const char* window;
    WindowClass windowClass;
    std::vector<ControlSpec> controls;
    // Default and cancel buttons are looked up under kMM only; 0 expects the window to report
    // none.
    SInt32 defaultButton; // 'MMui' ids; 0: none
    SInt32 cancelButton;
};

constexpr OSType kMM = fourCC("MMui");
constexpr OSType kCntl = fourCC("Cntl");

// Built once on first call and returned by reference, so every test iterates the same specs.
const std::vector<WindowSpec>& windows() {
    static const std::vector<WindowSpec> specs{
        {"PDEProject",
         "PDEMain",
         kPlainWindowClass,
         {{fourCC("User"), 101, kControlKindUserPane, 0},
          {fourCC("Box "), 102, kControlKindGroupBox, 0},
          {fourCC("Box "), 101, kControlKindGroupBox, 0},
          {kCntl, 110, kControlKindPushButton, 0},
          {kCntl, 101, kControlKindPopupButton, fourCC("MMCD")},
          {kCntl, 102, kControlKindPopupButton, fourCC("MMCD")},
          {kCntl, 103, kControlKindPopupButton, fourCC("MMCD")},
          {fourCC("Ttle"), 101, kControlKindStaticText, 0},
          {fourCC("Ttle"), 102, kControlKindStaticText, 0},
          {fourCC("Ttle"), 103, kControlKindStaticText, 0},
          {kCntl, 104, kControlKindPopupButton, fourCC("MMCD")},
          {kCntl, 105, kControlKindPopupButton, fourCC("MMCD")},
          {kCntl, 106, kControlKindPopupButton, fourCC("MMCD")},
          {kCntl, 107, kControlKindPopupButton, fourCC("MMCD")},
          {kCntl, 108, kControlKindPopupButton, fourCC("MMCD")}},
         0,
         0},
        {"MMMainWindow",
         "Mixed Media",
         kMovableModalWindowClass,
         {{kMM, 300, kControlKindEditUnicodeText, 0},
          {kMM, 301, kControlKindCheckBox, 0},
          {kMM, 302, kControlKindPushButton, 0},
          {kMM, 303, kControlKindPushButton, 0},
          {kMM, 304, kControlKindPushButton, 0},
          {kMM, 305, kControlKindPushButton, 0},
          {kMM, 306, kControlKindPushButton, 0},
          {kMM, 307, kControlKindDataBrowser, 0},
          {kMM, 308, kControlKindPushButton, kHICommandOK},
          {kMM, 309, kControlKindPushButton, kHICommandCancel}},
         308,
         309},
        {"MMPageRange",
         "Page Range",
         kSheetWindowClass,
         {{kMM, 342, kControlKindUserPane, 0},
          {kMM, 343, kControlKindEditUnicodeText, 0},
          {kMM, 340, kControlKindPushButton, fourCC("clos")},
          {kMM, 341, kControlKindPushButton, fourCC("save")},
          {kMM, 347, kControlKindPushButton, fourCC("mod ")}},
         341,
         340},
        {"MMBlank",
         "Insert Blank",
         kSheetWindowClass,
         {{kMM, 351, kControlKindRadioGroup, 0},
          {kMM, 352, kControlKindRadioGroup, 0},
          {kMM, 353, kControlKindEditUnicodeText, 0},
          {kMM, 354, kControlKindUserPane, 0},
          {kMM, 355, kControlKindPushButton, fourCC("clos")},
          {kMM, 356, kControlKindPushButton, fourCC("save")},
          {kMM, 357, kControlKindPushButton, fourCC("mod ")}},
         356,
         355},
        {"MMCoverSheet",
         "Cover Media",
         kSheetWindowClass,
         {{kMM, 320, kControlKindCheckBox, 0},
          {kMM, 321, kControlKindCheckBox, 0},
          {kMM, 322, kControlKindCheckBox, 0},
          {kMM, 323, kControlKindUserPane, 0},
          {kMM, 324, kControlKindUserPane, 0},
          {kMM, 325, kControlKindPushButton, fourCC("save")},
          {kMM, 326, kControlKindPushButton, kHICommandCancel}},
         325,
         326},
    };
    return specs;
}

std::string resource(const char* file) {
    // VYR_SOURCE_DIR comes from the build; the description name gets the ".nib.plist" suffix
    // appended.
    return std::string(VYR_SOURCE_DIR) + "/plugins/quirepane/resources/" + file + ".nib.plist";
}

// The window of a description, loaded as the plug-in loads it; disposed of with the holder.
struct LoadedWindow {
    IBNibRef nib = nullptr;
    WindowRef window = nullptr;
    // Failures are EXPECTs, so the object is always built. A failed load leaves window nullptr,
    // which callers then check with ASSERT_NE.
    LoadedWindow(const char* file, const char* name) {
        EXPECT_EQ(_CreateNibReferenceWithURL(fileURL(resource(file)).get(), &nib), noErr)
            << text(CFRef<CFStringRef>(_CopyNibLoadError()).get());
        EXPECT_EQ(CreateWindowFromNib(nib, cf(name).get(), &window), noErr);
    }
    // Only a created window is disposed of; the nib reference is disposed of either way.
    ~LoadedWindow() {
        if (window != nullptr) {
            DisposeWindow(window);
        }
        DisposeNibReference(nib);
    }
};

// Looks up by kMM only, so it serves the Mixed Media windows and sheets, not the pane.
Rect boundsOf(WindowRef w, SInt32 id) {
    Rect r{};
    GetControlBounds(controlByID(w, kMM, id), &r);
    return r;
}

} // namespace

TEST(MixedMediaWindowsTest, EachDescriptionHasItsWindowAndControls) {
    for (const WindowSpec& spec : windows()) {
        SCOPED_TRACE(spec.file);
        LoadedWindow loaded(spec.file, spec.window);
        ASSERT_NE(loaded.window, nullptr);
        WindowClass cls = 0;
        GetWindowClass(loaded.window, &cls);
        EXPECT_EQ(cls, spec.windowClass);
        for (const ControlSpec& c : spec.controls) {
            SCOPED_TRACE(c.id);
            // The ASSERT ends only the current spec's checks; LoadedWindow still disposes of the
            // window.
            ControlRef control = controlByID(loaded.window, c.signature, c.id);
            ASSERT_NE(control, nullptr);
            ControlKind kind{};
            GetControlKind(control, &kind);
            EXPECT_EQ(kind.kind, c.kind);
            UInt32 command = 0;
            // command stays 0 if no ID is set, matching the 0 used in specs for no command.
            GetControlCommandID(control, &command);
            EXPECT_EQ(command, c.command);
        }
        ControlRef defaultButton = nullptr, cancelButton = nullptr;
        GetWindowDefaultButton(loaded.window, &defaultButton);
        GetWindowCancelButton(loaded.window, &cancelButton);
        // An id of 0 expects nullptr; otherwise the button must be the very control with that kMM
        // id.
        EXPECT_EQ(defaultButton, spec.defaultButton
                                     ? controlByID(loaded.window, kMM, spec.defaultButton)
                                     : nullptr);
        EXPECT_EQ(cancelButton,
                  spec.cancelButton ? controlByID(loaded.window, kMM, spec.cancelButton) : nullptr);
    }
}

TEST(MixedMediaWindowsTest, ThePaneNestsItsControlsInTheUserPane) {
    LoadedWindow loaded("PDEProject", "PDEMain");
    ASSERT_NE(loaded.window, nullptr);
    // Every control of the pane lies in 'User' 101, so that embedding it takes them all; the
    // hits of the popups and the button pass 'Box ' 102 on their way up.
    ControlRef user = controlByID(loaded.window, fourCC("User"), 101);
    ControlRef box = controlByID(loaded.window, fourCC("Box "), 102);
    for (SInt32 id : {101, 102, 103, 104, 105, 106, 107, 108, 110}) {
        SCOPED_TRACE(id);
        ControlRef c = controlByID(loaded.window, kCntl, id);
        bool inBox = false, inUser = false;
        // Walks up the superclasses until a null parent or an error, noting whether box and user
        // lie on the path.
        for (ControlRef p = c; p != nullptr;) {
            inBox = inBox || p == box;
            inUser = inUser || p == user;
            if (GetSuperControl(p, &p) != noErr) {
                break;
            }
        }
        EXPECT_TRUE(inBox && inUser);
        // The further-feature popups are shown only when used; none starts with menu items.
        EXPECT_EQ(IsControlVisible(c), id <= 103 || id == 110);
        // 110 is the push button and has no popup menu to check.
        if (id != 110) {
            ASSERT_NE(GetControlPopupMenuHandle(c), nullptr);
            EXPECT_EQ(CountMenuItems(GetControlPopupMenuHandle(c)), 0);
        }
    }
    Rect r{};
    GetControlBounds(user, &r);
    // The user pane must be exactly 525 pixels wide.
    EXPECT_EQ(r.right - r.left, 525);
}

TEST(MixedMediaWindowsTest, TheListStartsWithItsPlaceholderColumn) {
    LoadedWindow loaded("MMMainWindow", "Mixed Media");
    ASSERT_NE(loaded.window, nullptr);
    ControlRef list = controlByID(loaded.window, kMM, 307);
    UInt32 count = 0;
    // The list starts with exactly one column, 'dumy', and removing it leaves none.
    ASSERT_EQ(GetDataBrowserTableViewColumnCount(list, &count), noErr);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(RemoveDataBrowserTableViewColumn(list, fourCC("dumy")), noErr);
    GetDataBrowserTableViewColumnCount(list, &count);
    EXPECT_EQ(count, 0u);
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(loaded.window, &title);
    EXPECT_EQ(text(title), "Mixed Media");
    // The title was copied, so the test releases it.
    CFRelease(title);
}

// A sheet's first popup goes 30 pixels below the top of its pane plus the popup offset, 20
// pixels high; with one popup the sheet does not grow, so that row must lie inside the pane and
// above everything under it.
TEST(MixedMediaWindowsTest, OneRowOfPopupsFitsAboveTheButtons) {
    struct Case {
        const char* file;
        const char* window;
        SInt32 pane;
        SInt16 popupOffset;
        std::vector<SInt32> below; // controls that must lie under the first row
    };
    // Each row is one pane. Cover Media has two panes and so appears twice, each with its own list
    // of controls below it.
    const Case cases[] = {
        {"MMPageRange", "Page Range", 342, 50, {340, 341, 347}},
        {"MMBlank", "Insert Blank", 354, 0, {355, 356, 357}},
        {"MMCoverSheet", "Cover Media", 323, 0, {322, 324, 325, 326}},
        {"MMCoverSheet", "Cover Media", 324, 0, {325, 326}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.pane));
        LoadedWindow loaded(c.file, c.window);
        ASSERT_NE(loaded.window, nullptr);
        const Rect pane = boundsOf(loaded.window, c.pane);
        // For Page Range, offset 50 puts the row top at pane.top + 80 and its bottom at pane.top +
        // 100. With offset 0 the row spans pane.top + 30 to pane.top + 50.
        const SInt16 rowTop = pane.top + c.popupOffset + 30;
        const SInt16 rowBottom = rowTop + 20;
        EXPECT_LE(rowBottom, pane.bottom);
        for (SInt32 id : c.below) {
            EXPECT_GE(boundsOf(loaded.window, id).top, rowBottom) << id;
        }
        // The page-range field lies above the popups.
        if (c.pane == 342) {
            // Only the Page Range pane has the field 343, which must end by the row's top.
            EXPECT_LE(boundsOf(loaded.window, 343).bottom, rowTop);
        }
        Rect content{};
        GetWindowBounds(loaded.window, kWindowContentRgn, &content);
        for (SInt32 id : c.below) {
            // Control bounds are local to the window, so each control's bottom is compared with
            // the content height, not the content's bottom.
            EXPECT_LE(boundsOf(loaded.window, id).bottom, content.bottom - content.top) << id;
        }
    }
}

TEST(MixedMediaWindowsTest, TheBlankSheetGroupsStartAtPageNumberAndBefore) {
    LoadedWindow loaded("MMBlank", "Insert Blank");
    ASSERT_NE(loaded.window, nullptr);
    struct Case {
        SInt32 id;
        SInt32 value;
        SInt32 maximum;
    };
    // The position group 352 starts on 2 of 3 buttons, and group 351 on 1 of 2.
    for (Case c : {Case{352, 2, 3}, Case{351, 1, 2}}) {
        SCOPED_TRACE(c.id);
        ControlRef group = controlByID(loaded.window, kMM, c.id);
        EXPECT_EQ(GetControl32BitValue(group), c.value);
        EXPECT_EQ(GetControl32BitMaximum(group), c.maximum);
    }
    // Choosing the last page in the position group hits the group, as the sheet expects.
    ControlRef group = controlByID(loaded.window, kMM, 352);
    ControlRef last = nullptr;
    GetIndexedSubControl(group, 3, &last);
    // Clicking button 3 must set the group's value to 3, since the sheet reads the choice from the
    // group.
    _ClickControl(last, kControlRadioButtonPart, 0);
    EXPECT_EQ(GetControl32BitValue(group), 3);
}
