// The blank-insert sheet ("Insert Blank"): where the blank sheet goes (first page, a page
// number, last page; before or after it) and one popup per option of the entry.
#pragma once

#include "plugins/quirepane/MMEntrySheet.h"

#include <string>

class MMBlankViewController : public MMEntrySheet {
public:
    enum : SInt32 {
        kLocationID = 351, // 1 before, 2 after
        kPositionID = 352, // 1 first page, 2 page number, 3 last page
        kPageID = 353,
        kPaneID = 354,
        kCloseID = 355,
        kSaveID = 356,
        kModifyID = 357,
    };

    explicit MMBlankViewController(MMMainEntryController& controller);

    OSStatus OpenUI() override;
    // The position 2 enables and focuses the page field; the others empty and disable it.
    OSStatus ProcessControlHit(ControlRef control);
    void SaveCurrentBlank(bool addNew);
    // The page field's text, at most 63 bytes.
    std::string GetCurPageNum() const;

protected:
    void Save(bool addNew) override { SaveCurrentBlank(addNew); }
    OSStatus HandleEvent(EventRef event) override;

private:
    // Shows the position, location and page of the model.
    void ShowPlacement();
    void EnablePageField(bool enable);
};
