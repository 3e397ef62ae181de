/*
 * Builds the list of expert colour items from the PPD. initialize empties the list, finds the
 * "VKTintSmith" roll-down, adds one item per matching popup and then judges the result. Each
 * failing step records its own error code in mError. finish overwrites that code with success or
 * "not supported", depending only on whether any item was added.
 */
#include "plugins/tintpane/TintsmithPPDItemList.h"

#include "plugins/tintpane/TintsmithErrorCodes.h"
#include "plugins/tintpane/TintsmithKeywords.h"
#include "plugins/tintpane/TintsmithPPDItem.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroups.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXRollDown.h"
#include "ppd/VYRPPD.h"
#include "velmorra/TintSmithPPDManagers.h"

TintsmithPPDItemList::TintsmithPPDItemList(VYRPPD* ppd, bool buildNow) : mPPD(ppd) {
    if (buildNow)
        initialize();
}

void TintsmithPPDItemList::setPPD(VYRPPD* ppd) {
    mPPD = ppd;
    // The items point at controls inside the old PPD, so the list must be emptied when the PPD
    // changes.
    resetFeatureList();
}

void TintsmithPPDItemList::resetFeatureList() {
    // The list owns its items, so they are freed here rather than only unlinked.
    deleteAll();
    mValid = false;
}

PPDXRollDown* TintsmithPPDItemList::findControls() {
    if (mPPD == nullptr) {
        mError = kTintsmithPPDInitErr;
        return nullptr;
    }
    PPDXGroups* groups = mPPD->GetGroups();
    if (groups == nullptr || groups->Empty()) {
        mError = kTintsmithRolldownNotFoundErr;
        return nullptr;
    }
    // A group that exists but is not a roll-down is treated as missing.
    auto* rollDown = dynamic_cast<PPDXRollDown*>(groups->Find(kServerPopupGroup, true));
    if (rollDown == nullptr || rollDown->Controls() == nullptr)
        mError = kTintsmithNotSupportedErr;
    return rollDown != nullptr && rollDown->Controls() != nullptr ? rollDown : nullptr;
}

bool TintsmithPPDItemList::initialize() {
    resetFeatureList();
    PPDXRollDown* rollDown = findControls();
    if (rollDown == nullptr)
        return false;
    addItems(*rollDown);
    return finish();
}

void TintsmithPPDItemList::addItems(PPDXRollDown& rollDown) {
    PPDXControls* controls = rollDown.Controls();
    for (PPDXPopupControl* popup = controls->FirstPopupControl(); popup != nullptr;
         popup = controls->NextPopupControl()) {
        const int index = findTintsmithKeywordIdx(popup->Keyword());
        // Keywords outside the expert range 1 to 11 give -1 and are skipped.
        if (index < 1)
            continue;
        auto* item = new TintsmithPPDItem(popup);
        // The keyword's table index becomes the item's index, which findByIndex and
        // TintsmithSettings use as a key.
        item->setIndex(index);
        add(item);
    }
}

bool TintsmithPPDItemList::finish() {
    mValid = count() > 0;
    // Overwrites any earlier error, so a list with items always reports no error.
    mError = mValid ? kTintsmithNoErr : kTintsmithNotSupportedErr;
    return mValid;
}
