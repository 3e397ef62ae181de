// The blank-insert sheet ("Insert Blank"): where the blank sheet goes (first page, a page
// number, last page; before or after it) and one popup per option of the entry.
#pragma once

#include "plugins/quirepane/MMEntrySheet.h"

#include <optional>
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
    // Refused (a beep, nothing changes) when the page number is not a page of 1 or more.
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
    // The page text of the chosen position: "1", "-1" or the page number typed (as a decimal);
    // none when the number typed is not a page.
    std::optional<std::string> ChosenPage() const;
};
