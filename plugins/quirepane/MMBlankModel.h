// MMBlankModel: an empty sheet inserted before or after one page ("1" the first page, "-1" the
// last, else a page number as typed).
#pragma once

#include "plugins/quirepane/MMDataModel.h"

#include <optional>
#include <string>

enum class MMBlankWhere : int32_t {
    Neither = 0,
    Before = 1,
    After = 2,
};

class MMBlankModel : public MMDataModel {
public:
    explicit MMBlankModel(MMMainEntryController& controller, VYRPPD* ppd = nullptr);

    std::unique_ptr<MMDataModel> Duplicate() const override;
    // The list's text: "^" before or after the page, the first and last page by their
    // localised names.
    std::string GetPageRange() const override;
    OSStatus Serialize(const MMSaveFunc& save, const std::string& prefix) const override;
    OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) const override;
    // Reads the page as the blank sheet stores it (PageText); a saved page that is none, or
    // none saved, leaves the entry without page, and so incomplete.
    OSStatus Restore(const MMRestoreFunc& restore, const std::string& prefix) override;
    // True when the page text is a page (IsPageText).
    bool IsComplete() const override;

    // The first page "1", the last page "-1" or a page number of 1 or more.
    static bool IsPageText(const std::string& text);
    // The page text as the blank sheet stores it: "-1", or the plain decimal of a page number
    // of 1 or more (" 5" is "5", "007" is "7"); none for a text that is no page.
    static std::optional<std::string> PageText(const std::string& text);

    // The job's text: "^" + page before the page, page + "^" after it; the page text reduced to
    // digits, commas, blanks and minus signs.
    virtual std::string GetOuputText() const;

    // At most 63 bytes of the text.
    void SetBlankPageNum(const std::string& text);
    // Takes 0 to 2 (MMBlankWhere); ignores any other value.
    void SetWhereBlankPage(int32_t where);
    const std::string& BlankPageNum() const { return mPageNumber; }
    MMBlankWhere BlankPageLocation() const { return mWhere; }

private:
    // "^" placed before or after the text by the location.
    std::string Placed(const std::string& page) const;

    std::string mPageNumber = "1";
    MMBlankWhere mWhere = MMBlankWhere::After;
};
