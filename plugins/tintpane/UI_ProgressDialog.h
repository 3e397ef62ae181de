// UI_ProgressDialog: a progress window (window "Progress Dialog" of the support library's
// "BidiUI" file) with chasing arrows, a caption and Cancel. The fetch shows its progress in the
// pane's chasing arrows instead; nothing in the plug-in opens this window.
#pragma once

#include "pdeutils/UI_DialogWait.h"

class UI_ProgressDialog : public UI_DialogWait {
public:
    explicit UI_ProgressDialog(WindowRef parent);

    bool isValid() const { return mWindow != nullptr; }
    // The caption beside the arrows (empty for null).
    void setCaption(CFStringRef caption);
};
