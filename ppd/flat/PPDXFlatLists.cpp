// Flat functions of the control list and the shortcuts.
#include "ppd/flat/PPDXFlat.h"

#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/PPDXShortcuts.h"
#include "ppd/flat/FlatGuard.h"

using flat::Call;

namespace {

// A Find... of a kind: null for a null list or a null exact flag.
template <typename R, typename Member>
R* FindOfKind(PPDXControls* list, const bool* exact, Member member) {
    // The test of exact comes first, so a null flag gives null without a dereference even when the
    // list is valid.
    if (exact == nullptr)
        return nullptr;
    // R fixes the return type, so the null default is an R* and the lambda's result converts to
    // it. member receives the dereferenced flag as a plain bool.
    return Call(list, static_cast<R*>(nullptr), [&](PPDXControls& o) { return member(o, *exact); });
}

} // namespace

// ---- Control list

uint32_t GetControlCount(PPDXControls* l) {
    // A null list gives 0 here and in the four counts below.
    return Call(l, 0u, [](PPDXControls& o) { return o.ControlCount(); });
}
uint32_t GetPopupCount(PPDXControls* l) {
    return Call(l, 0u, [](PPDXControls& o) { return o.PopupCount(); });
}
uint32_t GetBooleanCount(PPDXControls* l) {
    return Call(l, 0u, [](PPDXControls& o) { return o.BooleanCount(); });
}
uint32_t GetRangeCount(PPDXControls* l) {
    return Call(l, 0u, [](PPDXControls& o) { return o.RangeCount(); });
}
uint32_t GetJobnoteCount(PPDXControls* l) {
    return Call(l, 0u, [](PPDXControls& o) { return o.JobNoteCount(); });
}
// Both type and exact are dereferenced, so either being null returns null before the list is
// searched. NullValuePointersSetNothing checks each case with a valid list.
PPDXControl* Find(PPDXControls* l, const char* keyword, CNTL_TYPE* type, const bool* exact) {
    if (type == nullptr || exact == nullptr)
        return nullptr;
    return Call(l, static_cast<PPDXControl*>(nullptr),
                [&](PPDXControls& o) { return o.Find(keyword, *type, *exact); });
}
// First receives *type, the caller's own variable if First takes it by reference.
// ControlWalkIsTheControlListsWalk records the kind left in it after each step and compares it
// with the library's own walk.
PPDXControl* GetFirst(PPDXControls* l, CNTL_TYPE* type) {
    if (type == nullptr)
        return nullptr;
    return Call(l, static_cast<PPDXControl*>(nullptr),
                [&](PPDXControls& o) { return o.First(*type); });
}
// No position is passed, so this continues the walk begun by GetFirst on the same list. A null
// type pointer ends it with null.
PPDXControl* GetNext(PPDXControls* l, CNTL_TYPE* type) {
    if (type == nullptr)
        return nullptr;
    return Call(l, static_cast<PPDXControl*>(nullptr),
                [&](PPDXControls& o) { return o.Next(*type); });
}
// The per-kind walks take no kind: each First...Control pairs with the Next...Control of the same
// kind below it.
PPDXPopupControl* GetFirstPopupControl(PPDXControls* l) {
    return Call(l, static_cast<PPDXPopupControl*>(nullptr),
                [](PPDXControls& o) { return o.FirstPopupControl(); });
}
PPDXPopupControl* GetNextPopupControl(PPDXControls* l) {
    return Call(l, static_cast<PPDXPopupControl*>(nullptr),
                [](PPDXControls& o) { return o.NextPopupControl(); });
}
// FindOfKind supplies the null test of exact and the typed null default. keyword is passed on as
// given, null included.
PPDXPopupControl* GetFindPopup(PPDXControls* l, const char* keyword, const bool* exact) {
    return FindOfKind<PPDXPopupControl>(
        l, exact, [&](PPDXControls& o, bool e) { return o.FindPopup(keyword, e); });
}
PPDXBooleanControl* GetFirstBooleanControl(PPDXControls* l) {
    return Call(l, static_cast<PPDXBooleanControl*>(nullptr),
                [](PPDXControls& o) { return o.FirstBooleanControl(); });
}
PPDXBooleanControl* GetNextBooleanControl(PPDXControls* l) {
    return Call(l, static_cast<PPDXBooleanControl*>(nullptr),
                [](PPDXControls& o) { return o.NextBooleanControl(); });
}
PPDXBooleanControl* GetFindBoolean(PPDXControls* l, const char* keyword, const bool* exact) {
    return FindOfKind<PPDXBooleanControl>(
        l, exact, [&](PPDXControls& o, bool e) { return o.FindBoolean(keyword, e); });
}
PPDXRangeControl* GetFirstRangeControl(PPDXControls* l) {
    return Call(l, static_cast<PPDXRangeControl*>(nullptr),
                [](PPDXControls& o) { return o.FirstRangeControl(); });
}
PPDXRangeControl* GetNextRangeControl(PPDXControls* l) {
    return Call(l, static_cast<PPDXRangeControl*>(nullptr),
                [](PPDXControls& o) { return o.NextRangeControl(); });
}
PPDXRangeControl* GetFindRangeControl(PPDXControls* l, const char* keyword, const bool* exact) {
    return FindOfKind<PPDXRangeControl>(
        l, exact, [&](PPDXControls& o, bool e) { return o.FindRangeControl(keyword, e); });
}
PPDXJobNote* GetFirstJobNote(PPDXControls* l) {
    return Call(l, static_cast<PPDXJobNote*>(nullptr),
                [](PPDXControls& o) { return o.FirstJobNote(); });
}
PPDXJobNote* GetNextJobNote(PPDXControls* l) {
    return Call(l, static_cast<PPDXJobNote*>(nullptr),
                [](PPDXControls& o) { return o.NextJobNote(); });
}
PPDXJobNote* GetFindJobNote(PPDXControls* l, const char* keyword, const bool* exact) {
    return FindOfKind<PPDXJobNote>(
        l, exact, [&](PPDXControls& o, bool e) { return o.FindJobNote(keyword, e); });
}
// Every emptiness test answers true for a null list. A caller that checks GetEmpty before walking
// therefore skips a null list the same way it skips an empty one.
bool GetEmpty(PPDXControls* l) {
    return Call(l, true, [](PPDXControls& o) { return o.Empty(); });
}
bool GetNoPopups(PPDXControls* l) {
    return Call(l, true, [](PPDXControls& o) { return o.NoPopups(); });
}
bool GetNoBooleanControls(PPDXControls* l) {
    return Call(l, true, [](PPDXControls& o) { return o.NoBooleanControls(); });
}
bool GetNoRangeControls(PPDXControls* l) {
    return Call(l, true, [](PPDXControls& o) { return o.NoRangeControls(); });
}
bool GetNoJobNotes(PPDXControls* l) {
    return Call(l, true, [](PPDXControls& o) { return o.NoJobNotes(); });
}

