/*
 * Hosts the mixed-media pane in the print dialog. The constructor loads "PDEMain" from the nib and
 * lets UI_MixedMediaControls fill its popups. It then moves the loaded window's user pane into the
 * dialog's user pane and disposes of the loaded window; Built reports whether this worked. Show
 * installs a handler on the dialog window and registers the completion callback, and Hide removes
 * the handler. A click notes a popup, the popup's command applies the choice, and Define caches
 * the setup before opening the Mixed Media window. Every handler returns eventNotHandledErr, so
 * the dialog's own handling still runs.
 */
#include "plugins/quirepane/UI_Panel.h"

#include "plugins/quirepane/MMTicketStorage.h"
#include "plugins/quirepane/MixedMediaData.h"

#include <algorithm>

namespace {

// The command ids that ProcessCommandEvent matches for a popup choice and for Define.
constexpr UInt32 kPopupChoiceCommand = 0x4D4D4344 /* 'MMCD' */;
constexpr UInt32 kDefineCommand = 0x4D4D4445 /* 'MMDE' */;

// Null when the event has no control parameter, since the variable starts null.
ControlRef EventControl(EventRef event) {
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control,
                      nullptr, &control);
    return control;
}

} // namespace

UI_Panel::UI_Panel(IBNibRef nib, ControlRef userPane, MixedMediaData* data, CFBundleRef bundle)
    : mData(data), mUserPane(userPane) {
    if (mData != nullptr) {
        // Without data there are no controls, and BuildUI then fails.
        mControls = std::make_unique<UI_MixedMediaControls>(mData->GetItemList(), bundle);
    }
    mWindow = userPane != nullptr ? GetControlOwner(userPane) : nullptr;
    // Created once here and disposed in the destructor, so Show and Hide can be repeated.
    mHandlerUPP = NewEventHandlerUPP(EventHandler);
    // Runs last because it needs mControls, mWindow and mUserPane already set.
    mBuildFailed = !BuildUI(nib);
}

UI_Panel::~UI_Panel() {
    // Removing the handler first stops events from reaching this object during teardown; the
    // callback is cleared because Show registered `this`.
    Hide();
    if (mData != nullptr && mData->GetController() != nullptr) {
        mData->GetController()->CloseUI();
        mData->GetController()->SetCompletionCallback(nullptr, nullptr);
    }
    // The controls belong to the dialog's user pane; the next pane is built anew.
    if (IsValidControlHandle(mPane)) {
        // mPane is null when the build or embedding failed, which this check skips.
        DisposeControl(mPane);
    }
    DisposeEventHandlerUPP(mHandlerUPP);
}

bool UI_Panel::BuildUI(IBNibRef nib) {
    if (nib == nullptr || mUserPane == nullptr || mWindow == nullptr || !mControls) {
        return false;
    }
    WindowRef loaded = nullptr;
    if (CreateWindowFromNib(nib, CFSTR("PDEMain"), &loaded) != noErr || loaded == nullptr) {
        return false;
    }
    mControls->MergeEmbedUI(loaded);
    bool merged = MergeEmbedUI(loaded);
    // The pane has been moved into the dialog by now, so disposing of the loaded window leaves it
    // in place.
    DisposeWindow(loaded);
    return merged;
}

bool UI_Panel::MergeEmbedUI(WindowRef loaded) {
    ControlID id = {UI_MixedMediaControls::kPaneSignature, UI_MixedMediaControls::kPaneID};
    if (GetControlByID(loaded, &id, &mPane) != noErr || mPane == nullptr) {
        return false;
    }
    Rect content;
    Rect target;
    Rect bounds;
    GetWindowBounds(loaded, kWindowContentRgn, &content);
    GetControlBounds(mUserPane, &target);
    GetControlBounds(mPane, &bounds);
    // Centred in the dialog's pane, never above or left of it.
    const int dh = std::max(0, ((target.right - target.left) - (content.right - content.left)) / 2);
    const int dv = std::max(0, ((target.bottom - target.top) - (content.bottom - content.top)) / 2);
    MoveControl(mPane, SInt16(bounds.left + dh + target.left),
                SInt16(bounds.top + dv + target.top));
    if (EmbedControl(mPane, mUserPane) != noErr) {
        // Nulled so the destructor does not dispose of a control that never joined the dialog.
        mPane = nullptr;
        return false;
    }
    GetControlBounds(mPane, &bounds);
    // The dialog's user pane grows to enclose the pane, for example when the nib content is
    // taller.
    UnionRect(&target, &bounds, &target);
    SetControlBounds(mUserPane, &target);
    return true;
}

void UI_Panel::Show() {
    // The null check keeps repeated Show calls from installing a second handler.
    if (mHandler == nullptr && mWindow != nullptr) {
        static const EventTypeSpec kEvents[] = {
            {kEventClassCommand, kEventCommandProcess},
            {kEventClassControl, kEventControlHit},
            {kEventClassControl, kEventControlClick},
        };
        // On the window only: the group's events reach it along the containment path, and a
        // second handler on the group would open the window twice.
        InstallWindowEventHandler(mWindow, mHandlerUPP, 3, kEvents, this, &mHandler);
    }
    if (mData != nullptr && mData->GetController() != nullptr) {
        mData->GetController()->SetCompletionCallback(CompletionRoutine, this);
    }
}

void UI_Panel::Hide() {
    if (mHandler != nullptr) {
        RemoveEventHandler(mHandler);
        mHandler = nullptr;
    }
}

OSStatus UI_Panel::EventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* self = static_cast<UI_Panel*>(userData);
    if (GetEventClass(event) == kEventClassCommand) {
        return self->ProcessCommandEvent(event);
    }
    ControlRef control = EventControl(event);
    if (GetEventKind(event) == kEventControlClick) {
        self->mControls->HandleMixedMediaControl(control);
        // Left unhandled so the popup's own tracking runs and its command follows.
        return eventNotHandledErr;
    }
    return self->ProcessControlHit(control);
}

OSStatus UI_Panel::ProcessCommandEvent(EventRef event) {
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                      nullptr, &command);
    if (command.commandID == kPopupChoiceCommand) {
        mControls->ProcessMixedMediaCommand();
    } else if (command.commandID == kDefineCommand) {
        Define();
    }
    return eventNotHandledErr;
}

OSStatus UI_Panel::ProcessControlHit(ControlRef control) {
    ControlID id{};
    if (control != nullptr && GetControlID(control, &id) == noErr &&
        id.signature == UI_MixedMediaControls::kControlSignature &&
        id.id == UI_MixedMediaControls::kDefineID) {
        Define();
    }
    return eventNotHandledErr;
}

void UI_Panel::Define() {
    MMMainEntryController* controller = mData != nullptr ? mData->GetController() : nullptr;
    if (controller == nullptr) {
        return;
    }
    // Erasing first makes the cache hold only the setup as it is when Define is pressed.
    EraseCachedMMSettings(*controller);
    CacheCurrentMMSettings(*controller);
    controller->OpenUI();
}

void UI_Panel::CompletionRoutine(void* userData, unsigned char ok) {
    auto* self = static_cast<UI_Panel*>(userData);
    MMMainEntryController* controller = self->mData->GetController();
    // A zero `ok` is Cancel: the cached setup is restored and then erased. OK keeps the edits.
    if (!ok) {
        ResetMMFromCache(*controller);
        EraseCachedMMSettings(*controller);
    }
    controller->CloseUI();
}
