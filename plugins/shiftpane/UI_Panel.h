// UI_Panel: Shiftpane's pane. The controls of the "ImageShift" window are moved into the print
// dialog's user pane: the switch, the unit group, the four offset fields with their little arrows,
// the page pictures of front and back with four arrow buttons around each, the range boxes
// showing the limits, the align check box and the Defaults button (all with signature 'ImSh').
//
// The pane edits its model (ImageShiftData): offsets are typed (a key filter lets only a number's
// keys through and steps the field on the up and down arrow keys), pasted, or stepped with the
// arrows, where holding an arrow button repeats the step; a value outside the PPD's limits is
// corrected to the nearest limit (a malformed one to "0") with one out-of-range alert at a time.
// With align on, the back follows the front (X negated, Y the same). A change of unit converts
// the shown offsets and range boxes. What the user edited reaches the model on commit.
//
// Per offset field the model keeps the exact value behind the text, the value last reached by
// stepping and the unit it was entered in, so that a value converted between units shows and
// converts back without drifting by the rounding of its two decimals.
#pragma once

#include "platform/hitoolbox/Carbon.h"

class ImageShiftData;

class UI_Panel {
public:
    // Control ids (signature 'ImSh').
    enum : SInt32 {
        kAlignID = 4201,
        kUnitsID = 4202,
        kFrontXFieldID = 4203,  // 4203-4206: front X, front Y, back X, back Y
        kFrontXArrowsID = 4207, // 4207-4210: their little arrows
        kFrontPictureID = 4211,
        kBackPictureID = 4212,
        kFrontUpButtonID = 4213, // 4213-4216 front, 4217-4220 back: up, down, left, right
        kFrontLabelID = 4221,
        kBackLabelID = 4222,
        kDefaultsID = 4223,
        kUnitLabelID = 4224,
        kEnableID = 4225,
        kFrontRangeMinID = 4226, // 4226-4229: front minimum, front maximum, back min, back max
    };
    static constexpr OSType kSignature = 0x496D5368; // 'ImSh'

    // Builds the pane into `userPane` from the window "ImageShift" of `nib`; Built() tells
    // whether it succeeded. The model and the bundle are borrowed.
    UI_Panel(IBNibRef nib, ControlRef userPane, ImageShiftData* data, CFBundleRef bundle);
    virtual ~UI_Panel();
    UI_Panel(const UI_Panel&) = delete;
    UI_Panel& operator=(const UI_Panel&) = delete;

    bool Built() const { return mBuilt; }
    OSStatus LastStatus() const { return mLastStatus; }
    ImageShiftData* GetData() const { return mData; }
    // Takes a new model (null: none, until the next ResetUI) and refreshes from it.
    void ResetUI(ImageShiftData* data);
    // Shows the model's values in the controls.
    void ResetUIFromCurrentData();
    // Portrait or landscape page pictures from the next Show on.
    void SetIconsSEFOrLEF(bool portrait) { mPortrait = portrait; }
    bool Portrait() const { return mPortrait; }
    // Show starts handling the window's events and draws the pictures; Hide validates the
    // fields and stops handling events.
    void Show();
    void Hide();
    bool Shown() const { return mWindowHandler != nullptr; }
    // Moves what the user edited into the model.
    void CommitUserChanges();
    // Checks the four offset fields in order and corrects the first out of its limits (or
    // malformed) with the alert; true when all were fine.
    bool ValidateUISettings(SInt32 controlID);

private:
    // Sides and directions of a step.
    enum : int { kFront = 1, kBack = 2 };
    enum : int { kUp = 1, kDown = 2, kLeft = 3, kRight = 4 };

    static OSStatus EventHandler(EventHandlerCallRef call, EventRef event, void* userData);
    static ControlKeyFilterResult NumericKeyFilterProcPtr(ControlRef control, SInt16* keyCode,
                                                          SInt16* charCode, UInt16* modifiers);
    static void ArrowActionProcPtr(ControlRef control, ControlPartCode part);
    static void TimerMouseDownAction(EventLoopTimerRef timer, void* userData);

    bool BuildPane(IBNibRef nib);
    bool MergeWindow(WindowRef window);
    void Remember(ControlRef control);
    void LocalizeTitle(ControlRef control, CFStringRef key);

    OSStatus ProcessControlHit(ControlRef control);
    OSStatus ProcessControlClick(EventHandlerCallRef call, EventRef event, ControlRef control);
    OSStatus ProcessControlLoseFocus(ControlRef control);
    // Steps an offset; false when it ended at a limit.
    bool MoveOffset(int side, int direction);
    bool ClampControlWithinLimits(int index);
    // Shows `value` in offset field `index` ("%5.2f"); with `keep` it also becomes the field's
    // shown value.
    void SetTextDoubleValue(int index, double value, bool keep);
    void ConvertOffsetDisplays(SInt32 oldUnits, SInt32 newUnits);
    void DoInitialAlignment();
    void SetOffsetsToDefaults();
    void DoPaste(ControlRef control);
    void ShowOutOfRangeErr();
    void DrawTiffImages();
    void ShowOnePageIcon(CFStringRef name, ControlRef picture);
    void ArrangeArrows();
    void SetRangeBox(int index, double value);
    // The little arrows of an offset: its limits in the current unit and the value shown.
    void SetLittleArrowsRange();
    void SetLittleArrows(int index, double value);

    void EnableAlignUnitsDefaults(bool on);
    void EnableFrontPageControls(bool on);
    void EnableBackPageControls(bool on);

    // The offset field's index 0-3 / arrow button's index 0-7 / little arrows' index 0-3 of a
    // control; -1 for another.
    int FieldIndex(ControlRef control) const;
    int ArrowButtonIndex(ControlRef control) const;
    int LittleArrowsIndex(ControlRef control) const;
    int RangeBoxIndex(ControlRef control) const;

    ImageShiftData* mData; // not owned
    WindowRef mWindow = nullptr;
    EventHandlerUPP mEventHandlerUPP = nullptr;
    ControlActionUPP mArrowActionUPP = nullptr;
    EventHandlerRef mWindowHandler = nullptr; // null while hidden
    ControlKeyFilterUPP mKeyFilterUPP = nullptr;
    EventLoopTimerUPP mTimerUPP = nullptr;
    EventLoopTimerRef mRepeatTimer = nullptr; // while an arrow button is held
    int mRepeatSide = 0;
    int mRepeatDirection = 0;
    ControlRef mUserPane;
    ControlRef mEnable = nullptr;
    ControlRef mAlign = nullptr;
    ControlRef mUnits = nullptr;
    ControlRef mFields[4] = {};
    ControlRef mLittleArrows[4] = {};
    ControlRef mArrowButtons[8] = {};
    ControlRef mPictures[2] = {};
    ControlRef mLabels[2] = {};
    ControlRef mUnitLabel = nullptr;
    ControlRef mRangeBoxes[4] = {};
    ControlRef mDefaults = nullptr;
    ControlRef mDefaultButton = nullptr; // the window's (Print)
    ControlRef mFocus = nullptr;         // the pane's field that has the keyboard focus
    bool mPortrait = true;
    bool mBuilt = false;
    CFBundleRef mBundle;
    OSStatus mLastStatus = noErr;
};
