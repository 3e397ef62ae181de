// The colour controls the main pane shows itself: the popups, then the booleans, of the
// roll-down "VKTintSmith" that are neither expert features, server popups nor the colour mode.
#pragma once

#include "plugins/tintpane/TintsmithPPDItemList.h"

class TintsmithPaneItemList : public TintsmithPPDItemList {
public:
    explicit TintsmithPaneItemList(VYRPPD* ppd);

protected:
    // Every control of the roll-down, hidden and orphan ones included.
    void addItems(PPDXRollDown& rollDown) override;
};
