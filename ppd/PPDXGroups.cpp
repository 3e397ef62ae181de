/*
 * Holds the model's groups in a list that does not own them, and saves or rebuilds them from
 * settings. Saving writes the group count, then each group under consecutive ids from 4001.
 * Loading reads the count back, caps it by the store's item count and picks each group's class
 * from its marker item. The First/Next walk and Count filter by the global display options from
 * VYRPPD, while Find and Save go over every group.
 */
#include "ppd/PPDXGroups.h"

#include <algorithm>
#include <new>

#include "ppd/CString.h"
#include "ppd/PPDXRollDown.h"
#include "ppd/PPDXScrollPane.h"
#include "ppd/VYRPPD.h"

namespace {
constexpr UInt32 kCountTag = 4000;
constexpr SInt32 kCountId = 4002;
constexpr SInt32 kFirstId = 4001;

// A group without keyword never matches. Exact matching goes through the element's equality with
// the text, and non-exact matching through CString::Contains.
bool KeywordMatches(const PPDXElement& element, const char* keyword, bool exact) {
    const char* own = element.Keyword();
    if (own == nullptr)
        return false;
    if (exact)
        return element == keyword;
    return CString(own).Contains(keyword);
}
} // namespace

PPDXGroups::PPDXGroups() : mCursor(mGroups.End()) {}

PPDXGroups::PPDXGroups(Settings& settings) : mCursor(mGroups.End()) {
    SInt32 count = 0;
    // A missing, wrong-sized, zero or negative count leaves the list empty.
    if (PPDXElement::GetInt32Item(settings, kCountTag, kCountId, count) != noErr || count <= 0)
        return;
    // Every group takes at least one item; a larger count cannot be what the store holds.
    const UInt32 limit = std::min(UInt32(count), PPDXElement::StoreItemCount(settings));
    // Example: a stored count of 1000 in a store of 40 items visits only ids 4001 to 4040.
    for (UInt32 i = 0; i < limit; ++i) {
        const SInt32 id = kFirstId + SInt32(i);
        PPDXGroup* group = nullptr;
        // The markers are tested in this order, so an id carrying more than one becomes the first
        // class listed. An id without a marker, or a failed allocation, leaves null, which Add
        // drops.
        if (PPDXElement::HasItem(settings, PPDXTag("gGrp"), id))
            group = new (std::nothrow) PPDXGroup(settings, id);
        else if (PPDXElement::HasItem(settings, PPDXTag("RlDn"), id))
            group = new (std::nothrow) PPDXRollDown(settings, id);
        else if (PPDXElement::HasItem(settings, PPDXTag("ScPn"), id))
            group = new (std::nothrow) PPDXScrollPane(settings, id);
        Add(group);
    }
}

PPDXGroups::~PPDXGroups() = default;

void PPDXGroups::Add(PPDXGroup* group) {
    if (group != nullptr)
        mGroups.PushBack(group);
}

PPDXGroup* PPDXGroups::First() {
    mCursor = mGroups.Begin();
    --mCursor; // Next() starts from the node before the first
    return Next();
}

PPDXGroup* PPDXGroups::Next() {
    // Once a walk has reached End, later calls return null until First starts over. The options
    // are read on every call, so changing them between calls affects the rest of the walk.
    if (mCursor == mGroups.End())
        return nullptr;
    const _DISPLAY_OPTIONS_ options = VYRPPD::Options();
    for (++mCursor; mCursor != mGroups.End(); ++mCursor) {
        auto* group = static_cast<PPDXGroup*>(*mCursor);
        if (group != nullptr && group->OkayToDisplay(options))
            return group;
    }
    return nullptr;
}

PPDXGroup* PPDXGroups::Find(const char* keyword, const bool& exact) const {
    if (keyword == nullptr)
        return nullptr;
    for (ConstPointerListItr it = mGroups.Begin(); it != mGroups.End(); ++it) {
        auto* group = static_cast<PPDXGroup*>(const_cast<void*>(*it));
        if (group != nullptr && KeywordMatches(*group, keyword, exact))
            return group;
    }
    return nullptr;
}

UInt32 PPDXGroups::Count() const {
    const _DISPLAY_OPTIONS_ options = VYRPPD::Options();
    // Uses the same test as Next, so while the options stay the same the result equals the number
    // of groups a First/Next walk returns.
    UInt32 count = 0;
    for (ConstPointerListItr it = mGroups.Begin(); it != mGroups.End(); ++it) {
        auto* group = static_cast<const PPDXGroup*>(*it);
        if (group != nullptr && group->OkayToDisplay(options))
            ++count;
    }
    return count;
}

bool PPDXGroups::Empty() const {
    return mGroups.Empty();
}

OSErr PPDXGroups::Save(Settings& settings) {
    // The full list size is stored, not Count(), because every group is saved whatever the
    // options; the list holds no nulls since Add drops them.
    OSErr result = PPDXElement::AddInt32Item(settings, kCountTag, kCountId, SInt32(mGroups.Size()));
    if (result != noErr)
        return result;
    SInt32 id = kFirstId;
    // The id advances with the list, so the n-th group (counting from 1) is saved under 4000 + n,
    // the same numbering the settings constructor reads.
    for (PointerListItr it = mGroups.Begin(); it != mGroups.End(); ++it, ++id) {
        result = static_cast<PPDXGroup*>(*it)->Save(settings, id);
        if (result != noErr)
            return result;
    }
    return noErr;
}
