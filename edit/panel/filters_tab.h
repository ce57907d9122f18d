// The filters tab: a live preview tile for each built-in look and each user
// filter, the strength row of a chosen LUT and the LUT import, plus the user
// filter's menu and the save-as dialog. Tiles render the panel's small copy
// of the photo, each through its own effects so a repaint only re-links them.
// UI thread only; the tile rules are the pure functions at the end.
#pragma once

#include <string>
#include <vector>

#include "edit/engine/recipe.h"
#include "edit/engine/user_filters.h"

constexpr int kBuiltInFilterCount = 10;

// Fills the session's preview copy (at most 480 pixels a side) from the
// screen-size decode, else the shown picture; nothing when it exists already
// or there is no source with pixels.
void BuildPreviewPixels();

// Says, once per run, that filters.txt could not be read whole: the filters
// listed can be used, but no change of the list can be saved.
void SayFiltersTroubleOnce();
// The text of it for the file at path.
std::wstring FiltersTroubleText(const std::wstring& path);

// --- Pure seams ---

// Tile t's look on the working recipe: presets 0..9, then user filter t - 10.
Recipe FilterTileRecipe(const Recipe& working, int tile, const std::vector<UserFilter>& filters);
// Whether the working recipe shows tile t's look.
bool FilterTileSelected(const Recipe& working, int tile, const std::vector<UserFilter>& filters);
// What choosing a user filter does: a recipe filter replaces the adjustments
// (geometry and masks stay); a LUT filter sets the LUT at full strength over
// no preset and leaves every slider as it was.
void ApplyUserFilter(Recipe& working, const UserFilter& filter);
// The body of the delete question, worded for a LUT or a recipe filter.
std::wstring DeleteFilterQuestion(const UserFilter& filter);
// A tile is drawn and clickable only when it reaches into the area between
// the top bar and the client's bottom.
bool FilterTileVisible(float top, float bottom, float topBar, float clientBottom);
