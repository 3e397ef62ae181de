// Helpers shared by the headless toolkit's tests.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/hitoolbox/Carbon.h"
#include "platform/hitoolbox/HeadlessHost.h"

#include <gtest/gtest.h>

#include <string>

namespace toolkit_test {

// Null reads as "(null)" so a failed expectation shows it rather than an empty string.
inline std::string text(CFStringRef s) {
    if (s == nullptr) {
        return "(null)";
    }
    return CFStringToUTF8(s);
}

inline CFRef<CFStringRef> cf(const char* s) {
    return CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8));
}

// Packs the four characters big-endian, first character in the high byte, so "abcd" gives
// 0x61626364. The array reference accepts only four-character literals (five bytes with the
// terminator).
inline constexpr OSType fourCC(const char (&s)[5]) {
    return (OSType(UInt8(s[0])) << 24) | (OSType(UInt8(s[1])) << 16) | (OSType(UInt8(s[2])) << 8) |
           OSType(UInt8(s[3]));
}

// The status is ignored; c starts null, so a lookup that leaves it untouched yields null.
inline ControlRef controlByID(WindowRef window, OSType signature, SInt32 id) {
    ControlID cid{signature, id};
    ControlRef c = nullptr;
    GetControlByID(window, &cid, &c);
    return c;
}

// The CFString handed back by GetControlData is released here after conversion. "(no text)" marks
// a failed call, unlike "(null)" for a null string.
inline std::string controlText(ControlRef c) {
    CFStringRef s = nullptr;
    if (GetControlData(c, kControlEntireControl, kControlEditTextCFStringTag, sizeof s, &s,
                       nullptr) != noErr) {
        return "(no text)";
    }
    std::string out = text(s);
    CFRelease(s);
    return out;
}

inline std::string fixturePath(const char* name) {
    return std::string(VYR_TESTDATA) + "/toolkit/" + name;
}

inline CFRef<CFURLRef> fileURL(const std::string& path) {
    return CFRef<CFURLRef>(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.c_str()), static_cast<CFIndex>(path.size()),
        false));
}

// A window for one test: a document window with a root control, disposed of at the end.
struct TestWindow {
    WindowRef window = nullptr;
    // Bounds are top, left, bottom, right, so the default window is 400 wide and 200 high.
    explicit TestWindow(WindowClass cls = kDocumentWindowClass,
                        Rect bounds = {100, 100, 300, 500}) {
        EXPECT_EQ(CreateNewWindow(cls, kWindowStandardHandlerAttribute, &bounds, &window), noErr);
    }
    ~TestWindow() { DisposeWindow(window); }
    // Lets a TestWindow be passed straight to any call taking a WindowRef.
    operator WindowRef() const { return window; }
};

// Resets what a test may leave behind in the process-wide toolkit state.
class ToolkitTest : public ::testing::Test {
protected:
    // Clears both responders, the alert records and the main event queue, and sets the modal idle
    // limit back to 30. This keeps one test's setup from reaching the next.
    void TearDown() override {
        _SetModalResponder(nullptr, nullptr);
        _SetAlertResponder(nullptr, nullptr);
        _SetModalIdleLimit(30);
        _ClearAlertRecords();
        FlushEventQueue(GetMainEventQueue());
    }
};

} // namespace toolkit_test
