/*
 * Supplies the shared helpers that bind colour feature items to a dialog's popups, check boxes and
 * titles. It also reads option keywords as on or off and chooses the option to set for a check
 * box. Each control keeps its item as its reference. The control's value maps to an option
 * position (popup) or to an on/off keyword (check box). Subclasses call installDialogHandler, then
 * receive each command and control click through handleDialogEvent. disposeDialogWindow tears the
 * window down in a fixed order.
 */
#include "plugins/tintpane/UI_TintsmithDialogBase.h"

#include "pdeutils/ControlUtils.h"
#include "platform/cf/CFRef.h"
#include "plugins/tintpane/TintsmithItem.h"

#include <strings.h>

namespace {

// Used when writing an item: they are tried in this order, so the first spelling that matches one
// of the item's options wins.
constexpr const char* kOnSpellings[] = {"On", "True", "SEPSIM", "BETR"};
constexpr const char* kOffSpellings[] = {"Off", "False", "SEPOUT", "S4x4"};
// Used when reading a keyword; matching ignores case.
constexpr const char* kReadOn[] = {"On", "True", "SEPSIM", "BETR"};
constexpr const char* kReadOff[] = {"Off", "False", "SEPOUT", "S4x4"};

bool AnyOf(const char* keyword, const char* const* list, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (strcasecmp(keyword, list[i]) == 0) {
            return true;
        }
    }
    return false;
}

CFStringRef NewText(const char* text) {
    return CFStringCreateWithCString(nullptr, text != nullptr ? text : "", kCFStringEncodingUTF8);
}

OSType KindOf(ControlRef control) {
    // Zeroed so that a failed query matches neither popup nor check box.
    ControlKind kind{0, 0};
    GetControlKind(control, &kind);
    return kind.kind;
}

} // namespace

UI_TintsmithDialogBase::~UI_TintsmithDialogBase() {
    if (mDialogHandler != nullptr) {
        RemoveEventHandler(mDialogHandler);
    }
}

int UI_TintsmithDialogBase::checkForBooleanValue(const char* keyword) {
    if (keyword == nullptr) {
        return -1;
    }
    // For example "true" gives 1, "SEPOUT" gives 0 and "Draft" gives -1.
    if (AnyOf(keyword, kReadOn, std::size(kReadOn))) {
        return 1;
    }
    return AnyOf(keyword, kReadOff, std::size(kReadOff)) ? 0 : -1;
}

bool UI_TintsmithDialogBase::hasOnOffOption(TintsmithItem* item) {
    // Options are numbered from 1 and end at the first null keyword.
    for (SInt32 n = 1; item != nullptr && item->getNthKeyword(n) != nullptr; ++n) {
        if (checkForBooleanValue(item->getNthKeyword(n)) >= 0) {
            return true;
        }
    }
    return false;
}

size_t UI_TintsmithDialogBase::getIndKeyword(TintsmithItem* item, std::string& out, SInt32 n) {
    const char* keyword = item != nullptr ? item->getNthKeyword(n) : nullptr;
    out = keyword != nullptr ? keyword : "";
    return out.size();
}

SInt32 UI_TintsmithDialogBase::findItemKeyword(TintsmithItem* item, const char* keyword,
                                               std::string& out) {
    out.clear();
    for (SInt32 n = 1; item != nullptr && keyword != nullptr && item->getNthKeyword(n); ++n) {
        if (strcasecmp(item->getNthKeyword(n), keyword) == 0) {
            // Out gets the PPD's own spelling, so looking up "true" returns "True".
            out = item->getNthKeyword(n);
            return n;
        }
    }
    return 0;
}

void UI_TintsmithDialogBase::setTintsmithControlTitle(ControlRef control, TintsmithItem* item) {
    if (control == nullptr) {
        return;
    }
    CFRef<CFStringRef> name(NewText(item != nullptr ? item->getFeatureDisplayName() : nullptr));
    ControlUtils::SetControlTitle(control, name.get());
    // Sets size 11 only (the -1 values are passed for the other arguments), then resizes the
    // control to fit its new title.
    ControlUtils::setControlFontInfo(control, -1, 11, -1, -1);
    ControlUtils::SizeControl(control, window(), false);
    ShowControl(control);
}

