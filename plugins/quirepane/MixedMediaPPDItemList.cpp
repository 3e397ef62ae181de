/*
 * Builds the All Pages item list from the PPD. MixedMediaItemList keeps the items in a
 * PtrLinkList, with a cursor for walking them and linear lookups by keyword, display name or
 * popup. MixedMediaPPDItemList scans the "VKPaperSource" roll-down and turns the first media type,
 * input slot and page size control into items, keeping a pointer to each. The scan runs with the
 * display options widened and puts them back on every exit. The three pointers refer to items of
 * the current list, so each path that replaces the list also nulls them.
 */
#include "plugins/quirepane/MixedMediaPPDItemList.h"

#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroups.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXRollDown.h"
#include "ppd/VYRPPD.h"

#include <cstring>

namespace {

constexpr const char* kPaperSourceGroup = "VKPaperSource";
// Every control of the roll-down, whatever the PPD's display options.
constexpr _DISPLAY_OPTIONS_ kScanAllControls = 3;

// A control without a keyword never matches any of the three kinds.
bool Same(const char* keyword, const char* wanted) {
    return keyword != nullptr && std::strcmp(keyword, wanted) == 0;
}

// Restores the display options when the scan ends.
struct DisplayOptionsScope {
    // A member initializer runs before the constructor body, so the caller's options are captured
    // before the body overwrites them.
    _DISPLAY_OPTIONS_ saved = VYRPPD::Options();
    explicit DisplayOptionsScope(_DISPLAY_OPTIONS_ options) { VYRPPD::Options(options); }
    ~DisplayOptionsScope() { VYRPPD::Options(saved); }
};

} // namespace

MixedMediaItemList::MixedMediaItemList() : mItems(std::make_unique<PtrLinkList>()) {}

MixedMediaItemList::~MixedMediaItemList() = default;

// Returns the first match in list order, so with duplicate keywords or names the earlier item
// wins; the walk cursor is left alone.
template <typename Match> MixedMediaItem* MixedMediaItemList::find(Match match) const {
    for (LinkElement_Dual* e = mItems->first(); e != nullptr; e = e->next()) {
        auto* item = static_cast<MixedMediaItem*>(e);
        if (match(*item)) {
            return item;
        }
    }
    return nullptr;
}

MixedMediaItem* MixedMediaItemList::findByItemName(const std::string& displayName) const {
    return find([&](const MixedMediaItem& i) { return i.getFeatureDisplayName() == displayName; });
}

MixedMediaItem* MixedMediaItemList::findByKeyword(const std::string& keyword) const {
    return find([&](const MixedMediaItem& i) { return i.getFeatureKeyword() == keyword; });
}

MixedMediaItem* MixedMediaItemList::findByPopup(ControlRef popup) const {
    // A null popup never matches, so items whose popup was never set cannot be found through it.
    return find([&](const MixedMediaItem& i) { return popup != nullptr && i.getPopup() == popup; });
}

bool MixedMediaItemList::featureIsAvailable(const std::string& keyword) const {
    return findByKeyword(keyword) != nullptr;
}

MixedMediaItem* MixedMediaItemList::getFirstFeature() {
    mCurrent = mItems->first();
    return static_cast<MixedMediaItem*>(mCurrent);
}

// Once past the last item, mCurrent stays null and every later call returns null until
// getFirstFeature starts again.
MixedMediaItem* MixedMediaItemList::getNextFeature() {
    if (mCurrent != nullptr) {
        mCurrent = mCurrent->next();
    }
    return static_cast<MixedMediaItem*>(mCurrent);
}

void MixedMediaItemList::append(MixedMediaItem* item) {
    mItems->add(item);
}

void MixedMediaItemList::clear() {
    mCurrent = nullptr;
    // The cursor is nulled first so it never points into the discarded list.
    mItems = std::make_unique<PtrLinkList>();
    mValid = false;
}

