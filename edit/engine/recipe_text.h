// A recipe as one line of text and back: items "key=value" joined by ";",
// written only where the recipe differs from the default, in a fixed order.
// The reader never fails: it ignores what it does not understand and clamps
// every value into its range. Numbers are written "%.4g" (mask geometry
// "%.5g") with a dot and a two-digit exponent, and read the same way, whatever
// the locale or the C runtime.
#pragma once

#include <string>

#include "edit/engine/recipe.h"

std::wstring RecipeToString(const Recipe& recipe);
Recipe ParseRecipe(const std::wstring& text);

// "lin" or "rad", six geometry values, the invert flag and eight amounts,
// comma-separated; also the key of a mask's cached weight bitmap.
std::wstring MaskToString(const LocalMask& mask);
// False when the text is no mask; the mask is zeroed first in any case.
bool ParseMask(const std::wstring& text, LocalMask& mask);

// Appends ";" unless the text is empty, then key, "=" and value.
void AppendKeyValue(std::wstring& text, const wchar_t* key, const std::wstring& value);
// The "%.4g" text of the value.
std::wstring FormatParam(float value);