// ---- Shortcuts

namespace {

// Member is the whole lambda taking the shortcuts object, so Shortcut only fixes the
// PPDXPopupControl* return type and its null default for the getters below.
template <typename Member> PPDXPopupControl* Shortcut(PPDXShortcuts* s, Member member) {
    return Call(s, static_cast<PPDXPopupControl*>(nullptr), member);
}

} // namespace

// A null shortcuts object counts as empty, matching the 0 from GetShortcutCount.
bool IsShortcutsListEmpty(PPDXShortcuts* s) {
    return Call(s, true, [](PPDXShortcuts& o) { return o.Empty(); });
}
uint32_t GetShortcutCount(PPDXShortcuts* s) {
    return Call(s, 0u, [](PPDXShortcuts& o) { return o.Count(); });
}
PPDXPopupControl* GetPageSizeShortcut(PPDXShortcuts* s) {
    return Shortcut(s, [](PPDXShortcuts& o) { return o.PageSize(); });
}
PPDXPopupControl* GetInputSlotShortcut(PPDXShortcuts* s) {
    return Shortcut(s, [](PPDXShortcuts& o) { return o.InputSlot(); });
}
PPDXPopupControl* GetDuplexShortcut(PPDXShortcuts* s) {
    return Shortcut(s, [](PPDXShortcuts& o) { return o.Duplex(); });
}
PPDXPopupControl* GetOrientationShortcut(PPDXShortcuts* s) {
    return Shortcut(s, [](PPDXShortcuts& o) { return o.Orientation(); });
}
PPDXPopupControl* GetTintsmithShortcut(PPDXShortcuts* s) {
    return Shortcut(s, [](PPDXShortcuts& o) { return o.Tintsmith(); });
}
PPDXPopupControl* GetMediaSourceShortcut(PPDXShortcuts* s) {
    return Shortcut(s, [](PPDXShortcuts& o) { return o.MediaSource(); });
}
// exact is checked here rather than in Shortcut because only this call has a flag to dereference.
// keyword goes through unchecked.
PPDXPopupControl* FindShortcut(PPDXShortcuts* s, const char* keyword, const bool* exact) {
    if (exact == nullptr)
        return nullptr;
    return Shortcut(s, [&](PPDXShortcuts& o) { return o.Find(keyword, *exact); });
}
PPDXPopupControl* FirstShortcut(PPDXShortcuts* s) {
    return Shortcut(s, [](PPDXShortcuts& o) { return o.First(); });
}
// Continues the walk FirstShortcut began. Both return null for a null shortcuts object.
PPDXPopupControl* NextShortcut(PPDXShortcuts* s) {
    return Shortcut(s, [](PPDXShortcuts& o) { return o.Next(); });
}
