// What the secure-access dialog tests share: the panel's resources in a test bundle, the comm
// library's platform services over the toolkit, and a user played by a script of steps, one per
// turn of a modal loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VoskanToolboxPlatform.h"
#include "pdeutils/PDEBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/hitoolbox/Carbon.h"
#include "platform/hitoolbox/HeadlessHost.h"

namespace guardpane_test {

constexpr OSType FourCC(const char (&s)[5]) {
    return (OSType(UInt8(s[0])) << 24) | (OSType(UInt8(s[1])) << 16) | (OSType(UInt8(s[2])) << 8) |
           OSType(UInt8(s[3]));
}

inline ControlRef Control(WindowRef window, const char (&signature)[5], SInt32 id) {
    const ControlID cid{FourCC(signature), id};
    ControlRef c = nullptr;
    GetControlByID(window, &cid, &c);
    return c;
}

inline bool Has(WindowRef window, const char (&signature)[5], SInt32 id) {
    return Control(window, signature, id) != nullptr;
}

// A control's text under a tag; "(none)" when it has none.
inline std::string TextOf(WindowRef window, const char (&signature)[5], SInt32 id,
                          ControlDataTag tag) {
    CFStringRef s = nullptr;
    if (GetControlData(Control(window, signature, id), kControlEntireControl, tag, sizeof s, &s,
                       nullptr) != noErr)
        return "(none)";
    return CFStringToUTF8(CFRef<CFStringRef>(s).get());
}

// The text a control shows (static texts, edit texts: bullets for a password field).
inline std::string Shown(WindowRef window, const char (&signature)[5], SInt32 id) {
    return TextOf(window, signature, id, kControlEditTextCFStringTag);
}

inline std::string Password(WindowRef window, const char (&signature)[5], SInt32 id) {
    return TextOf(window, signature, id, kControlEditTextPasswordCFStringTag);
}

// The push button of the window that sends the command.
inline ControlRef ButtonFor(ControlRef container, UInt32 command) {
    UInt16 n = 0;
    CountSubControls(container, &n);
    for (UInt16 i = 1; i <= n; ++i) {
        ControlRef c = nullptr;
        GetIndexedSubControl(container, i, &c);
        UInt32 id = 0;
        GetControlCommandID(c, &id);
        if (id == command)
            return c;
        if (ControlRef inner = ButtonFor(c, command))
            return inner;
    }
    return nullptr;
}

inline void Click(WindowRef window, const char (&command)[5]) {
    ControlRef root = nullptr;
    GetRootControl(window, &root);
    ControlRef button = ButtonFor(root, FourCC(command));
    ASSERT_NE(button, nullptr) << command;
    _ClickControl(button, kControlButtonPart, 0);
}

// Types into a field after focusing it and selecting its whole text.
inline void Type(WindowRef window, const char (&signature)[5], SInt32 id, const char* keys) {
    ControlRef field = Control(window, signature, id);
    ASSERT_EQ(SetKeyboardFocus(window, field, kControlFocusNextPart), noErr);
    ControlEditTextSelectionRec all{0, 32767};
    SetControlData(field, kControlEntireControl, kControlEditTextSelectionTag, sizeof all, &all);
    ASSERT_EQ(_TypeText(window, keys[0] ? keys : "\b"), noErr); // nothing typed: the text goes
}

// Sends the command to the window, as a menu command would come.
inline OSStatus Press(WindowRef window, UInt32 command) {
    HICommand hi{};
    hi.commandID = command;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeUserEvent,
                &event);
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof hi, &hi);
    OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(window));
    ReleaseEvent(event);
    return status;
}

// The user: each turn of a modal loop takes the next step, given the loop's window.
class Script {
public:
    using Step = std::function<void(WindowRef)>;
    explicit Script(std::vector<Step> steps) : mSteps(std::move(steps)) {
        _SetModalResponder(Respond, this);
    }
    ~Script() { _SetModalResponder(nullptr, nullptr); }
    bool Finished() const { return mNext == mSteps.size(); }

private:
    static Boolean Respond(WindowRef window, void* refcon) {
        auto* s = static_cast<Script*>(refcon);
        if (s->mNext == s->mSteps.size())
            return false;
        s->mSteps[s->mNext++](window);
        return true;
    }
    std::vector<Step> mSteps;
    size_t mNext = 0;
};

// The panel's resources, string lists current and the comm library on the toolkit.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(VYR_GUARDPANE_TEST_BUNDLE),
            sizeof VYR_GUARDPANE_TEST_BUNDLE - 1, true));
        mBundle.reset(CFBundleCreate(nullptr, url.get()));
        ASSERT_TRUE(mBundle);
        PDEBundle::InitBundle(mBundle.get()); // the support library's dialogs read it
        mResFile = CFBundleOpenBundleResourceMap(mBundle.get());
        mSavedResFile = CurResFile();
        UseResFile(mResFile); // as the plug-in does while the dialog runs
        SetVoskanPlatform(&mPlatform);
        _SetModalIdleLimit(2);
    }
    void TearDown() override {
        SetVoskanPlatform(nullptr);
        UseResFile(mSavedResFile);
        CFBundleCloseBundleResourceMap(mBundle.get(), mResFile);
        _SetModalResponder(nullptr, nullptr);
        _SetModalIdleLimit(30);
        FlushEventQueue(GetMainEventQueue());
    }
    CFRef<CFBundleRef> mBundle;
    SInt16 mResFile = -1;
    SInt16 mSavedResFile = -1;
    VoskanToolboxPlatform mPlatform;
};

} // namespace guardpane_test
