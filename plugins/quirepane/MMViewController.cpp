/*
 * Builds and runs the popups through which a Mixed Media view edits an entry model, and provides
 * helpers for copying entries and reading edit fields. populateControlsPaneWithModel makes one
 * popup per PPD control of the model and numbers it after its pane. It then selects the model's
 * saved values and asks the controller for the model's constraint set. A control hit travels
 * through ViewEventHandler, HandleEvent, ProcessMenuHit and CheckChoice, which store the popup's
 * value in the model and pass the choice to the controller's checker. A popup's position in its
 * list is the model's control index throughout, so the list keeps even popups that could not be
 * made.
 */
#include "plugins/quirepane/MMViewController.h"

#include "pdeutils/MenuUtils.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "plugins/quirepane/MMBlankModel.h"
#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MMMainViewController.h"
#include "plugins/quirepane/MMPageRangeModel.h"
#include "plugins/quirepane/MMText.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXPopupControl.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr ResType kMenuResType = 0x4D454E55; // 'MENU'
constexpr SInt16 kPopupTitleWidth = 110;
// Popup layout: rows 30 pixels apart from 30 below the pane's top (plus the view's offset),
// five to a column; the second column starts at 340.
constexpr SInt16 kPopupHeight = 20;
constexpr SInt16 kPopupWidth = 280;
constexpr SInt16 kPopupStep = 30;
constexpr SInt16 kFirstColumnLeft = 30;
constexpr SInt16 kSecondColumnLeft = 340;
constexpr int kPopupsPerColumn = 5;
constexpr SInt32 kExtraHeightPerPopup = 50;
constexpr SInt32 kMostExtraHeight = 150;
// A pane's popups have the ids pane id x 100 + 1, + 2, ...
constexpr SInt32 kPopupIDsPerPane = 100;

// The text of the item that stands for an unset value.
CFRef<CFStringRef> UnsetItemText(const MMMainEntryController& controller) {
    // In the key-value output format the unset item's text comes from the main bundle's localized
    // strings; otherwise the controller supplies its plugin-localized text.
    if (controller.GetOutputFormat() == kMMKeyValueFormat) {
        return CFRef<CFStringRef>(CFCopyLocalizedString(CFSTR("Preserve Document Setting"), ""));
    }
    return CFRef<CFStringRef>(controller.GetPluginLocalizedString(CFSTR("Document Default")));
}

// The control's items as menu items; their number, 0 for a control that has none.
SInt32 FillMenu(PPDXControl* control, MenuRef menu) {
    // A PPD popup gets its menu filled by SetupMenuFromPPDControl and reports that helper's count.
    // Anything else is treated as a boolean (createMenu passes only popups and booleans) and gets
    // two items, false text first, so item 1 is false and item 2 true. A missing text becomes an
    // empty item.
    if (control->Type() == kPPDXPopup) {
        return SetupMenuFromPPDControl(static_cast<PPDXPopupControl*>(control), menu);
    }
    auto* boolean = static_cast<PPDXBooleanControl*>(control);
    for (const char* text : {boolean->FalseDisplayText(), boolean->TrueDisplayText()}) {
        AppendMenuItemTextWithCFString(menu, MMCFString(text != nullptr ? text : "").get(), 0, 0,
                                       nullptr);
    }
    return 2;
}

// Example: index 7 with a pane top of 10 and offset 0 is column 1, row 2, so top = 10 + 0 + 30 +
// 60 = 100, left 340, bottom 120, right 620. Every column after the first uses the left edge 340.
Rect PopupRect(const Rect& pane, SInt32 offset, int index) {
    const int column = index / kPopupsPerColumn;
    const int row = index % kPopupsPerColumn;
    Rect r;
    r.top = SInt16(pane.top + offset + kPopupStep + row * kPopupStep);
    r.left = column == 0 ? kFirstColumnLeft : kSecondColumnLeft;
    r.bottom = SInt16(r.top + kPopupHeight);
    r.right = SInt16(r.left + kPopupWidth);
    return r;
}

} // namespace

// The handler UPP is made once here and freed in the destructor; InstallViewHandler uses it later,
// once a window exists.
MMViewController::MMViewController(MMMainEntryController& controller)
    : mController(controller), mHandlerUPP(NewEventHandlerUPP(ViewEventHandler)) {}

