// The Output pane's finishing icons: each image control draws its current picture when the
// toolkit sends it a draw event.
#include "CTavrelOptions.h"
#include "TavrelControls.h"
#include "pdeutils/ControlUtils.h"

namespace {

// Output controls that get a draw handler; each one needs a case in IconImage. Both 12 and 999
// show the staple picture.
constexpr SInt32 kIconControls[] = {12, 16, 18, 30, 999};

// Returns noErr whatever DrawIcon reports, so a failed drawing is not passed on to another
// handler. Only a missing control or port parameter passes the event on.
OSStatus IconDrawHandler(EventHandlerCallRef, EventRef event, void* userData) {
    ControlRef control = nullptr;
    CGrafPtr port = nullptr;
    if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control,
                          nullptr, &control) != noErr ||
        GetEventParameter(event, kEventParamGrafPort, typeGrafPtr, nullptr, sizeof port, nullptr,
                          &port) != noErr) {
        return eventNotHandledErr;
    }
    static_cast<const CTavrelOptions*>(userData)->DrawIcon(port, control);
    return noErr;
}

} // namespace

void CTavrelOptions::InstallIconDrawHandlers() {
    const EventTypeSpec draw{kEventClassControl, kEventControlDraw};
    for (SInt32 number : kIconControls) {
        if (ControlRef icon = Control(kOutputSig, number)) {
            InstallControlEventHandler(icon, IconDrawHandler, 1, &draw, this, nullptr);
        }
    }
}

// Staple and punch pictures follow orientationOverride through CurrentStapleImage and
// CurrentPunchImage; any other control number has no picture.
CFURLRef CTavrelOptions::IconImage(SInt32 number) const {
    switch (number) {
    case 12:
    case 999:
        return CurrentStapleImage();
    case 16:
        return CurrentPunchImage();
    case 18:
        return FastenImage(mData.copierBooklet);
    case 30:
        return FoldImage(mData.fold);
    default:
        return nullptr;
    }
}

OSStatus CTavrelOptions::DrawIcon(CGrafPtr port, ControlRef control) const {
    ControlID id{};
    if (port == nullptr || !IsControlVisible(control) || GetControlID(control, &id) != noErr ||
        id.signature != kOutputSig) {
        // paramErr covers a missing port, a hidden control and a control that is not an Output
        // control.
        return paramErr;
    }
    CFURLRef url = IconImage(id.id);
    char path[ControlUtils::kImagePathSize];
    if (url == nullptr ||
        !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path)) {
        // fnfErr is returned when there is no picture or when its path does not fit in the buffer.
        return fnfErr;
    }
    return ControlUtils::DrawPNGFile(port, control, path);
}
