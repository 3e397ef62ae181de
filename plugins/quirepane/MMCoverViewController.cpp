/*
 * Runs the cover sheet. On open, each side gets a working copy of its entry, or a fresh cover of
 * that side, and its popups are built into its own pane. The window then grows to fit both panes.
 * Clicks go first to the side check boxes and the link box, then to matching the other side, then
 * to the menu handler that gives the choice to that side's working model. Save copies each checked
 * side's popups into its working model, and from there into the existing entry or a newly added
 * one, then closes the sheet.
 */
#include "plugins/quirepane/MMCoverViewController.h"

#include "plugins/quirepane/MMCoverModel.h"
#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MMMainViewController.h"
#include "plugins/quirepane/MMSetupAlerts.h"

namespace {

constexpr UInt32 kSaveCommand = 0x73617665;   // 'save'
constexpr UInt32 kCancelCommand = 0x6E6F7421; // 'not!'
constexpr UInt32 kCloseCommand = 0x636C6F73;  // 'clos'

} // namespace

MMCoverViewController::MMCoverViewController(MMMainEntryController& controller)
    : MMViewController(controller) {}

MMCoverViewController::~MMCoverViewController() {
    DisposePopups(mFrontPopups);
    DisposePopups(mBackPopups);
}

OSStatus MMCoverViewController::OpenUI() {
    auto work = [this](MMCoverModel* entry, bool front) {
        // Each side always ends up with its own working model, handed to TakeModel, so the entries
        // themselves stay untouched until Save.
        std::unique_ptr<MMDataModel> model = entry != nullptr ? entry->Duplicate() : nullptr;
        if (model == nullptr) {
            auto fresh = std::make_unique<MMCoverModel>(mController, mController.GetPPDManager());
            front ? fresh->MakeFront() : fresh->MakeBack();
            model = std::move(fresh);
        }
        return static_cast<MMCoverModel*>(TakeModel(std::move(model)));
    };
    mFrontWork = work(mFrontEntry, true);
    mBackWork = work(mBackEntry, false);
    // mModel starts on the front model; ProcessMenuHit later switches it to whichever side was
    // clicked.
    mModel = mFrontWork;
    OSStatus status = OpenWindow(CFSTR("MMCoverSheet"), CFSTR("Cover Media"));
    if (status != noErr) {
        return status;
    }
    InstallViewHandler(SheetEvents());
    const SInt32 frontExtra =
        populateControlsPaneWithModel(FindControl(kFrontPaneID), mFrontWork, mFrontPopups);
    // The back side sits below the front pane: it moves down by the front pane's growth.
    MoveControlsDown({kBackID, kBackPaneID}, frontExtra);
    const SInt32 backExtra =
        populateControlsPaneWithModel(FindControl(kBackPaneID), mBackWork, mBackPopups);
    // Example: if the front pane grew by 40 and the back pane by 30, the back check box and back
    // pane move down 40 and the two buttons move down 70.
    MoveControlsDown({kSaveID, kCancelID}, frontExtra + backExtra);
    GrowWindow(frontExtra + backExtra);
    // The button is retitled Modify only when both sides already exist as entries.
    if (mFrontEntry != nullptr && mBackEntry != nullptr) {
        CFRef<CFStringRef> modify(mController.GetPluginLocalizedString(CFSTR("Modify")));
        if (ControlRef save = FindControl(kSaveID); save != nullptr && modify) {
            SetControlTitleWithCFString(save, modify.get());
        }
    }
    SetOn(kFrontID, mFrontEntry != nullptr);
    SetOn(kBackID, mBackEntry != nullptr);
    // A side without an entry starts unchecked, with its popups disabled.
    ActivateCoverControls(true, mFrontEntry != nullptr);
    ActivateCoverControls(false, mBackEntry != nullptr);
    ShowAsSheet();
    return noErr;
}

bool MMCoverViewController::IsOn(SInt32 id) const {
    ControlRef box = FindControl(id);
    return box != nullptr && GetControl32BitValue(box) != 0;
}

void MMCoverViewController::SetOn(SInt32 id, bool on) {
    if (ControlRef box = FindControl(id)) {
        SetControl32BitValue(box, on ? 1 : 0);
    }
}

OSStatus MMCoverViewController::HandleEvent(EventRef event) {
    switch (CommandOf(event)) {
    case kSaveCommand:
        SaveCurrentSettings();
        sendParentCloseEvent();
        return noErr;
    case kCancelCommand:
    case kCloseCommand:
        sendParentCloseEvent();
        return noErr;
    default:
        break;
    }
    ControlRef control = HitControl(event);
    if (control == nullptr) {
        return eventNotHandledErr;
    }
    // For a popup, ProcessControlHit matches the other side and returns not-handled, so the hit
    // falls through to ProcessMenuHit, which gives the choice to the working model.
    if (ProcessControlHit(control) == noErr) {
        return noErr;
    }
    return ProcessMenuHit(event, control);
}

void MMCoverViewController::SideChanged(bool front) {
    const bool on = IsOn(front ? kFrontID : kBackID);
    ActivateCoverControls(front, on);
    if (IsOn(kLinkID)) {
        SetOn(front ? kBackID : kFrontID, on);
        ActivateCoverControls(!front, on);
    }
}

