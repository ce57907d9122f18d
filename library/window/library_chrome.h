// The library's fixed chrome around the grid: the top bar (title, grouping
// segments, colour-label button, star filter), the sidebar with its options
// button, and the colour-label popup. The rectangles here are also what input
// and the caption hit test test against. Rectangles are client pixels.
#pragma once

#include <d2d1.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/state_key.h"
#include "library/window/library_view.h"

// The library's background: the grid's, and what lies under the sidebar.
inline constexpr D2D1_COLOR_F kLibraryBackground{0.1098f, 0.1098f, 0.1098f, 1};

struct SegmentItem {
    int32_t grouping = 0;  // 0 month, 1 day, 2 none
    TileRect rect;
};

// Painting steps, called by PaintLibrary after the grid in this order.
void PaintLibraryTopBar(double width, double height);
void PaintLibrarySidebar(double width, double height);
// The sidebar of these rows (SideItems) for the view.
void PaintLibrarySidebarRows(LibraryView& view, const std::vector<SideItem>& items, double height);
// Everything PaintLibrarySidebarRows reads for these rows: the sidebar is
// painted anew only when this changes, so a new input of the painter belongs here.
void SidebarStateKey(LibraryView& view, const std::vector<SideItem>& items, double height, float scale,
                     StateKey& key);
// Frees the sidebar's cached layer (device resources are being dropped).
void DropLibrarySidebarLayer();
void PaintLabelPopup(double width, double height);

void PaintRatingFilter(const TileRect& rect, uint32_t mask);
void PaintSideHeaderButton(float progress, const TileRect& rect, bool plus, int32_t id);

std::vector<SegmentItem> SegmentBarItems(double width);
TileRect LabelButtonRect(double width);
TileRect StarFilterRect(double width);
TileRect LabelPopupRect(double width);
std::vector<TileRect> LabelPopupCells(double width);
TileRect OptionsButtonRect(double height);

// --- The same geometry without the window, for tests and callers that have
// the numbers already.

// What the top bar's rectangles depend on besides the width; pixels.
struct TopBarMetrics {
    float scale = 1;          // pixels per DIP
    float captionWidth = 0;   // the caption buttons at the top right
    float segmentWidth = 56;  // one grouping segment (SegmentWidthFor)
};
// The main window's scale, caption buttons and (cached) segment width.
TopBarMetrics CurrentTopBarMetrics();

// 56 DIP; in the English UI at least the widest label (pixels) + 24 DIP.
float SegmentWidthFor(float scale, bool english, float widestLabel);
// The English labels are measured once per UI scale: a text layout per
// segment and frame would be wasted on three words that never change.
class SegmentWidthCache {
public:
    float Get(float scale, bool english, const std::function<float()>& measureWidest);

private:
    float width_ = 0;
    float scale_ = 0;
};

std::vector<SegmentItem> SegmentBarItems(double width, const TopBarMetrics& m);
TileRect LabelButtonRect(double width, const TopBarMetrics& m);
TileRect StarFilterRect(double width, const TopBarMetrics& m);
TileRect LabelPopupRect(double width, const TopBarMetrics& m);
std::vector<TileRect> LabelPopupCells(double width, const TopBarMetrics& m);
TileRect OptionsButtonRect(double height, float scale);

// The section's name, or in All with tiles the date of the first visible tile:
// the first whose bottom lies more than 8 DIP below the top bar.
std::wstring LibraryTopBarTitle(const LibraryView& view, const std::vector<CatalogContent::Album>& albums,
                                float scale);
// What the title box shows: nothing when the box is 40 DIP wide or less, the
// plain "图库" when the title is wider than the box.
std::wstring FitTopBarTitle(const std::wstring& title, float titleWidth, float boxWidth, float scale);
// The digit beside the filter star: the one rating a one-bit mask passes, else -1.
int32_t RatingFilterDigit(uint32_t mask);
// The segment of the view's grouping is highlighted, except in Similar.
bool SegmentSelected(const LibraryView& view, int32_t grouping);
float SegmentLabelAlpha(const LibraryView& view, int32_t grouping);
// The row of the shown section; none while a colour filter is active.
bool SideRowSelected(const LibraryView& view, const SideItem& item);
// The folder chevron's three points about (c, m), turned by turn (0 right, 1 down).
struct ChevronPoints {
    D2D1_POINT_2F p[3];
};
ChevronPoints FolderChevronPoints(float c, float m, float turn, float scale);

// One icon-font glyph centred in the rectangle; where the icon font is
// missing, a drawn shape of the same meaning, so no row shows an empty box.
void DrawLibraryIcon(const std::wstring& glyph, const D2D1_RECT_F& rect, const D2D1_COLOR_F& color, float opacity);