void UI_TintsmithDialogBase::setTintsmithControlData(ControlRef control, TintsmithItem* item) {
    if (control == nullptr || item == nullptr) {
        return;
    }
    SetControlReference(control, item);
    if (KindOf(control) == kControlKindPopupButton) {
        MenuRef menu = GetControlPopupMenuHandle(control);
        // Clears the old entries so a repeat call does not append them twice.
        DeleteMenuItems(menu, 1, CountMenuItems(menu));
        SInt32 count = 0;
        for (const char* name = item->getFirstItem(); name != nullptr; name = item->getNextItem()) {
            CFRef<CFStringRef> text(NewText(name));
            AppendMenuItemTextWithCFString(menu, text.get(), 0, 0, nullptr);
            ++count;
        }
        // Menu entries follow the order of getFirstItem/getNextItem, so menu index n stands for
        // option n.
        SetControl32BitMaximum(control, count);
    } else if (KindOf(control) == kControlKindCheckBox) {
        CFRef<CFStringRef> title(NewText(item->getFeatureDisplayName()));
        SetControlTitleWithCFString(control, title.get());
    }
    ShowControl(control);
}

void UI_TintsmithDialogBase::setTintsmithControl(ControlRef control, TintsmithItem* item,
                                                 SInt32 value) {
    if (control == nullptr || item == nullptr) {
        return;
    }
    if (KindOf(control) == kControlKindCheckBox) {
        // The box is ticked only when option `value` reads as on; a keyword that is neither leaves
        // it off.
        SetControl32BitValue(control, checkForBooleanValue(item->getNthKeyword(value)) == 1);
    } else {
        // Popups and controls of any other kind take the option position directly as their value.
        SetControl32BitValue(control, value);
    }
}

void UI_TintsmithDialogBase::setPPDControlOnOff(TintsmithItem* item, bool on) {
    std::string found;
    for (const char* spelling : on ? kOnSpellings : kOffSpellings) {
        // With options "Off" and "On", switching on finds "On" at 2 and sets the value 2. If no
        // spelling matches, the item is left unchanged.
        if (SInt32 n = findItemKeyword(item, spelling, found); n > 0) {
            item->setValue(n);
            return;
        }
    }
}

void UI_TintsmithDialogBase::setPPDFromControl(ControlRef control, TintsmithItem* item) {
    if (control == nullptr || item == nullptr) {
        return;
    }
    if (KindOf(control) == kControlKindCheckBox) {
        setPPDControlOnOff(item, GetControl32BitValue(control) != 0);
    } else {
        // The popup's 1-based index is stored as the option position.
        item->setValue(GetControl32BitValue(control));
    }
}

OSStatus UI_TintsmithDialogBase::installDialogHandler() {
    static const EventTypeSpec kEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                            {kEventClassControl, kEventControlClick}};
    // The dialog object is passed as user data, so it must outlive this handler.
    return InstallWindowEventHandler(window(), dialogHandler, 2, kEvents, this, &mDialogHandler);
}

void UI_TintsmithDialogBase::disposeDialogWindow() {
    // Handlers are removed before the window is disposed, so no event reaches a window that is
    // gone. Each field is nulled, so a second call and the destructor do nothing more.
    if (mDialogHandler != nullptr) {
        RemoveEventHandler(mDialogHandler);
        mDialogHandler = nullptr;
    }
    if (mHandler != nullptr) {
        RemoveEventHandler(mHandler);
        mHandler = nullptr;
    }
    if (mWindow != nullptr) {
        // A sheet is hidden before its window is disposed.
        if (isSheet(mWindow)) {
            HideSheetWindow(mWindow);
        }
        DisposeWindow(mWindow);
        mWindow = nullptr;
    }
    if (mNibRef != nullptr) {
        DisposeNibReference(mNibRef);
        mNibRef = nullptr;
    }
}

OSStatus UI_TintsmithDialogBase::dialogHandler(EventHandlerCallRef, EventRef event,
                                               void* userData) {
    // Forwards the event to the subclass's handleDialogEvent.
    return static_cast<UI_TintsmithDialogBase*>(userData)->handleDialogEvent(event);
}