// The controller hears of the close before anything is torn down.
MMViewController::~MMViewController() {
    mController.ViewClosed(this);
    // The popups are disposed while the window that holds them still exists.
    DisposePopups(mPopups);
    if (mViewHandler != nullptr) {
        RemoveEventHandler(mViewHandler);
    }
    DisposeEventHandlerUPP(mHandlerUPP);
    if (mWindow != nullptr) {
        HideSheetWindow(mWindow);
        DisposeWindow(mWindow);
    }
    // Each model whose constraint set this view made has it deleted. The models in mOwnedModels
    // are still alive here, because members are destroyed only after this body runs.
    for (MMDataModel* model : mConstraintSets) {
        mController.DeleteConstraintSet(model);
    }
}

// The returned raw pointer stays valid until the view is destroyed, because growing the vector
// moves the unique_ptr and not the model it owns.
MMDataModel* MMViewController::TakeModel(std::unique_ptr<MMDataModel> model) {
    mOwnedModels.push_back(std::move(model));
    return mOwnedModels.back().get();
}

// The nib reference is released whether or not the window was made. On failure mWindow is reset to
// null, so later calls see no window.
OSStatus MMViewController::OpenWindow(CFStringRef file, CFStringRef name) {
    IBNibRef nib = nullptr;
    OSStatus status = CreateNibReferenceWithCFBundle(mController.GetBundleRef(), file, &nib);
    if (status != noErr) {
        return status;
    }
    status = CreateWindowFromNib(nib, name, &mWindow);
    DisposeNibReference(nib);
    if (status != noErr) {
        mWindow = nullptr;
    }
    return status;
}

// Returns null when there is no window or no control with that id, so callers such as
// MoveControlsDown can skip controls that are not there.
ControlRef MMViewController::FindControl(SInt32 id) const {
    ControlID controlID = {kMMControlSignature, id};
    ControlRef control = nullptr;
    if (mWindow == nullptr || GetControlByID(mWindow, &controlID, &control) != noErr) {
        return nullptr;
    }
    return control;
}

// Ids with no control are skipped; each control that is found keeps its left edge, and its top
// moves by dy.
void MMViewController::MoveControlsDown(std::initializer_list<SInt32> ids, SInt32 dy) {
    for (SInt32 id : ids) {
        if (ControlRef control = FindControl(id)) {
            Rect bounds;
            GetControlBounds(control, &bounds);
            MoveControl(control, bounds.left, SInt16(bounds.top + dy));
        }
    }
}

void MMViewController::GrowWindow(SInt32 dy) {
    Rect bounds;
    // Nothing happens without a window, for a dy of zero or less, or when the content bounds
    // cannot be read. Otherwise the width is kept and the height grows by dy: a content area 300
    // high with dy 150 becomes 450.
    if (mWindow == nullptr || dy <= 0 || GetWindowBounds(mWindow, kWindowContentRgn, &bounds)) {
        return;
    }
    SizeWindow(mWindow, SInt16(bounds.right - bounds.left), SInt16(bounds.bottom - bounds.top + dy),
               false);
}

void MMViewController::InstallViewHandler(const std::vector<EventTypeSpec>& events) {
    // Installs at most once per view, and only after a window exists. A later call with other
    // events adds nothing.
    if (mViewHandler == nullptr && mWindow != nullptr) {
        InstallWindowEventHandler(mWindow, mHandlerUPP, ItemCount(events.size()), events.data(),
                                  this, &mViewHandler);
    }
}

OSStatus MMViewController::HandleEvent(EventRef event) {
    ControlRef control = HitControl(event);
    return control != nullptr ? ProcessMenuHit(event, control) : OSStatus(eventNotHandledErr);
}

// Returns 0 for a non-command event or when the HICommand parameter cannot be read.
UInt32 MMViewController::CommandOf(EventRef event) {
    HICommand command{};
    if (GetEventClass(event) != kEventClassCommand ||
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command) != noErr) {
        return 0;
    }
    return command.commandID;
}

