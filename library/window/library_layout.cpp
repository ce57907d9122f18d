/*
 * Lays the library's tiles out as a grid and answers where each tile sits. LayoutLibraryGroups
 * picks a column count and tile edge from the client width and the view's requested cell size. It
 * then splits view.tiles into runs of equal group key, stacks each run as a TileGroup with
 * optional header and trailing gap, and settles the scroll offset. The position functions read the
 * groups, columns, tileSize and scrollY that the layout stores, so they are only correct after a
 * layout for the current tiles. TileRowPosition and TopVisibleTilePath work as a pair that keeps
 * the top tile in place across a relayout.
 */
#include "library/window/library_layout.h"

#include <algorithm>
#include <cmath>

#include "i18n/message_format.h"
#include "library/window/library_metrics.h"
#include "ui/draw.h"
#include "base/number_format.h"
#include "library/index/library_index.h"

namespace {

// Metrics in DIPs.
constexpr float kSideMargin = 20;
constexpr float kGap = 2;
constexpr float kTopMargin = 12;
constexpr float kGroupGap = 36;
constexpr float kBottomMargin = 80;
constexpr float kFirstRowLift = 8;

// The capture time is a local wall-clock count already: no time-zone conversion.
SYSTEMTIME CaptureDate(int64_t capture) {
    SYSTEMTIME date{};
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(capture));
    time.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(capture) >> 32);
    if (!FileTimeToSystemTime(&time, &date)) date = SYSTEMTIME{};
    return date;
}

// Similar uses the index's group id, None puts every tile under key 0, Month packs year and month
// (July 2023 gives 202307) and Day adds the day (20230715); only consecutive tiles with equal keys
// join a group.
int64_t GroupKey(const LibraryView& view, const LibTile& tile) {
    if (view.section == LibrarySection::Similar) return tile.group;
    if (view.grouping == TileGrouping::None) return 0;
    const SYSTEMTIME date = CaptureDate(tile.capture);
    if (view.grouping == TileGrouping::Month) return date.wYear * 100 + date.wMonth;
    return date.wYear * 10000 + date.wMonth * 100 + date.wDay;
}

// Under None outside Similar, title and subtitle stay empty. The Similar subtitle adds the first
// tile's time, zero-padded, so 9:05 shows as 09:05.
void GroupTexts(const LibraryView& view, const LibTile& first, int32_t count, TileGroup& group) {
    if (view.section == LibrarySection::Similar) {
        const SYSTEMTIME date = CaptureDate(first.capture);
        group.title = TrN(L"{0} 张相似的照片", count);
        group.subtitle = FormatYearMonth(date, 1) + L"  " + ZeroPaddedDecimal(date.wHour, 2) + L":" +
                         ZeroPaddedDecimal(date.wMinute, 2);
    } else if (view.grouping != TileGrouping::None) {
        const SYSTEMTIME date = CaptureDate(first.capture);
        const int withDay = view.grouping == TileGrouping::Day ? 1 : 0;
        group.title = FormatYearMonth(date, withDay);
        group.subtitle = FormatPhotoCount(date, withDay, count);
    }
}

}  // namespace

bool HasGroupHeaders(const LibraryView& view) {
    return view.section == LibrarySection::Similar || view.grouping != TileGrouping::None;
}

float GroupHeaderHeight(const LibraryView& view, float scale) {
    return HasGroupHeaders(view) ? kGroupHeaderHeight * scale : 0;
}

