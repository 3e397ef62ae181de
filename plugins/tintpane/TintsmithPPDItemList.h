// The PPD's expert colour features: one item per popup of the roll-down "VKTintSmith" whose
// keyword is an expert keyword.
#pragma once

#include "plugins/tintpane/TintsmithItemList.h"

class PPDXRollDown;
class VYRPPD;

class TintsmithPPDItemList : public TintsmithItemList {
public:
    // Borrows the PPD; with `buildNow` runs initialize().
    TintsmithPPDItemList(VYRPPD* ppd, bool buildNow);

    // Builds the items afresh. False with the error: 2 without PPD, 16 when the PPD has no
    // groups, 6 when "VKTintSmith" is missing, not a roll-down or yields no item.
    virtual bool initialize();
    void setPPD(VYRPPD* ppd); // empties the list
    bool rebuildFeatureList() { return initialize(); }
    void resetFeatureList(); // empties the list
    VYRPPD* getPPD() const { return mPPD; }

protected:
    // The colour roll-down; null with the error set.
    PPDXRollDown* findControls();
    // Adds the items of the roll-down's controls.
    virtual void addItems(PPDXRollDown& rollDown);
    bool finish(); // valid when there are items; else error 6

    VYRPPD* mPPD;
};
