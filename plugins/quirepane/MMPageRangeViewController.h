// The page-range sheet ("Page Range"): the pages typed in 343 and one popup per option of the
// entry. Save adds the sheet's setup as a new entry (and keeps the sheet open); Modify writes
// it into the entry last added or opened; Close ends the sheet.
#pragma once

#include "plugins/quirepane/MMViewController.h"

#include <string>

class MMPageRangeViewController : public MMViewController {
public:
    enum : SInt32 {
        kCloseID = 340,
        kSaveID = 341,
        kPaneID = 342,
        kPagesID = 343,
        kModifyID = 347,
    };

    explicit MMPageRangeViewController(MMMainEntryController& controller);
    ~MMPageRangeViewController() override;

    // The entry to edit; none (the default) makes a new one.
    void SetEntry(MMDataModel* entry) { mEntry = entry; }
    MMDataModel* GetEntry() const { return mEntry; }
    OSStatus OpenUI() override;
    // Stores the sheet into its model; with addNew a copy of it becomes a new entry, otherwise
    // the entry takes it.
    void SaveCurrentRange(bool addNew);
    // The typed pages into the model, when the text changed and is a page list.
    void SaveRangeInfo();

protected:
    OSStatus HandleEvent(EventRef event) override;

private:
    MMDataModel* mEntry = nullptr; // the controller's
    bool mNewEntry = true;
    std::string mLastText;
    ControlKeyFilterUPP mKeyFilterUPP = nullptr;
};
