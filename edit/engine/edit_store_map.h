// The recipes of edits.txt as a map, without any file or thread: the lines and
// bytes of the file, and the pure rules of the store's changes (storing one
// recipe, re-keying moved photos, pasting a look onto photos and undoing that).
// Plain C++: the bytes are whatever a file may hold.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "edit/engine/recipe.h"

// Key: the photo's path lower-cased (ToLowerPath); never holds an identity recipe.
using EditMap = std::map<std::wstring, Recipe>;
// For each photo a paste touched, the recipe it had before, or nothing when it had none.
using PasteSnapshot = std::map<std::wstring, std::optional<Recipe>>;

// A long path and a recipe with many masks fit on one line of edits.txt; a
// longer line was never written by this program.
inline constexpr size_t kMaxEditsLineUnits = 65535;

// The entries of the file's lines ("<path>\t<recipe text>"); of two lines
// with the same key in any case, the later wins. A line that loses text on
// reading costs only itself and is counted: no TAB, the TAB first, a key that
// cannot be a path, or a recipe text that ParseRecipeText did not take whole
// (a key it does not know, a value that is not what its key holds); such a
// recipe is still used for what it did read. Blank lines and a recipe that
// changes nothing are left out uncounted: they lose nothing.
struct EditsLoad {
    EditMap map;
    size_t droppedLines = 0;
};
EditsLoad EditsFromLines(const std::vector<std::wstring>& lines);
// The whole file. A line that is not UTF-8, is longer than kMaxEditsLineUnits
// or holds a CR before its end is left out and counted too, and every other
// line is used. A file that had such lines is kept beside the store before
// the store next writes (EditsDamagedCopyPath).
EditsLoad EditsFromBytes(std::string_view bytes);
// Where edits.txt as it was is kept: "<path>.damaged-YYYYMMDD-HHMMSS", local time.
struct LocalStamp {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
std::wstring EditsDamagedCopyPath(const std::wstring& editsPath, const LocalStamp& time);
// BOM + UTF-8, one CR LF line per entry in key order; nothing when an entry
// cannot be written as one line that reads back as itself.
std::optional<std::string> EditsFileBytes(const EditMap& map);

// Stores the recipe under the path's key, or erases the key when the recipe
// changes nothing.
void StoreRecipe(EditMap& map, const std::wstring& path, const Recipe& recipe);

// Moves each old path's entry to its new path, in order; a pair is skipped when
// the old path has no entry, both are the same key, or the new path already has
// a recipe (that one wins and the old entry stays). Returns the number moved.
int MoveEntries(EditMap& map, const std::vector<std::pair<std::wstring, std::wstring>>& pairs);

// The map after the look of `copied` was pasted onto the photos: each keeps its
// own framing and masks. A photo listed twice (in any case) is pasted once.
struct PastePlan {
    EditMap newMap;
    PasteSnapshot snapshot;  // empty when no path named a photo
};
PastePlan PlanPaste(const EditMap& map, const std::vector<std::wstring>& paths, const Recipe& copied);
// The map with the snapshot's recipes put back exactly as they were before its paste.
EditMap PlanUndo(const EditMap& map, const PasteSnapshot& snapshot);