void LayoutLibraryGroups(LibraryView& view, const LibraryLayoutEnv& env) {
    const float s = env.scale;
    // A window narrower than the sidebar and margins leaves no room, never a negative one.
    const double available = std::max(0.0, env.width - kSidebarWidth * s - 2 * kSideMargin * s);
    const double gap = kGap * s;
    const double edge = view.cellSize * s;
    // Rounding picks the nearest fit: with 1000 pixels available, gap 2 and edge 200, (1002)/(202)
    // is 4.96, so 5 columns, and each tile becomes (1000 − 8)/5 = 198.4 pixels.
    const int32_t columns = std::max<int32_t>(1, static_cast<int32_t>(std::lround((available + gap) / (edge + gap))));
    // At least a pixel, so rectangles never invert and rows always advance.
    const float tile = static_cast<float>(std::max(1.0, (available - gap * (columns - 1)) / columns));

    // Nothing below runs on this path, so pendingTop and resetScroll wait for the next change of
    // width, columns, tiles or tile edge.
    if (view.layoutWidth == env.width && view.columns == columns && view.layoutTilesVersion == view.tilesVersion &&
        view.layoutTileSize == tile)
        return;

    const double visible = env.height - kTopBarHeight * s;
    // Measured against the previous contentHeight, before it is recomputed, with one pixel of
    // slack.
    const bool atBottom = view.contentHeight > 0 && view.scrollTarget >= view.contentHeight - visible - 1;
    std::wstring anchor;
    // Read from the old groups before they are cleared, and only when the grid's geometry changes,
    // so the same tile can be put back at the top afterwards.
    if (!view.resetScroll && (columns != view.columns || tile != view.tileSize)) anchor = TopVisibleTilePath(view, s);

    view.layoutWidth = env.width;
    view.columns = columns;
    view.layoutTilesVersion = view.tilesVersion;
    view.layoutTileSize = tile;
    view.tileSize = tile;
    view.groups.clear();

    const bool headers = HasGroupHeaders(view);
    const float header = headers ? kGroupHeaderHeight * s : 0;
    const float groupGap = headers ? kGroupGap * s : 0;
    const float g = static_cast<float>(gap);
    float y = kTopMargin * s;
    const int32_t count = static_cast<int32_t>(view.tiles.size());
    for (int32_t first = 0; first < count;) {
        const int64_t key = GroupKey(view, view.tiles[first]);
        int32_t end = first + 1;
        while (end < count && GroupKey(view, view.tiles[end]) == key) ++end;
        TileGroup group;
        group.first = first;
        group.count = end - first;
        GroupTexts(view, view.tiles[first], group.count, group);
        // Ceiling division, so 7 tiles in 3 columns take 3 rows; each group holds at least one
        // tile, so rows is at least 1 and the height below is never short a row.
        const int32_t rows = (group.count + columns - 1) / columns;
        group.top = y;
        group.height = header + rows * tile + (rows - 1) * g + groupGap;
        y += group.height;
        view.groups.push_back(std::move(group));
        first = end;
    }
    // The bottom margin is added once, after the last group's trailing gap.
    view.contentHeight = y + kBottomMargin * s;

    const double maxScroll = std::max(0.0, view.contentHeight - visible);
    // Folder and Similar sections open scrolled to the top; every other section opens at
    // maxScroll.
    const bool opensAtTop = view.section == LibrarySection::Folder || view.section == LibrarySection::Similar;
    const double defaultEnd = opensAtTop ? 0 : maxScroll;

    // A requested top tile wins when found and also ends any pending reset. When it is not found,
    // it is kept while the index scans, because the tile may still arrive with a later tiles
    // version.
    if (!view.pendingTop.empty() && !view.tiles.empty()) {
        const double p = TileRowPosition(view, view.pendingTop, s);
        if (p >= 0) {
            view.scrollY = view.scrollTarget = p;
            view.pendingTop.clear();
            view.resetScroll = false;
        } else if (!env.scanning) {
            view.pendingTop.clear();
        }
    }
    double anchorRow = -1;
    if (view.resetScroll) {
        view.scrollY = view.scrollTarget = defaultEnd;
        // The reset stays armed while there are no tiles, so the default position is applied once
        // tiles arrive.
        view.resetScroll = view.tiles.empty();
    } else if (!anchor.empty() && (anchorRow = TileRowPosition(view, anchor, s)) >= 0) {
        view.scrollY = view.scrollTarget = anchorRow;
    } else if (atBottom && !opensAtTop && view.pendingTop.empty()) {
        // New photos arriving at the end stay in view.
        view.scrollY = view.scrollTarget = maxScroll;
    }
    // Every branch above, and the untouched case, ends within 0..maxScroll.
    view.scrollTarget = std::clamp(view.scrollTarget, 0.0, maxScroll);
    view.scrollY = std::clamp(view.scrollY, 0.0, maxScroll);
}

// The rectangle is in client pixels, with the content shifted up by scrollY. columns is clamped to
// 1 so the division is safe before the first layout.
TileRect GroupTileRect(const LibraryView& view, const TileGroup& group, int32_t index, float scale) {
    const int32_t columns = std::max(1, view.columns);
    const int32_t row = index / columns;
    const int32_t column = index % columns;
    const float step = kGap * scale + view.tileSize;
    TileRect rect;
    rect.left = (kSidebarWidth + kSideMargin) * scale + column * step;
    // Tile 5 of a 3-column group is row 1, column 2, so it sits two steps right of the grid edge
    // and one step below the group's header.
    rect.top = static_cast<float>(kTopBarHeight * scale + group.top + GroupHeaderHeight(view, scale) + row * step -
                                  view.scrollY);
    rect.right = rect.left + view.tileSize;
    rect.bottom = rect.top + view.tileSize;
    return rect;
}

