// The shared PPD list.
#include "pdeutils/SharedPPDManager.h"

#include "ppd/VYRPPD.h"

#include <vector>

namespace {

// One registered parsed PPD, tagged with the manager version it belongs to.
struct SharedEntry {
    int32_t version;
    VYRPPD* ppd;
};
typedef std::vector<SharedEntry> SharedList;

// The Gestalt registration holds the vector's address; null when no list is registered.
SharedList* registeredList() {
    void* list = nullptr;
    return GetGestaltPointer(kSharedPPDSelector, &list) == noErr ? static_cast<SharedList*>(list)
                                                                 : nullptr;
}

// Tells a selector that exists without a list from one never registered, which chooses Replace
// over New.
bool selectorRegistered() {
    SInt32 unused = 0;
    return Gestalt(kSharedPPDSelector, &unused) != gestaltUndefSelectorErr;
}

} // namespace

bool InstallSharedPPDManager(VYRPPD* ppd) {
    if (ppd == nullptr) {
        return false;
    }
    const int32_t version = PPDX::PPDXManagerVersion();
    SharedList* list = registeredList();
    if (list == nullptr) {
        // The first install makes the list with this entry; if registration fails the list is
        // deleted and the PPD is not retained.
        auto* fresh = new SharedList{{version, ppd}};
        OSErr err = selectorRegistered() ? ReplaceGestaltPointer(kSharedPPDSelector, fresh)
                                         : NewGestaltPointer(kSharedPPDSelector, fresh);
        if (err != noErr) {
            delete fresh;
            return false;
        }
    } else {
        // One entry per version; a second install of the same version is refused.
        for (const SharedEntry& entry : *list) {
            if (entry.version == version) {
                return false;
            }
        }
        list->push_back({version, ppd});
    }
    // This is the list's own reference, which ReleasePPDManager gives back.
    ppd->Retain();
    return true;
}

VYRPPD* GetSharedPPDManager() {
    SharedList* list = registeredList();
    if (list == nullptr) {
        return nullptr;
    }
    for (const SharedEntry& entry : *list) {
        if (entry.version == PPDX::PPDXManagerVersion()) {
            // Retained for the caller on top of the list's reference.
            entry.ppd->Retain();
            return entry.ppd;
        }
    }
    return nullptr;
}

void ReleasePPDManager() {
    SharedList* list = registeredList();
    if (list == nullptr) {
        return;
    }
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (it->version == PPDX::PPDXManagerVersion()) {
            // Release returns true when this call freed the PPD; only then does the entry leave
            // the list, and the loop stops at the first match.
            if (it->ppd->Release()) {
                list->erase(it);
            }
            break;
        }
    }
    // An emptied list is unregistered and freed, so the next install makes a new one.
    if (list->empty()) {
        DeleteGestaltValue(kSharedPPDSelector);
        delete list;
    }
}
