#include "plugins/shiftpane/UI_Panel.h"

UI_Panel::UI_Panel(IBNibRef nib, ControlRef userPane, ImageShiftData* data, CFBundleRef /*bundle*/)
    : mData(data) {
    // The pane is built into the user pane from the interface-builder file; without either there
    // is no pane.
    mBuilt = nib != nullptr && userPane != nullptr;
}

UI_Panel::~UI_Panel() = default;

void UI_Panel::ResetUI(ImageShiftData* data) {
    mData = data;
    ResetUIFromCurrentData();
}

void UI_Panel::ResetUIFromCurrentData() {}

void UI_Panel::CommitUserChanges() {}

bool UI_Panel::ValidateUISettings(SInt32 /*controlID*/) {
    return true;
}
