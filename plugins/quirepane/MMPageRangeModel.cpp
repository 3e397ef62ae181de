/*
 * Keeps a page-range entry as one ordered list of MMPageData, with single pages and ranges mixed
 * in text order. Pages come from typed text (SetPagesFromText through ParseMMPageText), from
 * Restore, or from the Append calls. GetPageRange joins them back into text, and Serialize and
 * Restore write and read the list under prefix-based keys after the base model's own values. The
 * Nth and Count queries treat single pages and ranges as two separate sequences over the same
 * list, so page 0 and range 0 may sit at different positions.
 */
#include "plugins/quirepane/MMPageRangeModel.h"

#include "plugins/quirepane/MMPageText.h"
#include "plugins/quirepane/MMText.h"

#include <algorithm>

namespace {

// Returned by GetNthPage, and written into both outputs of GetNthPageRange, when no entry matches.
constexpr int32_t kNoPage = -2;

// A label of the host application's default table; the key itself when it has none.
CFRef<CFStringRef> HostText(const char* key) {
    CFRef<CFStringRef> k = MMCFString(key);
    CFBundleRef main = CFBundleGetMainBundle();
    if (main == nullptr) {
        return k;
    }
    // The key doubles as the value returned when the table has no entry for it.
    return CFRef<CFStringRef>(CFBundleCopyLocalizedString(main, k.get(), k.get(), nullptr));
}

// The rule a restored entry must meet: e.g. (3, kMMSinglePageEnd) is page 3 and (2, 6) is a range,
// while (5, 4) and (0, kMMSinglePageEnd) are skipped.
bool IsPageEntry(int32_t start, int32_t end) {
    return start >= 1 && (end == kMMSinglePageEnd || end >= start);
}

} // namespace

MMPageRangeModel::MMPageRangeModel(MMMainEntryController& controller, VYRPPD* ppd)
    : MMDataModel(controller, ppd, kMMPageRangeModel, "MixedMedia") {}

std::unique_ptr<MMDataModel> MMPageRangeModel::Duplicate() const {
    // The copy gets the same controller and PPD; a single page passes through AppendPageRange
    // unchanged because its end is already kMMSinglePageEnd.
    auto copy = std::make_unique<MMPageRangeModel>(GetController(), GetPPD());
    CopyControlSettings(*copy);
    for (const MMPageData& page : mPages) {
        copy->AppendPageRange(page.Start(), page.End());
    }
    return copy;
}

std::string MMPageRangeModel::GetPageRange() const {
    std::string text;
    for (const MMPageData& page : mPages) {
        // The comma goes only between entries: entries (1,5) and page 7 give "1-5,7", and an empty
        // list gives "".
        text += (text.empty() ? "" : ",") + page.Text();
    }
    return text;
}

void MMPageRangeModel::AppendPage(int32_t page) {
    mPages.emplace_back(page, kMMSinglePageEnd);
}

void MMPageRangeModel::AppendPageRange(int32_t start, int32_t end) {
    mPages.emplace_back(start, end);
}

void MMPageRangeModel::ClearAllPages() {
    mPages.clear();
}

int32_t MMPageRangeModel::CountOfKind(bool ranges) const {
    return int32_t(std::count_if(mPages.begin(), mPages.end(), [ranges](const MMPageData& p) {
        return p.isRangeSpecifier() == ranges;
    }));
}

int32_t MMPageRangeModel::GetNumPages() const {
    return CountOfKind(false);
}

int32_t MMPageRangeModel::GetNumPageRanges() const {
    return CountOfKind(true);
}

const MMPageData* MMPageRangeModel::NthOfKind(int32_t n, bool ranges) const {
    for (const MMPageData& page : mPages) {
        // n counts down only on entries of the asked kind: with [page 2, range 3-4, page 9], n = 1
        // for pages skips the range and returns page 9.
        if (page.isRangeSpecifier() == ranges && n-- == 0) {
            return &page;
        }
    }
    return nullptr;
}

int32_t MMPageRangeModel::GetNthPage(int32_t n) const {
    // A negative n finds nothing.
    const MMPageData* page = n >= 0 ? NthOfKind(n, false) : nullptr;
    return page != nullptr ? page->Start() : kNoPage;
}

