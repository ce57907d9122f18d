// The LUT stage of the effect graph.
#include "edit/engine/effect_graph_stages.h"

// No LUT files are read yet: the stage adds nothing.
bool AppendLutEffect(EffectGraphBuild&) { return true; }
