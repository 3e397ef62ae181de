// String-list lookup and the window/control helpers, over a fake platform.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "voskan/CUtilsMac.h"
#include "voskan/CUtilsPB.h"

#include "voskan/tests/FakeVoskanPlatform.h"

namespace {

using namespace voskantest;

constexpr ResType kSTR = CUtilsMac::kStringListType;

std::string Text(const Str255& s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

using CUtilsMacTest = WithFakePlatform;

TEST_F(CUtilsMacTest, GetPStringLooksInTheGivenFileAndRestoresTheCurrentOne) {
    // File 7 and file 1 both hold list 231 with different strings, so a lookup in the wrong file
    // would show.
    platform.resources[{7, kSTR, 231}] = StringList({"Job Options", "Second"});
    platform.resources[{1, kSTR, 231}] = StringList({"from another file"});
    // File 1 is current, so each call has to switch to file 7 and then back to file 1.
    platform.current = 1;

    struct {
        SInt16 file, id, index;
        OSErr status;
        const char* text;
    } const cases[] = {
        {7, 231, 1, noErr, "Job Options"}, {7, 231, 2, noErr, "Second"},
        {7, 231, 3, resNotFound, ""},                                    // beyond the count
        {7, 231, 0, resNotFound, ""},      {7, 232, 1, resNotFound, ""}, // no such resource
        {-1, 231, 1, resNotFound, ""},
    };
    for (const auto& c : cases) {
        Str255 out;
        // Filling with 'x' makes any output that is not set show up as a nonzero length or stray
        // text.
        memset(out, 'x', sizeof out);
        EXPECT_EQ(CUtilsMac::GetPString(c.file, out, c.id, c.index), c.status)
            << c.file << "/" << c.id << "/" << c.index;
        // On every failure the output is the empty Pascal string.
        EXPECT_EQ(Text(out), c.text);
        EXPECT_EQ(platform.current, 1);
    }
    // The count comes from the list's count word. A missing list counts 0.
    EXPECT_EQ(CUtilsMac::GetStringCount(7, 231), 2);
    EXPECT_EQ(CUtilsMac::GetStringCount(7, 999), 0);
}

TEST_F(CUtilsMacTest, AStringListShorterThanItsCountIsNotReadPastItsEnd) {
    // The count word says 3 but only two strings follow, so index 3 must fail rather than read
    // past the data.
    std::vector<UInt8> cut = StringList({"one", "two"}, 3);
    platform.resources[{7, kSTR, 228}] = cut;
    // The second string's length byte now claims one byte more than is left.
    cut.resize(cut.size() - 1); // the second string loses its last byte
    platform.resources[{7, kSTR, 229}] = cut;

    Str255 out;
    EXPECT_EQ(CUtilsMac::GetPString(7, out, 228, 3), resNotFound);
    EXPECT_EQ(CUtilsMac::GetPString(7, out, 229, 2), resNotFound);
    // The first string is intact and still reads.
    EXPECT_EQ(CUtilsMac::GetPString(7, out, 229, 1), noErr);
    EXPECT_EQ(Text(out), "one");
}

// A plain TEST installs no platform, so lookups fail and the output is emptied.
TEST(CUtilsMacDefault, WithoutAPlatformThereAreNoResources) {
    Str255 out;
    EXPECT_EQ(CUtilsMac::GetPString(3, out, 231, 1), resNotFound);
    EXPECT_EQ(out[0], 0);
}

constexpr OSType kSecA = 0x53656341; // 'SecA'
constexpr OSType kOther = 0x4F746872;

class CUtilsPBTest : public WithFakePlatform {
protected:
    void SetUp() override {
        WithFakePlatform::SetUp();
        platform.windows.resize(1);
        auto& controls = platform.windows[0].controls;
        // Positions 0-3 hold kSecA ids 1-4. Position 4 holds the other signature with id 2 and
        // value 1. Position 5 holds kSecA id 10 with text and password.
        for (SInt32 id = 1; id <= 4; ++id)
            controls.push_back({kSecA, id, 0, "", ""});
        controls.push_back({kOther, 2, 1, "", ""});
        controls.push_back({kSecA, 10, 0, "user", "secret"});
        // The window handle is the address of the fake window.
        window = FakePlatform::Ref(&platform.windows[0]);
    }
    // Indexes controls by position, not by id.
    FakePlatform::Control& At(size_t i) { return platform.windows[0].controls[i]; }

    WindowRef window = nullptr;
};

TEST_F(CUtilsPBTest, ControlValuesByIdentifier) {
    OSStatus status = 1;
    // A missing control gives -1 and kVoskanNoControl in the status.
    EXPECT_EQ(CUtilsPB::GetCtrlValue(kSecA, 99, window, &status), -1);
    EXPECT_EQ(status, kVoskanNoControl);
    EXPECT_EQ(CUtilsPB::SetCtrlValue(kSecA, 3, window, 5), noErr);
    EXPECT_EQ(CUtilsPB::GetCtrlValue(kSecA, 3, window, &status), 5);
    EXPECT_EQ(status, noErr);
    // A null window gives a null control.
    EXPECT_EQ(CUtilsPB::GetControlRef(kSecA, 1, nullptr, &status), nullptr);
}

TEST_F(CUtilsPBTest, RadioGroups) {
    SInt32 selected = 0;
    // With no button on, the result is -1.
    CUtilsPB::GetSelectedGroupRadioButtonID(&selected, 1, 4, kSecA, window);
    EXPECT_EQ(selected, -1);

    At(0).value = 1;
    At(2).value = 1;
    // With ids 1 and 3 both on, the result is 3.
    CUtilsPB::GetSelectedGroupRadioButtonID(&selected, 1, 4, kSecA, window);
    EXPECT_EQ(selected, 3);

    // Turns id 2 on and the other kSecA ids in 1-4 off. The control of the other signature that
    // also has id 2 keeps its value.
    EXPECT_EQ(CUtilsPB::SelectGroupRadioButton(window, kSecA, 2, 1, 4), noErr);
    EXPECT_EQ(At(0).value, 0);
    EXPECT_EQ(At(1).value, 1);
    EXPECT_EQ(At(2).value, 0);
    EXPECT_EQ(At(4).value, 1); // another signature is left alone
    // An id that is not present reports kVoskanNoControl.
    EXPECT_EQ(CUtilsPB::SelectGroupRadioButton(window, kSecA, 42, 1, 4), kVoskanNoControl);
}

TEST_F(CUtilsPBTest, TextFields) {
    Str255 out;
    EXPECT_EQ(CUtilsPB::GetTextEditFieldValue(kSecA, 10, window, out, false), noErr);
    EXPECT_EQ(Text(out), "user");
    // true reads the password text instead of the visible text.
    EXPECT_EQ(CUtilsPB::GetTextEditFieldValue(kSecA, 10, window, out, true), noErr);
    EXPECT_EQ(Text(out), "secret");

    // 254 ASCII bytes and a two-byte character: the character does not fit and is left out
    // whole.
    At(5).text = std::string(254, 'a') + "\xC3\xA9" + "tail";
    EXPECT_EQ(CUtilsPB::GetTextEditFieldValue(kSecA, 10, window, out, false), noErr);
    // One byte is left after 254, so the two-byte character and "tail" after it are both dropped.
    EXPECT_EQ(Text(out), std::string(254, 'a'));

    // The fake takes a CFStringRef to be a pointer to a C string.
    const char* newText = "new owner";
    EXPECT_EQ(CUtilsPB::SetTextEditFieldValue(kSecA, 10, window,
                                              reinterpret_cast<CFStringRef>(newText), false),
              noErr);
    EXPECT_EQ(At(5).text, "new owner");
    // An unknown id reports kVoskanNoControl.
    EXPECT_EQ(CUtilsPB::SetTextEditFieldValue(kSecA, 77, window, nullptr, false), kVoskanNoControl);
}

TEST_F(CUtilsPBTest, WindowFromNibReportsAFailureOnStandardError) {
    const char* name = "SecureAccessWindow";
    CFStringRef s = reinterpret_cast<CFStringRef>(name);
    WindowRef w = nullptr;
    // The fake ignores the names and hands back its first window.
    EXPECT_EQ(CUtilsPB::GetWindowFromNIB(s, &w, s, s), noErr);
    EXPECT_EQ(w, window);

    // With no windows, the fake's CreateWindowFromNib fails with -43.
    platform.windows.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(CUtilsPB::GetWindowFromNIB(s, &w, s, s), -43);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Failure loading the Nib or retrieving the Window. Err: -43\n");
    // The output window is null after the failure.
    EXPECT_EQ(w, nullptr);
}

} // namespace
