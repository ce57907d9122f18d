// The filmstrip along the bottom of the viewer: the current photo's thumbnail
// in the middle with up to 25 neighbours on each side, each with its marks
// (rejected veil, colour ribbon, heart, stars). Thumbnails come from the decode
// pool's strip thread and become Direct2D bitmaps here, kept per photo index in
// stripBitmaps and faded in over 250 ms. UI thread only; the layout is pure.
#pragma once

#include <d2d1_1.h>

#include <array>
#include <functional>
#include <vector>

#include "app/zone_rect.h"
#include "photo/image.h"
#include "viewer/overlay_zone.h"

// 100 DIP in pixels: the band at the bottom of the client area.
float FilmstripHeight();
// 60 DIP in pixels: the thumbnails' height and the pool's thumbnail size.
float FilmstripThumbHeight();
// Width in pixels of photo index's thumbnail (90 DIP while not decoded).
float FilmstripThumbWidth(int index);
// The current photo first, then those to its right, then those to its left
// from near to far; empty without a current photo.
std::vector<ZoneRect> FilmstripRects(double width, double height);
void PaintFilmstrip(double width, double height, float alpha);

// The photos whose thumbnails are drawn as selected (frame and full opacity):
// the current one and, in compare mode, the left pane's kept photo whichever
// pane is selected; -1 where there is none.
struct StripSelection {
    int current = -1;
    int compareLeft = -1;
    bool Has(int index) const { return index >= 0 && (index == current || index == compareLeft); }
};
StripSelection FilmstripSelection();

// --- Pure seams ---

// 1.5 thumbnail heights without a usable thumbnail, else its aspect ratio,
// clamped to 0.5..2 heights.
float ThumbWidthFor(const Image* thumb, float scale);
std::vector<ZoneRect> LayoutFilmstrip(double width, double height, int current, int count, float scale,
                                      const std::function<float(int)>& thumbWidth);
// 1 for the selected photos (current, compare left) and the hovered one, else 0.62.
float FilmstripThumbOpacity(int index, const StripSelection& selected, OverlayZone hoverZone);
// Fade-in of a bitmap created at startMs (negative: no record, fully in).
float StripFadeIn(double nowMs, double startMs);

struct StripStars {
    D2D1_RECT_F band{};  // dark band behind the stars
    int count = 0;
    float radius = 0;
    std::array<D2D1_POINT_2F, 5> centres{};
};
// Stars of a rating 1 or more along the thumbnail's bottom edge; count 0 otherwise.
StripStars LayoutStripStars(const ZoneRect& r, int rating, float scale);
// The two strokes of the rejected X, 7 DIP each way from the centre.
std::array<D2D1_POINT_2F, 4> RejectCross(const ZoneRect& r, float scale);
