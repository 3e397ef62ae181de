/*
 * Keeps the property pages in a list of untyped pointers, with a First/Next cursor for walking
 * them in order. Pages enter through Add, both at parse time and when the settings constructor
 * reads the store. Save writes the count first and then each page, under the same ids the reading
 * constructor walks.
 */
#include "ppd/PPDXProperties.h"

#include <algorithm>
#include <new>

#include "ppd/CString.h"

namespace {
constexpr UInt32 kCountTag = 3000;
constexpr SInt32 kCountId = 3002;
constexpr SInt32 kFirstId = 3001;
} // namespace

PPDXProperties::PPDXProperties() : mCursor(mPages.End()) {}

PPDXProperties::PPDXProperties(Settings& settings) : mCursor(mPages.End()) {
    SInt32 count = 0;
    if (PPDXElement::GetInt32Item(settings, kCountTag, kCountId, count) != noErr || count <= 0)
        return;
    // A damaged count cannot drive more page reads than the store has items: a count of 50 with 12
    // stored items reads 12 pages.
    const UInt32 limit = std::min(UInt32(count), PPDXElement::StoreItemCount(settings));
    for (UInt32 i = 0; i < limit; ++i)
        Add(new (std::nothrow) PPDXProperty(settings, kFirstId + SInt32(i)));
}

PPDXProperties::~PPDXProperties() = default;

void PPDXProperties::Add(PPDXProperty* page) {
    if (page != nullptr)
        mPages.PushBack(page);
}

UInt32 PPDXProperties::Count() const {
    return mPages.Size();
}

bool PPDXProperties::Empty() const {
    return mPages.Empty();
}

PPDXProperty* PPDXProperties::First() {
    mCursor = mPages.Begin();
    return mCursor != mPages.End() ? static_cast<PPDXProperty*>(*mCursor) : nullptr;
}

PPDXProperty* PPDXProperties::Next() {
    // Both constructors start the cursor at End, so Next called before First returns null instead
    // of stepping past the end.
    if (mCursor == mPages.End())
        return nullptr;
    ++mCursor;
    return mCursor != mPages.End() ? static_cast<PPDXProperty*>(*mCursor) : nullptr;
}

PPDXProperty* PPDXProperties::Find(const char* keyword, const bool& exact) const {
    if (keyword == nullptr)
        return nullptr;
    for (ConstPointerListItr it = mPages.Begin(); it != mPages.End(); ++it) {
        auto* page = static_cast<PPDXProperty*>(const_cast<void*>(*it));
        const char* own = page->Keyword();
        if (own == nullptr)
            continue;
        if (exact ? *page == keyword : CString(own).Contains(keyword))
            return page;
    }
    return nullptr;
}

OSErr PPDXProperties::Save(Settings& settings) {
    OSErr result = PPDXElement::AddInt32Item(settings, kCountTag, kCountId, SInt32(mPages.Size()));
    if (result != noErr)
        return result;
    SInt32 id = kFirstId;
    for (PointerListItr it = mPages.Begin(); it != mPages.End(); ++it, ++id) {
        result = static_cast<PPDXProperty*>(*it)->Save(settings, id);
        if (result != noErr)
            return result;
    }
    return noErr;
}
