/*
 * Keeps a model's controls in one list of all controls plus one list per kind, each list with its
 * own cursor, and rebuilds them from or writes them to the settings store. Add puts every control
 * in the all-list and in the first kind list its dynamic type matches. The store constructor
 * builds its controls through Add, so both paths fill the lists the same way. First/Next and Find
 * filter by the current display options, while the per-kind walks and finds do not. Save and
 * Restore pair the n-th control of the all-list with id 5001 + n, so a store must be restored into
 * controls held in the order it was saved.
 */
#include "ppd/PPDXControls.h"

#include <algorithm>
#include <new>

#include "ppd/CString.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXFloatRangeControl.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/PPDXSpecialOption.h"
#include "ppd/Settings.h"
#include "ppd/VYRPPD.h"

namespace {
constexpr UInt32 kCountTag = 5000;
constexpr SInt32 kCountId = 5002;
constexpr SInt32 kFirstId = 5001;
// The PPD's *LanguageEncoding text, which restored job notes convert their texts from.
constexpr UInt32 kRootTag = 1000;
constexpr SInt32 kLanguageEncodingId = 1007;

// Exact matching uses the element's keyword equality; otherwise the search text must occur within
// the control's own keyword. A control with no keyword never matches.
bool KeywordMatches(const PPDXControl& control, const char* keyword, bool exact) {
    const char* own = control.Keyword();
    if (own == nullptr)
        return false;
    if (exact)
        return control == keyword;
    return CString(own).Contains(keyword);
}
} // namespace

PPDXControls::PPDXControls(Settings& settings) {
    SInt32 count = 0;
    // A missing, wrongly sized or non-positive count leaves the collection empty.
    if (PPDXElement::GetInt32Item(settings, kCountTag, kCountId, count) != noErr || count <= 0)
        return;
    // Every control takes at least its marker item; a larger count is not what the store holds.
    const UInt32 limit = std::min(UInt32(count), PPDXElement::StoreItemCount(settings));
    // The encoding is fetched once and its text handed to every job note. It is deleted only after
    // the loop, so it stays alive through every construction. The text is null when the item is
    // absent.
    CString* encoding = GetSettingsString(settings, kRootTag, kLanguageEncodingId);
    const char* encodingText = encoding != nullptr ? static_cast<const char*>(*encoding) : nullptr;
    // Example: a count of 40 in a store of 25 items tries only ids 5001 to 5025.
    for (UInt32 i = 0; i < limit; ++i) {
        const SInt32 id = kFirstId + SInt32(i);
        PPDXControl* control = nullptr;
        // The first marker found decides the kind. An id with no marker, or an allocation that
        // fails, leaves control null; Add ignores null, so that id gives no control. Example: a
        // count of 3 with markers only at 5001 and 5003 gives two controls.
        if (PPDXElement::HasItem(settings, PPDXTag("BlnC"), id))
            control = new (std::nothrow) PPDXBooleanControl(settings, id);
        else if (PPDXElement::HasItem(settings, PPDXTag("JbNt"), id))
            control = new (std::nothrow) PPDXJobNote(settings, id, encodingText);
        else if (PPDXElement::HasItem(settings, PPDXTag("PopC"), id))
            control = new (std::nothrow) PPDXPopupControl(settings, id);
        else if (PPDXElement::HasItem(settings, PPDXFloatRangeControl::kMarkerTag, id))
            control = new (std::nothrow) PPDXFloatRangeControl(settings, id);
        else if (PPDXElement::HasItem(settings, PPDXTag("RngC"), id))
            control = new (std::nothrow) PPDXRangeControl(settings, id);
        else if (PPDXElement::HasItem(settings, PPDXTag("soCN"), id))
            control = new (std::nothrow) PPDXSpecialOption(settings, id);
        Add(control);
    }
    delete encoding;
}

PPDXControls::~PPDXControls() = default;

// Every non-null control joins mAll. The kind tests run in this order and the first match wins, so
// a control enters at most one kind list. A control that matches no kind is still walked, found
// and saved through mAll. Real-valued ranges go to a plain list with no cursor, since they are
// only counted.
void PPDXControls::Add(PPDXControl* control) {
    if (control == nullptr)
        return;
    mAll.PushBack(control);
    if (dynamic_cast<PPDXJobNote*>(control) != nullptr)
        mJobNotes.list.PushBack(control);
    else if (dynamic_cast<PPDXBooleanControl*>(control) != nullptr)
        mBooleans.list.PushBack(control);
    else if (dynamic_cast<PPDXPopupControl*>(control) != nullptr)
        mPopups.list.PushBack(control);
    else if (dynamic_cast<PPDXRangeControl*>(control) != nullptr)
        mRanges.list.PushBack(control);
    else if (dynamic_cast<PPDXFloatRangeControl*>(control) != nullptr)
        mRealRanges.PushBack(control);
    else if (dynamic_cast<PPDXSpecialOption*>(control) != nullptr)
        mSpecialOptions.list.PushBack(control);
}

