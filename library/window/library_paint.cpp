/*
 * Paints the library's grid area each frame and holds the pure pieces that decide what gets drawn.
 * PaintLibrary lays out the groups, then WalkLibraryGrid collects the visible headers and the
 * tiles inside a window reaching one screen above and two below the scroll position. It also
 * builds the list of missing thumbnails, with on-screen paths first. Only on-screen tiles are
 * painted; FinishThumbRequests then asks for thumbnails only when that list changed, and trims the
 * bitmap cache. State is shared through the LibraryView (scroll, wantedCursor, fadeUntil,
 * tileBitmaps) and through function-local statics that keep the text formats and the reused walk
 * alive between frames.
 */
#include "library/window/library_paint.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <wrl/client.h>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "ui/draw.h"
#include "ui/hud_draw.h"
#include "ui/text_formats.h"
#include "base/clock.h"
#include "base/easing.h"
#include "edit/engine/edit_store.h"
#include "edit/panel/edit_panel.h"
#include "library/index/library_index.h"
#include "library/index/similar_finder.h"
#include "library/window/card_import.h"
#include "library/window/library_catalog_notice.h"
#include "library/window/library_chrome.h"
#include "library/window/library_folder_dialog.h"
#include "library/window/library_grid.h"
#include "library/window/library_layout.h"
#include "library/window/library_metrics.h"
#include "library/window/library_selection.h"
#include "library/window/library_window.h"
#include "photo/catalog.h"
#include "photo/extensions.h"
#include "system/updater.h"
#include "viewer/app_state.h"
#include "viewer/hud_services.h"
#include "viewer/timing_log.h"

namespace {

// Metrics in DIPs.
constexpr float kFooterSpace = 80;
// One duration serves the thumbnail fade-in, the whole-content fade after a change and the
// scrollbar's fade-out.
constexpr double kFadeMs = 250;
// After the last wheel event the scrollbar stays fully shown this long before its fade begins.
constexpr double kScrollbarHoldMs = 800;
// Key under which the scrollbar's hover progress is kept in view.hoverAnim.
constexpr int32_t kScrollbarKey = 3000;

D2D1_RECT_F Rect(float left, float top, float right, float bottom) { return D2D1::RectF(left, top, right, bottom); }
D2D1_RECT_F Rect(const TileRect& r) { return D2D1::RectF(r.left, r.top, r.right, r.bottom); }
D2D1_COLOR_F Color(float r, float g, float b, float a) { return D2D1::ColorF(r, g, b, a); }

}  // namespace

// ---- pure halves -----------------------------------------------------------------

