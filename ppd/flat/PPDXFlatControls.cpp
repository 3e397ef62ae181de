// Flat functions of the controls: any control, boolean, popup and range.
#include "ppd/flat/PPDXFlat.h"

#include "ppd/CString.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/flat/FlatGuard.h"

using flat::Call;
using flat::Do;

// ---- Control

uint32_t GetControlFlagCount(PPDXControl* c) {
    // Call takes the object, the answer for a null object and the work to do on a non-null one.
    // Every getter here passes its empty answer (0, null or false) as that second argument, and
    // the null-object test checks this function by function.
    return Call(c, 0u, [](PPDXControl& o) { return o.ControlFlagCount(); });
}
const char* GetFirstControlFlag(PPDXControl* c) {
    return Call(c, (const char*)nullptr, [](PPDXControl& o) { return o.FirstControlFlag(); });
}
// No position is passed, so the order of calls matters: begin a walk with GetFirstControlFlag on
// the same control, then call this repeatedly.
const char* GetNextControlFlag(PPDXControl* c) {
    return Call(c, (const char*)nullptr, [](PPDXControl& o) { return o.NextControlFlag(); });
}
bool IsCommandControl(PPDXControl* c) {
    return Call(c, false, [](PPDXControl& o) { return o.IsCommand(); });
}
bool IsSpoolerControl(PPDXControl* c) {
    return Call(c, false, [](PPDXControl& o) { return o.IsSpooler(); });
}
bool IsSetupControl(PPDXControl* c) {
    return Call(c, false, [](PPDXControl& o) { return o.IsSetup(); });
}
bool IsMacVJNControl(PPDXControl* c) {
    return Call(c, false, [](PPDXControl& o) { return o.IsMacVJN(); });
}
bool IsMacImgShiftControl(PPDXControl* c) {
    return Call(c, false, [](PPDXControl& o) { return o.IsMacImgShift(); });
}
// The lambda captures buffer and capacity by reference and hands them to the control unchanged.
// With a null control nothing is written to buffer and 0 comes back.
int32_t GetPostScript(PPDXControl* c, unsigned char* buffer, int32_t capacity) {
    return Call(c, 0, [&](PPDXControl& o) { return o.PostScript(buffer, capacity); });
}
// Do is the void form of Call, so a null control makes this a no-op.
void ResetControlToDefault(PPDXControl* c) {
    Do(c, [](PPDXControl& o) { o.ResetToDefaultValue(); });
}
// ValidKeyword is static and ignores the control, yet the check only runs for a non-null control.
// A null control therefore gives false even for a keyword the class would accept, and
// KeywordTestNeedsAControl relies on that.
bool IsValidControlKeyword(PPDXControl* c, const char* keyword) {
    return Call(c, false, [&](PPDXControl&) { return PPDXControl::ValidKeyword(keyword); });
}

// ---- Boolean control

bool IsTrue(PPDXBooleanControl* c) {
    return Call(c, false, [](PPDXBooleanControl& o) { return o.IsTrue(); });
}
// The value comes by pointer so that a null pointer can mean "set nothing": the control keeps its
// state, as NullValuePointersSetNothing checks.
void SetValue(PPDXBooleanControl* c, const bool* value) {
    if (value != nullptr)
        Do(c, [&](PPDXBooleanControl& o) { o.SetValue(*value); });
}
int32_t BooleanPostScript(PPDXBooleanControl* c, unsigned char* buffer, int32_t capacity) {
    return Call(c, 0, [&](PPDXBooleanControl& o) { return o.PostScript(buffer, capacity); });
}
const char* TrueDisplayText(PPDXBooleanControl* c) {
    return Call(c, (const char*)nullptr, [](PPDXBooleanControl& o) { return o.TrueDisplayText(); });
}
const char* FalseDisplayText(PPDXBooleanControl* c) {
    return Call(c, (const char*)nullptr,
                [](PPDXBooleanControl& o) { return o.FalseDisplayText(); });
}
bool DefaultState(PPDXBooleanControl* c) {
    return Call(c, false, [](PPDXBooleanControl& o) { return o.DefaultState(); });
}

// ---- Popup control

namespace {

// Fills `info` from an item; false for none.
bool Describe(const _PopupItem* item, PopupItemInfo* info) {
    // Both fields are cleared before the null test, so a false answer never leaves the previous
    // item's keyword or name in info. A caller reusing one info across a walk sees nulls after the
    // end.
    info->keyword = nullptr;
    info->localName = nullptr;
    if (item == nullptr)
        return false;
    // A null keyword pointer on the item gives a null keyword instead of a dereference. Otherwise
    // the item's keyword object is converted to a C string.
    info->keyword = item->keyword != nullptr ? static_cast<const char*>(*item->keyword) : nullptr;
    info->localName = item->localName;
    return true;
}

} // namespace

