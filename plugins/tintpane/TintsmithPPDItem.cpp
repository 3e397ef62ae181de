/*
 * Wraps one PPD popup control as a colour feature item. Every accessor forwards to the popup and
 * yields 0 or null when the control was not a popup. Option names and option keywords are walked
 * with the popup's own FirstItem and NextItem, so each walk must begin with a getFirst call. A
 * name falls back to the option's keyword when the option has no display name.
 */
#include "plugins/tintpane/TintsmithPPDItem.h"

#include "plugins/common/ItemPostScript.h"
#include "ppd/CString.h"
#include "ppd/PPDXPopupControl.h"

namespace {

const char* KeywordOf(_PopupItem* item) {
    // The option's keyword is held behind a pointer, which is dereferenced and converted to const
    // char*.
    return item != nullptr && item->keyword != nullptr ? static_cast<const char*>(*item->keyword)
                                                       : nullptr;
}

// The option's display name; its keyword when it has none.
const char* NameOf(_PopupItem* item) {
    if (item == nullptr)
        return nullptr;
    const char* name = item->displayName();
    return name != nullptr ? name : KeywordOf(item);
}

} // namespace

// dynamic_cast leaves mPopup null for any other control kind, which makes every accessor return
// its empty default.
TintsmithPPDItem::TintsmithPPDItem(PPDXControl* control)
    : mPopup(dynamic_cast<PPDXPopupControl*>(control)) {}

SInt32 TintsmithPPDItem::getValue() {
    return mPopup != nullptr ? mPopup->GetValue() : 0;
}

SInt32 TintsmithPPDItem::getDefaultValue() {
    return mPopup != nullptr ? mPopup->DefaultValue() : 0;
}

const char* TintsmithPPDItem::getFeatureDisplayName() {
    return mPopup != nullptr ? mPopup->UserName() : nullptr;
}

const char* TintsmithPPDItem::getFeatureKeyword() {
    return mPopup != nullptr ? mPopup->Keyword() : nullptr;
}

void TintsmithPPDItem::setValue(SInt32 value) {
    if (mPopup != nullptr)
        mPopup->SetValue(value);
}

SInt32 TintsmithPPDItem::getFeaturePostScript(unsigned char* buffer, SInt32 size) {
    return ItemPostScript(mPopup, buffer, size);
}

const char* TintsmithPPDItem::getFirstItem() {
    return mPopup != nullptr ? NameOf(mPopup->FirstItem()) : nullptr;
}

const char* TintsmithPPDItem::getNextItem() {
    return mPopup != nullptr ? NameOf(mPopup->NextItem()) : nullptr;
}

PPDXControl* TintsmithPPDItem::getPPDXControl() {
    return mPopup;
}

const char* TintsmithPPDItem::getFirstKeyword() {
    return mPopup != nullptr ? KeywordOf(mPopup->FirstItem()) : nullptr;
}

const char* TintsmithPPDItem::getNextKeyword() {
    return mPopup != nullptr ? KeywordOf(mPopup->NextItem()) : nullptr;
}
