/*
 * Holds one blank-sheet entry, a page text and a placement, and turns them into the job's text,
 * the list's text, summary pairs and saved keys. Placed puts "^" before the page for Before and
 * after it otherwise, and PageName swaps "1" and "-1" for localised names in the list and the
 * summary. A page text is checked only through IsComplete. Restore passes the saved page through
 * PageText first, so a saved text that is no page leaves an empty page.
 */
#include "plugins/quirepane/MMBlankModel.h"

#include "plugins/quirepane/MMText.h"

namespace {

// Byte limit applied by SetBlankPageNum.
constexpr size_t kMaxPageNumber = 63;

// The localised name of a page text that names the first or last page; null otherwise.
const char* PageName(const std::string& page) {
    // Only the exact texts "1" and "-1" match, so "01" shows as a plain number.
    return page == "1" ? "First Page" : page == "-1" ? "Last Page" : nullptr;
}

} // namespace

MMBlankModel::MMBlankModel(MMMainEntryController& controller, VYRPPD* ppd)
    : MMDataModel(controller, ppd, kMMBlankModel, "MMInsertion") {}

// The base settings are copied first, then this entry's two fields, so a new field must also be
// copied here.
std::unique_ptr<MMDataModel> MMBlankModel::Duplicate() const {
    auto copy = std::make_unique<MMBlankModel>(GetController(), GetPPD());
    CopyControlSettings(*copy);
    copy->mPageNumber = mPageNumber;
    copy->mWhere = mWhere;
    return copy;
}

// Before with "5" gives "^5"; After and also Neither give "5^".
std::string MMBlankModel::Placed(const std::string& page) const {
    return mWhere == MMBlankWhere::Before ? "^" + page : page + "^";
}

std::string MMBlankModel::GetOuputText() const {
    return Placed(MMJobSafeText(mPageNumber));
}

// For "1" placed before, this is "^" followed by the localised "First Page".
std::string MMBlankModel::GetPageRange() const {
    const char* name = PageName(mPageNumber);
    return Placed(name != nullptr ? Localized(name) : mPageNumber);
}

// A text that parses as -1 is settled here; every other text is left to MMPageNumberText, whose
// empty result means no page.
std::optional<std::string> MMBlankModel::PageText(const std::string& text) {
    if (MMParseInt(text) == -1) {
        return "-1";
    }
    return MMPageNumberText(text);
}

bool MMBlankModel::IsPageText(const std::string& text) {
    return PageText(text).has_value();
}

bool MMBlankModel::IsComplete() const {
    return IsPageText(mPageNumber);
}

// The text is stored without a page check.
void MMBlankModel::SetBlankPageNum(const std::string& text) {
    mPageNumber = MMCutUTF8(text, kMaxPageNumber);
}

// Any value outside 0 to 2 leaves the previous location in place.
void MMBlankModel::SetWhereBlankPage(int32_t where) {
    if (where >= 0 && where < 3) {
        mWhere = MMBlankWhere(where);
    }
}

OSStatus MMBlankModel::Serialize(const MMSaveFunc& save, const std::string& prefix) const {
    OSStatus status = MMDataModel::Serialize(save, prefix);
    // Each save runs even after an earlier one fails, and its result is passed with status to
    // MMKeepFirstError.
    MMKeepFirstError(status, MMSaveText(save, prefix + ".BlankPageNumber", mPageNumber));
    MMKeepFirstError(status, MMSaveInt(save, prefix + ".blankWhere", int32_t(mWhere)));
    return status;
}

OSStatus MMBlankModel::Restore(const MMRestoreFunc& restore, const std::string& prefix) {
    MMDataModel::Restore(restore, prefix);
    MMRead page = MMReadKey(restore, prefix + ".BlankPageNumber");
    // A missing key or a text that is no page leaves the page empty, which IsComplete then
    // rejects.
    mPageNumber = page.text ? PageText(*page.text).value_or("") : "";
    MMRead where = MMReadKey(restore, prefix + ".blankWhere");
    // A location that is missing or not a number keeps the one already set.
    if (std::optional<int32_t> w = where.Number()) {
        SetWhereBlankPage(*w);
    }
    // The status returned is only that of the location key's read.
    return where.status;
}

OSStatus MMBlankModel::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) const {
    // Any location but Before is summarised as "After", as Placed places it.
    const char* where = mWhere == MMBlankWhere::Before ? "Before" : "After";
    MMAddSummaryPair(titles, values, LocalizedCF("Blank Location:").get(),
                     LocalizedCF(where).get());
    const char* name = PageName(mPageNumber);
    CFRef<CFStringRef> page = name != nullptr ? LocalizedCF(name) : MMCFString(mPageNumber);
    MMAddSummaryPair(titles, values, LocalizedCF("Page Number:").get(), page.get());
    return MMDataModel::GetSummaryText(titles, values);
}
