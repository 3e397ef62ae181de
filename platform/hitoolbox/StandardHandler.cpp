// The toolkit's standard handler (what a control does when no handler consumed its event), and
// the host's clicks that play the mouse through it.
#include "platform/hitoolbox/HeadlessHost.h"
#include "platform/hitoolbox/ToolboxModel.h"
#include "platform/quickdraw/QDPort.h"

namespace {

// Private parameters of a click: how long the mouse is held, and a popup's chosen item.
constexpr EventParamName kParamHoldTime = 0x56686C64;  // 'Vhld'
constexpr EventParamName kParamPopupItem = 0x5669746D; // 'Vitm'

// Null when the event carries no control or names one that is no longer live.
ControlRef directControl(EventRef event) {
    ControlRef control = nullptr;
    if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control,
                          nullptr, &control) != noErr ||
        !toolbox::liveControl(control)) {
        return nullptr;
    }
    return control;
}

ControlPartCode partOf(EventRef event) {
    // Stays kControlNoPart when the event carries no part.
    ControlPartCode part = kControlNoPart;
    GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part,
                      nullptr, &part);
    return part;
}

bool isEditText(ControlRef c) {
    return c->kind.kind == kControlKindEditText || c->kind.kind == kControlKindEditUnicodeText;
}

// Sends a new control event of the given kind to the control's own target, with zero modifiers,
// and returns sendNew's result.
OSStatus sendControlEvent(EventKind kind, ControlRef control, ControlPartCode part) {
    return toolbox::sendNew(
        kEventClassControl, kind, GetControlEventTarget(control), [&](EventRef e) {
            SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof control, &control);
            SetEventParameter(e, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
            UInt32 modifiers = 0;
            SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
        });
}

// The release of a pressed control: its value changes as its kind says, then it (or the radio
// group holding it) is hit.
void release(ControlRef control, ControlPartCode part, MenuItemIndex popupItem) {
    // The control itself is hit, except that a radio button inside a radio group makes the group
    // the hit control.
    ControlRef hit = control;
    switch (control->kind.kind) {
    case kControlKindCheckBox:
        if (control->autoToggle) {
            // An auto-toggling checkbox flips: 0 becomes 1, and any other value becomes 0.
            SetControl32BitValue(control, control->value == 0 ? 1 : 0);
        }
        break;
    case kControlKindRadioButton: {
        ControlRef group = control->parent;
        if (group != nullptr && group->kind.kind == kControlKindRadioGroup) {
            SInt32 index = 0;
            // Every child of the group is set, the chosen one to 1 and the rest to 0, and index is
            // its 1-based position. For example, clicking the second of three buttons gives values
            // 0, 1, 0 and a group value of 2 with a maximum of 3.
            for (size_t i = 0; i < group->children.size(); ++i) {
                ControlRef button = group->children[i];
                bool chosen = button == control;
                SetControl32BitValue(button, chosen ? 1 : 0);
                if (chosen) {
                    index = static_cast<SInt32>(i + 1);
                }
            }
            SetControl32BitMaximum(group, static_cast<SInt32>(group->children.size()));
            SetControl32BitValue(group, index);
            hit = group;
        } else if (control->autoToggle) {
            SetControl32BitValue(control, 1);
        }
        break;
    }
    case kControlKindPopupButton:
        // Item 0 (a simulated hit or a click without a chosen item) keeps the popup's value.
        if (popupItem > 0) {
            SetControl32BitValue(control, popupItem);
        }
        break;
    default:
        break;
    }
    // The hit is sent only when the hit control is still live after the value changes above.
    if (toolbox::liveControl(hit)) {
        sendControlEvent(kEventControlHit, hit, part);
    }
}

// The default tracking of a click.
OSStatus track(EventRef event, ControlRef control) {
    ControlPartCode part = partOf(event);
    if (!toolbox::usableControl(control)) {
        return noErr;
    }
    // A click in edit text moves the keyboard focus there instead of tracking, and no hit follows.
    if (isEditText(control)) {
        if (control->owner != nullptr) {
            SetKeyboardFocus(control->owner, control, kControlEditTextPart);
        }
        return noErr;
    }
    // A click on no part runs no action and sends no hit.
    if (part == kControlNoPart) {
        return noErr;
    }
    // Hold time and popup item default to 0 when the click event lacks them.
    EventTimerInterval hold = 0;
    GetEventParameter(event, kParamHoldTime, typeIEEE64BitFloatingPoint, nullptr, sizeof hold,
                      nullptr, &hold);
    MenuItemIndex item = 0;
    GetEventParameter(event, kParamPopupItem, typeUInt16, nullptr, sizeof item, nullptr, &item);
    if (control->action != nullptr) {
        // The action proc runs once, before the held time passes on the event clock.
        control->action(control, part);
    }
    if (hold > 0) {
        _AdvanceEventClock(hold);
    }
    // The release happens only if the control is still usable after the action and the held time.
    if (toolbox::usableControl(control)) {
        release(control, part, item);
    }
    return noErr;
}