int32_t MMPageRangeModel::GetNthPageRange(int32_t n, int32_t& start, int32_t& end) const {
    // Both outputs are set first, so a failed lookup still leaves them defined.
    start = end = kNoPage;
    const MMPageData* range = n >= 0 ? NthOfKind(n, true) : nullptr;
    if (range == nullptr) {
        return 1;
    }
    start = range->Start();
    end = range->End();
    return 0;
}

bool MMPageRangeModel::SetPagesFromText(const std::string& text) {
    return ParseMMPageText(text, mPages);
}

OSStatus MMPageRangeModel::Serialize(const MMSaveFunc& save, const std::string& prefix) const {
    // Keys are prefix + ".PageRangeArraySize", ".PageRangeStart.j" and ".PageRangeEnd.j"; a single
    // page's end is saved as kMMSinglePageEnd. The status keeps the first failure, and only a
    // failed end write stops the loop.
    OSStatus status = MMDataModel::Serialize(save, prefix);
    MMKeepFirstError(status,
                     MMSaveInt(save, prefix + ".PageRangeArraySize", int32_t(mPages.size())));
    for (size_t j = 0; j < mPages.size(); ++j) {
        std::string n = std::to_string(j);
        MMKeepFirstError(status,
                         MMSaveInt(save, prefix + ".PageRangeStart." + n, mPages[j].Start()));
        OSStatus end = MMSaveInt(save, prefix + ".PageRangeEnd." + n, mPages[j].End());
        MMKeepFirstError(status, end);
        if (end != noErr) {
            break;
        }
    }
    return status;
}

OSStatus MMPageRangeModel::Restore(const MMRestoreFunc& restore, const std::string& prefix) {
    MMDataModel::Restore(restore, prefix);
    // Cleared first, so a restore replaces the entries instead of adding to them.
    mPages.clear();
    MMRead count = MMReadKey(restore, prefix + ".PageRangeArraySize");
    OSStatus status = count.status;
    // A missing or non-numeric count reads as 0 entries, and a negative count runs no loop; a
    // count of 250000 reads at most kMMMostPages entries.
    const int32_t saved = std::min(count.Number().value_or(0), kMMMostPages);
    // The entries were saved consecutively: the first one missing ends them, whatever the count
    // says (a reader may answer 0 for a missing key).
    for (int32_t j = 0; j < saved; ++j) {
        std::string n = std::to_string(j);
        MMRead start = MMReadKey(restore, prefix + ".PageRangeStart." + n);
        MMRead end = MMReadKey(restore, prefix + ".PageRangeEnd." + n);
        status = end.status;
        if (!start.text || !end.text || status != noErr) {
            break;
        }
        // An unreadable number becomes 0, which IsPageEntry refuses, so that entry is skipped
        // without ending the loop.
        int32_t s = start.Number().value_or(0);
        int32_t e = end.Number().value_or(0);
        if (IsPageEntry(s, e)) {
            AppendPageRange(s, e);
        }
    }
    // With no entry read, this is the status of the count read.
    return status;
}

bool MMPageRangeModel::IsComplete() const {
    return !mPages.empty();
}

OSStatus MMPageRangeModel::GetSummaryText(CFMutableArrayRef titles,
                                          CFMutableArrayRef values) const {
    // Both labels are looked up once, before the loop.
    CFRef<CFStringRef> beginning = HostText("Beginning of Range:");
    CFRef<CFStringRef> ending = HostText("End of Range:");
    for (const MMPageData& page : mPages) {
        // A single page ends where it begins.
        int32_t last = page.isRangeSpecifier() ? page.End() : page.Start();
        // Each entry adds two pairs: page 7 gives 7 and 7, and range 1-5 gives 1 and 5.
        MMAddSummaryPair(titles, values, beginning.get(),
                         MMCFString(std::to_string(page.Start())).get());
        MMAddSummaryPair(titles, values, ending.get(), MMCFString(std::to_string(last)).get());
    }
    // The base model's pairs follow the entries' pairs.
    return MMDataModel::GetSummaryText(titles, values);
}
