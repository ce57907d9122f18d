// The lens, colour, mask and style stages are not built yet: each adds nothing.
#include "edit/engine/effect_graph_stages.h"

bool AppendLensStages(EffectGraphBuild&) { return true; }
bool AppendEffectStages(EffectGraphBuild&) { return true; }
bool AddLocalAdjustments(EffectGraphBuild&) { return true; }
bool AppendBlurStyleStages(EffectGraphBuild&) { return true; }
