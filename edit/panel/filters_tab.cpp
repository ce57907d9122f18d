// The filters tab's painting, its preview copy and the press of a user
// filter's tile. The copy is made once per session; its bitmap is made again
// only after the device was lost, and each tile keeps its own effect cache,
// so a repaint while a slider moves re-links effects instead of creating them.
#include "edit/panel/filters_tab.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "ui/draw.h"
#include "base/easing.h"
#include "edit/engine/auto_adjust.h"
#include "edit/engine/effect_graph.h"
#include "edit/engine/filter_rules.h"
#include "edit/engine/histogram_counts.h"
#include "edit/engine/slider_catalogue.h"
#include "edit/panel/adjust_tab.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_tools.h"
#include "edit/panel/panel_text_boxes.h"
#include "photo/image_bitmap.h"
#include "viewer/app_state.h"
#include "viewer/hud_services.h"

namespace {

// The height of a tile's image in dp before scaling; each tile then takes 40 more dp below it for
// its name and the gap to the next tile.
constexpr float kTileHeight = 118;

// Keeps the bitmap while it belongs to the current device generation. Otherwise it drops it, fills
// the preview copy if needed and uploads the copy's BGRA pixels. If there is no copy, no context
// or the upload fails, the bitmap stays empty and the tiles fall back to a plain fill. The
// generation is recorded only on success, so the next paint tries again.
void EnsureFilterThumbBitmap(EditSession& s, const UiSurface& surface) {
    if (s.filterThumbBitmap && s.filterThumbGeneration == surface.deviceGeneration) return;
    s.filterThumbBitmap.Reset();
    BuildPreviewPixels();
    if (!s.previewPixels || !surface.context) return;
    if (FAILED(CreatePixelBitmap(surface.context, s.filterThumbWidth, s.filterThumbHeight, s.previewPixels->bgra.data(),
                                 s.filterThumbBitmap))) {
        s.filterThumbBitmap.Reset();
        return;
    }
    s.filterThumbGeneration = surface.deviceGeneration;
}

// The tile's look over the copy, scaled to cover the area and clipped to it.
void DrawTileImage(EditSession& s, const UiSurface& surface, const Recipe& look, EffectCache& cache,
                   const D2D1_RECT_F& area) {
    Recipe recipe = look;
    // Without this reset, the working recipe's crop and straightening would apply, and the tile
    // would show only part of the copy instead of the look over the whole photo.
    recipe.ResetGeometry();
    EffectGraphResult result;
    // A failed build or an empty result leaves the tile area unpainted.
    if (!BuildEffectGraph(surface.context, s.filterThumbBitmap.Get(), static_cast<float>(s.filterThumbWidth),
                          static_cast<float>(s.filterThumbHeight), recipe, cache, result,
                          static_cast<int32_t>(surface.deviceGeneration), false, true, 1.0f) ||
        result.width <= 0 || result.height <= 0) {
        return;
    }
    const float aw = area.right - area.left, ah = area.bottom - area.top;
    // Fills the area rather than fitting inside it, by taking the larger ratio. For example, an
    // area of 280×118 and a result of 480×320 give ratios 0.583 and 0.369. The image becomes
    // 280×186.7 with its top at −34.3, so the clip cuts about 34 pixels above and below.
    const float factor = std::max(aw / result.width, ah / result.height);
    const float dw = result.width * factor, dh = result.height * factor;
    const float left = area.left + (aw - dw) / 2, top = area.top + (ah - dh) / 2;
    surface.target->PushAxisAlignedClip(area, D2D1_ANTIALIAS_MODE_ALIASED);
    DrawEffectResult(surface.context, result, D2D1::RectF(left, top, left + dw, top + dh),
                     ChooseInterpolation(dw, result.width));
    surface.target->PopAxisAlignedClip();
}

// Built-in tiles use the preset's label; later tiles use the name of user filter tile − 10.
std::wstring TileName(int tile, const std::vector<UserFilter>& filters) {
    if (tile < kBuiltInFilterCount) return FilterPresetLabel(tile);
    return filters[static_cast<size_t>(tile - kBuiltInFilterCount)].name;
}

// Presets get hit codes 300..309; user filters get 1000 plus their index, so tile 12 becomes 1002.
int TileCode(int tile) { return tile < kBuiltInFilterCount ? 300 + tile : 1000 + (tile - kBuiltInFilterCount); }

}  // namespace

