// The comm library's window and control helpers over the toolkit: without the adapter they find
// nothing; with it they load the panel's windows by bundle identifier and reach controls, values,
// and edit and password text.
#include <string>

#include "DialogTestSupport.h"
#include "voskan/CUtilsMac.h"
#include "voskan/CUtilsPB.h"

using namespace guardpane_test;

namespace {

constexpr OSType kSecA = FourCC("SecA");

class VoskanToolbox : public DialogTest {
protected:
    WindowRef Load(const char* name) {
        WindowRef window = nullptr;
        CFRef<CFStringRef> n(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
        mStatus = CUtilsPB::GetWindowFromNIB(
            n.get(), &window, CFSTR("com.vanta.print.pde.Guardpane"), CFSTR("Tavrel"));
        return window;
    }
    OSStatus mStatus = noErr;
};

} // namespace

TEST_F(VoskanToolbox, WithoutTheAdapterNothingIsFound) {
    SetVoskanPlatform(nullptr);
    EXPECT_EQ(Load("SecureAccessWindow"), nullptr);
    EXPECT_NE(mStatus, noErr);
}

TEST_F(VoskanToolbox, WindowsComeFromTheBundleByIdentifier) {
    struct Case {
        const char* window;
        CFStringRef bundle;
        bool found;
    };
    const Case cases[] = {
        {"SecureAccessWindow", CFSTR("com.vanta.print.pde.Guardpane"), true},
        {"NoSuchWindow", CFSTR("com.vanta.print.pde.Guardpane"), false},
        {"SecureAccessWindow", CFSTR("com.vanta.print.pde.NoSuchBundle"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        WindowRef window = nullptr;
        CFRef<CFStringRef> n(CFStringCreateWithCString(nullptr, c.window, kCFStringEncodingUTF8));
        OSStatus status = CUtilsPB::GetWindowFromNIB(n.get(), &window, c.bundle, CFSTR("Tavrel"));
        EXPECT_EQ(status == noErr, c.found);
        EXPECT_EQ(window != nullptr, c.found);
        DisposeWindow(window);
    }
}

TEST_F(VoskanToolbox, ControlsValuesAndTexts) {
    WindowRef w = Load("SecureAccessWindow");
    ASSERT_NE(w, nullptr);
    OSStatus status = 1;
    ControlRef user = CUtilsPB::GetControlRef(kSecA, 10, w, &status);
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(user, Control(w, "SecA", 10));
    EXPECT_EQ(CUtilsPB::GetControlRef(kSecA, 99, w, &status), nullptr);
    EXPECT_NE(status, noErr);
    EXPECT_EQ(CUtilsPB::GetCtrlValue(kSecA, 99, w, nullptr), -1);

    // Edit text and password text, each through its own flag.
    EXPECT_EQ(CUtilsPB::SetTextEditFieldValue(kSecA, 10, w, CFSTR("Jürgen"), false), noErr);
    EXPECT_EQ(CUtilsPB::SetTextEditFieldValue(kSecA, 11, w, CFSTR("pw12"), true), noErr);
    Str255 text;
    EXPECT_EQ(CUtilsPB::GetTextEditFieldValue(kSecA, 10, w, text, false), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Jürgen");
    EXPECT_EQ(CUtilsPB::GetTextEditFieldValue(kSecA, 11, w, text, true), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "pw12");
    EXPECT_EQ(CUtilsPB::GetTextEditFieldValue(kSecA, 11, w, text, false), noErr);
    EXPECT_EQ(text[0], 4 * 3); // four bullets
    EXPECT_NE(CUtilsPB::GetTextEditFieldValue(kSecA, 10, w, text, true), noErr);
    DisposeWindow(w);
}

// The panel's string lists through the comm library's Resource Manager helpers: of the bundle's
// own resource map, and along the chain.
TEST_F(VoskanToolbox, StringListsOfTheBundle) {
    Str255 text;
    EXPECT_EQ(CUtilsMac::GetPString(text, 229, 2), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Optional");
    EXPECT_EQ(CUtilsMac::GetStringCount(mResFile, 228), 7);
    EXPECT_EQ(CUtilsMac::GetPString(mResFile, text, 230, 3), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]),
              "The account number is not valid.");
    EXPECT_EQ(CUtilsMac::GetPString(mResFile, text, 230, 4), resNotFound);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(CurResFile(), mResFile); // restored after each lookup
    UseResFile(kApplicationResFile);   // the program's own file holds no lists
    EXPECT_EQ(CUtilsMac::GetPString(text, 229, 2), resNotFound);
}
