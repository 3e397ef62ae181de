/*
 * Loads the progress window and, only when loading succeeds, installs its event handler and
 * standard button titles; setCaption updates the caption text.
 */
#include "plugins/tintpane/UI_ProgressDialog.h"

UI_ProgressDialog::UI_ProgressDialog(WindowRef parent) : UI_DialogWait(parent) {
    if (loadWindow(CFSTR("BidiUI"), CFSTR("Progress Dialog")) == noErr) {
        installEventHandler(mWindow);
        setStandardButtonTitles();
    }
}

void UI_ProgressDialog::setCaption(CFStringRef caption) {
    // Null becomes an empty caption, which clears the previous text.
    CFStringRef text = caption != nullptr ? caption : CFSTR("");
    if (ControlRef control = getControlByID(0x70636170 /* 'pcap' */, 0)) {
        SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof text,
                       &text);
    }
}
