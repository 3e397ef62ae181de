// MMPageRangeModel: an entry printing a set of pages and page ranges of the document.
#pragma once

#include "plugins/quirepane/MMDataModel.h"
#include "plugins/quirepane/MMPageData.h"

class MMPageRangeModel : public MMDataModel {
public:
    explicit MMPageRangeModel(MMMainEntryController& controller, VYRPPD* ppd = nullptr);

    std::unique_ptr<MMDataModel> Duplicate() const override;
    // The entries' text forms joined by ","; also the text the job gets.
    std::string GetPageRange() const override;
    // The values, then the entry count and each entry's start and end.
    OSStatus Serialize(const MMSaveFunc& save, const std::string& prefix) const override;
    OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) const override;
    // At most kMMMostPages entries, up to the first one whose start or end is missing; entries
    // whose start or end cannot be read as a page are skipped.
    OSStatus Restore(const MMRestoreFunc& restore, const std::string& prefix) override;
    // True with at least one page.
    bool IsComplete() const override;

    virtual void AppendPage(int32_t page);
    virtual void AppendPageRange(int32_t start, int32_t end);
    virtual void ClearAllPages();
    virtual int32_t GetNumPages() const;      // single-page entries
    virtual int32_t GetNumPageRanges() const; // range entries
    // The start of the n-th single-page entry (from 0); -2 when there is none.
    virtual int32_t GetNthPage(int32_t n) const;
    // The n-th range entry: 0 with start and end, or 1 with both -2.
    virtual int32_t GetNthPageRange(int32_t n, int32_t& start, int32_t& end) const;

    // Replaces the entries by those of the typed page text (see MMPageText.h); false, leaving
    // the entries as they were, for a text that is refused.
    bool SetPagesFromText(const std::string& text);
    const std::vector<MMPageData>& Pages() const { return mPages; }

private:
    // The n-th entry (from 0) that is a range (`ranges`) or a single page; null for none.
    const MMPageData* NthOfKind(int32_t n, bool ranges) const;
    int32_t CountOfKind(bool ranges) const;

    std::vector<MMPageData> mPages;
};
