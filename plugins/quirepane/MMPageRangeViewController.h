// The page-range sheet ("Page Range"): the pages typed in 343 and one popup per option of the
// entry. Save adds the sheet's setup as a new entry (and keeps the sheet open); Modify writes
// it into the entry last added or opened; Close ends the sheet. Pages that are not a page list
// (MMPageText.h) are refused with a beep: the sheet stays as it is and no entry changes.
#pragma once

#include "plugins/quirepane/MMEntrySheet.h"

class MMPageRangeViewController : public MMEntrySheet {
public:
    enum : SInt32 {
        kCloseID = 340,
        kSaveID = 341,
        kPaneID = 342,
        kPagesID = 343,
        kModifyID = 347,
    };

    explicit MMPageRangeViewController(MMMainEntryController& controller);

    OSStatus OpenUI() override;
    // Stores the sheet into its model; with addNew a copy of it becomes a new entry, otherwise
    // the entry takes it. Refused pages change nothing.
    void SaveCurrentRange(bool addNew);
    // The typed pages into the model; false (the model as it was) when they are refused.
    bool SaveRangeInfo();

protected:
    void Save(bool addNew) override { SaveCurrentRange(addNew); }
};
