/*
 * Runs the blank-sheet editor: OpenUI opens the sheet with a new MMBlankModel and ShowPlacement
 * sets the position and location groups and the page field from it. Clicks on the position group
 * reach ProcessControlHit through HandleEvent, and enable the page field only for a page number.
 * On saving, ChosenPage turns the controls into a page text, and SaveCurrentBlank writes page,
 * location and pop-ups into the model before committing the entry.
 */
#include "plugins/quirepane/MMBlankViewController.h"

#include "plugins/quirepane/MMBlankModel.h"
#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MMText.h"

namespace {

// The same 63-byte limit as the model's page text.
constexpr size_t kMostPageBytes = 63;

// Values of the position radio group; kLocationID's group uses the next two.
enum : SInt32 { kFirstPage = 1, kPageNumber = 2, kLastPage = 3 };
enum : SInt32 { kBefore = 1, kAfter = 2 };

// The page texts of the first and the last page.
constexpr const char* kFirstPageText = "1";
constexpr const char* kLastPageText = "-1";

} // namespace

MMBlankViewController::MMBlankViewController(MMMainEntryController& controller)
    : MMEntrySheet(controller, kPageID, kModifyID) {}

// On a failed open nothing is shown and the controls are left alone.
OSStatus MMBlankViewController::OpenUI() {
    OSStatus status =
        OpenSheet(CFSTR("MMBlank"), CFSTR("Insert Blank"),
                  std::make_unique<MMBlankModel>(mController, mController.GetPPDManager()), kPaneID,
                  {kCloseID, kSaveID, kModifyID});
    if (status != noErr) {
        return status;
    }
    ShowPlacement();
    ShowAsSheet();
    return noErr;
}

void MMBlankViewController::ShowPlacement() {
    // A new entry starts at a page number, before it; an entry shows its own placement.
    auto* blank = static_cast<MMBlankModel*>(mModel);
    const std::string& page = blank->BlankPageNum();
    // A new entry starts at a page number; an existing "1" selects the first page, "-1" the last,
    // and any other text a page number.
    SInt32 position = IsNewEntry()             ? kPageNumber
                      : page == kFirstPageText ? kFirstPage
                      : page == kLastPageText  ? kLastPage
                                               : kPageNumber;
    // Only an existing entry placed After shows After; new entries and any other location show
    // Before.
    SInt32 location =
        !IsNewEntry() && blank->BlankPageLocation() == MMBlankWhere::After ? kAfter : kBefore;
    if (ControlRef group = FindControl(kPositionID)) {
        SetControl32BitValue(group, position);
    }
    if (ControlRef group = FindControl(kLocationID)) {
        // Raising the maximum to kAfter makes the value 2 settable.
        SetControl32BitMaximum(group, kAfter);
        SetControl32BitValue(group, location);
    }
    // The field shows the entry's page only for an existing page-number entry; the first and last
    // page leave it empty.
    MMSetControlText(FindControl(kPageID), position == kPageNumber && !IsNewEntry() ? page : "");
    EnablePageField(position == kPageNumber);
}

// Disabling also empties the field, so picking the first or last page discards a typed number;
// enabling moves the keyboard focus into it.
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
    ControlRef control = HitControl(event);
    // Hits that ProcessControlHit declines go on to the base sheet's handling.
    if (control != nullptr && ProcessControlHit(control) == noErr) {
        return noErr;
    }
    return MMEntrySheet::HandleEvent(event);
}

OSStatus MMBlankViewController::ProcessControlHit(ControlRef control) {
    // Only the position group is handled here; every other control gets eventNotHandledErr.
    if (control == nullptr || control != FindControl(kPositionID)) {
        return eventNotHandledErr;
    }
    EnablePageField(GetControl32BitValue(control) == kPageNumber);
    return noErr;
}

std::string MMBlankViewController::GetCurPageNum() const {
    return MMCutUTF8(MMControlText(FindControl(kPageID)), kMostPageBytes);
}

std::optional<std::string> MMBlankViewController::ChosenPage() const {
    ControlRef position = FindControl(kPositionID);
    // Without a position group the field's page number is used; the first and last page ignore the
    // field's text.
    const SInt32 where = position != nullptr ? GetControl32BitValue(position) : kPageNumber;
    if (where == kFirstPage || where == kLastPage) {
        return where == kFirstPage ? kFirstPageText : kLastPageText;
    }
    return MMPageNumberText(GetCurPageNum());
}

void MMBlankViewController::SaveCurrentBlank(bool addNew) {
    std::optional<std::string> page = ChosenPage();
    // A text that is no page refuses the save and leaves the model untouched.
    if (!page) {
        Refuse();
        return;
    }
    auto* blank = static_cast<MMBlankModel*>(mModel);
    blank->SetBlankPageNum(*page);
    ControlRef location = FindControl(kLocationID);
    // Without a location group the entry is placed After.
    const bool before = location != nullptr && GetControl32BitValue(location) == kBefore;
    blank->SetWhereBlankPage(int32_t(before ? MMBlankWhere::Before : MMBlankWhere::After));
    StorePopups(mPopups, *mModel);
    // The commit comes last, after page, location and pop-ups are all in the model.
    CommitEntry(addNew);
}