// A built-in tile sets the preset and clears any LUT, so the preset is not stacked over one. A
// user tile whose index is out of range returns the working recipe unchanged.
Recipe FilterTileRecipe(const Recipe& working, int tile, const std::vector<UserFilter>& filters) {
    Recipe recipe = working;
    if (tile < kBuiltInFilterCount) {
        recipe.filter = tile;
        recipe.lut.clear();
        recipe.lutamt = 1.0f;
        return recipe;
    }
    const size_t k = static_cast<size_t>(tile - kBuiltInFilterCount);
    if (k < filters.size()) ApplyUserFilter(recipe, filters[k]);
    return recipe;
}

// A preset counts as selected only while no LUT is set. A LUT filter is compared by its LUT alone,
// ignoring the sliders. A recipe filter is compared on the part of the working recipe that
// MakeFilterRecipe extracts.
bool FilterTileSelected(const Recipe& working, int tile, const std::vector<UserFilter>& filters) {
    if (tile < kBuiltInFilterCount) return working.lut.empty() && working.filter == tile;
    const size_t k = static_cast<size_t>(tile - kBuiltInFilterCount);
    if (k >= filters.size()) return false;
    const UserFilter& filter = filters[k];
    if (filter.isLut) return working.lut == filter.recipe.lut;
    return MakeFilterRecipe(working).SameAs(filter.recipe);
}

void ApplyUserFilter(Recipe& working, const UserFilter& filter) {
    if (filter.isLut) {
        working.filter = 0;
        working.lut = filter.recipe.lut;
        working.lutamt = 1.0f;
    } else {
        ApplyFilterToRecipe(working, filter.recipe);
    }
}

std::wstring DeleteFilterQuestion(const UserFilter& filter) {
    return filter.isLut ? TrF(L"删除「{0}」？使用此 LUT 的照片将不再套用它。", filter.name)
                        : TrF(L"删除「{0}」？照片的现有编辑会保留。", filter.name);
}

// The comparisons are strict: a tile whose bottom lies exactly on the top bar's edge is neither
// drawn nor clickable.
bool FilterTileVisible(float top, float bottom, float topBar, float clientBottom) {
    return bottom > topBar && top < clientBottom;
}

void BuildPreviewPixels() {
    EditSession& s = TheEditSession();
    if (s.previewPixels) return;
    const AppState& app = App();
    const Image* source = ChooseAnalysisImage(app.shown.screenImage.get(), app.shown.image.get());
    if (!source) return;
    PreviewPixels copy = ReducePreviewPixels(*source);
    if (copy.bgra.empty()) return;
    s.filterThumbWidth = copy.width;
    s.filterThumbHeight = copy.height;
    // The copy is held as a shared pointer to const, so anyone still holding the pointer keeps the
    // pixels alive after ReleaseFilterPreviews resets the session's pointer.
    s.previewPixels = std::make_shared<const PreviewPixels>(std::move(copy));
}

// With the bitmap and generation cleared, the next EnsureFilterThumbBitmap rebuilds the copy and
// its bitmap. The next paint also resizes a fresh set of tile caches.
void ReleaseFilterPreviews(EditSession& s) {
    s.filterThumbCaches.clear();
    s.filterThumbBitmap.Reset();
    s.filterThumbGeneration = 0;
    s.previewPixels.reset();
    s.filterThumbWidth = s.filterThumbHeight = 0;
}

