#include "plugins/quirepane/MMBlankViewController.h"

#include "plugins/quirepane/MMBlankModel.h"
#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MMMainViewController.h"
#include "plugins/quirepane/MMText.h"

namespace {

constexpr UInt32 kSaveCommand = 0x73617665;   // 'save'
constexpr UInt32 kModifyCommand = 0x6D6F6420; // 'mod '
constexpr UInt32 kCloseCommand = 0x636C6F73;  // 'clos'
constexpr size_t kMostPageBytes = 63;

enum : SInt32 { kFirstPage = 1, kPageNumber = 2, kLastPage = 3 };
enum : SInt32 { kBefore = 1, kAfter = 2 };

// The page texts of the first and the last page.
constexpr const char* kFirstPageText = "1";
constexpr const char* kLastPageText = "-1";

} // namespace

MMBlankViewController::MMBlankViewController(MMMainEntryController& controller)
    : MMViewController(controller), mKeyFilterUPP(NewControlKeyFilterUPP(NumericKeyFilterProcPtr)) {
}

MMBlankViewController::~MMBlankViewController() {
    if (ControlRef field = FindControl(kPageID)) {
        ControlKeyFilterUPP none = nullptr;
        SetControlData(field, kControlEntireControl, kControlEditTextKeyFilterTag, sizeof none,
                       &none);
    }
    DisposeControlKeyFilterUPP(mKeyFilterUPP);
}

OSStatus MMBlankViewController::OpenUI() {
    mNewEntry = mEntry == nullptr;
    mModel = TakeModel(
        mNewEntry ? std::make_unique<MMBlankModel>(mController, mController.GetPPDManager())
                  : mEntry->Duplicate());
    OSStatus status = OpenWindow(CFSTR("MMBlank"), CFSTR("Insert Blank"));
    if (status != noErr) {
        return status;
    }
    InstallViewHandler(SheetEvents());
    const SInt32 extra = populateControlsPane(FindControl(kPaneID));
    MoveControlsDown({kCloseID, kSaveID, kModifyID}, extra);
    GrowWindow(extra);
    if (ControlRef field = FindControl(kPageID)) {
        SetControlData(field, kControlEntireControl, kControlEditTextKeyFilterTag,
                       sizeof mKeyFilterUPP, &mKeyFilterUPP);
    }
    ShowPlacement();
    if (mNewEntry) {
        DisableControl(FindControl(kModifyID));
    }
    ShowAsSheet();
    return noErr;
}

void MMBlankViewController::ShowPlacement() {
    // A new entry starts at a page number, before it; an entry shows its own placement.
    auto* blank = static_cast<MMBlankModel*>(mModel);
    const std::string& page = blank->BlankPageNum();
    SInt32 position = mNewEntry                ? kPageNumber
                      : page == kFirstPageText ? kFirstPage
                      : page == kLastPageText  ? kLastPage
                                               : kPageNumber;
    SInt32 location =
        !mNewEntry && blank->BlankPageLocation() == MMBlankWhere::After ? kAfter : kBefore;
    if (ControlRef group = FindControl(kPositionID)) {
        SetControl32BitValue(group, position);
    }
    if (ControlRef group = FindControl(kLocationID)) {
        SetControl32BitMaximum(group, kAfter);
        SetControl32BitValue(group, location);
    }
    MMSetControlText(FindControl(kPageID), position == kPageNumber && !mNewEntry ? page : "");
    EnablePageField(position == kPageNumber);
}

void MMBlankViewController::EnablePageField(bool enable) {
    ControlRef field = FindControl(kPageID);
    if (field == nullptr) {
        return;
    }
    if (enable) {
        EnableControl(field);
        SetKeyboardFocus(mWindow, field, kControlFocusNextPart);
    } else {
        MMSetControlText(field, "");
        DisableControl(field);
    }
}

OSStatus MMBlankViewController::HandleEvent(EventRef event) {
    switch (CommandOf(event)) {
    case kSaveCommand:
        SaveCurrentBlank(true);
        return noErr;
    case kModifyCommand:
        SaveCurrentBlank(false);
        return noErr;
    case kCloseCommand:
        sendParentCloseEvent();
        return noErr;
    default:
        break;
    }
    ControlRef control = HitControl(event);
    if (control != nullptr && ProcessControlHit(control) == noErr) {
        return noErr;
    }
    return MMViewController::HandleEvent(event);
}

OSStatus MMBlankViewController::ProcessControlHit(ControlRef control) {
    if (control == nullptr || control != FindControl(kPositionID)) {
        return eventNotHandledErr;
    }
    EnablePageField(GetControl32BitValue(control) == kPageNumber);
    return noErr;
}

std::string MMBlankViewController::GetCurPageNum() const {
    return MMCutUTF8(MMControlText(FindControl(kPageID)), kMostPageBytes);
}

void MMBlankViewController::SaveCurrentBlank(bool addNew) {
    auto* blank = static_cast<MMBlankModel*>(mModel);
    ControlRef position = FindControl(kPositionID);
    const SInt32 where = position != nullptr ? GetControl32BitValue(position) : kPageNumber;
    blank->SetBlankPageNum(where == kFirstPage  ? kFirstPageText
                           : where == kLastPage ? kLastPageText
                                                : GetCurPageNum());
    ControlRef location = FindControl(kLocationID);
    const bool before = location != nullptr && GetControl32BitValue(location) == kBefore;
    blank->SetWhereBlankPage(int32_t(before ? MMBlankWhere::Before : MMBlankWhere::After));
    StorePopups(mPopups, *mModel);
    if (addNew) {
        std::unique_ptr<MMDataModel> entry = mModel->Duplicate();
        mEntry = entry.get();
        mController.AddRange(std::move(entry));
    } else if (mEntry != nullptr && mController.GetItemIndex(mEntry) >= 0) {
        MMCopyEntryData(*mModel, *mEntry);
    }
    EnableControl(FindControl(kModifyID));
    if (mParent != nullptr && mEntry != nullptr) {
        mParent->UpdateRow(mEntry);
    }
    mNewEntry = false;
}