void WalkLibraryGrid(LibraryView& view, double height, float scale, GridWalk& walk) {
    // The walk is reused across frames, so it starts empty; wantedCursor counts the on-screen
    // paths already placed at the front of walk.wanted.
    walk.Clear();
    view.wantedCursor = 0;
    // Before layout has produced columns and a tile size, the walk stays empty and no thumbnails
    // are wanted.
    if (view.columns <= 0 || view.tileSize <= 0) return;
    const double visible = height - kTopBarHeight * scale;
    const double windowTop = view.scrollY - visible;
    // Layout-space window from one visible height above scrollY to two below. With height 1000,
    // scale 1 and scrollY 2000, visible is 944, so the window runs 1056..3888 and tiles just off
    // screen are prefetched.
    const double windowBottom = view.scrollY + 2 * visible;
    const bool headers = HasGroupHeaders(view);
    const double header = GroupHeaderHeight(view, scale);
    // Estimated row pitch, tile plus 2 DIP; it is used only to skip rows, and each tile is then
    // tested exactly.
    const double rowStep = view.tileSize + 2.0 * scale;
    // Screen y = top bar + layout y − scrollY.
    const double toScreen = kTopBarHeight * scale - view.scrollY;
    for (size_t g = 0; g < view.groups.size(); ++g) {
        const TileGroup& group = view.groups[g];
        if (group.top + group.height < windowTop) continue;
        // The break relies on groups being ordered top to bottom.
        if (group.top > windowBottom) break;
        const float y = static_cast<float>(toScreen + group.top);
        // Headers are kept only when their band meets the screen itself, not the wider prefetch
        // window.
        if (headers && y + kGroupHeaderHeight * scale > 0 && y < height)
            walk.headers.push_back({static_cast<int32_t>(g), y});
        // Rows above the window are skipped by arithmetic, so a long group costs nothing.
        const double firstRowTop = group.top + header;
        // One row fewer than the estimate is skipped so rounding can never pass a row that reaches
        // into the window. For a distance of 1000 and a step of 202, 4 rows fit and 3 are skipped.
        // For a window above the rows, the value goes negative and max turns it into 0.
        const int64_t skipRows = std::max<int64_t>(0, static_cast<int64_t>((windowTop - firstRowTop) / rowStep) - 1);
        for (int64_t j = skipRows * view.columns; j < group.count; ++j) {
            const TileRect rect = GroupTileRect(view, group, static_cast<int32_t>(j), scale);
            const double layoutTop = rect.top - toScreen;
            const double layoutBottom = rect.bottom - toScreen;
            if (layoutBottom < windowTop) continue;
            if (layoutTop > windowBottom) break;
            const int32_t index = group.first + static_cast<int32_t>(j);
            // Stops if a group's range runs past the tile list instead of indexing out of bounds.
            if (index < 0 || static_cast<size_t>(index) >= view.tiles.size()) break;
            const bool onScreen = rect.bottom >= 0 && rect.top <= height;
            walk.tiles.push_back({index, rect, onScreen});
            const std::wstring& path = view.tiles[static_cast<size_t>(index)].path;
            // Tiles whose bitmap is already cached are drawn but not requested.
            if (view.tileBitmaps.count(path)) continue;
            // On-screen paths go in at the cursor, so they precede every off-screen path but keep
            // their own order. For a walk of A (off), B (on), C (on), the list becomes B, C, A.
            if (onScreen) {
                walk.wanted.insert(walk.wanted.begin() + static_cast<ptrdiff_t>(view.wantedCursor), path);
                ++view.wantedCursor;
            } else {
                walk.wanted.push_back(path);
            }
        }
    }
}

// Returns true only when the wanted list differs from the one last stored, so PaintLibrary
// requests thumbnails only on change.
bool FinishThumbRequests(LibraryView& view, const GridWalk& walk) {
    view.wantedCursor = 0;
    const bool changed = walk.wanted != view.wantedThumbs;
    if (changed) view.wantedThumbs = walk.wanted;
    // Trimming starts only once the cache exceeds the walked tiles by more than kExtraTileBitmaps.
    // It then drops every bitmap outside the walk, not just the excess.
    if (view.tileBitmaps.size() > kExtraTileBitmaps + walk.tiles.size()) {
        std::unordered_set<std::wstring> seen;
        seen.reserve(walk.tiles.size());
        for (const GridTileSpot& spot : walk.tiles) seen.insert(view.tiles[static_cast<size_t>(spot.index)].path);
        for (auto it = view.tileBitmaps.begin(); it != view.tileBitmaps.end();) {
            it = seen.count(it->first) ? std::next(it) : view.tileBitmaps.erase(it);
        }
    }
    return changed;
}