// The event must be of the control class and the control-hit kind, and its control parameter must
// be readable.
ControlRef MMViewController::HitControl(EventRef event) {
    ControlRef control = nullptr;
    if (GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlHit ||
        GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control,
                          nullptr, &control) != noErr) {
        return nullptr;
    }
    return control;
}

// Needs both the view's window and a parent that has a window; otherwise nothing is shown.
void MMViewController::ShowAsSheet() {
    WindowRef parent = mParent != nullptr ? mParent->GetWindow() : nullptr;
    if (mWindow != nullptr && parent != nullptr) {
        ShowSheetWindow(mWindow, parent);
    }
}

// A function-local static, built on the first call and shared by every sheet.
const std::vector<EventTypeSpec>& MMViewController::SheetEvents() {
    static const std::vector<EventTypeSpec> kEvents = {
        {kEventClassCommand, kEventCommandProcess},
        {kEventClassControl, kEventControlHit},
    };
    return kEvents;
}

// Without a model there are no popups and no extra height.
SInt32 MMViewController::populateControlsPane(ControlRef pane) {
    return mModel != nullptr ? populateControlsPaneWithModel(pane, mModel, mPopups) : 0;
}

SInt32 MMViewController::populateControlsPaneWithModel(ControlRef pane, MMDataModel* model,
                                                       MMPopupList& popups) {
    if (pane == nullptr || model == nullptr) {
        return 0;
    }
    // Only control hits are routed to the view. The handler is installed once, even when several
    // panes are populated.
    InstallViewHandler({{kEventClassControl, kEventControlHit}});
    Rect bounds;
    GetControlBounds(pane, &bounds);
    ControlID paneID{};
    GetControlID(pane, &paneID);
    const int count = model->GetNumPPDControls();
    for (int i = 0; i < count; ++i) {
        // A control that cannot be shown keeps its place, so indexes stay the model's.
        popups.push_back(createMenu(model->GetPPDControl(i), PopupRect(bounds, mPopupOffset, i)));
        if (popups.back().control != nullptr) {
            // Example: in pane 3, control index 0 gets id 301 and index 4 gets 305.
            const ControlID id = {kMMControlSignature, paneID.id * kPopupIDsPerPane + i + 1};
            SetControlID(popups.back().control, &id);
        }
    }
    // Saved values are pushed into the popups only when the model has any. Otherwise each popup
    // keeps the last item, which createMenu selected.
    if (model->GetNumSavedValues() > 0) {
        updateMenuSettings(model, popups);
    }
    // The model is recorded so that the destructor deletes the constraint set made here.
    mController.CreateNewConstraintSet(model);
    mConstraintSets.push_back(model);
    // Examples: 0 popups give max(0, -50) = 0, 1 gives 0, 3 give 100, 4 give 150, and 5 or more
    // give 150.
    if (count >= kPopupsPerColumn) {
        return kMostExtraHeight;
    }
    return std::max<SInt32>(0, (count - 1) * kExtraHeightPerPopup);
}

MMPopup MMViewController::createMenu(PPDXControl* control, const Rect& rect) {
    MMPopup popup;
    // A null control, or one that is neither a popup nor a boolean, yields an empty MMPopup. Its
    // null control makes the later updates and stores skip it.
    if (control == nullptr || (control->Type() != kPPDXPopup && control->Type() != kPPDXBoolean)) {
        return popup;
    }
    // A fresh menu id from UniqueID; the same id is given to the popup button below.
    const MenuID id = UniqueID(kMenuResType);
    if (CreateNewMenu(id, 0, &popup.menu) != noErr) {
        return MMPopup{};
    }
    SInt32 count = FillMenu(control, popup.menu);
    const char* keyword = control->Keyword();
    // Every control except the one with keyword *KWMMCover gets the extra unset item, and so does
    // a control with no keyword.
    popup.hasUnsetItem = keyword == nullptr || std::strcmp(keyword, "*KWMMCover") != 0;
    if (popup.hasUnsetItem) {
        CFRef<CFStringRef> unset = UnsetItemText(mController);
        // The unset item is appended last, so its position equals the final count.
        // updateMenuSettings and StorePopup recognise it by that position.
        AppendMenuItemTextWithCFString(popup.menu, unset ? unset.get() : CFSTR(""), 0, 0, nullptr);
        ++count;
    }
    CFStringRef title = control->CFStringUserName();
    if (CreatePopupButtonControl(mWindow, &rect, title != nullptr ? title : CFSTR(""), id, false,
                                 kPopupTitleWidth, 0, 0, &popup.control) != noErr) {
        // When the button cannot be made, the menu is disposed and an empty record is returned, so
        // no menu is left without a control.
        DisposeMenu(popup.menu);
        return MMPopup{};
    }
    // The maximum and the value are both the item count, so the last item starts selected, which
    // is the unset item when there is one. A popup with 3 choices plus unset has maximum 4 and
    // value 4.
    SetControl32BitMaximum(popup.control, count);
    SetControl32BitValue(popup.control, count);
    return popup;
}

