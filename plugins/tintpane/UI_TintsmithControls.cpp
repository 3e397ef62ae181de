/*
 * Binds the pane's colour items, in list order, to fixed control positions 103 to 107 of the
 * window. MergeEmbedUI places and embeds those controls; RefreshUIControls rebinds them to a new
 * list. Each item keeps its control in ref-con slot 0, and the control keeps its item as its
 * reference. A click first records its control and item through HandleTintsmithControl. The later
 * command, ProcessTintsmithCommand, then writes the control's value into that item and clears the
 * record.
 */
#include "plugins/tintpane/UI_TintsmithControls.h"

#include "pdeutils/ControlUtils.h"
#include "pdeutils/MenuUtils.h"
#include "plugins/tintpane/TintsmithItem.h"
#include "plugins/tintpane/TintsmithPaneItemList.h"
#include "ppd/PPDXControl.h"
#include "ppd/PPDXPopupControl.h"

#include <string>

namespace {

// Popup titles get ": " after the name; a missing display name gives an empty title.
CFStringRef NewTitle(TintsmithItem* item, bool popup) {
    std::string title = item->getFeatureDisplayName() ? item->getFeatureDisplayName() : "";
    if (popup) {
        title += ": ";
    }
    return CFStringCreateWithCString(nullptr, title.c_str(), kCFStringEncodingUTF8);
}

bool IsPopupItem(TintsmithItem* item) {
    PPDXControl* control = item->getPPDXControl();
    return control != nullptr && control->Type() == kPPDXPopup;
}

} // namespace

ControlRef UI_TintsmithControls::Bind(WindowRef window, TintsmithItem* item, SInt32 position) {
    const bool popup = IsPopupItem(item);
    // A popup sits at the position itself and a check box 200 higher, so item 104 as a check box
    // is looked up as 'Cntl' 304.
    ControlID id{kSignature, popup ? position : position + kCheckBoxOffset};
    ControlRef control = nullptr;
    if (GetControlByID(window, &id, &control) != noErr || control == nullptr) {
        return nullptr;
    }
    CFStringRef title = NewTitle(item, popup);
    SetControlTitleWithCFString(control, title);
    CFRelease(title);
    if (popup) {
        auto* ppdPopup = static_cast<PPDXPopupControl*>(item->getPPDXControl());
        SInt32 count = SetupMenuFromPPDControl(ppdPopup, GetControlPopupMenuHandle(control));
        SetControl32BitMaximum(control, count);
        SetControl32BitValue(control, item->getValue());
    } else {
        SetControl32BitMaximum(control, 1);
        // Boolean items use 2 for on and 1 for off, so only the value 2 ticks the box.
        SetControl32BitValue(control, item->getValue() == 2 ? 1 : 0);
    }
    // ItemShownBy and ShowsPPDControl find items through this ref-con.
    item->SetRefCon(0, control);
    SetControlReference(control, item);
    return control;
}

void UI_TintsmithControls::AdjustSubControl(ControlRef control, ControlRef pane) {
    Rect bounds;
    Rect area;
    GetControlBounds(control, &bounds);
    GetControlBounds(pane, &area);
    // Shifts the control by the pane's top-left corner, so bounds given relative to the pane
    // become window coordinates.
    MoveControl(control, SInt16(bounds.left + area.left), SInt16(bounds.top + area.top));
}

OSStatus UI_TintsmithControls::MergeEmbedUI(WindowRef window, ControlRef pane, Rect& merged) {
    SInt32 position = kFirstPosition;
    for (TintsmithItem* item = mList ? mList->first() : nullptr;
         item != nullptr && position <= kLastPosition; item = TintsmithItemList::next(item)) {
        ControlRef control = Bind(window, item, position++);
        if (control == nullptr) {
            continue;
        }
        AdjustSubControl(control, pane);
        OSStatus status = EmbedControl(control, pane);
        if (status != noErr) {
            // An embedding failure stops the loop with isValid still false; controls embedded
            // before it stay in the pane.
            return status;
        }
        mEmbedded.push_back(control);
        ShowControl(control);
        Rect bounds;
        GetControlBounds(control, &bounds);
        UnionRect(&merged, &bounds, &merged);
    }
    mValid = true;
    return noErr;
}

void UI_TintsmithControls::RefreshUIControls(WindowRef window, TintsmithPaneItemList* list) {
    mList = list;
    // Drops any pending click, whose item belonged to the old list.
    mControl = nullptr;
    mItem = nullptr;
    SInt32 position = kFirstPosition;
    for (TintsmithItem* item = mList ? mList->first() : nullptr;
         item != nullptr && position <= kLastPosition; item = TintsmithItemList::next(item)) {
        Bind(window, item, position++);
    }
}

TintsmithItem* UI_TintsmithControls::ItemShownBy(ControlRef control) const {
    for (TintsmithItem* item = mList ? mList->first() : nullptr; item != nullptr;
         item = TintsmithItemList::next(item)) {
        // A null control matches nothing, even an item whose ref-con is still unset.
        if (control != nullptr && item->GetRefCon(0) == control) {
            return item;
        }
    }
    return nullptr;
}

bool UI_TintsmithControls::Shows(ControlRef control) const {
    return ItemShownBy(control) != nullptr;
}

bool UI_TintsmithControls::ShowsPPDControl(const PPDXControl* control) const {
    for (TintsmithItem* item = mList ? mList->first() : nullptr; item != nullptr;
         item = TintsmithItemList::next(item)) {
        // Only an item already bound to a control counts.
        if (control != nullptr && item->getPPDXControl() == control && item->GetRefCon(0)) {
            return true;
        }
    }
    return false;
}

bool UI_TintsmithControls::HandleTintsmithControl(ControlRef control) {
    TintsmithItem* item = ItemShownBy(control);
    if (item == nullptr) {
        return false;
    }
    mControl = control;
    mItem = item;
    return true;
}

bool UI_TintsmithControls::ProcessTintsmithCommand() {
    if (mControl == nullptr || mItem == nullptr) {
        return false;
    }
    SInt32 value = GetControl32BitValue(mControl);
    Draw1Control(mControl);
    // Check box 1/0 is stored as 2/1; a popup stores the menu index as it is.
    mItem->setValue(IsPopupItem(mItem) ? value : (value != 0 ? 2 : 1));
    mControl = nullptr;
    mItem = nullptr;
    return true;
}