OSStatus sendCommand(ControlRef control) {
    HICommand command{};
    command.attributes = kHICommandFromControl;
    command.commandID = control->command;
    if (control->kind.kind == kControlKindPopupButton) {
        // A popup's choice is a menu command: the chosen item's command (else the popup's),
        // with the menu and the item's index.
        MenuRef menu = GetControlPopupMenuHandle(control);
        // The popup's value is the chosen item's index, as set by release.
        auto index = static_cast<MenuItemIndex>(GetControl32BitValue(control));
        command.attributes = kHICommandFromMenu;
        command.menu.menuRef = menu;
        command.menu.menuItemIndex = index;
        if (MenuCommand chosen = menu != nullptr ? _GetMenuItemCommand(menu, index) : 0) {
            command.commandID = chosen;
        }
    }
    return toolbox::sendNew(
        kEventClassCommand, kEventCommandProcess, GetControlEventTarget(control), [&](EventRef e) {
            SetEventParameter(e, kEventParamDirectObject, typeHICommand, sizeof command, &command);
        });
}

// Hidden or windowless controls draw nothing. Static text draws through drawStaticText, user panes
// through their drawProc, and other kinds not at all.
OSStatus draw(ControlRef control) {
    if (!IsControlVisible(control) || control->owner == nullptr) {
        return noErr;
    }
    if (control->kind.kind == kControlKindStaticText) {
        toolbox::drawStaticText(control);
        return noErr;
    }
    if (control->kind.kind != kControlKindUserPane || control->drawProc == nullptr) {
        return noErr;
    }
    CGrafPtr old = nullptr;
    // The window's port is made current so drawProc draws into it, and the previous port is
    // restored afterwards.
    QDSwapPort(GetWindowPort(control->owner), &old);
    control->drawProc(control, kControlNoPart);
    SetPort(old);
    return noErr;
}

// Builds and sends the click event. track reads the hold time and popup item back out of it.
OSStatus click(ControlRef control, ControlPartCode part, EventTimerInterval hold,
               MenuItemIndex item) {
    return toolbox::sendNew(
        kEventClassControl, kEventControlClick, GetControlEventTarget(control), [&](EventRef e) {
            SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof control, &control);
            SetEventParameter(e, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
            UInt32 modifiers = 0;
            SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
            SetEventParameter(e, kParamHoldTime, typeIEEE64BitFloatingPoint, sizeof hold, &hold);
            if (item > 0) {
                SetEventParameter(e, kParamPopupItem, typeUInt16, sizeof item, &item);
            }
        });
}

} // namespace

namespace toolbox {

// Acts only on control-class events sent to a control target and naming that same control.
// Anything else gets eventNotHandledErr.
OSStatus standardHandler(EventRef event, EventTargetRef target) {
    if (target->kind != OpaqueEventTargetRef::Kind::control) {
        return eventNotHandledErr;
    }
    auto control = static_cast<ControlRef>(target->owner);
    if (GetEventClass(event) != kEventClassControl || directControl(event) != control) {
        return eventNotHandledErr;
    }
    switch (GetEventKind(event)) {
    case kEventControlClick:
        return track(event, control);
    case kEventControlHit:
        // A hit becomes a command only for a control with a command, or for a popup, whose menu
        // item may supply one.
        return control->command != 0 || control->kind.kind == kControlKindPopupButton
                   ? sendCommand(control)
                   : eventNotHandledErr;
    case kEventControlSimulateHit:
        // A simulated hit releases without tracking and with no item, so a popup keeps its value.
        release(control, partOf(event), 0);
        return noErr;
    case kEventControlDraw:
        return draw(control);
    default:
        return eventNotHandledErr;
    }
}

} // namespace toolbox

// A click travels as a click event to track, then through the action, the held time and the
// release, then as a hit event to sendCommand.
OSStatus _ClickControl(ControlRef control, ControlPartCode part, EventTimerInterval holdSeconds) {
    if (!toolbox::liveControl(control)) {
        return errInvalidControlRef;
    }
    // The negated test also rejects NaN.
    if (!(holdSeconds >= 0)) {
        return paramErr;
    }
    click(control, part, holdSeconds, 0);
    return noErr;
}

OSStatus _ChoosePopupItem(ControlRef popup, MenuItemIndex item) {
    if (!toolbox::liveControl(popup)) {
        return errInvalidControlRef;
    }
    // The item must lie between 1 and the popup menu's item count.
    if (popup->kind.kind != kControlKindPopupButton || item < 1 ||
        item > CountMenuItems(GetControlPopupMenuHandle(popup))) {
        return paramErr;
    }
    // A hold of 0 leaves the event clock unchanged.
    click(popup, kControlButtonPart, 0, item);
    return noErr;
}
