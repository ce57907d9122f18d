#pragma once
// The stages of the effect graph that live outside its main chain. Each works
// on the running build (its backend, cache, recipe, source size and current
// image), appends its stage names, and returns false on a failure that must
// fail the whole build; a stage with nothing to do returns true.
#include "edit/engine/effect_graph.h"

// Lens distortion, then perspective: the first stage, on the source.
bool AppendLensStages(EffectGraphBuild& build);
// Gamma, hue rotation and tint, after the black-and-white tone stage.
bool AppendEffectStages(EffectGraphBuild& build);
// One composite per local mask, after the tone curves.
bool AddLocalAdjustments(EffectGraphBuild& build);
// Blurs and the style effects, after sharpening.
bool AppendBlurStyleStages(EffectGraphBuild& build);
// The recipe's 3D LUT, after the vignette; a LUT that cannot be loaded is left out.
bool AppendLutEffect(EffectGraphBuild& build);
// The same with the LUT already loaded (LoadCubeLutCached of the recipe's name).
struct LoadedLut;
bool AppendLutStage(EffectGraphBuild& build, const LoadedLut& loaded);
