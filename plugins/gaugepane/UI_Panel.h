// UI_Panel: Gaugepane's pane. The window "PDEMain" gives the place of the server-address pane,
// the result pane (the display's area, with the Refresh button) and the chasing arrows; they are
// moved into the print dialog's user pane. Showing the pane looks up the server address stored
// for the printer and refreshes, or asks for an address. A refresh runs the query on a worker
// thread; its completion ('KWFe') hands the result to the display, which draws it.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/hitoolbox/Carbon.h"

#include <memory>

class PDEData;
class PrinterInfoProgressHandler;
class PrinterInfoThread;
class UI_IPAddressPanel;
class UI_PrinterInfo;

class UI_Panel {
public:
    UI_Panel(IBNibRef nib, ControlRef userPane, PDEData* data);
    virtual ~UI_Panel();
    UI_Panel(const UI_Panel&) = delete;
    UI_Panel& operator=(const UI_Panel&) = delete;

    bool Built() const { return mBuilt; }
    OSStatus LastStatus() const { return mLastStatus; }
    UI_PrinterInfo* Display() const { return mDisplay.get(); }
    UI_IPAddressPanel* AddressPane() const { return mIPPanel.get(); }

    void Show();
    void Hide();
    // The pane writes nothing into the model: these do nothing.
    void CommitUserChanges() {}
    void SyncUI() {}
    bool ValidateUISettings() { return true; }
    // Starts a refresh: clears the display and queries the server on a worker thread.
    void UpdatePrinterInfoUI();

private:
    bool MergeEmbedUI(WindowRef loaded, Rect& addressBounds);
    void AdjustSubControl(ControlRef control, int dh, int dv);
    void MakeDisplay();
    static OSStatus EventHandler(EventHandlerCallRef call, EventRef event, void* userData);
    OSStatus ProcessCommandEvent(const HICommand& command, EventRef event);
    OSStatus ProcessControlHit(EventRef event);
    void ProcessIPAddressEvent();
    void TakeFinishedQuery(EventRef event);
    static void DrawResultPane(ControlRef control, ControlPartCode part);
    void RemoveHandler();

    std::unique_ptr<UI_IPAddressPanel> mIPPanel;
    PDEData* mData;
    ControlRef mResultPane = nullptr;
    WindowRef mWindow = nullptr;
    EventHandlerUPP mHandlerUPP = nullptr;
    EventHandlerRef mWindowHandler = nullptr;
    EventHandlerRef mButtonHandler = nullptr;
    ControlRef mUserPane;
    char mIPAddress[256] = {};
    CFRef<CFStringRef> mPrinterName;
    bool mBuilt = false;
    bool mShown = false;
    std::unique_ptr<PrinterInfoProgressHandler> mProgress;
    std::unique_ptr<PrinterInfoThread> mThread;
    std::unique_ptr<UI_PrinterInfo> mDisplay;
    OSStatus mLastStatus = noErr;
};
