// Flat functions of the model's structure: groups, roll-downs, scroll panes, property pages,
// elements and errors.
#include "ppd/flat/PPDXFlat.h"

#include "ppd/PPDXErrorObj.h"
#include "ppd/PPDXErrors.h"
#include "ppd/PPDXGroups.h"
#include "ppd/PPDXProperties.h"
#include "ppd/PPDXProperty.h"
#include "ppd/PPDXRollDown.h"
#include "ppd/PPDXScrollPane.h"
#include "ppd/flat/FlatGuard.h"

using flat::Call;

// ---- Groups

PPDXGroup* FirstGroup(PPDXGroups* g) {
    return Call(g, static_cast<PPDXGroup*>(nullptr), [](PPDXGroups& o) { return o.First(); });
}
PPDXGroup* NextGroup(PPDXGroups* g) {
    return Call(g, static_cast<PPDXGroup*>(nullptr), [](PPDXGroups& o) { return o.Next(); });
}
// A null exact flag returns null before the groups are touched. FindProperty below keeps the same
// rule.
PPDXGroup* FindGroup(PPDXGroups* g, const char* keyword, const bool* exact) {
    if (exact == nullptr)
        return nullptr;
    return Call(g, static_cast<PPDXGroup*>(nullptr),
                [&](PPDXGroups& o) { return o.Find(keyword, *exact); });
}
// A null group list counts as empty here and as 0 in GroupCount.
bool IsGrouPointerListEmpty(PPDXGroups* g) {
    return Call(g, true, [](PPDXGroups& o) { return o.Empty(); });
}
uint32_t GroupCount(PPDXGroups* g) {
    return Call(g, 0u, [](PPDXGroups& o) { return o.Count(); });
}

// ---- Roll-down and scroll pane

PPDXControls* GetRollDownControlList(PPDXRollDown* r) {
    return Call(r, static_cast<PPDXControls*>(nullptr),
                [](PPDXRollDown& o) { return o.Controls(); });
}
// dynamic_cast of a null pointer yields null, so a null element answers false without a guard. A
// non-null element answers true when its dynamic type is PPDXRollDown or derives from it.
bool IsRollDown(PPDXElement* e) {
    return dynamic_cast<PPDXRollDown*>(e) != nullptr;
}
PPDXGroups* GetScrollPaneRollDowns(PPDXScrollPane* p) {
    return Call(p, static_cast<PPDXGroups*>(nullptr),
                [](PPDXScrollPane& o) { return o.RollDowns(); });
}
// The same dynamic_cast test as IsRollDown, applied to scroll panes; a null element gives false.
bool IsScrollPane(PPDXElement* e) {
    return dynamic_cast<PPDXScrollPane*>(e) != nullptr;
}

// ---- Property pages

PPDXProperty* FirstProperty(PPDXProperties* p) {
    return Call(p, static_cast<PPDXProperty*>(nullptr),
                [](PPDXProperties& o) { return o.First(); });
}
PPDXProperty* NextProperty(PPDXProperties* p) {
    return Call(p, static_cast<PPDXProperty*>(nullptr), [](PPDXProperties& o) { return o.Next(); });
}
PPDXProperty* FindProperty(PPDXProperties* p, const char* keyword, const bool* exact) {
    if (exact == nullptr)
        return nullptr;
    return Call(p, static_cast<PPDXProperty*>(nullptr),
                [&](PPDXProperties& o) { return o.Find(keyword, *exact); });
}
bool IsPropertyListEmpty(PPDXProperties* p) {
    return Call(p, true, [](PPDXProperties& o) { return o.Empty(); });
}
uint32_t PropertyCount(PPDXProperties* p) {
    return Call(p, 0u, [](PPDXProperties& o) { return o.Count(); });
}
bool ShowPropInPrintProp(PPDXProperty* p) {
    return Call(p, false, [](PPDXProperty& o) { return o.ShowInPrintProp(); });
}
bool ShowPropInApp(PPDXProperty* p) {
    return Call(p, false, [](PPDXProperty& o) { return o.ShowInApp(); });
}
PPDXScrollPane* GetPropertyScrollDown(PPDXProperty* p) {
    return Call(p, static_cast<PPDXScrollPane*>(nullptr),
                [](PPDXProperty& o) { return o.GetScrollDown(); });
}
// Both pointers are required and Call is bypassed. A null pane is ignored rather than stored, so
// this cannot clear a scroll-down, and a null property does nothing.
void SetPropertyScrollDown(PPDXProperty* p, PPDXScrollPane* pane) {
    if (p != nullptr && pane != nullptr)
        p->SetScrollDown(pane);
}
// In TypeTestsAnswerByClass, the first property passes this test while a scroll pane fails it.
bool IsPropertyPage(PPDXElement* e) {
    return dynamic_cast<PPDXProperty*>(e) != nullptr;
}

// ---- Element

const char* Keyword(PPDXElement* e) {
    return Call(e, static_cast<const char*>(nullptr), [](PPDXElement& o) { return o.Keyword(); });
}
const char* UserName(PPDXElement* e) {
    return Call(e, static_cast<const char*>(nullptr), [](PPDXElement& o) { return o.UserName(); });
}
bool IsVisible(PPDXElement* e) {
    return Call(e, false, [](PPDXElement& o) { return o.IsVisible(); });
}
// A null element counts as an orphan; this is the one element test whose null answer is true.
bool IsOrphan(PPDXElement* e) {
    return Call(e, true, [](PPDXElement& o) { return o.IsOrphan(); });
}
PPDXElement* GetParent(PPDXElement* e) {
    return Call(e, static_cast<PPDXElement*>(nullptr),
                [](PPDXElement& o) { return o.GetParent(); });
}
// A null other returns false before the comparison, so *other is never reached through null. A
// null e also gives false, including when both are null.
bool EqualsElement(PPDXElement* e, PPDXElement* other) {
    if (other == nullptr)
        return false;
    return Call(e, false, [&](PPDXElement& o) { return o == *other; });
}
// Compares through the element's operator== taking a C string. keyword is handed over as given,
// null included.
bool EqualsKeyWord(PPDXElement* e, const char* keyword) {
    return Call(e, false, [&](PPDXElement& o) { return o == keyword; });
}

// ---- Errors

PPDXErrorObj* FirstError(PPDXErrors* l) {
    return Call(l, static_cast<PPDXErrorObj*>(nullptr), [](PPDXErrors& o) { return o.First(); });
}
PPDXErrorObj* NextError(PPDXErrors* l) {
    return Call(l, static_cast<PPDXErrorObj*>(nullptr), [](PPDXErrors& o) { return o.Next(); });
}
// A null error list counts as empty. A null model, through VYRPPDGetErrors, therefore reads as
// having no errors at all.
bool ErrorListIsEmpty(PPDXErrors* l) {
    return Call(l, true, [](PPDXErrors& o) { return o.Empty(); });
}
uint32_t ErrorCount(PPDXErrors* l) {
    return Call(l, 0u, [](PPDXErrors& o) { return o.Count(); });
}
const char* GetErrorKeyword(PPDXErrorObj* e) {
    return Call(e, static_cast<const char*>(nullptr), [](PPDXErrorObj& o) { return o.Keyword(); });
}
const char* GetErrorDescription(PPDXErrorObj* e) {
    return Call(e, static_cast<const char*>(nullptr),
                [](PPDXErrorObj& o) { return o.Description(); });
}
bool IsErrorFatal(PPDXErrorObj* e) {
    return Call(e, false, [](PPDXErrorObj& o) { return o.IsFatal(); });
}
