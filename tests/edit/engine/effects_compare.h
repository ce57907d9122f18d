// The compare mode of qe_effects_bench: the effect graph on Direct2D and on the
// software renderer, stage by stage. Returns the exit code: 1 when a stage could
// not be built or the two outputs differ in size.
#pragma once

int RunEffectsCompare(int iterations);