float DrawFiltersTab(float x0, float x1, float y0, float alpha) {
    EditSession& s = TheEditSession();
    const UiSurface surface = CurrentUiSurface();
    EnsureFilterThumbBitmap(s, surface);
    // The filter list is loaded at every paint. The cache vector is sized to the tile count, so
    // tile t reuses cache t from frame to frame.
    const std::vector<UserFilter> filters = LoadUserFilters();
    const int n = kBuiltInFilterCount + static_cast<int>(filters.size());
    s.filterThumbCaches.resize(static_cast<size_t>(n));
    // When the surface reports no height, the window's client size stands in.
    const float clientBottom = surface.clientHeight > 0 ? surface.clientHeight : static_cast<float>(ClientSize().cy);
    ID2D1SolidColorBrush* brush = surface.uiBrush;

    float y = y0;
    for (int t = 0; t < n; ++t) {
        // The "my filters" heading goes in just before the first user tile and takes 34 dp.
        if (t == kBuiltInFilterCount) {
            DrawTextInRect(TextBoxText(kMyFiltersTitle), 18, D2D1::RectF(x0, y, x1, y + Dp(28)), alpha, White(1));
            y += Dp(34);
        }
        const D2D1_RECT_F area = D2D1::RectF(x0, y, x1, y + Dp(kTileHeight));
        const bool selected = FilterTileSelected(s.working, t, filters);
        const int code = TileCode(t);
        // A tile out of view is neither painted nor registered, so it cannot be clicked. The tile
        // still advances y, so the layout below it does not shift.
        const bool visible = FilterTileVisible(area.top, area.bottom, EditTopBarHeight(), clientBottom);
        if (visible && surface.target && brush) {
            if (s.filterThumbBitmap && surface.context) {
                DrawTileImage(s, surface, FilterTileRecipe(s.working, t, filters),
                              s.filterThumbCaches[static_cast<size_t>(t)], area);
            } else {
                brush->SetColor(White(0.06f * alpha));
                surface.target->FillRectangle(area, brush);
            }
            // The selection ring sits 1.5 dp outside the tile. The hover outline is drawn only on
            // unselected tiles whose eased hover is above 0.01.
            if (selected) {
                const float g = Dp(1.5f);
                brush->SetColor(D2D1::ColorF(kAccentBlue.r, kAccentBlue.g, kAccentBlue.b, alpha));
                surface.target->DrawRoundedRectangle(
                    D2D1::RoundedRect(D2D1::RectF(area.left - g, area.top - g, area.right + g, area.bottom + g),
                                      Dp(4), Dp(4)),
                    brush, Dp(3));
            } else if (const float hover = EasedHover(code); hover > 0.01f) {
                brush->SetColor(White(0.35f * hover * alpha));
                surface.target->DrawRectangle(area, brush, Dp(1.5f));
            }
        }
        if (visible) {
            DrawTextInRect(TileName(t, filters), 9, D2D1::RectF(x0, area.bottom + Dp(4), x1, area.bottom + Dp(28)),
                           selected ? alpha : 0.75f * alpha, White(1));
            // The hit area covers the tile and its name below it. It is marked clipped because it
            // lies in the panel's scrolling area.
            RegisterHitRegion(code, D2D1::RectF(x0, area.top, x1, area.bottom + Dp(28)), true);
        }
        y = area.bottom + Dp(40);
    }
    // The strength row appears only while a LUT is set.
    if (!s.working.lut.empty()) {
        DrawSliderRow(kLutAmountSlider, D2D1::RectF(x0, y, x1, y + Dp(24)), Tr(L"强度"), alpha, false);
        y += Dp(36);
    }
    const D2D1_RECT_F button = D2D1::RectF(x0, y, x1, y + Dp(30));
    DrawButton(button, TextBoxText(kImportLutButton), false, EasedHover(900) > 0.5f, alpha, true);
    RegisterHitRegion(900, button, true);
    // The height returned runs from y0 to 50 dp past the button's top: the button's 30 dp plus a
    // 20 dp margin.
    return button.top + Dp(50) - y0;
}

int UserFilterCount() { return static_cast<int>(LoadUserFilters().size()); }

// An index out of range does nothing and records no undo step. The snapshot is taken before the
// change and the push comes after it, so choosing a filter that changes nothing adds no step.
void UserFilterPress(int index) {
    const std::vector<UserFilter> filters = LoadUserFilters();
    if (index < 0 || index >= static_cast<int>(filters.size())) return;
    TakeUndoSnapshot();
    ApplyUserFilter(TheEditSession().working, filters[static_cast<size_t>(index)]);
    PushRecipeUndo();
    InvalidateMain();
}

std::wstring FiltersTroubleText(const std::wstring& path) {
    return TrF(L"{0} 有读不出来的内容：列出的滤镜能用，但新建、改名和删除都保存不了", path);
}

// The flag is set only once the toast has been shown. When there is no data folder, it stays false
// and later calls check again.
void SayFiltersTroubleOnce() {
    static bool said = false;
    if (said || !UserFiltersDamaged()) return;
    const std::wstring path = UserFiltersFilePath();
    if (path.empty()) return;  // no data folder: nothing is kept anywhere, and nothing was lost
    said = true;
    ShowFailureToast(FiltersTroubleText(path));
}
