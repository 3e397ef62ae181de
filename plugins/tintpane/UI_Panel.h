// UI_Panel: Tintpane's pane. From the window "PDEMain" it takes the "Print Mode" group with the
// three print-mode radios and the Settings button, the pane's own colour controls
// (UI_TintsmithControls), the place of the server-address pane and the chasing arrows, and moves
// them into the print dialog's user pane. Every change goes into the data object at once.
//
// The expert features are fetched (on a worker thread) when the pane is first shown and whenever
// the user changes the server address or its two-way switch; from then until the completion
// command 'KWFe' the Settings button is disabled and clicks on the pane's colour controls are
// refused (the two-way switch stays usable). Meanwhile the job gets the last complete features.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/hitoolbox/Carbon.h"

#include <memory>
#include <string>
#include <vector>

class TintsmithData;
class TintsmithProgressHandler;
class UI_ExpertColor;
class UI_IPAddressPanel;
class UI_TintsmithControls;

class UI_Panel {
public:
    enum : UInt32 {
        kStandardCommand = 0x53746452, // 'StdR'
        kExpertCommand = 0x45787052,   // 'ExpR'
        kGrayCommand = 0x47727952,     // 'GryR'
        kSettingsCommand = 0x45436C72, // 'EClr'
    };
    // Print-mode values kept in the data (and its ticket entry).
    enum : SInt32 { kModeStandard = 1, kModeExpert = 2, kModeGrayscale = 3 };

    // Builds the pane into `userPane` from the window "PDEMain" of `nib`; isValid tells whether
    // it succeeded. The data object is borrowed.
    UI_Panel(IBNibRef nib, ControlRef userPane, TintsmithData* data);
    virtual ~UI_Panel();
    UI_Panel(const UI_Panel&) = delete;
    UI_Panel& operator=(const UI_Panel&) = delete;

    bool isValid() const { return mValid; }
    OSStatus LastStatus() const { return mLastStatus; }
    // The pane writes each change into the data as it is made: nothing to commit or sync.
    OSStatus CommitUserChanges() { return noErr; }
    OSStatus SyncUI() { return noErr; }
    // Takes a new data object (null: none).
    void ResetUI(TintsmithData* data);

    void Show();
    void Hide();
    // Starts fetching the expert features again (server address and switch from the pane); a
    // fetch from the same source under way is not started twice.
    // After the panel's own switch-off: the PPD's features, without a fetch.
    void FollowTwoWayOff();
    void SettingsChanged();
    // On 'KWFe': true when the fetch succeeded. A failed fetch is told in an alert, which
    // switches two-way communication off; it starts no other fetch, and the settings it kept
    // stay usable.
    bool UpdateExpertColorUI();
    // Hands the features to the expert dialog and enables the expert settings; false when there
    // are none to use.
    bool InitializeExpertColorList();
    // Whether a click on the control is taken: the pane's colour controls refuse clicks while
    // the expert settings are disabled (a fetch), every other control always takes them.
    bool CanHandle(ControlRef control) const;
    // Two-way communication switched on with an address.
    bool BIDIEnabled() const;
    // The colour server's address when two-way communication is on, else null.
    const char* GetHostName() const;
    void EnableExpertSettings(bool on);
    bool ExpertSettingsEnabled() const { return mExpertEnabled; }
    // The radio that is on acts as its command.
    OSStatus DoSetColorModeEvent();
    // Sends the radio command of a print-mode value through the pane's own command path.
    OSStatus SetColorModeButton(SInt32 mode);
    // Sets the matching radio on and the others off; paramErr for another mode.
    OSStatus SetColorModeRadioButtons(SInt32 mode);
    // The label followed by ": ".
    static std::string PrepForPopup(const char* label);

private:
    static OSStatus EventHandler(EventHandlerCallRef call, EventRef event, void* userData);
    OSStatus Dispatch(EventHandlerCallRef call, EventRef event);
    OSStatus ProcessCommandEvent(UInt32 command);
    OSStatus ProcessControlHit(ControlRef control);
    OSStatus ProcessControlClick(ControlRef control);
    OSStatus HandleColorModeRadioButtonCommand(UInt32 command);
    void ProcessIPAddressEvent(UInt32 command);

    bool BuildUI(IBNibRef nib);
    bool MergeEmbedUI(WindowRef window);
    void Embed(ControlRef control);
    void RemoveEmbeddedControls();
    static void WidenControl(ControlRef control, const Rect& pane, const Rect& content);
    static void MoveUpBelow(ControlRef control, Rect& merged);
    static void AdjustSubControl(ControlRef control, const Rect& pane);
    bool SetupColorMode();
    bool SetColorModeRadioButtonText(); // false when a radio is missing
    void SetupImageSmoothing(WindowRef window, const Rect& pane, Rect& merged);
    void SetupColorModeValue();
    CFStringRef Localized(const char* key);
    void ShowAddress();
    void OpenExpertDialog();

    TintsmithData* mData;
    std::unique_ptr<TintsmithProgressHandler> mProgress;
    std::unique_ptr<UI_IPAddressPanel> mAddressPane;
    std::unique_ptr<UI_ExpertColor> mExpertDialog;
    std::unique_ptr<UI_TintsmithControls> mControls;
    WindowRef mWindow = nullptr;
    EventHandlerRef mHandler = nullptr;
    ControlRef mUserPane;
    ControlRef mGroup = nullptr;
    ControlRef mRadios[3] = {}; // standard, expert, grayscale ('sRd1', 301 to 303)
    ControlRef mSettings = nullptr;
    ControlRef mAddressArea = nullptr;
    ControlRef mArrows = nullptr;
    ControlRef mSmoothing = nullptr; // the image-smoothing popup when no pane position shows it
    bool mValid = false;
    OSStatus mLastStatus = noErr;
    bool mExpertEnabled = false;
    bool mFetchStarted = false;       // the pane has asked for the features once
    bool mSwitchedOffByPanel = false; // the next 'IPcb' follows the panel's own switch-off
    std::vector<ControlRef> mEmbedded;
    CFRef<CFStringRef> mTitles[4]; // standard, expert, grayscale, print mode
};
