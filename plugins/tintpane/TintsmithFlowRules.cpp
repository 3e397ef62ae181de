/*
 * Applies a fixed rule table to an item list: for each rule the dependent feature, found by index,
 * is disabled when its source's chosen keyword is "NONE" in any case, and enabled otherwise,
 * including when the source is absent. Example: a simulation source set to "none" disables the
 * speed feature.
 */
#include "plugins/tintpane/TintsmithFlowRules.h"

#include "plugins/tintpane/TintsmithItem.h"
#include "plugins/tintpane/TintsmithItemList.h"
#include "plugins/tintpane/TintsmithKeywords.h"

#include <strings.h>

namespace {

constexpr int kRGBSeparationIndex = 5;
constexpr int kSimSpeedIndex = 6;

struct Rule {
    int dependent;
    int source;
};
// A rule whose dependent is not in the list is skipped and changes nothing.
constexpr Rule kRules[] = {
    {kRGBSeparationIndex, kKWRGBOverride},
    {kSimSpeedIndex, kKWSimulation},
};

} // namespace

bool TintsmithFlowRules::SourceIsNone(TintsmithItem* source) {
    const char* keyword = source != nullptr ? source->getValueKeyword() : nullptr;
    return keyword != nullptr && strcasecmp(keyword, "NONE") == 0;
}

void TintsmithFlowRules::Apply(const TintsmithItemList* list) {
    if (list == nullptr)
        return;
    for (const Rule& rule : kRules) {
        TintsmithItem* dependent = list->findByIndex(rule.dependent);
        if (dependent == nullptr)
            continue;
        if (SourceIsNone(list->findByIndex(rule.source)))
            dependent->setFeatureDisabled();
        else
            dependent->setFeatureEnabled();
    }
}