// Reads the options once, then moves mCursor forward to the first displayable control. The cursor
// is left on that control so that Next can step past it. With none left, mCursor ends at End and
// null is returned; `type` is written only on a hit.
PPDXControl* PPDXControls::NextVisible(CNTL_TYPE& type) {
    const _DISPLAY_OPTIONS_ options = VYRPPD::Options();
    for (; mCursor != mAll.End(); ++mCursor) {
        auto* control = static_cast<PPDXControl*>(*mCursor);
        if (control != nullptr && control->OkayToDisplay(options)) {
            type = control->Type();
            return control;
        }
    }
    return nullptr;
}

PPDXControl* PPDXControls::First(CNTL_TYPE& type) {
    mCursor = mAll.Begin();
    return NextVisible(type);
}

// A cursor at End, or one with no node (as before any First), gives null without moving, so
// repeated calls after the end stay null.
PPDXControl* PPDXControls::Next(CNTL_TYPE& type) {
    if (mCursor == mAll.End() || mCursor.Node() == nullptr)
        return nullptr;
    ++mCursor;
    return NextVisible(type);
}

// Each kind's cursor rests on the entry it returned, so each kind walks independently of the
// others and of First/Next.
void* PPDXControls::FirstOf(KindList& kind) {
    kind.cursor = kind.list.Begin();
    return kind.cursor != kind.list.End() ? *kind.cursor : nullptr;
}

void* PPDXControls::NextOf(KindList& kind) {
    if (kind.cursor == kind.list.End() || kind.cursor.Node() == nullptr)
        return nullptr;
    ++kind.cursor;
    return kind.cursor != kind.list.End() ? *kind.cursor : nullptr;
}

// The lists store void*, so each accessor casts back through PPDXControl*; Add put only controls
// of the matching kind in each list.
PPDXPopupControl* PPDXControls::FirstPopupControl() {
    return static_cast<PPDXPopupControl*>(static_cast<PPDXControl*>(FirstOf(mPopups)));
}
PPDXPopupControl* PPDXControls::NextPopupControl() {
    return static_cast<PPDXPopupControl*>(static_cast<PPDXControl*>(NextOf(mPopups)));
}
PPDXBooleanControl* PPDXControls::FirstBooleanControl() {
    return static_cast<PPDXBooleanControl*>(static_cast<PPDXControl*>(FirstOf(mBooleans)));
}
PPDXBooleanControl* PPDXControls::NextBooleanControl() {
    return static_cast<PPDXBooleanControl*>(static_cast<PPDXControl*>(NextOf(mBooleans)));
}
PPDXRangeControl* PPDXControls::FirstRangeControl() {
    return static_cast<PPDXRangeControl*>(static_cast<PPDXControl*>(FirstOf(mRanges)));
}
PPDXRangeControl* PPDXControls::NextRangeControl() {
    return static_cast<PPDXRangeControl*>(static_cast<PPDXControl*>(NextOf(mRanges)));
}
PPDXJobNote* PPDXControls::FirstJobNote() {
    return static_cast<PPDXJobNote*>(static_cast<PPDXControl*>(FirstOf(mJobNotes)));
}
PPDXJobNote* PPDXControls::NextJobNote() {
    return static_cast<PPDXJobNote*>(static_cast<PPDXControl*>(NextOf(mJobNotes)));
}
PPDXSpecialOption* PPDXControls::FirstSpecialOption() {
    return static_cast<PPDXSpecialOption*>(static_cast<PPDXControl*>(FirstOf(mSpecialOptions)));
}
PPDXSpecialOption* PPDXControls::NextSpecialOption() {
    return static_cast<PPDXSpecialOption*>(static_cast<PPDXControl*>(NextOf(mSpecialOptions)));
}

// Linear scan in order of addition, and the first match wins. With duplicate keywords, an exact
// search never returns the later controls.
void* PPDXControls::FindIn(const PointerList& list, const char* keyword, bool exact) {
    if (keyword == nullptr)
        return nullptr;
    for (ConstPointerListItr it = list.Begin(); it != list.End(); ++it) {
        auto* control = static_cast<PPDXControl*>(const_cast<void*>(*it));
        if (control != nullptr && KeywordMatches(*control, keyword, exact))
            return control;
    }
    return nullptr;
}

// Same matching as FindIn, but only over controls that OkayToDisplay the current options. It walks
// its own iterator and leaves mCursor untouched.
PPDXControl* PPDXControls::Find(const char* keyword, CNTL_TYPE& type, const bool& exact) const {
    if (keyword == nullptr)
        return nullptr;
    const _DISPLAY_OPTIONS_ options = VYRPPD::Options();
    for (ConstPointerListItr it = mAll.Begin(); it != mAll.End(); ++it) {
        auto* control = static_cast<PPDXControl*>(const_cast<void*>(*it));
        if (control != nullptr && control->OkayToDisplay(options) &&
            KeywordMatches(*control, keyword, exact)) {
            type = control->Type();
            return control;
        }
    }
    return nullptr;
}