OSStatus MMCoverViewController::ProcessControlHit(ControlRef control) {
    if (control == FindControl(kFrontID) || control == FindControl(kBackID)) {
        SideChanged(control == FindControl(kFrontID));
        return noErr;
    }
    if (control == FindControl(kLinkID)) {
        // Turning the link on copies the values across and switches both sides on; turning it off
        // changes nothing.
        if (IsOn(kLinkID)) {
            AlignFrontBackControls();
            SetOn(kBackID, true);
            SetOn(kFrontID, true);
            ActivateCoverControls(true, true);
            ActivateCoverControls(false, true);
        }
        return noErr;
    }
    // Any other control is treated as a popup: the other side is matched first, and the
    // not-handled result lets HandleEvent pass it on.
    MakeOtherCoverControlMatch(control);
    return eventNotHandledErr;
}

void MMCoverViewController::MakeOtherCoverControlMatch(ControlRef popup) {
    // A sheet that has no control 320 behaves as if linked.
    if (FindControl(kLinkID) != nullptr && !IsOn(kLinkID)) {
        return;
    }
    int32_t index = PopupIndex(mFrontPopups, popup);
    const MMPopupList* other = &mBackPopups;
    // When the control is not a front popup, look among the back popups and copy to the front
    // instead.
    if (index < 0) {
        index = PopupIndex(mBackPopups, popup);
        other = &mFrontPopups;
    }
    // This guard covers a control found on neither side (index -1) and an other-side list that is
    // shorter.
    if (index >= 0 && size_t(index) < other->size() && (*other)[size_t(index)].control) {
        SetControl32BitValue((*other)[size_t(index)].control, GetControl32BitValue(popup));
    }
}

void MMCoverViewController::AlignFrontBackControls() {
    // Example: with only the back checked, the back's values go to the front; every other
    // combination copies the front to the back.
    const bool backOnly = !IsOn(kFrontID) && IsOn(kBackID);
    const MMPopupList& from = backOnly ? mBackPopups : mFrontPopups;
    const MMPopupList& to = backOnly ? mFrontPopups : mBackPopups;
    for (size_t i = 0; i < from.size() && i < to.size(); ++i) {
        if (from[i].control != nullptr && to[i].control != nullptr) {
            SetControl32BitValue(to[i].control, GetControl32BitValue(from[i].control));
        }
    }
}

void MMCoverViewController::ActivateCoverControls(bool front, bool enable) {
    for (const MMPopup& popup : front ? mFrontPopups : mBackPopups) {
        enable ? EnableControl(popup.control) : DisableControl(popup.control);
    }
}

OSStatus MMCoverViewController::ProcessMenuHit(EventRef, ControlRef control) {
    // The first side whose list holds the control becomes mModel, and CheckChoice gets that side's
    // popup, index and working model.
    for (auto [popups, work] : {std::pair{&mFrontPopups, mFrontWork}, {&mBackPopups, mBackWork}}) {
        const int32_t index = PopupIndex(*popups, control);
        if (index >= 0 && work != nullptr) {
            mModel = work;
            CheckChoice((*popups)[size_t(index)], index, *work);
            return noErr;
        }
    }
    return eventNotHandledErr;
}

const MMPopupList* MMCoverViewController::GetControlArrayForModel(MMDataModel* model) {
    if (model != nullptr && model == mFrontWork) {
        return &mFrontPopups;
    }
    return model != nullptr && model == mBackWork ? &mBackPopups : nullptr;
}

bool MMCoverViewController::SaveSide(const MMPopupList& popups, MMCoverModel& work,
                                     MMCoverModel*& entry) {
    StorePopups(popups, work);
    // An entry the controller still lists is updated in place. One it no longer lists is treated
    // as missing, and a new entry is added if the setup can keep it.
    if (entry != nullptr && mController.GetItemIndex(entry) >= 0) {
        MMCopyEntryData(work, *entry);
    } else if (!mController.CanKeep(work)) {
        return false; // the setup is full: nothing the next restore would drop is saved
    } else {
        std::unique_ptr<MMDataModel> added = work.Duplicate();
        // The raw pointer is taken before the move, so the side keeps tracking the entry now owned
        // by the controller.
        entry = static_cast<MMCoverModel*>(added.get());
        mController.AddRange(std::move(added));
    }
    if (mParent != nullptr) {
        mParent->UpdateRow(entry);
    }
    return true;
}

void MMCoverViewController::SaveCurrentSettings() {
    const bool front = IsOn(kFrontID);
    const bool back = IsOn(kBackID);
    bool refused = false;
    if (front) {
        refused = !SaveSide(mFrontPopups, *mFrontWork, mFrontEntry);
    }
    if (back) {
        // SaveSide runs before the earlier result is tested, so a refused front never skips saving
        // the back.
        refused = !SaveSide(mBackPopups, *mBackWork, mBackEntry) || refused;
    }
    if (refused) { // told once, whether one side or both were refused
        MMTellSetupFull(mController);
    }
    // Disabled once a cover is kept; a cover refused in a full setup leaves it as it was.
    if ((front || back) && mParent != nullptr) {
        mParent->UpdateCoversButton();
    }
}
