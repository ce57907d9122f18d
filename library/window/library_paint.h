// The pure halves of the library's painter: which tiles and headers one paint
// looks at, the wanted list of thumbnails it builds on the way, the bitmap
// eviction after it, the empty-state text and the wheel. PaintLibrary draws
// what they decide; tests call them on a laid-out view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/window/library_view.h"

// One tile within the prefetch window of a paint (one visible height above and below the view).
struct GridTileSpot {
    int32_t index = 0;  // in tiles
    TileRect rect;      // client pixels
    bool onScreen = false;
};
// One group header on screen.
struct GridHeaderSpot {
    int32_t group = 0;  // in groups
    float y = 0;        // client top
};
struct GridWalk {
    std::vector<GridHeaderSpot> headers;
    std::vector<GridTileSpot> tiles;
    std::vector<std::wstring> wanted;  // on-screen tiles first in display order, then the rest
    void Clear() {
        headers.clear();
        tiles.clear();
        wanted.clear();
    }
};

// Walks the laid-out groups over the prefetch window of a client area of the
// given height; fills walk (cleared first, its capacity kept between frames).
void WalkLibraryGrid(LibraryView& view, double height, float scale, GridWalk& walk);
// After the walk: wantedCursor back to 0; true when the wanted list changed and
// must be sent to the index (wantedThumbs then holds it). Then drops the
// bitmaps of tiles the walk did not see once more than 400 extra are held.
bool FinishThumbRequests(LibraryView& view, const GridWalk& walk);
inline constexpr size_t kExtraTileBitmaps = 400;

// What the empty-state message reads besides the view.
struct LibraryEmptyInputs {
    bool scanning = false;
    uint64_t scannedCount = 0;
    bool similarDone = false;
    int32_t similarChecked = 0, similarTotal = 0;  // SimilarFinder::Progress
};
// The translated empty-state message: title, line feed, body.
std::wstring LibraryEmptyText(const LibraryView& view, const LibraryEmptyInputs& in);
// "5 张照片" under the last group.
std::wstring LibraryFooterText(size_t tileCount);

// The wheel over the library at client x; delta in notches (fractions from fine wheels).
enum class WheelEffect { None, Repaint, Animate };
WheelEffect ApplyLibraryWheel(LibraryView& view, double delta, bool ctrl, int32_t x, double clientHeight,
                              float scale, double nowMs);

// Drawing opacity of a thumbnail that arrived at arrivedAt; 1 under reduced motion.
float ThumbnailOpacity(double now, double arrivedAt, bool reducedMotion);
// The format badge of a tile: "RAW", "RAW+JPG" or empty; width in DIPs.
struct FormatBadge {
    const wchar_t* text = nullptr;
    float width = 0;
};
FormatBadge TileFormatBadge(const LibTile& tile);

// Takes the library's text formats afresh when the UI scale changed.
void EnsureLibraryTextFormats();