void MMViewController::updateMenuSettings(MMDataModel* model, const MMPopupList& popups,
                                          const std::vector<int32_t>* indexes) {
    // Indexes outside the list, and popups without a control, are skipped. Unset selects the last
    // item when the popup has one. Otherwise a positive value selects that item, and anything else
    // leaves the selection as it is.
    auto update = [&](int32_t i) {
        if (i < 0 || size_t(i) >= popups.size() || popups[size_t(i)].control == nullptr) {
            return;
        }
        const MMPopup& popup = popups[size_t(i)];
        int32_t value = model->GetControlValue(i);
        if (value == kMMValueUnset && popup.hasUnsetItem) {
            SetControl32BitValue(popup.control, GetControl32BitMaximum(popup.control));
        } else if (value > 0) {
            SetControl32BitValue(popup.control, value);
        }
    };
    // With an index list only those popups are refreshed; without one every popup is.
    if (indexes != nullptr) {
        std::for_each(indexes->begin(), indexes->end(), update);
        return;
    }
    for (int32_t i = 0; i < int32_t(popups.size()); ++i) {
        update(i);
    }
}

void MMViewController::UpdateTheseControls(MMDataModel* model,
                                           const std::vector<int32_t>& indexes) {
    if (const MMPopupList* popups = GetControlArrayForModel(model)) {
        updateMenuSettings(model, *popups, &indexes);
    }
}

// Only the view's own model maps to its popups. A null or different model gives null, so
// UpdateTheseControls does nothing for it.
const MMPopupList* MMViewController::GetControlArrayForModel(MMDataModel* model) {
    return model != nullptr && model == mModel ? &mPopups : nullptr;
}

void MMViewController::StorePopup(const MMPopup& popup, int32_t index, MMDataModel& model) {
    if (popup.control == nullptr) {
        return;
    }
    // The last item of a popup with an unset item stores kMMValueUnset; any other selection stores
    // its 1-based item number. With maximum 4 and an unset item, value 4 stores unset and value 2
    // stores 2.
    const SInt32 value = GetControl32BitValue(popup.control);
    const bool unset = popup.hasUnsetItem && value == GetControl32BitMaximum(popup.control);
    model.SetControlValue(index, unset ? kMMValueUnset : value);
}

void MMViewController::StorePopups(const MMPopupList& popups, MMDataModel& model) {
    for (size_t i = 0; i < popups.size(); ++i) {
        StorePopup(popups[i], int32_t(i), model);
    }
}

// Linear search by control. A null control gives -1, because it would otherwise match a popup that
// has no control.
int32_t MMViewController::PopupIndex(const MMPopupList& popups, ControlRef control) {
    auto found = std::find_if(popups.begin(), popups.end(),
                              [control](const MMPopup& p) { return p.control == control; });
    return control != nullptr && found != popups.end() ? int32_t(found - popups.begin()) : -1;
}

// Each handle is checked before it is disposed, so a control or menu that is already gone is
// skipped; the list is then emptied.
void MMViewController::DisposePopups(MMPopupList& popups) {
    for (MMPopup& popup : popups) {
        if (IsValidControlHandle(popup.control)) {
            DisposeControl(popup.control);
        }
        if (popup.menu != nullptr && IsValidMenu(popup.menu)) {
            DisposeMenu(popup.menu);
        }
    }
    popups.clear();
}

