/*
 * Keeps the shortcut controls as untyped pointers, filled from the parser's list or rebuilt from a
 * settings store by keyword lookup. Walking, searching and saving all go through AsPopup, so null
 * entries and controls that are not popups are passed over everywhere except in Count and the
 * saved count.
 */
#include "ppd/PPDXShortcuts.h"

#include <algorithm>
#include <cstring>

#include "ppd/CString.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/Settings.h"

namespace {
constexpr UInt32 kShortcutTag = PPDXTag("StCt");
constexpr SInt32 kCountId = 6000;
constexpr SInt32 kFirstId = 6001;
} // namespace

PPDXShortcuts::PPDXShortcuts(PointerList& controls) : mControls(controls) {}

PPDXShortcuts::PPDXShortcuts(Settings& settings, PPDXControls* controls) {
    if (controls == nullptr)
        return;
    SInt32 count = 0;
    if (PPDXElement::GetInt32Item(settings, kShortcutTag, kCountId, count) != noErr || count <= 0)
        return;
    // Entries without a stored keyword stay empty; the count can still be no larger than what
    // the store holds.
    const UInt32 limit = std::min(UInt32(count), PPDXElement::StoreItemCount(settings));
    for (UInt32 i = 0; i < limit; ++i) {
        // The returned string is deleted here once the lookup is done.
        CString* keyword = GetSettingsString(settings, kShortcutTag, kFirstId + SInt32(i));
        PPDXControl* control = nullptr;
        if (keyword != nullptr) {
            CNTL_TYPE type = kPPDXNoControl;
            control = controls->Find(*keyword, type, true);
            delete keyword;
        }
        // Null entries are pushed too, so each entry stays at the position its id gives.
        mControls.PushBack(control);
    }
}

PPDXShortcuts::~PPDXShortcuts() = default;

PPDXPopupControl* PPDXShortcuts::AsPopup(void* entry) {
    // A null entry casts to null, as does any control that is not a popup.
    return dynamic_cast<PPDXPopupControl*>(static_cast<PPDXControl*>(entry));
}

bool PPDXShortcuts::Empty() const {
    return mControls.Empty();
}

UInt32 PPDXShortcuts::Count() const {
    return mControls.Size();
}

PPDXPopupControl* PPDXShortcuts::First() {
    for (mCursor = mControls.Begin(); mCursor != mControls.End(); ++mCursor) {
        if (PPDXPopupControl* popup = AsPopup(*mCursor))
            return popup;
    }
    return nullptr;
}

PPDXPopupControl* PPDXShortcuts::Next() {
    // A cursor that First never set has no node, so Next called before First returns null.
    if (mCursor.Node() == nullptr || mCursor == mControls.End())
        return nullptr;
    for (++mCursor; mCursor != mControls.End(); ++mCursor) {
        if (PPDXPopupControl* popup = AsPopup(*mCursor))
            return popup;
    }
    return nullptr;
}

PPDXPopupControl* PPDXShortcuts::Find(const char* keyword, const bool& exact) const {
    if (keyword == nullptr)
        return nullptr;
    for (ConstPointerListItr it = mControls.Begin(); it != mControls.End(); ++it) {
        PPDXPopupControl* popup = AsPopup(const_cast<void*>(*it));
        if (popup == nullptr || popup->Keyword() == nullptr)
            continue;
        if (exact ? *popup == keyword : CString(popup->Keyword()).Contains(keyword))
            return popup;
    }
    return nullptr;
}

PPDXPopupControl* PPDXShortcuts::PageSize() const {
    // Matches are exact, with the leading asterisk as part of the keyword.
    return Find("*PageSize", true);
}

PPDXPopupControl* PPDXShortcuts::InputSlot() const {
    return Find("*InputSlot", true);
}

PPDXPopupControl* PPDXShortcuts::Duplex() const {
    return Find("*KWDuplex", true);
}

PPDXPopupControl* PPDXShortcuts::Orientation() const {
    return Find("*KW_PAPER_ORIENTATION", true);
}

OSErr PPDXShortcuts::Save(Settings& settings) {
    OSErr result =
        PPDXElement::AddInt32Item(settings, kShortcutTag, kCountId, SInt32(mControls.Size()));
    if (result != noErr)
        return result;
    SInt32 id = kFirstId;
    for (PointerListItr it = mControls.Begin(); it != mControls.End(); ++it) {
        PPDXPopupControl* popup = AsPopup(*it);
        if (popup == nullptr || popup->Keyword() == nullptr)
            continue;
        const char* keyword = popup->Keyword();
        // The keyword is stored without its terminating null, with its length taken by strlen.
        result = PPDXElement::AddItem(settings, kShortcutTag, id++, keyword,
                                      SInt32(std::strlen(keyword)));
        if (result != noErr)
            return result;
    }
    return noErr;
}
