// Popups whose choices come from a print server at run time, added to a parsed model and later
// brought up to date.
#include "ppd/CString.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroups.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VYRPPD.h"

namespace {

// The returned string follows the create rule and must be released by the caller; it is null when
// the text cannot be converted in the system encoding.
CFStringRef SystemText(const char* text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text, CFStringGetSystemEncoding());
}

// Deletes what a failed call was handed.
void Discard(PointerList& items, CString* defaultOption) {
    DeletePopupItems(items);
    delete defaultOption;
}

} // namespace

// Whenever it returns null, it deletes the items and the default option it was handed. When it
// succeeds, the items list is left empty and the default option has been passed to the new popup.
PPDXPopupControl* VYRPPD::PPDCreatePopupMenu(const char* groupKey, const char* keyword,
                                             const char* displayName, PointerList& items,
                                             CString* defaultOption) {
    CFStringRef name = nullptr;
    // The name is only converted when every prerequisite is present, so a null name covers both a
    // missing prerequisite and a failed conversion.
    if (groupKey != nullptr && displayName != nullptr && GetTextConverter() != nullptr &&
        mGroups != nullptr && mControls != nullptr)
        name = SystemText(displayName);
    if (name == nullptr) {
        Discard(items, defaultOption);
        return nullptr;
    }
    // A failed conversion still records the group key, with a null name.
    CFStringRef groupName = SystemText(groupKey);
    RecordGroupName(groupKey, groupName, true);
    if (groupName != nullptr)
        CFRelease(groupName);
    PointerList flags;
    auto* popup = new PPDXPopupControl(keyword, name, flags, true, false, items, defaultOption);
    CFRelease(name);
    // The list is emptied only after the popup has been built from it.
    items.MakeEmpty();
    PlaceControl(mGroups->Find(groupKey, true), popup, true);
    return popup;
}

// Returns false and deletes both arguments when no popup has this keyword; otherwise the arguments
// go to Rebuild and its result is returned.
bool VYRPPD::PPDReconcilePopupMenu(const char* keyword, const char* displayName, PointerList& items,
                                   CString* defaultOption) {
    PPDXPopupControl* popup =
        keyword != nullptr && mControls != nullptr ? mControls->FindPopup(keyword, true) : nullptr;
    if (popup == nullptr) {
        Discard(items, defaultOption);
        return false;
    }
    return popup->Rebuild(displayName, items, defaultOption);
}
