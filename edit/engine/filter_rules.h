// The pure rules of filters and LUT names: which names a user filter and a
// LUT file may have, and how a filter's recipe is taken from and laid onto a
// photo's recipe (adjustments travel, geometry and masks stay with the photo).
#pragma once

#include <string>

struct Recipe;

// 1 to 200 characters, no TAB, CR or LF, and not only white space.
bool IsValidFilterName(const std::wstring& name);

// A file name the luts folder may hold and a recipe may name: 1 to 239
// characters, no path, drive or recipe separators, no control characters,
// extension ".cube" in any case, and no stem that Windows maps to a device.
bool IsValidLutFileName(const std::wstring& name);

// A copy without geometry and masks.
Recipe MakeFilterRecipe(const Recipe& recipe);
// The target takes everything of the filter but keeps its own geometry
// (turns, flip, straightening, crop, aspect choice) and masks.
void ApplyFilterToRecipe(Recipe& target, const Recipe& filter);