bool CanSelectMultipleItems(PPDXPopupControl* p) {
    return Call(p, false, [](PPDXPopupControl& o) { return o.CanSelectMultipleItems(); });
}
const char* GetDefaultKeyword(PPDXPopupControl* p) {
    return Call(p, (const char*)nullptr, [](PPDXPopupControl& o) { return o.GetDefaultKeyword(); });
}
const char* GetKeywordLocalName(PPDXPopupControl* p, const char* keyword) {
    return Call(p, (const char*)nullptr,
                [&](PPDXPopupControl& o) { return o.GetKeywordLocalName(keyword); });
}
int32_t GetKeywordPSData(PPDXPopupControl* p, const char* keyword, unsigned char* buffer,
                         int32_t capacity) {
    return Call(p, 0,
                [&](PPDXPopupControl& o) { return o.GetKeywordPSData(keyword, buffer, capacity); });
}
bool IsKeywordSelected(PPDXPopupControl* p, const char* keyword) {
    return Call(p, false, [&](PPDXPopupControl& o) { return o.IsKeywordSelected(keyword); });
}
// A null on pointer returns false before the popup is reached, so nothing is selected or cleared.
bool SetKeywordSelect(PPDXPopupControl* p, const char* keyword, const bool* on) {
    if (on == nullptr)
        return false;
    return Call(p, false, [&](PPDXPopupControl& o) { return o.SetKeywordSelect(keyword, *on); });
}
uint32_t PopupItemCount(PPDXPopupControl* p) {
    return Call(p, 0u, [](PPDXPopupControl& o) { return o.ItemCount(); });
}
// Going through Call would skip Describe for a null popup and leave info stale, so the popup is
// tested here and null is handed to Describe to clear info. A null info itself returns false
// untouched.
bool FirstItem(PPDXPopupControl* p, PopupItemInfo* info) {
    if (info == nullptr)
        return false;
    return Describe(p != nullptr ? p->FirstItem() : nullptr, info);
}
// Continues from the item FirstItem or the last NextItem returned. In
// ItemWalkOfAPopupOfThreeItems, a popup of three items answers true for FirstItem and two NextItem
// calls, then false with both fields null.
bool NextItem(PPDXPopupControl* p, PopupItemInfo* info) {
    if (info == nullptr)
        return false;
    return Describe(p != nullptr ? p->NextItem() : nullptr, info);
}
int32_t PopupPostScript(PPDXPopupControl* p, unsigned char* buffer, int32_t capacity) {
    return Call(p, 0, [&](PPDXPopupControl& o) { return o.PostScript(buffer, capacity); });
}
int32_t GetPopupValue(PPDXPopupControl* p) {
    return Call(p, 0, [](PPDXPopupControl& o) { return o.GetValue(); });
}
// Unlike the boolean and range setters, the value comes by value, so there is no null-value case
// and only a null popup makes this a no-op.
void SetPopupValue(PPDXPopupControl* p, int32_t value) {
    Do(p, [&](PPDXPopupControl& o) { o.SetValue(value); });
}
int32_t GetPopupDefaultValue(PPDXPopupControl* p) {
    return Call(p, 0, [](PPDXPopupControl& o) { return o.DefaultValue(); });
}

// ---- Range control

int32_t GetRangeValue(PPDXRangeControl* r) {
    return Call(r, 0, [](PPDXRangeControl& o) { return o.GetValue(); });
}
// A null value pointer leaves the range's value as it was, the same rule as the boolean SetValue.
void SetRangeValue(PPDXRangeControl* r, const int32_t* value) {
    if (value != nullptr)
        Do(r, [&](PPDXRangeControl& o) { o.SetValue(*value); });
}
int32_t GetRangeMinimum(PPDXRangeControl* r) {
    return Call(r, 0, [](PPDXRangeControl& o) { return o.MinVal(); });
}
int32_t GetRangeMaximum(PPDXRangeControl* r) {
    return Call(r, 0, [](PPDXRangeControl& o) { return o.MaxVal(); });
}
int32_t GetRangeIncrement(PPDXRangeControl* r) {
    return Call(r, 0, [](PPDXRangeControl& o) { return o.Increment(); });
}
int32_t GetRangeDefaultVal(PPDXRangeControl* r) {
    return Call(r, 0, [](PPDXRangeControl& o) { return o.DefaultValue(); });
}
int32_t RangePostScript(PPDXRangeControl* r, unsigned char* buffer, int32_t capacity) {
    return Call(r, 0, [&](PPDXRangeControl& o) { return o.PostScript(buffer, capacity); });
}
