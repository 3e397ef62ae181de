// UI_Panel: Quirepane's pane. The user pane of the window "PDEMain" goes into the print dialog's
// pane: the Mixed Media group with the All Pages popups (page size, input slot, media type),
// whose choices change the PPD's controls at once, and the Define button, which caches the
// mixed-media setup and opens the Mixed Media window. The window's OK keeps what was edited;
// Cancel puts the cached setup back.
#pragma once

#include "platform/hitoolbox/Carbon.h"
#include "plugins/quirepane/UI_MixedMediaControls.h"

#include <memory>

class MixedMediaData;

class UI_Panel {
public:
    // Builds the pane into `userPane` from `nib`; Built() tells whether it succeeded. The data
    // object and the bundle are borrowed.
    UI_Panel(IBNibRef nib, ControlRef userPane, MixedMediaData* data, CFBundleRef bundle);
    ~UI_Panel();
    UI_Panel(const UI_Panel&) = delete;
    UI_Panel& operator=(const UI_Panel&) = delete;

    bool Built() const { return !mBuildFailed; }
    // Handles the pane's events and receives the Mixed Media window's OK and Cancel.
    void Show();
    void Hide();
    // Each change reaches the model as it is made: nothing to commit.
    void CommitUserChanges() {}

private:
    static OSStatus EventHandler(EventHandlerCallRef call, EventRef event, void* userData);
    static void CompletionRoutine(void* userData, unsigned char ok);

    bool BuildUI(IBNibRef nib);
    // Moves the loaded window's user pane into the dialog's, centred.
    bool MergeEmbedUI(WindowRef loaded);
    OSStatus ProcessCommandEvent(EventRef event);
    OSStatus ProcessControlHit(ControlRef control);
    // Caches the setup afresh and opens the Mixed Media window.
    void Define();

    MixedMediaData* mData;
    std::unique_ptr<UI_MixedMediaControls> mControls;
    WindowRef mWindow = nullptr; // the dialog's
    EventHandlerUPP mHandlerUPP = nullptr;
    EventHandlerRef mHandler = nullptr;
    ControlRef mUserPane;
    ControlRef mPane = nullptr; // 'User' 101, now in the dialog
    bool mBuildFailed = true;
};
