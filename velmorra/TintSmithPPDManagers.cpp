/*
 * Turns each keyword held by a TintSmithSession into a PPD popup menu. ServerPopup builds the
 * suffixed keyword, a display name and one popup item per allowed value. One constructor creates
 * the popups in kServerPopupGroup, the other reconciles existing ones, and each counts in mCount
 * the keywords the PPD accepted. When the server has no localised name, display names fall back to
 * the raw keyword and item names to the raw option.
 */
#include "velmorra/TintSmithPPDManagers.h"

#include "platform/cf/CFStringUTF8.h"
#include "ppd/CString.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VYRPPD.h"
#include "velmorra/TextCopy.h"
#include "velmorra/TintSmithSession.h"

#include <string>

namespace {

constexpr size_t kDisplayNameSize = 256; // 255 bytes and the terminator

// What a container becomes in the PPD: the popup's keyword, display name, choices and default.
struct ServerPopup {
    explicit ServerPopup(const KeywordContainer& container);
    // The items belong to the popup and are deleted when it goes out of scope at the end of each
    // loop pass.
    ~ServerPopup() { DeletePopupItems(items); }

    std::string keyword;
    char displayName[kDisplayNameSize];
    PointerList items;
};

// A new string of `text`, or of `fallback` when there is none.
CFStringRef NameOr(CFStringRef text, const std::string& fallback) {
    if (text != nullptr) {
        // The server's name is retained so the item holds its own reference, just as it does for a
        // newly created fallback.
        return static_cast<CFStringRef>(CFRetain(text));
    }
    return CFStringCreateWithCString(nullptr, fallback.c_str(), kCFStringEncodingUTF8);
}

_PopupItem* NewItem(const MenuItemsTriplet& setting) {
    auto* item = new _PopupItem;
    item->keyword = new CString(setting.option.c_str());
    item->localName = NameOr(setting.name.get(), setting.option);
    return item;
}

// A keyword the server left untranslated is shown as itself.
ServerPopup::ServerPopup(const KeywordContainer& container)
    : keyword(container.keyword + kServerKeywordSuffix) {
    const std::string name =
        container.name ? CFStringToUTF8(container.name.get()) : container.keyword;
    CopyText(displayName, sizeof displayName, name.c_str());
    for (const auto& setting : container.settings) {
        items.PushBack(NewItem(*setting));
    }
}

CString* DefaultOf(const KeywordContainer& container) {
    // An empty default is passed as null.
    return container.defaultItem.empty() ? nullptr : new CString(container.defaultItem.c_str());
}

} // namespace

StTintSmithToPPDManager::StTintSmithToPPDManager(TintSmithSession& session, VYRPPD& ppd) {
    for (auto it = session.KeywordObjectBegin(); it != session.KeywordObjectEnd(); ++it) {
        // One popup is built per keyword, in the session's iteration order.
        ServerPopup popup(*it->second);
        if (ppd.PPDCreatePopupMenu(kServerPopupGroup, popup.keyword.c_str(), popup.displayName,
                                   popup.items, DefaultOf(*it->second)) != nullptr) {
            // A keyword is counted only when the PPD returns a menu for it.
            ++mCount;
        }
    }
}

StResyncTintsmithToPPDManager::StResyncTintsmithToPPDManager(TintSmithSession& session,
                                                             VYRPPD& ppd) {
    for (auto it = session.KeywordObjectBegin(); it != session.KeywordObjectEnd(); ++it) {
        ServerPopup popup(*it->second);
        if (ppd.PPDReconcilePopupMenu(popup.keyword.c_str(), popup.displayName, popup.items,
                                      DefaultOf(*it->second))) {
            // A keyword is counted only when the reconcile call returns true.
            ++mCount;
        }
    }
}