// Without a PPD or without `initialise`, the list stays empty and invalid until initialize or
// rebuildFeatureList runs.
MixedMediaPPDItemList::MixedMediaPPDItemList(VYRPPD* ppd, bool initialise) : mPPD(ppd) {
    if (mPPD != nullptr && initialise) {
        initialize();
    }
}

bool MixedMediaPPDItemList::isKWMediaType(const char* keyword) {
    return Same(keyword, "*KWMediaType");
}

bool MixedMediaPPDItemList::isPaperSource(const char* keyword) {
    return Same(keyword, "*InputSlot");
}

bool MixedMediaPPDItemList::isPageSize(const char* keyword) {
    return Same(keyword, "*PageSize");
}

void MixedMediaPPDItemList::resetFeatureList() {
    clear();
    // These would otherwise still point at items of the discarded list.
    mMediaType = mPageSize = mInputSlot = nullptr;
}

void MixedMediaPPDItemList::setPPD(VYRPPD* ppd) {
    mPPD = ppd;
    resetFeatureList();
}

bool MixedMediaPPDItemList::hasAllItems() const {
    return mMediaType != nullptr && mPageSize != nullptr && mInputSlot != nullptr;
}

bool MixedMediaPPDItemList::consider(PPDXControl* control) {
    const bool popup = control->Type() == kPPDXPopup;
    if (!popup && control->Type() != kPPDXBoolean) {
        return false;
    }
    const char* keyword = control->Keyword();
    // A keyword of none of the three kinds gives no slot; such controls are skipped but still
    // count as acceptable.
    MixedMediaItem** slot = isKWMediaType(keyword)   ? &mMediaType
                            : isPaperSource(keyword) ? &mInputSlot
                            : isPageSize(keyword)    ? &mPageSize
                                                     : nullptr;
    // Only the first control of a kind is kept: a second "*PageSize" finds its slot filled and is
    // skipped.
    if (slot == nullptr || *slot != nullptr) {
        return true;
    }
    // A popup control gets 1-based values, a boolean gets 0 and 1.
    MixedMediaItem* item =
        popup ? static_cast<MixedMediaItem*>(
                    new MixedMediaPPDItem(static_cast<PPDXPopupControl*>(control)))
              : new MixedMediaBooleanItem(static_cast<PPDXBooleanControl*>(control));
    item->setFeatureEnabled();
    append(item);
    *slot = item;
    return true;
}

bool MixedMediaPPDItemList::initialize() {
    resetFeatureList();
    PPDXGroups* groups = mPPD != nullptr ? mPPD->GetGroups() : nullptr;
    // A group that is found but is not a roll-down fails the cast and ends the scan as invalid.
    auto* rollDown = groups != nullptr
                         ? dynamic_cast<PPDXRollDown*>(groups->Find(kPaperSourceGroup, true))
                         : nullptr;
    PPDXControls* controls = rollDown != nullptr ? rollDown->Controls() : nullptr;
    if (controls == nullptr) {
        return false;
    }
    // The scope's destructor also restores the options on the early return at the failure below.
    DisplayOptionsScope scope(kScanAllControls);
    CNTL_TYPE type = kPPDXNoControl;
    bool any = false;
    for (PPDXControl* c = controls->First(type); c != nullptr; c = controls->Next(type)) {
        any = true;
        if (!consider(c)) {
            // One control that is neither popup nor boolean discards everything gathered so far.
            resetFeatureList();
            return false;
        }
    }
    // An empty roll-down gives false. A roll-down with media type and page size but no input slot
    // is also invalid, yet those two items stay in the list.
    mValid = any && hasAllItems();
    return mValid;
}

void MixedMediaPPDItemList::setToDefaults() {
    for (MixedMediaItem* item = getFirstFeature(); item != nullptr; item = getNextFeature()) {
        // Uses the shared cursor, so any walk in progress through getFirstFeature/getNextFeature
        // is reset.
        item->setValue(item->getDefaultValue());
    }
}
