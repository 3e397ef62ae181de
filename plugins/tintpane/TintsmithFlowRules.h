// Which expert features take part in the job follows from the features that feed them in the
// flow diagram: RGB separation only with an RGB source, the simulation speed only with a CMYK
// source to simulate. A feature that takes no part sends no PostScript. The rules read only the
// values, so the same settings give the same job whether the user, Defaults or a restore set
// them.
#pragma once

class TintsmithItem;
class TintsmithItemList;

namespace TintsmithFlowRules {

// Whether the source's chosen option is "NONE" (without regard to case); false without item.
bool SourceIsNone(TintsmithItem* source);
// Every dependent feature of the list enabled or disabled by its source's value.
void Apply(const TintsmithItemList* list);

} // namespace TintsmithFlowRules