// The first matching case wins, so the order sets priority. For example, Favorites with a star
// filter on shows the star-filter message, and a label filter other than "*" outranks both.
std::wstring LibraryEmptyText(const LibraryView& view, const LibraryEmptyInputs& in) {
    const int32_t section = view.section;
    if (section == LibrarySection::All && in.scanning)
        return TrN(L"正在查找照片…（已看过 {1} 个文件）", static_cast<int64_t>(in.scannedCount),
                   FormatGroupedNumber(in.scannedCount));
    if (view.labelFilter != L"*") return Tr(L"没有符合筛选条件的照片\n点击左侧颜色标签或上方星级筛选更改条件");
    if (view.ratingMask != 0) return Tr(L"没有符合星级的照片\n点击右上角的星级筛选可返回全部照片");
    if (section == LibrarySection::Favorites) return Tr(L"还没有收藏的照片\n看图时按 . 就能收藏");
    if (section == LibrarySection::Hidden) return Tr(L"没有隐藏的照片");
    if (section == LibrarySection::Similar && in.similarDone)
        return Tr(L"没有相似的照片\n连拍和同一场景拍了好几张的照片，会在这里一组一组地列出来");
    if (section == LibrarySection::Similar)
        return TrF(L"正在查找相似的照片…（{0} / {1}）", FormatGroupedNumber(std::max(0, in.similarChecked)),
                   FormatGroupedNumber(std::max(0, in.similarTotal)));
    if (AlbumIndexOfSection(section) >= 0) return Tr(L"这个相册是空的");
    if (section == LibrarySection::Folder && in.scanning) return Tr(L"正在查找照片…");
    if (section == LibrarySection::Folder) return Tr(L"这个文件夹里没有照片");
    // Fallback for every remaining case, including All once scanning has finished.
    return Tr(L"这里还没有照片\n点左边的「添加文件夹…」把放照片的文件夹加进来");
}

std::wstring LibraryFooterText(size_t tileCount) {
    return TrN(L"{1} 张照片", static_cast<int64_t>(tileCount), FormatGroupedNumber(tileCount));
}

WheelEffect ApplyLibraryWheel(LibraryView& view, double delta, bool ctrl, int32_t x, double clientHeight,
                              float scale, double nowMs) {
    if (ctrl) {
        // Ctrl zooms the cell size by 1.15 per wheel unit, kept within 70..420. For example, 200
        // becomes 230 for delta 1 and about 174 for delta −1.
        view.cellSize = std::clamp(view.cellSize * std::pow(1.15, delta), 70.0, 420.0);
        return WheelEffect::Repaint;
    }
    // x is in pixels, so the sidebar edge is scaled before comparing.
    if (x >= kSidebarWidth * scale) {
        // Lowest scroll at which the content bottom meets the window bottom: contentHeight 5000,
        // clientHeight 1000 and scale 1 give 4056.
        const double maxScroll = std::max(0.0, view.contentHeight - (clientHeight - kTopBarHeight * scale));
        // Only the target moves, 140 DIP per unit, and a positive delta scrolls up. Animate is
        // returned so the caller can ease scrollY toward the target; stamping scrollbarShownAt
        // restarts the scrollbar's hold.
        view.scrollTarget = std::clamp(view.scrollTarget - 140.0 * scale * delta, 0.0, maxScroll);
        view.scrollbarShownAt = nowMs;
        return WheelEffect::Animate;
    }
    const double maxSide = std::max(0.0, view.sideContentHeight - (clientHeight - 48.0 * scale));
    // The sidebar scrolls directly, 80 DIP per unit, with no animation.
    view.sideScroll = std::clamp(view.sideScroll - 80.0 * scale * delta, 0.0, maxSide);
    return WheelEffect::Repaint;
}

float ThumbnailOpacity(double now, double arrivedAt, bool reducedMotion) {
    // Reduced motion shows thumbnails at full opacity at once; otherwise opacity eases over
    // kFadeMs from the bitmap's arrival.
    return reducedMotion ? 1.0f : static_cast<float>(EaseInOutCubic((now - arrivedAt) / kFadeMs));
}

FormatBadge TileFormatBadge(const LibTile& tile) {
    // Badge widths are in DIPs and size the badge box in DrawTile; an empty badge leaves its text
    // null, so no badge is drawn.
    if (IsRawExt(tile.path)) return {L"RAW", 42};
    if (IsJpegExt(tile.path) && !tile.companions.empty()) return {L"RAW+JPG", 76};
    return {};
}

// ---- the painter -------------------------------------------------------------------

