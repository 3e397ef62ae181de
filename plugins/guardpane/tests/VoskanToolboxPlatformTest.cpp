// The comm library's window and control helpers over the toolkit: without the adapter they find
// nothing; with it they load the panel's windows by bundle identifier and reach controls, values,
// and edit and password text.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "DialogTestSupport.h"
#include "platform/quickdraw/QDDisplayList.h"
#include "voskan/CMP.h"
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

// The toolkit's resource files behind the comm library's by-file and write members: a file
// named by an FSSpec has no resources on Linux, and the bundles' maps are read-only.
TEST_F(VoskanToolbox, ResourceFilesAreTheToolkits) {
    const std::string path = std::string(VYR_GUARDPANE_TEST_BUNDLE) + "/Contents/Info.plist";
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    FSSpec spec{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
    CurResFile(); // clears ResError
    EXPECT_EQ(CMP::FSpOpenResFile(spec, 1), -1);
    EXPECT_EQ(ResError(), resFNotFound) << "the toolkit was asked";
    Str255 text;
    EXPECT_EQ(CUtilsMac::GetPString(spec, text, 229, 2), resNotFound);

    const char data[] = "x";
    EXPECT_EQ(CUtilsMac::WriteLocalRes(mResFile, CUtilsMac::kStringListType, 5000, data, 1),
              addResFailed);
    EXPECT_EQ(CUtilsMac::DeleteRes(mResFile, CUtilsMac::kStringListType, 229), rmvResFailed);
    EXPECT_EQ(CUtilsMac::DeleteRes(mResFile, CUtilsMac::kStringListType, 5000), resNotFound);
    EXPECT_EQ(CMP::UpdateResFile(mResFile), noErr);
    EXPECT_EQ(CMP::UpdateResFile(999), resFNotFound);
    EXPECT_EQ(CUtilsMac::GetPString(mResFile, text, 229, 2), noErr) << "the map is unchanged";
}

// Rotated text is drawn by the toolkit, in the port's size and face, about the pen.
TEST_F(VoskanToolbox, RotatedStringIsOneRotatedLineAtThePen) {
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    TextSize(10);   // 5 wide, 10 + 3 high
    TextFace(bold); // one more wide
    MoveTo(50, 40);
    const unsigned char text[] = "\x05"
                                 "Caf\x8E!"; // Mac Roman e-acute
    CUtilsMac::DrawRotatedString(text, 90);  // clockwise: the line runs down the screen
    auto items = qd::displayList(port);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, "Café!");
    EXPECT_EQ(items[0].angle, -90.0);
    EXPECT_EQ(items[0].size, 10);
    EXPECT_EQ(items[0].face, bold);
    EXPECT_EQ(items[0].from.h, 50);
    EXPECT_EQ(items[0].from.v, 40);
    const Rect& r = items[0].rect; // 30 long downward, ascent to the right
    EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}),
              (std::vector<int>{40, 47, 70, 60}));
    Point pen;
    GetPen(&pen);
    EXPECT_EQ(pen.h, 50);
    EXPECT_EQ(pen.v, 40);

    qd::clearDisplayList(port);
    const unsigned char empty[] = {0};
    CUtilsMac::DrawRotatedString(empty, 45);
    SetVoskanPlatform(nullptr);
    CUtilsMac::DrawRotatedString(text, 45);
    EXPECT_TRUE(qd::displayList(port).empty()) << "nothing to draw, and no toolkit";
    SetPort(nullptr);
    DisposePort(port);
}

// Threaded: the comm library's calls from other threads run on the main thread.
class ThreadedVoskanToolbox : public VoskanToolbox {};

TEST_F(ThreadedVoskanToolbox, OtherThreadsCallsRunOnTheMainThread) {
    EXPECT_FALSE(CMP::IsPreemptive());
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> finished{false};
    bool preemptive = false;
    std::thread::id ranOn;
    OSErr status = -1;
    Str255 text{};
    std::thread worker([&] {
        preemptive = CMP::IsPreemptive();
        CMP::Run([&] { ranOn = std::this_thread::get_id(); });
        status = CUtilsMac::GetPString(text, 229, 2);
        finished = true;
    });
    while (!finished) {
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true);
    }
    worker.join();
    EXPECT_TRUE(preemptive);
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Optional");
}
