/*
 * Lists the colour controls the main pane draws itself, reusing the roll-down search and validity
 * check of TintsmithPPDItemList. It supplies its own addItems, which takes every popup and then
 * every boolean control that is not an expert feature, a server popup or the colour mode.
 */
#include "plugins/tintpane/TintsmithPaneItemList.h"

#include "plugins/tintpane/TavrelProperties.h"
#include "plugins/tintpane/TintsmithBooleanItem.h"
#include "plugins/tintpane/TintsmithKeywords.h"
#include "plugins/tintpane/TintsmithPPDItem.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXRollDown.h"
#include "ppd/VYRPPD.h"

namespace {

bool IsPaneControl(const PPDXControl* control) {
    const char* keyword = control->Keyword();
    // A control is excluded if any one of the three tests marks it; the expert index test is the
    // same one the expert list uses to include controls.
    return !isBidiKeyword(keyword) && findTintsmithKeywordIdx(keyword) < 1 &&
           !TavrelProperties::isColorMode(control);
}

} // namespace

TintsmithPaneItemList::TintsmithPaneItemList(VYRPPD* ppd) : TintsmithPPDItemList(ppd, false) {
    // Passing false to the base and calling initialize here makes the virtual addItems resolve to
    // this class; during the base constructor it would resolve to the base version.
    initialize();
}

void TintsmithPaneItemList::addItems(PPDXRollDown& rollDown) {
    // The display option is in force only for this call, while both loops walk the controls.
    ScopedDisplayOptions all(kDisplayAll);
    PPDXControls* controls = rollDown.Controls();
    for (PPDXPopupControl* popup = controls->FirstPopupControl(); popup != nullptr;
         popup = controls->NextPopupControl())
        if (IsPaneControl(popup))
            add(new TintsmithPPDItem(popup));
    // Booleans are added after every popup, so all popups come first in the list; these items get
    // no expert index.
    for (PPDXBooleanControl* flag = controls->FirstBooleanControl(); flag != nullptr;
         flag = controls->NextBooleanControl())
        if (IsPaneControl(flag))
            add(new TintsmithBooleanItem(flag));
}
