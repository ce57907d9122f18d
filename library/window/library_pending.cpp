// Parts of the library window that are not built yet, each with what
// "nothing there" means, so the screen and its input can grow one by one.
#include "library/window/library_chrome.h"
#include "library/window/library_folder_dialog.h"
#include "library/window/library_grid.h"
#include "library/window/library_input.h"
#include "library/window/library_selection.h"
#include "library/window/library_window.h"

void PaintLibraryTopBar(double, double) {}
void PaintLibrarySidebar(double, double) {}
void PaintLabelPopup(double, double) {}
void PaintRatingFilter(const TileRect&, uint32_t) {}
void PaintSideHeaderButton(float, const TileRect&, bool, int32_t) {}
std::vector<SegmentItem> SegmentBarItems(double) { return {}; }
TileRect LabelButtonRect(double) { return {}; }
TileRect StarFilterRect(double) { return {}; }
TileRect LabelPopupRect(double) { return {}; }
std::vector<TileRect> LabelPopupCells(double) { return {}; }
TileRect OptionsButtonRect(double) { return {}; }
void PaintFolderDialog(double, double) {}

void OpenTilesInViewer(std::vector<PhotoEntry>, int32_t) {}
void OpenFocusedTile() {}
void SlideshowFromLibrary(std::vector<PhotoEntry>, int32_t, const std::wstring&, bool) {}
