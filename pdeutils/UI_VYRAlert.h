// A one- or two-line message from the "AlertUI" interface-builder file: a sheet on a parent
// window that is not itself a sheet, otherwise a free window. Main thread only.
#pragma once

#include "pdeutils/UI_DialogWait.h"
#include "platform/cf/CFRef.h"

enum : UInt32 {
    kAlertHideCancel = 0x1,       // a single OK button
    kAlertSmallFirstLine = 0x100, // the first line in 11-point size
    kAlertSmallSecondLine = 0x200,
};

class UI_VYRAlert : public UI_DialogWait {
public:
    // Without a first message nothing is built. Null titles keep the standard ones.
    UI_VYRAlert(CFStringRef message, CFStringRef second, UInt32 flags, WindowRef parent,
                CFStringRef okTitle = nullptr, CFStringRef cancelTitle = nullptr);
    // The same with texts in the application's encoding (UTF-8).
    UI_VYRAlert(const char* message, const char* second, UInt32 flags, WindowRef parent,
                const char* okTitle = nullptr, const char* cancelTitle = nullptr);
    ~UI_VYRAlert() override;

    bool isInitialized() const { return mInitialized; }

    // Shows the alert and waits for the user: 'ok  ', 'not!', or 'canc' when the alert could not
    // be built (callers take only 'ok  ' as acceptance).
    static UInt32 TellUser(CFStringRef message, UInt32 flags, WindowRef parent,
                           CFStringRef okTitle = nullptr, CFStringRef cancelTitle = nullptr);
    static UInt32 TellUser(CFStringRef message, CFStringRef second, UInt32 flags, WindowRef parent,
                           CFStringRef okTitle = nullptr, CFStringRef cancelTitle = nullptr);
    static UInt32 TellUser(const char* message, UInt32 flags, WindowRef parent,
                           const char* okTitle = nullptr, const char* cancelTitle = nullptr);
    static UInt32 TellUser(const char* message, const char* second, UInt32 flags, WindowRef parent,
                           const char* okTitle = nullptr, const char* cancelTitle = nullptr);

private:
    void initRefs(CFStringRef okTitle, CFStringRef cancelTitle);
    void setMessage(SInt32 line, CFStringRef text, bool small);
    static UInt32 run(UI_VYRAlert& alert);

    bool mInitialized = false;
    CFRef<CFStringRef> mMessage;
    CFRef<CFStringRef> mSecond;
    UInt32 mFlags;
};
