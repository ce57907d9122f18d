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

// ParseRecipe, also telling whether any text was left unread: a key it does
// not know (a newer version's), a value that is not what its key holds (not a
// number, trailing text, a LUT name or preset it refuses, a mask or crop that
// does not parse), a curve point or mask beyond the limit, or a piece without
// a key outside a curve. A value clamped into its range, white space and empty
// pieces lose nothing. A store that writes back what it read uses this to keep
// the text it would otherwise lose.
struct ParsedRecipe {
    Recipe recipe;
    bool droppedText = false;
};
ParsedRecipe ParseRecipeText(const std::wstring& text);

// "lin" or "rad", six geometry values, the invert flag and eight amounts,
// comma-separated; also the key of a mask's cached weight bitmap.
std::wstring MaskToString(const LocalMask& mask);
// False when the text is no mask; the mask is zeroed first in any case.
bool ParseMask(const std::wstring& text, LocalMask& mask);

// Appends ";" unless the text is empty, then key, "=" and value.
void AppendKeyValue(std::wstring& text, const wchar_t* key, const std::wstring& value);
// The "%.4g" text of the value.
std::wstring FormatParam(float value);