// Only hits on this view's own popups, with a model set, are handled. Other hits return
// eventNotHandledErr, so the event goes on to the next handler.
OSStatus MMViewController::ProcessMenuHit(EventRef, ControlRef control) {
    const int32_t index = PopupIndex(mPopups, control);
    if (index < 0 || mModel == nullptr) {
        return eventNotHandledErr;
    }
    CheckChoice(mPopups[size_t(index)], index, *mModel);
    return noErr;
}

// The value is stored before the field list is built, so GetControlSelection reads the new choice.
// The list holds one pair: the control's name and its selection.
void MMViewController::CheckChoice(const MMPopup& popup, int32_t index, MMDataModel& model) {
    StorePopup(popup, index, model);
    MMFieldList fields{{model.GetControlName(index, false), model.GetControlSelection(index)}};
    mController.CheckPPDChoice(fields, this);
}

// userData is the view that InstallViewHandler registered.
OSStatus MMViewController::ViewEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    return static_cast<MMViewController*>(userData)->HandleEvent(event);
}

EventTargetRef MMViewController::GetMainWindowTarget() const {
    return mWindow != nullptr ? GetWindowEventTarget(mWindow) : nullptr;
}

// The view's pointer and the target travel as event parameters. The event is posted to the main
// queue rather than sent, so it is handled after the current handler returns. Nothing is posted
// when the parent has no window target or the event cannot be created.
void MMViewController::sendParentCloseEvent() {
    EventTargetRef target = mParent != nullptr ? mParent->GetMainWindowTarget() : nullptr;
    EventRef event = nullptr;
    if (target == nullptr || CreateEvent(nullptr, kEventClassMMView, kEventMMViewClosed, 0,
                                         kEventAttributeNone, &event) != noErr) {
        return;
    }
    MMViewController* self = this;
    SetEventParameter(event, kEventParamMMView, typeVoidPtr, sizeof self, &self);
    SetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    // The queue holds its own reference to the posted event, so this one is released.
    ReleaseEvent(event);
}

ControlKeyFilterResult MMViewController::NumericKeyFilterProcPtr(ControlRef, SInt16*,
                                                                 SInt16* charCode, UInt16*) {
    // A null character pointer counts as 0 and is blocked; 8 is the backspace character.
    const SInt16 c = charCode != nullptr ? *charCode : 0;
    const bool accepted = (c >= '0' && c <= '9') || c == ',' || c == '-' || c == 8;
    return accepted ? kControlKeyFilterPassKey : kControlKeyFilterBlockKey;
}

// Values are copied by index, up to the control count of `from`. Page text, and the number and
// place of blank pages, are copied only when both models are of that derived kind; any other pair
// copies values alone.
void MMCopyEntryData(const MMDataModel& from, MMDataModel& to) {
    for (int32_t i = 0; i < from.GetNumPPDControls(); ++i) {
        to.SetControlValue(i, from.GetControlValue(i));
    }
    auto* fromRange = dynamic_cast<const MMPageRangeModel*>(&from);
    if (auto* toRange = dynamic_cast<MMPageRangeModel*>(&to); fromRange && toRange) {
        toRange->SetPagesFromText(fromRange->GetPageRange());
    }
    auto* fromBlank = dynamic_cast<const MMBlankModel*>(&from);
    if (auto* toBlank = dynamic_cast<MMBlankModel*>(&to); fromBlank && toBlank) {
        toBlank->SetBlankPageNum(fromBlank->BlankPageNum());
        toBlank->SetWhereBlankPage(int32_t(fromBlank->BlankPageLocation()));
    }
}

// GetControlData hands back a CFString that the CFRef releases after conversion. A null field, a
// failing call or a null text gives an empty string.
std::string MMControlText(ControlRef field) {
    CFStringRef text = nullptr;
    if (field == nullptr ||
        GetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof text,
                       &text, nullptr) != noErr ||
        text == nullptr) {
        return "";
    }
    CFRef<CFStringRef> owned(text);
    return CFStringToUTF8(text);
}

// A null field is ignored. The CFRef releases the local reference after SetControlData has taken
// the string.
void MMSetControlText(ControlRef field, const std::string& text) {
    if (field != nullptr) {
        CFRef<CFStringRef> string = MMCFString(text);
        CFStringRef value = string.get();
        SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof value,
                       &value);
    }
}