// Linear search over every group. A group's first row maps to the group's top minus kFirstRowLift,
// never below 0, so its header shows. Later rows map to their own top.
double TileRowPosition(const LibraryView& view, const std::wstring& path, float scale) {
    const int32_t columns = std::max(1, view.columns);
    for (size_t g = 0; g < view.groups.size(); ++g) {
        const TileGroup& group = view.groups[g];
        for (int32_t i = 0; i < group.count; ++i) {
            const size_t index = static_cast<size_t>(group.first) + i;
            if (index >= view.tiles.size() || view.tiles[index].path != path) continue;
            const int32_t row = i / columns;
            // The first group's first row is the top of the grid: the whole top margin shows.
            if (row == 0 && g == 0) return 0;
            if (row == 0) return std::max(0.0, static_cast<double>(group.top) - kFirstRowLift * scale);
            return group.top + GroupHeaderHeight(view, scale) + row * (kGap * scale + view.tileSize);
        }
    }
    return -1;
}

std::wstring TopVisibleTilePath(const LibraryView& view, float scale) {
    if (view.groups.empty() || view.columns <= 0) return {};
    for (const TileGroup& group : view.groups) {
        // A group whose bottom (its trailing gap included) is exactly at the line is
        // the one above: TileRowPosition puts a group's first row there.
        if (group.top + group.height <= view.scrollY + kFirstRowLift * scale) continue;
        // Half a pixel of slack: a row placed by TileRowPosition is found again
        // despite float rounding, so a saved top tile never creeps up a row.
        const double r =
            (view.scrollY + 0.5 - group.top - GroupHeaderHeight(view, scale)) / (kGap * scale + view.tileSize);
        const int64_t row = static_cast<int64_t>(std::trunc(std::max(r, 0.0)));
        // Clamped to the group's last tile, so a scroll that lands in the trailing gap still names
        // a tile of that group.
        const int64_t index = std::min<int64_t>(group.first + row * view.columns, group.first + group.count - 1);
        if (index < 0 || index >= static_cast<int64_t>(view.tiles.size())) return {};
        return view.tiles[static_cast<size_t>(index)].path;
    }
    return {};
}

int32_t TileAtPoint(const LibraryView& view, int32_t x, int32_t y, float scale) {
    // Points over the sidebar or the top bar never hit a tile.
    if (x < kSidebarWidth * scale || y < kTopBarHeight * scale) return -1;
    for (const TileGroup& group : view.groups) {
        const double bandTop = kTopBarHeight * scale + group.top - view.scrollY;
        // Only groups whose on-screen band contains y are searched. Gaps between tiles and the
        // header area return -1.
        if (y < bandTop || y > bandTop + group.height) continue;
        for (int32_t i = 0; i < group.count; ++i) {
            const TileRect rect = GroupTileRect(view, group, i, scale);
            // Rows are stored in order, so the first rectangle starting below y ends the search of
            // this group.
            if (rect.top > y) break;
            if (RectContains(rect.left, rect.top, rect.right, rect.bottom, x, y)) {
                const int64_t index = static_cast<int64_t>(group.first) + i;
                if (index < static_cast<int64_t>(view.tiles.size())) return static_cast<int32_t>(index);
            }
        }
    }
    return -1;
}

std::wstring TileDateText(int64_t capture, int32_t style) { return FormatYearMonth(CaptureDate(capture), style); }

// Reads the main window's client size and scale and whether the index is scanning.
LibraryLayoutEnv CurrentLibraryLayoutEnv() {
    const SIZE client = ClientSize();
    LibraryLayoutEnv env;
    env.width = client.cx;
    env.height = client.cy;
    env.scale = CurrentUiHost().scale;
    env.scanning = TheLibraryIndex().IsScanning();
    return env;
}

// Keeps the current scale and scanning state but uses the given size.
void LayoutLibraryGroups(double width, double height) {
    LibraryLayoutEnv env = CurrentLibraryLayoutEnv();
    env.width = width;
    env.height = height;
    LayoutLibraryGroups(TheLibraryView(), env);
}

TileRect GroupTileRect(const TileGroup& group, int32_t index) {
    return GroupTileRect(TheLibraryView(), group, index, CurrentUiHost().scale);
}
double TileRowPosition(const std::wstring& path) {
    return TileRowPosition(TheLibraryView(), path, CurrentUiHost().scale);
}
std::wstring TopVisibleTilePath() { return TopVisibleTilePath(TheLibraryView(), CurrentUiHost().scale); }
int32_t TileAtPoint(int32_t x, int32_t y) { return TileAtPoint(TheLibraryView(), x, y, CurrentUiHost().scale); }