PPDXPopupControl* PPDXControls::FindPopup(const char* keyword, const bool& exact) const {
    return static_cast<PPDXPopupControl*>(
        static_cast<PPDXControl*>(FindIn(mPopups.list, keyword, exact)));
}
PPDXBooleanControl* PPDXControls::FindBoolean(const char* keyword, const bool& exact) const {
    return static_cast<PPDXBooleanControl*>(
        static_cast<PPDXControl*>(FindIn(mBooleans.list, keyword, exact)));
}
PPDXRangeControl* PPDXControls::FindRangeControl(const char* keyword, const bool& exact) const {
    return static_cast<PPDXRangeControl*>(
        static_cast<PPDXControl*>(FindIn(mRanges.list, keyword, exact)));
}
PPDXJobNote* PPDXControls::FindJobNote(const char* keyword, const bool& exact) const {
    return static_cast<PPDXJobNote*>(
        static_cast<PPDXControl*>(FindIn(mJobNotes.list, keyword, exact)));
}
PPDXSpecialOption* PPDXControls::FindSpecialOption(const char* keyword, const bool& exact) const {
    return static_cast<PPDXSpecialOption*>(
        static_cast<PPDXControl*>(FindIn(mSpecialOptions.list, keyword, exact)));
}

// Add never stores null, so every entry is dereferenced without a check.
CountArray PPDXControls::Tally(const PointerList& list) {
    CountArray counts;
    for (ConstPointerListItr it = list.Begin(); it != list.End(); ++it)
        counts.Tally(*static_cast<const PPDXControl*>(*it));
    return counts;
}

// Hidden orphans are in both the orphan and the hidden tallies, so the visible-only case adds them
// back once. Example: total 10, orphans 3, hidden 2, one of them both: 10 - 3 - 2 + 1 = 6 controls
// that are neither hidden nor orphans.
UInt32 PPDXControls::Count(const CountArray& counts) {
    switch (VYRPPD::Options()) {
    case kDisplayVisibleOnly:
        return counts.total - counts.orphans - counts.hidden + counts.hiddenOrphans;
    case kDisplayIncludeOrphans:
        return counts.total - counts.hidden;
    case kDisplayIncludeHidden:
        return counts.total - counts.orphans;
    default:
        return counts.total;
    }
}

UInt32 PPDXControls::PopupCount() const {
    return Count(Tally(mPopups.list));
}
UInt32 PPDXControls::BooleanCount() const {
    return Count(Tally(mBooleans.list));
}
// Integer and real ranges are tallied separately, each counted under the options, then summed.
UInt32 PPDXControls::RangeCount() const {
    return Count(Tally(mRanges.list)) + Count(Tally(mRealRanges));
}

UInt32 PPDXControls::JobNoteCount() const {
    // Only hidden job notes are dropped, whatever the options; orphan status plays no part.
    const CountArray counts = Tally(mJobNotes.list);
    return counts.total - counts.hidden;
}

UInt32 PPDXControls::SpecialOptionsCount() const {
    // Special options are counted without any filter.
    return mSpecialOptions.list.Size();
}

UInt32 PPDXControls::ControlCount() const {
    // Special options are left out here, but Empty includes them, so Empty can be false while this
    // is 0.
    return PopupCount() + BooleanCount() + RangeCount() + JobNoteCount();
}

bool PPDXControls::Empty() const {
    return NoPopups() && NoBooleanControls() && NoRangeControls() && NoJobNotes() &&
           NoSpecialOptions();
}

OSErr PPDXControls::Save(Settings& settings) {
    // The count covers every control, not only the displayable ones, which is what the store
    // constructor reads back.
    OSErr result = PPDXElement::AddInt32Item(settings, kCountTag, kCountId, SInt32(mAll.Size()));
    if (result != noErr)
        return result;
    SInt32 id = kFirstId;
    for (PointerListItr it = mAll.Begin(); it != mAll.End(); ++it, ++id) {
        result = static_cast<PPDXControl*>(*it)->Save(settings, id);
        if (result != noErr)
            return result;
    }
    return noErr;
}

// Restore adds and removes nothing; it pairs list positions with ids, so the list must hold the
// controls in the order Save wrote them. Stored ids beyond the list's length are not read.
OSErr PPDXControls::Restore(Settings& settings) {
    SInt32 id = kFirstId;
    for (PointerListItr it = mAll.Begin(); it != mAll.End(); ++it, ++id) {
        const OSErr result = static_cast<PPDXControl*>(*it)->Restore(settings, id);
        if (result != noErr)
            return result;
    }
    return noErr;
}
