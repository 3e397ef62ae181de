// UI_Panel: Shiftpane's pane in the dialog's user pane. This first version carries no controls:
// it holds the model and the state the panel object gives it, so that the panel works end to
// end (ticket entries, job records, summary) with the values restored from the print settings.
// The controls of the "ImageShift" window (fields, arrows, units, align, preview) come with the
// pane's own implementation, behind this same interface.
#pragma once

#include "platform/hitoolbox/Carbon.h"

class ImageShiftData;

class UI_Panel {
public:
    UI_Panel(IBNibRef nib, ControlRef userPane, ImageShiftData* data, CFBundleRef bundle);
    virtual ~UI_Panel();
    UI_Panel(const UI_Panel&) = delete;
    UI_Panel& operator=(const UI_Panel&) = delete;

    bool Built() const { return mBuilt; }
    ImageShiftData* GetData() const { return mData; }
    // Takes a new model (null: none, until the next ResetUI) and refreshes from it.
    void ResetUI(ImageShiftData* data);
    void ResetUIFromCurrentData();
    void SetIconsSEFOrLEF(bool portrait) { mPortrait = portrait; }
    bool Portrait() const { return mPortrait; }
    void Show() { mShown = true; }
    void Hide() { mShown = false; }
    bool Shown() const { return mShown; }
    // Moves what the user edited into the model.
    void CommitUserChanges();
    // True when every field holds a value within its limits.
    bool ValidateUISettings(SInt32 controlID);

private:
    ImageShiftData* mData; // not owned
    bool mPortrait = true;
    bool mShown = false;
    bool mBuilt = false;
};
