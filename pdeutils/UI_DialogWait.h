// The base of the library's modal dialogs: a window from the plug-in's interface-builder file,
// shown as a sheet on the print dialog or as a free window, and an application-modal loop that
// runs until OK or Cancel. Main thread only.
#pragma once

#include "platform/hitoolbox/Carbon.h"

// Dialog results.
enum : UInt32 {
    kDialogOK = 0x6F6B2020,        // 'ok  '
    kDialogCancelled = 0x6E6F7421, // 'not!'
    kDialogNotShown = 0x63616E63,  // 'canc': the dialog could not be built
};

// The buttons' control identifiers (signature, number 0).
enum : OSType {
    kOKButtonSignature = 0x6F6B2020,     // 'ok  '
    kCancelButtonSignature = 0x63616E63, // 'canc'
};

// Results of validateInput.
enum : SInt32 {
    kInputCancel = -1, // close the dialog as cancelled
    kInputKeepOpen = 0,
    kInputAccepted = 1,
};

class UI_DialogWait {
public:
    explicit UI_DialogWait(WindowRef parent);
    virtual ~UI_DialogWait();
    UI_DialogWait(const UI_DialogWait&) = delete;
    UI_DialogWait& operator=(const UI_DialogWait&) = delete;

    virtual SInt32 validateInput();
    virtual void enableOK(bool on);
    virtual void enableCancel(bool on);
    virtual void onCancel();
    virtual void onOK();
    virtual void show();
    virtual void hide();

    // Installs, once, the command handler on the window: 'not!' cancels; 'ok  ' asks
    // validateInput (-1 cancel, 1 OK, anything else keeps the dialog open); both are consumed,
    // other commands passed on.
    OSStatus installEventHandler(WindowRef window);
    // Runs the modal loop until onOK or onCancel ends it.
    OSStatus waitForUser();
    // Titles OK and Cancel with the "OK" and "Cancel" texts of the "Dialogs" table and sizes them.
    void setStandardButtonTitles();
    ControlRef getControlByID(OSType signature, SInt32 id) const;
    // Sets each of font, size and style that is 0 or more.
    static OSStatus setFontInfo(ControlRef control, SInt16 font, SInt16 size, SInt16 style);

    UInt32 result() const { return mResult; }
    WindowRef window() const { return mWindow; }
    WindowRef parent() const { return mParent; }
    // Whether the window is of a sheet class (kSheetWindowClass, kSheetAlertWindowClass).
    static bool isSheet(WindowRef window);

protected:
    // Opens the plug-in's interface-builder file `nibName` and makes the window `windowName`
    // from it; the dialog owns both.
    OSStatus loadWindow(CFStringRef nibName, CFStringRef windowName);
    void endDialog(UInt32 result);

    WindowRef mWindow = nullptr;
    IBNibRef mNibRef = nullptr;
    WindowRef mParent;
    UInt32 mResult = 0;
    EventHandlerRef mHandler = nullptr;
    EventHandlerUPP mHandlerUPP = nullptr;

private:
    static OSStatus handleCommand(EventHandlerCallRef call, EventRef event, void* userData);
    void runCommand(UInt32 command);
};
