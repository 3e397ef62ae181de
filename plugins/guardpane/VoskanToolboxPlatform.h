// The comm library's platform services over the toolkit: the main thread (its run loop runs the
// calls other threads route to it), the toolkit's resource files, interface-builder windows of a
// bundle found by its identifier, controls, edit and password text, and rotated text.
// The plug-in installs one (SetVoskanPlatform) for as long as its dialogs may run; without it the
// comm library's window helpers find nothing. Made on the main thread.
#pragma once

#include "platform/hitoolbox/Carbon.h"
#include "voskan/VoskanPlatform.h"

#include <condition_variable>
#include <deque>
#include <mutex>

class VoskanToolboxPlatform : public VoskanPlatform {
public:
    VoskanToolboxPlatform();
    ~VoskanToolboxPlatform() override;
    VoskanToolboxPlatform(const VoskanToolboxPlatform&) = delete;
    VoskanToolboxPlatform& operator=(const VoskanToolboxPlatform&) = delete;

    // The resource files are the toolkit's: the application's and the bundles' resource maps,
    // holding string lists ('STR#'); a file named by an FSSpec has no resources on Linux, and
    // the maps are read-only (writes answer as the toolkit's Resource Manager does).
    SInt16 CurResFile() override;
    void UseResFile(SInt16 refNum) override;
    OSErr Get1Resource(ResType type, SInt16 id, std::vector<UInt8>* data) override;
    OSErr GetResource(ResType type, SInt16 id, std::vector<UInt8>* data) override;
    SInt16 FSpOpenResFile(const FSSpec& spec, SInt8 permission) override;
    void CloseResFile(SInt16 refNum) override;
    OSErr AddResource(ResType type, SInt16 id, const std::vector<UInt8>& data) override;
    OSErr RemoveResource(ResType type, SInt16 id) override;
    OSErr UpdateResFile(SInt16 refNum) override;

    // The main thread is the one of the main run loop. A call from another thread is queued,
    // the main run loop is woken and performs it the next time it runs (the event pump, a modal
    // loop), and the calling thread waits until then.
    bool IsMainThread() override;
    void RunOnMainThread(const std::function<void()>& call) override;

    void DrawRotatedText(ConstStr255Param text, double degrees) override;

    OSStatus CreateWindowFromNib(CFStringRef bundleID, CFStringRef nibName, CFStringRef windowName,
                                 WindowRef* window) override;
    OSStatus GetControlByID(WindowRef window, OSType signature, SInt32 id,
                            ControlRef* control) override;
    OSStatus GetControlID(ControlRef control, OSType* signature, SInt32* id) override;
    WindowRef GetControlOwner(ControlRef control) override;
    SInt32 GetControl32BitValue(ControlRef control) override;
    void SetControl32BitValue(ControlRef control, SInt32 value) override;
    OSStatus GetEditText(ControlRef control, bool password, char* buf, size_t size,
                         size_t* length) override;
    OSStatus SetEditText(ControlRef control, bool password, CFStringRef text) override;

private:
    struct MainCall {
        const std::function<void()>* call;
        bool done = false;
    };
    static void PerformMainCalls(void* info);

    // A file that could not be made current: nothing is read until another one is.
    bool mNoCurrentFile = false;
    CFRunLoopSourceRef mMainCalls = nullptr; // on the main run loop
    std::mutex mMutex;
    std::condition_variable mDone;
    std::deque<MainCall*> mQueue; // guarded by mMutex
};
