// UI_TintsmithDialogBase: a modal dialog of Tintpane whose controls show colour features. Each
// control holds its feature item as its reference; popups list the item's options, check boxes
// are on or off through the options' on/off spellings. The window comes from the bundle's
// "Tintsmith" file; OK and Cancel run through the library's modal dialog (UI_DialogWait).
#pragma once

#include "pdeutils/UI_DialogWait.h"

#include <string>

class TintsmithItem;

class UI_TintsmithDialogBase : public UI_DialogWait {
public:
    explicit UI_TintsmithDialogBase(WindowRef parent) : UI_DialogWait(parent) {}
    ~UI_TintsmithDialogBase() override;

    // The item's options into the control (popup: menu and maximum; check box: the feature's
    // display name as title); the control's reference becomes the item and it is shown.
    void setTintsmithControlData(ControlRef control, TintsmithItem* item);
    // A title control shows the feature's display name (empty without one).
    void setTintsmithControlTitle(ControlRef control, TintsmithItem* item);
    // The control shows option `value` of the item (check box: on when that option reads on).
    void setTintsmithControl(ControlRef control, TintsmithItem* item, SInt32 value);
    // The control's value into the item: popup the index, check box on/off.
    void setPPDFromControl(ControlRef control, TintsmithItem* item);
    // The item's first "On"/"True"/"SEPSIM"/"BETR" option (off: "Off"/"False"/"SEPOUT"/"S4x4").
    void setPPDControlOnOff(TintsmithItem* item, bool on);
    // The keyword of option n (from 1) into `out`; its length, 0 past the end.
    static size_t getIndKeyword(TintsmithItem* item, std::string& out, SInt32 n);
    // The option whose keyword equals `keyword` ignoring case: its position (0 none) and the
    // keyword as the PPD spells it.
    static SInt32 findItemKeyword(TintsmithItem* item, const char* keyword, std::string& out);
    // 1 on, 0 off, -1 neither.
    static int checkForBooleanValue(const char* keyword);
    // Whether one of the item's options reads as on or off.
    static bool hasOnOffOption(TintsmithItem* item);

protected:
    // Installs the dialog's handler of commands and control clicks on its window.
    OSStatus installDialogHandler();
    // Removes the handlers and disposes of the window and its file reference.
    void disposeDialogWindow();
    virtual OSStatus handleDialogEvent(EventRef event) = 0;

private:
    static OSStatus dialogHandler(EventHandlerCallRef call, EventRef event, void* userData);
    EventHandlerRef mDialogHandler = nullptr;
};
