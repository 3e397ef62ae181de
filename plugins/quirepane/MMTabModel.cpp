/*
 * Builds the tab model on the base kind without PPD controls, and accepts only the three tab
 * locations.
 */
#include "plugins/quirepane/MMTabModel.h"

MMTabModel::MMTabModel(MMMainEntryController& controller, VYRPPD* ppd)
    : MMDataModel(controller, ppd, kMMBaseModel, "MixedMedia", false) {}

MMTabModel::~MMTabModel() = default;

void MMTabModel::SetTabPageLocation(int32_t where) {
    if (where >= 0 && where < 3) {
        mTabLocation = MMBlankWhere(where);
    }
}
