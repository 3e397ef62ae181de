// The server-address pane embedded in a panel: a check box that switches two-way communication
// with the print server on or off, the entered address, and a button that opens the
// server-address dialog (UI_TwoWayCommDialog). It tells its owner about changes by posting
// command events to the window: 'IPcm' when a new address was entered, 'IPcb' when the switch
// changed. Besides its controls' hits it answers the command 'conf' sent to the window (a panel
// posts it to ask for an address). Main thread only.
#pragma once

#include "pdeutils/UI_TwoWayCommDialog.h"
#include "platform/cf/CFRef.h"

#include <memory>
#include <string>

enum : UInt32 {
    kBidiCommand = 0x62696469,           // 'bidi': the check box
    kConfigureCommand = 0x636F6E66,      // 'conf': the configure button
    kAddressEnteredCommand = 0x49506370, // 'IPcm'
    kBidiSwitchedCommand = 0x49506362,   // 'IPcb'
    kAddressChanged = 0x1,               // ChangedState bits
    kBidiChanged = 0x2,
};

class UI_IPAddressPanel {
public:
    // A hidden pane in `bounds` (inset by 2) inside `parent` (null: the window's root control).
    // Nothing is built unless the plug-in's bundle is known and the bounds are wider than 249
    // and taller than 49 pixels. A two-way flag without an address is cleared.
    UI_IPAddressPanel(WindowRef window, ControlRef parent, const Rect& bounds, const char* address,
                      CFStringRef printerName, bool bidiOn, bool allowed, bool showCheckBox);
    ~UI_IPAddressPanel();
    UI_IPAddressPanel(const UI_IPAddressPanel&) = delete;
    UI_IPAddressPanel& operator=(const UI_IPAddressPanel&) = delete;

    void show();
    void hide();
    bool isVisible() const;
    ControlRef getControlRef() const { return mPane; }
    const char* getIPAddress() const { return mAddress.c_str(); }
    bool isBidiMode() const { return mBidi; }
    bool isValid() const { return mBuilt; }

    // Replaces the address (at most 255 bytes) and shows it.
    void setIPAddress(const char* address);
    // Keeps the name and passes it to an open dialog.
    void setPrinterName(CFStringRef name);
    // Enables or disables the address controls.
    void enableBidiUI(bool on);
    // With the check box shown: sets it and acts as if the user had clicked it (so 'IPcb' comes
    // only when the mode changes).
    void setCheckBoxState(bool on);

    UInt32 ChangedState() const { return mChanged; }
    void ResetState() { mChanged = 0; }
    // Copies the address into `buffer` (size bytes, terminator included), clears the changed
    // bits and returns whether the address had changed.
    bool IPAddressHasChanged(char* buffer, size_t size);

    // The check box's action: switches two-way mode to the box's state (always on when the box
    // is not shown); sets kBidiChanged when the mode changed.
    void handleBiDi();
    // Switching on without an address opens the dialog; when it is cancelled the box is cleared
    // and the mode stays off (while the dialog is already open, nothing changes). Posts 'IPcb' when
    // the mode changed, unless the dialog entered an address ('IPcm' then). Returns the resulting
    // mode.
    bool switchBidiMode(bool on);
    // Runs the dialog; on OK stores and shows the address, sets kAddressChanged and posts 'IPcm'.
    // Returns 'ok  ' or 'not!'. Asked while the dialog is open (a 'conf' its modal loop runs),
    // it joins that dialog: nothing more is shown and 'not!' is returned at once.
    UInt32 ShowTwoWayCommuncationsDialog();
    // Posts 'conf' to the window: the pane shown there answers it with the dialog.
    static void RequestAddress(WindowRef window);

private:
    bool initialize(const Rect& bounds, bool showCheckBox);
    ControlRef addControl(OSStatus made, ControlRef control, OSType signature, UInt32 command);
    void post(UInt32 command);
    static OSStatus handleEvent(EventHandlerCallRef call, EventRef event, void* userData);
    OSStatus handleHit(EventRef event);
    OSStatus handleCommand(EventRef event);

    std::string mAddress;
    CFRef<CFStringRef> mPrinterName;
    bool mBidi = false;
    bool mAllowed;
    ControlRef mPane = nullptr;
    ControlRef mCheckBox = nullptr;
    ControlRef mCaption = nullptr;
    ControlRef mAddressText = nullptr;
    ControlRef mConfigure = nullptr;
    Rect mBounds{0, 0, 0, 0};
    WindowRef mWindow;
    std::unique_ptr<UI_TwoWayCommDialog> mDialog;
    UInt32 mChanged = 0;
    bool mShowCheckBox = false;
    bool mBuilt = false;
    EventHandlerRef mHitHandler = nullptr;
    EventHandlerRef mCommandHandler = nullptr;
};