namespace {

struct LibraryFormats {
    std::array<Microsoft::WRL::ComPtr<IDWriteTextFormat>, 8> slots;  // 0, 1, 2, 5, 6, 7 held
    // The scale the slots were fetched at; a different scale makes EnsureLibraryTextFormats fetch
    // them again.
    float scale = 0;
};
LibraryFormats& Formats() {
    static LibraryFormats formats;
    return formats;
}

void FillRounded(const D2D1_RECT_F& rect, float radius, const D2D1_COLOR_F& color) {
    const UiSurface s = CurrentUiSurface();
    if (!s.target || !s.uiBrush) return;
    s.uiBrush->SetColor(color);
    s.target->FillRoundedRectangle(D2D1::RoundedRect(rect, radius, radius), s.uiBrush);
}

void FillRect(const D2D1_RECT_F& rect, const D2D1_COLOR_F& color) {
    const UiSurface s = CurrentUiSurface();
    if (!s.target || !s.uiBrush) return;
    s.uiBrush->SetColor(color);
    s.target->FillRectangle(rect, s.uiBrush);
}

// Per-frame state shared by all tiles; timerStarted keeps StartAnimationTimer to one call per
// frame.
struct PaintContext {
    double now = 0;
    float f = 1;  // the content fade
    bool reduced = false;
    bool timerStarted = false;
};

void DrawTileBitmap(LibraryView& view, TileBitmap& entry, const D2D1_RECT_F& r, PaintContext& pc) {
    const float a = ThumbnailOpacity(pc.now, entry.arrivedAt, pc.reduced);
    // While a thumbnail is still fading, fadeUntil is pushed out to the latest fade end, so
    // animation frames continue until the last fade completes.
    if (a < 1) {
        const double until = entry.arrivedAt + kFadeMs;
        if (until > view.fadeUntil) {
            view.fadeUntil = until;
            if (!pc.timerStarted) StartAnimationTimer();
            pc.timerStarted = true;
        }
    }
    const UiSurface s = CurrentUiSurface();
    // A device context allows high-quality cubic scaling; a plain render target falls back to
    // linear. The thumbnail's opacity is multiplied by the content fade.
    if (s.context) {
        s.context->DrawBitmap(entry.bitmap.Get(), &r, a * pc.f, D2D1_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC,
                              nullptr, nullptr);
    } else if (s.target) {
        s.target->DrawBitmap(entry.bitmap.Get(), r, a * pc.f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
    }
}

void DrawFavoriteHeart(const D2D1_RECT_F& r, float f) {
    // A 20 by 18 DIP box in the tile's bottom-left corner.
    const D2D1_RECT_F box = Rect(r.left + Dp(6), r.bottom - Dp(22), r.left + Dp(26), r.bottom - Dp(4));
    if (App().hasIconFont && App().iconFormat) {
        DrawTextLine(L"\xEB52", App().iconFormat.Get(), box, f, White(0.95f));
        return;
    }
    // No icon font: the heart as a shape, so a favourite never goes unmarked.
    const UiSurface s = CurrentUiSurface();
    if (!s.uiBrush) return;
    s.uiBrush->SetColor(White(0.95f * f));
    FillHeart(s.uiBrush, (box.left + box.right) / 2, (box.top + box.bottom) / 2, Dp(7));
}

void DrawTile(LibraryView& view, const GridTileSpot& spot, PaintContext& pc) {
    const LibTile& tile = view.tiles[static_cast<size_t>(spot.index)];
    const D2D1_RECT_F r = Rect(spot.rect);
    const float f = pc.f;
    // The grey placeholder only where the thumbnail does not cover it: a fill
    // per tile is a draw call per tile, as costly as the thumbnail itself.
    auto found = view.tileBitmaps.find(tile.path);
    const bool thumb = found != view.tileBitmaps.end() && found->second.bitmap;
    // The placeholder is also needed while the content or the thumbnail is fading, because a
    // partly transparent thumbnail would show the background through it.
    if (!thumb || f < 1 || ThumbnailOpacity(pc.now, found->second.arrivedAt, pc.reduced) < 1)
        FillRect(r, Color(0.13f, 0.13f, 0.13f, f));
    if (thumb) DrawTileBitmap(view, found->second, r, pc);

    const FormatBadge badge = TileFormatBadge(tile);
    const float w = r.right - r.left, h = r.bottom - r.top;
    // The badge is drawn only when the tile is wider than the badge plus 12 DIP and at least 34
    // DIP tall.
    if (badge.text && w >= Dp(badge.width + 12) && h >= Dp(34)) {
        const D2D1_RECT_F b = Rect(r.left + Dp(6), r.top + Dp(6), r.left + Dp(6 + badge.width), r.top + Dp(28));
        FillRounded(b, Dp(4), Color(0, 0, 0, 0.65f * f));
        DrawTextLine(badge.text, GetTextFormat(6), b, f, White(0.95f));
    }
    if (tile.rating > 0) {
        const float left = r.left + Dp(4);
        // The rating pill sits below the format badge when there is one, and in the corner
        // otherwise.
        const float top = r.top + Dp(badge.text ? 30.0f : 4.0f);
        const D2D1_RECT_F pill = Rect(left, top, r.left + Dp(32), top + Dp(17));
        FillRounded(pill, Dp(3), Color(0, 0, 0, 0.55f * f));
        // Ratings outside 1..5 are clamped for display.
        const int32_t rating = std::clamp(tile.rating, 1, 5);
        DrawTextLine(std::to_wstring(rating), GetTextFormat(21), Rect(left + Dp(2), top, left + Dp(13), pill.bottom), f,
                     White(1));
        DrawStar(left + Dp(20), (top + pill.bottom) / 2 + Dp(0.5f), Dp(5.5f), White(f), true);
    }
    DrawLabelRibbon(r, tile.label, f, 1);
    if (TheCatalog().IsFavorite(tile.path)) DrawFavoriteHeart(r, f);
    if (TheEditStore().Has(tile.path)) DrawEditedBadge(r, f);
    if (view.section == LibrarySection::Similar && tile.keeper) {
        const std::wstring keep = Tr(L"留下");
        // The keeper pill is as wide as its text plus 16 DIP and is centred near the tile's
        // bottom.
        const float pw = MeasureSlotTextWidth(keep, 21) + Dp(16);
        const float cx = (r.left + r.right) / 2;
        const D2D1_RECT_F pill = Rect(cx - pw / 2, r.bottom - Dp(28), cx + pw / 2, r.bottom - Dp(8));
        FillRounded(pill, Dp(10), Color(0.04f, 0.52f, 1, 0.95f * f));
        DrawTextLine(keep, GetTextFormat(21), pill, f, White(1));
    }
    // The selection outline is drawn last so it lies over every badge.
    if (IsTileSelected(view, spot.index)) {
        const UiSurface s = CurrentUiSurface();
        if (s.target && s.uiBrush) {
            // A 3 DIP stroke centred 1.5 DIP inside the edge fills exactly the tile's outer 3 DIP.
            const float half = Dp(1.5f);
            s.uiBrush->SetColor(kAccentBlue);
            s.target->DrawRectangle(Rect(r.left + half, r.top + half, r.right - half, r.bottom - half), s.uiBrush,
                                    Dp(3));
        }
    }
}

void DrawHeader(const LibraryView& view, const GridHeaderSpot& spot, double width, float f) {
    const TileGroup& group = view.groups[static_cast<size_t>(spot.group)];
    const float x0 = Dp(kGridLeft), x1 = Dp(kGridLeft + 500);
    DrawTextLine(group.title, GetTextFormat(15), Rect(x0, spot.y, x1, spot.y + Dp(30)), f, White(1));
    DrawTextLine(group.subtitle, GetTextFormat(16), Rect(x0, spot.y + Dp(30), x1, spot.y + Dp(50)), 0.55f * f,
                 White(1));
    if (view.section == LibrarySection::Similar) {
        // Each Similar group's button has its own hover key: the base plus the group index.
        const bool hovered = view.hoverKey == kHoverGroupButtonBase + spot.group;
        DrawButton(Rect(GroupButtonLayout(group, width)), GroupButtonText(group), false, hovered, f, true);
    }
}

void DrawFooter(const LibraryView& view, double width, double height, float f) {
    if (view.tiles.empty()) return;
    // The footer sits in the kFooterSpace reserved at the end of contentHeight and is converted to
    // screen y like the tiles are.
    const float y =
        static_cast<float>(Dp(kTopBarHeight) + (view.contentHeight - Dp(kFooterSpace) - view.scrollY) + Dp(16));
    if (y >= height || y + Dp(44) <= 0) return;
    // Centred over the grid area, between the sidebar's edge and the window's right edge.
    const float cx = static_cast<float>((Dp(kSidebarWidth) + width) / 2);
    const D2D1_RECT_F line = Rect(cx - Dp(200), y, cx + Dp(200), y + Dp(22));
    DrawTextLine(LibraryFooterText(view.tiles.size()), GetTextFormat(9), line, 0.45f * f, White(1));
    if (TheLibraryIndex().IsScanning())
        DrawTextLine(Tr(L"正在查找新照片…"), GetTextFormat(9), Rect(line.left, line.bottom, line.right, line.bottom + Dp(22)),
                     0.35f * f, White(1));
}

void DrawEmptyState(const LibraryView& view, double width, double height, float f) {
    LibraryEmptyInputs in;
    LibraryIndex& index = TheLibraryIndex();
    in.scanning = index.IsScanning();
    in.scannedCount = index.ScannedCount();
    // The similar finder is only queried in the Similar section; other sections leave those inputs
    // at their defaults.
    if (view.section == LibrarySection::Similar) {
        SimilarFinder& finder = TheSimilarFinder();
        in.similarDone = finder.IsDone();
        const auto progress = finder.Progress();
        in.similarChecked = progress.first;
        in.similarTotal = progress.second;
    }
    DrawCenteredMessage(
        Rect(Dp(kSidebarWidth), Dp(kTopBarHeight), static_cast<float>(width), static_cast<float>(height)),
        LibraryEmptyText(view, in), f);
}

void DrawScrollbar(LibraryView& view, double width, double height, double now) {
    float top = 0, size = 0;
    // No scrollbar at all when ScrollbarThumbRect reports none, for example when there is nothing
    // to scroll.
    if (!ScrollbarThumbRect(height, top, size)) return;
    const float h = static_cast<float>(EaseInOutCubic(view.hoverAnim[kScrollbarKey]));
    const float shown =
        static_cast<float>(std::clamp(1 - (now - view.scrollbarShownAt - kScrollbarHoldMs) / kFadeMs, 0.0, 1.0));
    const float v = std::max(h, shown);
    if (v <= 0) return;
    // Hover widens the thumb from 5 to 10 DIP, and the track behind it is drawn only while
    // hovered.
    const float w = Dp(5 + 5 * h);
    const float right = static_cast<float>(width) - Dp(4);
    if (h > 0) FillRounded(Rect(right - w, Dp(58), right, static_cast<float>(height) - Dp(2)), w / 2, White(0.06f * h));
    FillRounded(Rect(right - w, top, right, top + size), w / 2,
                White(static_cast<float>(EaseInOutCubic(v)) * (0.35f + 0.2f * h)));
}

void DrawRubberBand() {
    const UiSurface s = CurrentUiSurface();
    if (!s.target || !s.uiBrush) return;
    const D2D1_RECT_F band = Rect(RubberBandRect());
    s.uiBrush->SetColor(Color(0.04f, 0.52f, 1, 0.18f));
    s.target->FillRectangle(band, s.uiBrush);
    s.uiBrush->SetColor(Color(0.04f, 0.52f, 1, 0.9f));
    s.target->DrawRectangle(band, s.uiBrush, Dp(1));
}

// For the scroll benchmark (QE_LOG_FRAME): the tiles of this frame drawn for
// the first time and without their thumbnail, as one "library_tile_without_thumb" line.
void LogTilesDrawnWithoutThumb(const LibraryView& view, const GridWalk& walk) {
    // The environment is read once per process; the drawn set spans frames, so each path is
    // counted at most once, on its first on-screen frame.
    static const bool on = GetEnvironmentVariableW(L"QE_LOG_FRAME", nullptr, 0) != 0;
    if (!on) return;
    static std::unordered_set<std::wstring> drawn;
    int missing = 0;
    for (const GridTileSpot& spot : walk.tiles) {
        if (!spot.onScreen) continue;
        const std::wstring& path = view.tiles[static_cast<size_t>(spot.index)].path;
        if (!drawn.insert(path).second) continue;
        if (!view.tileBitmaps.count(path)) ++missing;
    }
    if (missing) LogEvent("library_tile_without_thumb", missing, false);
}

GridWalk& FrameWalk() {
    static GridWalk walk;  // its vectors keep their capacity from frame to frame
    return walk;
}

}  // namespace

void EnsureLibraryTextFormats() {
    LibraryFormats& formats = Formats();
    const float scale = CurrentUiHost().scale;
    // Text formats are fetched again only when the scale changed or none are held yet.
    if (formats.scale == scale && formats.slots[0]) return;
    EnsureTextFormats();
    for (int slot : {0, 1, 2, 5, 6, 7}) formats.slots[static_cast<size_t>(slot)] = GetTextFormat(slot);
    formats.scale = scale;
}

void PaintLibrary(float width, float height) {
    LibraryView& view = TheLibraryView();
    const UiSurface s = CurrentUiSurface();
    if (!s.target) return;
    EnsureLibraryTextFormats();
    // Layout must run before the walk, which reads the groups, columns and tile size it sets.
    LayoutLibraryGroups(width, height);
    PaintContext pc;
    pc.now = NowMs();
    pc.reduced = CurrentUiHost().reducedMotion;
    // The whole grid fades in over kFadeMs from contentChangedAt, unless reduced motion is on.
    pc.f = pc.reduced ? 1.0f : static_cast<float>(EaseInOutCubic((pc.now - view.contentChangedAt) / kFadeMs));

    // The grid's background only: the sidebar covers the rest with its own.
    s.target->PushAxisAlignedClip(Rect(Dp(kSidebarWidth), 0, width, height), D2D1_ANTIALIAS_MODE_ALIASED);
    s.target->Clear(kLibraryBackground);

    GridWalk& walk = FrameWalk();
    WalkLibraryGrid(view, height, CurrentUiHost().scale, walk);
    for (const GridHeaderSpot& header : walk.headers) DrawHeader(view, header, width, pc.f);
    for (const GridTileSpot& spot : walk.tiles) {
        // Off-screen tiles in the walk only feed the thumbnail prefetch and are not drawn.
        if (spot.onScreen) DrawTile(view, spot, pc);
    }
    LogTilesDrawnWithoutThumb(view, walk);
    DrawFooter(view, width, height, pc.f);
    // The requested list puts on-screen paths first.
    if (FinishThumbRequests(view, walk)) TheLibraryIndex().RequestThumbnails(view.wantedThumbs);
    // The empty-state message is drawn only when there are no tiles and PaintCatalogNotice returns
    // false.
    if (!PaintCatalogNotice(Dp(kSidebarWidth), width, height, view.tiles.empty(), pc.f) && view.tiles.empty())
        DrawEmptyState(view, width, height, pc.f);
    DrawScrollbar(view, width, height, pc.now);
    if (view.rubberBand) DrawRubberBand();
    DrawUpdatedToast(Dp(kGridLeft), height - Dp(16));

    // The chrome is painted after the clip is removed so it covers the grid; the folder dialog and
    // the import card come last, on top.
    s.target->PopAxisAlignedClip();
    PaintLibraryTopBar(width, height);
    PaintLibrarySidebar(width, height);
    // The label popup is held back while the folder dialog or the import card is open.
    if (view.labelPopupOpen && !view.folderDialogOpen && !IsImportCardOpen()) PaintLabelPopup(width, height);
    PaintFolderDialog(width, height);
    PaintImportCard(width, height);
}
