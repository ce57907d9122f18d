// "--croptest <report>": thirty checks of the crop tool's rules without a
// photo, window or device: the wheel zoom about the pointer (anchor, aspect,
// limits, edges, animation frames, quick notches), the centre-and-fit of the
// crop frame, the lens-correction mapping and the recipe text of crop,
// geometry and the later sliders. The report is English.
#pragma once

#include <cstdint>
#include <string>

// 0 every check passed, 1 one failed, 2 the report could not be opened.
int RunCropTest(const std::wstring& reportPath);

// The checks alone, recorded in order into passed, failed and text.
void RunCropChecks(int32_t& passed, int32_t& failed, std::wstring& text);
