/*
 * Lays out and paints the library's chrome: the top bar, the label popup, and the sidebar rows
 * with their options button. The top bar holds three grouping segments, a label filter button and
 * a star rating filter. The geometry functions take TopBarMetrics, so their rectangles follow from
 * a given scale and caption width. Their one-argument overloads read the current UI host, so
 * painting and the callers of those overloads share the same rectangles. The sidebar is painted
 * through a cached layer keyed on everything its rows show. Icons come from the icon font when
 * there is one, else from vector shapes drawn through Painter.
 */
#include "library/window/library_chrome.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "i18n/translate.h"
#include "i18n/ui_language.h"
#include "ui/cached_layer.h"
#include "ui/draw.h"
#include "ui/hud_draw.h"
#include "ui/text_formats.h"
#include "ui/ui_paint.h"
#include "base/easing.h"
#include "base/path.h"
#include "base/state_key.h"
#include "edit/panel/edit_panel.h"
#include "library/window/library_layout.h"
#include "library/window/library_metrics.h"
#include "library/window/library_sections.h"
#include "library/window/library_sidebar.h"
#include "library/window/library_text_boxes.h"
#include "photo/catalog.h"
#include "photo/xmp_sidecar_text.h"
#include "viewer/app_state.h"

namespace {

// Lengths in DIPs.
constexpr float kControlTop = 14;
// The top bar's controls span this vertical band, from 14 DIP down to 42 DIP.
constexpr float kControlBottom = 42;
constexpr float kSegmentWidth = 56;
constexpr float kSquareButton = 40;  // the label button and the star filter
// Height reserved at the bottom of the sidebar for the options button; the rows are clipped above
// it.
constexpr float kOptionsBand = 48;

// Indexed by grouping value: SegmentBarItems numbers its items 0 to 2, and painting looks up each
// segment's label and hover slot by that number.
const wchar_t* const kSegmentLabels[3] = {L"月", L"日", L"全部"};
// Popup cells 0 to 4 take these colours; cell 5 is the neutral choice.
const wchar_t* const kPopupColours[5] = {L"Red", L"Yellow", L"Green", L"Blue", L"Purple"};

}  // namespace

// ---- Geometry.

float SegmentWidthFor(float scale, bool english, float widestLabel) {
    // Non-English labels always get the fixed 56 DIP. English widens to the widest label plus 24
    // DIP: at scale 1.5 with a widest label of 100, the result is max(84, 136) = 136.
    const float base = kSegmentWidth * scale;
    return english ? std::max(base, widestLabel + 24 * scale) : base;
}

// The English width is measured again only when the scale changes or nothing was measured yet
// (width_ <= 0), so measureWidest runs rarely. Non-English requests neither read nor touch the
// cache.
float SegmentWidthCache::Get(float scale, bool english, const std::function<float()>& measureWidest) {
    if (!english) return SegmentWidthFor(scale, false, 0);
    if (scale_ != scale || width_ <= 0) {
        width_ = SegmentWidthFor(scale, true, measureWidest());
        scale_ = scale;
    }
    return width_;
}

TopBarMetrics CurrentTopBarMetrics() {
    // One cache shared by every call, which keeps the text measurement out of every layout query.
    static SegmentWidthCache cache;
    TopBarMetrics m;
    m.scale = CurrentUiHost().scale;
    m.captionWidth = EditCaptionButtonsWidth();
    // The labels are measured in their translated "seg" context and in slot 6, the same slot the
    // segments are painted with.
    m.segmentWidth = cache.Get(m.scale, UiEnglish(), [] {
        float widest = 0;
        for (const wchar_t* label : kSegmentLabels)
            widest = std::max(widest, MeasureSlotTextWidth(TrCtx(L"seg", label), 6));
        return widest;
    });
    return m;
}

std::vector<SegmentItem> SegmentBarItems(double width, const TopBarMetrics& m) {
    const float s = m.scale, w = static_cast<float>(width), sw = m.segmentWidth;
    // The group's total width: three segments plus the two square buttons.
    const float total = 3 * sw + 2 * kSquareButton * s;
    // x centres the group in the area right of the sidebar. It is also held far enough left to
    // leave room for the caption buttons (at least 138 DIP) and a 44 DIP margin. At scale 1, width
    // 1200, caption 138 and segments of 56, the second term is 1200 - 138 - 44 - 248 = 770.
    float x = std::min((kSidebarWidth * s + w - total) / 2,
                       w - std::max(138 * s, m.captionWidth) - 44 * s - total);
    // This lower bound is applied last, so on narrow windows it prevails over both limits above.
    x = std::max(x, 244 * s);
    std::vector<SegmentItem> items;
    for (int32_t i = 0; i < 3; ++i)
        items.push_back({i, {x + i * sw, kControlTop * s, x + (i + 1) * sw, kControlBottom * s}});
    return items;
}

TileRect LabelButtonRect(double width, const TopBarMetrics& m) {
    // The label button sits right after the last segment, and the star filter right after it. Each
    // call rebuilds the segment list to find its place.
    const TileRect last = SegmentBarItems(width, m).back().rect;
    return {last.right, last.top, last.right + kSquareButton * m.scale, last.bottom};
}

TileRect StarFilterRect(double width, const TopBarMetrics& m) {
    const TileRect label = LabelButtonRect(width, m);
    return {label.right, label.top, label.right + kSquareButton * m.scale, label.bottom};
}

TileRect LabelPopupRect(double width, const TopBarMetrics& m) {
    const TileRect button = LabelButtonRect(width, m);
    const float s = m.scale;
    // The popup is 180 DIP wide and right-aligned with the label button. It hangs 6 DIP below the
    // button and is 40 DIP tall.
    return {button.right - 180 * s, button.bottom + 6 * s, button.right, button.bottom + 46 * s};
}

std::vector<TileRect> LabelPopupCells(double width, const TopBarMetrics& m) {
    const TileRect popup = LabelPopupRect(width, m);
    const float s = m.scale;
    std::vector<TileRect> cells;
    // Six cells of 28 DIP start 6 DIP in; 6 + 28 * 6 = 174, which leaves a 6 DIP margin on the
    // right of the 180 DIP popup.
    for (int i = 0; i < 6; ++i)
        cells.push_back({popup.left + (6 + 28 * i) * s, popup.top + 6 * s, popup.left + (6 + 28 * (i + 1)) * s,
                         popup.bottom - 6 * s});
    return cells;
}

TileRect OptionsButtonRect(double height, float scale) {
    const float h = static_cast<float>(height);
    // The options button is 212 DIP wide and 30 DIP tall, and it sits 10 DIP above the sidebar's
    // bottom.
    return {10 * scale, h - 40 * scale, 222 * scale, h - 10 * scale};
}

// These overloads are for callers without metrics; each one builds CurrentTopBarMetrics afresh.
std::vector<SegmentItem> SegmentBarItems(double width) { return SegmentBarItems(width, CurrentTopBarMetrics()); }
TileRect LabelButtonRect(double width) { return LabelButtonRect(width, CurrentTopBarMetrics()); }
TileRect StarFilterRect(double width) { return StarFilterRect(width, CurrentTopBarMetrics()); }
TileRect LabelPopupRect(double width) { return LabelPopupRect(width, CurrentTopBarMetrics()); }
std::vector<TileRect> LabelPopupCells(double width) { return LabelPopupCells(width, CurrentTopBarMetrics()); }
TileRect OptionsButtonRect(double height) { return OptionsButtonRect(height, CurrentUiHost().scale); }

// ---- What the chrome shows.

std::wstring LibraryTopBarTitle(const LibraryView& view, const std::vector<CatalogContent::Album>& albums,
                                float scale) {
    // In the whole library with tiles shown, the title is the date of the first row that is still
    // visible below the bar.
    if (view.section == LibrarySection::All && !view.tiles.empty()) {
        // The first tile whose bottom lies more than 8 DIP below the bar. A
        // group's own bottom would not do: it includes the gap after its last
        // row, so a header right under the bar would still name the group above.
        const double line = view.scrollY + 8 * scale;
        // The row pitch is the tile size plus the 2 DIP gap between rows.
        const double pitch = view.tileSize + 2 * scale;
        const double h = GroupHeaderHeight(view, scale);
        const int32_t columns = std::max(view.columns, 1);
        for (const TileGroup& group : view.groups) {
            if (group.count <= 0) continue;
            // The row count rounds up; for example, 10 tiles in 4 columns make 3 rows.
            const int32_t rows = (group.count + columns - 1) / columns;
            const double firstBottom = group.top + h + view.tileSize;
            // A group whose last row ends at or above the line is skipped.
            if (firstBottom + (rows - 1) * pitch <= line) continue;
            const double row = pitch > 0 ? std::max(0.0, std::floor((line - firstBottom) / pitch) + 1) : 0;
            // The index is clamped to the group's last tile, because the last row may be only
            // partly filled.
            const double index = std::min(group.first + row * columns, static_cast<double>(group.first + group.count - 1));
            const size_t tile = static_cast<size_t>(std::max(0.0, index));
            // A tile beyond the list ends the search, and the title falls back to the section
            // name.
            if (tile >= view.tiles.size()) break;
            // The second argument is 0 only for month grouping.
            return TileDateText(view.tiles[tile].capture, view.grouping != TileGrouping::Month ? 1 : 0);
        }
    }
    switch (view.section) {
    case LibrarySection::Similar: return Tr(L"相似照片");
    case LibrarySection::Folder: return PathLeafName(view.folder);
    case LibrarySection::Favorites: return TrCtx(L"side", L"收藏");
    case LibrarySection::Hidden: return TrCtx(L"side", L"已隐藏");
    case LibrarySection::All: return TrCtx(L"side", L"图库");
    default: break;
    }
    // Album sections are resolved to an index into albums; an index that is out of range gives an
    // empty title.
    const int32_t album = AlbumIndexOfSection(view.section);
    if (album >= 0 && static_cast<size_t>(album) < albums.size()) return albums[static_cast<size_t>(album)].name;
    return {};
}

std::wstring FitTopBarTitle(const std::wstring& title, float titleWidth, float boxWidth, float scale) {
    // A box of 40 DIP or less shows no title at all. A title too wide for the box is replaced by
    // the fixed library name, not shortened.
    if (boxWidth <= 40 * scale) return {};
    if (titleWidth > boxWidth) return Tr(L"图库");
    return title;
}

int32_t RatingFilterDigit(uint32_t mask) {
    // A digit is returned only when exactly one bit from 0 to 5 is set: mask 8 gives 3, while
    // masks 10 and 0 give -1.
    for (int32_t r = 0; r <= 5; ++r)
        if (mask == (1u << r)) return r;
    return -1;
}

bool SegmentSelected(const LibraryView& view, int32_t grouping) {
    // The Similar section shows no grouping as selected.
    return view.section != LibrarySection::Similar && view.grouping == grouping;
}

float SegmentLabelAlpha(const LibraryView& view, int32_t grouping) {
    // In Similar, all three labels are dimmed to 0.3.
    if (view.section == LibrarySection::Similar) return 0.3f;
    return SegmentSelected(view, grouping) ? 1.0f : 0.7f;
}

bool SideRowSelected(const LibraryView& view, const SideItem& item) {
    // A row is highlighted only while no label filter is set ("*"), and only for real sections,
    // since headers carry -1. Folder rows also compare paths case-insensitively, with the view's
    // folder trimmed of separators.
    if (view.labelFilter != L"*" || item.section < 0 || item.section != view.section) return false;
    if (item.section != LibrarySection::Folder) return true;
    return ToLowerPath(TrimPathSeparators(view.folder)) == ToLowerPath(item.path);
}

// The offsets form a chevron pointing right, with its tip at +x. turn rotates it by turn times 90
// degrees, so with y pointing down, turn 1 points it downward.
ChevronPoints FolderChevronPoints(float c, float m, float turn, float scale) {
    const float angle = turn * 3.14159265f / 2;
    const float cs = std::cos(angle), sn = std::sin(angle);
    const float offsets[3][2] = {{-1.6f, -3.2f}, {1.6f, 0}, {-1.6f, 3.2f}};
    ChevronPoints points{};
    for (int i = 0; i < 3; ++i) {
        const float dx = offsets[i][0] * scale, dy = offsets[i][1] * scale;
        points.p[i] = D2D1::Point2F(c + dx * cs - dy * sn, m + dx * sn + dy * cs);
    }
    return points;
}

// ---- Painting.

namespace {

// Painter bundles the target, the shared brush and the scale; each method sets the brush colour
// before it draws. Positions passed to Fill, Line, Dot and Ring are in pixels, while radii and
// widths are in DIPs scaled by s. Frame scales its corners too, which is why the icon shapes pass
// raw DIPs to Frame but multiply by s for Line.
struct Painter {
    ID2D1RenderTarget* target = nullptr;
    ID2D1SolidColorBrush* brush = nullptr;
    float s = 1;

    bool Ok() const { return target && brush; }
    void Fill(const D2D1_RECT_F& r, const D2D1_COLOR_F& c) const {
        brush->SetColor(c);
        target->FillRectangle(r, brush);
    }
    void FillRounded(const D2D1_RECT_F& r, float radiusDip, const D2D1_COLOR_F& c) const {
        brush->SetColor(c);
        target->FillRoundedRectangle(D2D1::RoundedRect(r, radiusDip * s, radiusDip * s), brush);
    }
    void Line(float x0, float y0, float x1, float y1, float widthDip, const D2D1_COLOR_F& c) const {
        brush->SetColor(c);
        target->DrawLine(D2D1::Point2F(x0, y0), D2D1::Point2F(x1, y1), brush, widthDip * s);
    }
    void Dot(float x, float y, float radiusDip, const D2D1_COLOR_F& c) const {
        brush->SetColor(c);
        target->FillEllipse(D2D1::Ellipse(D2D1::Point2F(x, y), radiusDip * s, radiusDip * s), brush);
    }
    void Ring(float x, float y, float rx, float ry, float widthDip, const D2D1_COLOR_F& c) const {
        brush->SetColor(c);
        target->DrawEllipse(D2D1::Ellipse(D2D1::Point2F(x, y), rx * s, ry * s), brush, widthDip * s);
    }
    void Frame(float x0, float y0, float x1, float y1, float radiusDip, float widthDip, const D2D1_COLOR_F& c) const {
        brush->SetColor(c);
        target->DrawRoundedRectangle(
            D2D1::RoundedRect(D2D1::RectF(x0 * s, y0 * s, x1 * s, y1 * s), radiusDip * s, radiusDip * s), brush,
            widthDip * s);
    }
};

// A Painter is built per paint from the current surface; Ok is false when the surface lacks a
// target or a brush.
Painter CurrentPainter() {
    const UiSurface surface = CurrentUiSurface();
    return Painter{surface.target, surface.uiBrush, CurrentUiHost().scale};
}

D2D1_RECT_F Rect(const TileRect& r) { return D2D1::RectF(r.left, r.top, r.right, r.bottom); }
D2D1_RECT_F Inset(const TileRect& r, float by) { return D2D1::RectF(r.left + by, r.top + by, r.right - by, r.bottom - by); }

// The ribbon of one label choice, hanging in the lower right of a cell.
void DrawCellRibbon(const TileRect& cell, const std::wstring& label, float opacity, float s) {
    // The ribbon box runs from the cell's left edge to 12 DIP past its centre, and from 11 DIP
    // above the centre to the bottom.
    const float cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
    DrawLabelRibbon(D2D1::RectF(cell.left, cy - 11 * s, cx + 12 * s, cell.bottom), label, opacity, 1);
}

// Shapes for the glyphs the library uses, drawn about the centre of a 20 DIP
// box in DIPs relative to it; moved into place by a translation.
void DrawIconShape(const Painter& p, wchar_t glyph, const D2D1_COLOR_F& c) {
    // Shapes for glyphs not listed fall back to a 3 DIP dot.
    const float w = 1.4f;
    switch (glyph) {
    case 0xE8B9:  // the whole library: a picture with a hill
        p.Frame(-7, -5.5f, 7, 5.5f, 1.5f, w, c);
        p.Line(-6 * p.s, 4 * p.s, -1.5f * p.s, -1 * p.s, w, c);
        p.Line(-1.5f * p.s, -1 * p.s, 3 * p.s, 4 * p.s, w, c);
        p.Dot(3 * p.s, -2 * p.s, 1.2f, c);
        break;
    case 0xEB51:  // favourites
    case 0xEB52:
        p.brush->SetColor(c);
        FillHeart(p.brush, 0, 0.5f * p.s, 6.5f * p.s);
        break;
    case 0xED1A:  // hidden: a crossed-out eye
        p.Ring(0, 0, 7, 4, w, c);
        p.Dot(0, 0, 1.8f, c);
        p.Line(-6 * p.s, 6 * p.s, 6 * p.s, -6 * p.s, w, c);
        break;
    case 0xE8C8:  // similar: two overlapping pictures
        p.Frame(-7, -6, 3, 2, 1.5f, w, c);
        p.Frame(-3, -2, 7, 6, 1.5f, w, c);
        break;
    case 0xE896:  // import: an arrow into a tray
        p.Line(0, -7 * p.s, 0, 3 * p.s, w, c);
        p.Line(-4 * p.s, -1 * p.s, 0, 3 * p.s, w, c);
        p.Line(4 * p.s, -1 * p.s, 0, 3 * p.s, w, c);
        p.Line(-7 * p.s, 6.5f * p.s, 7 * p.s, 6.5f * p.s, w, c);
        break;
    case 0xE8F1:  // an album: a book with a spine
        p.Frame(-6, -7, 6, 7, 1.5f, w, c);
        p.Line(-2.5f * p.s, -7 * p.s, -2.5f * p.s, 7 * p.s, w, c);
        break;
    case 0xE8B7:  // a folder with its tab
        p.Frame(-6.5f, -4, 6.5f, 6, 1.5f, w, c);
        p.Line(-6.5f * p.s, -4 * p.s, -6.5f * p.s, -6 * p.s, w, c);
        p.Line(-6.5f * p.s, -6 * p.s, -1.5f * p.s, -6 * p.s, w, c);
        p.Line(-1.5f * p.s, -6 * p.s, 0.5f * p.s, -4 * p.s, w, c);
        break;
    case 0xE88E:  // a memory card: the corner cut at the top right, three contacts
        p.Line(-5 * p.s, -7 * p.s, 2.5f * p.s, -7 * p.s, w, c);
        p.Line(2.5f * p.s, -7 * p.s, 5.5f * p.s, -4 * p.s, w, c);
        p.Line(5.5f * p.s, -4 * p.s, 5.5f * p.s, 7 * p.s, w, c);
        p.Line(5.5f * p.s, 7 * p.s, -5 * p.s, 7 * p.s, w, c);
        p.Line(-5 * p.s, 7 * p.s, -5 * p.s, -7 * p.s, w, c);
        for (int i = 0; i < 3; ++i) {
            const float x = (-2.5f + 2.5f * static_cast<float>(i)) * p.s;
            p.Line(x, -4.5f * p.s, x, -2 * p.s, 1.2f, c);
        }
        break;
    case 0xE713:  // options: a gear
        p.Ring(0, 0, 4.5f, 4.5f, 1.8f, c);
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 3.14159265f / 4;
            p.Line(std::cos(a) * 5.5f * p.s, std::sin(a) * 5.5f * p.s, std::cos(a) * 7.5f * p.s,
                   std::sin(a) * 7.5f * p.s, 2, c);
        }
        break;
    default:
        p.Dot(0, 0, 3, c);
        break;
    }
}

}  // namespace

// Only the first character of glyph is drawn by the shape fallback.
void DrawLibraryIcon(const std::wstring& glyph, const D2D1_RECT_F& rect, const D2D1_COLOR_F& color, float opacity) {
    if (glyph.empty()) return;
    if (App().hasIconFont && App().iconFormat) {
        DrawTextLine(glyph, App().iconFormat.Get(), rect, opacity, color);
        return;
    }
    const Painter p = CurrentPainter();
    if (!p.Ok()) return;
    D2D1_MATRIX_3X2_F saved;
    p.target->GetTransform(&saved);
    const D2D1_POINT_2F centre = D2D1::Point2F((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    // The origin moves to the rect's centre inside the existing transform, so the shapes draw
    // around (0, 0). The saved transform is put back afterwards.
    p.target->SetTransform(D2D1::Matrix3x2F::Translation(centre.x, centre.y) * saved);
    D2D1_COLOR_F c = color;
    // Opacity is folded into the colour's alpha, because the shapes take no opacity of their own.
    c.a *= opacity;
    DrawIconShape(p, glyph[0], c);
    p.target->SetTransform(saved);
}

void PaintRatingFilter(const TileRect& rect, uint32_t mask) {
    const float s = CurrentUiHost().scale;
    const int32_t digit = RatingFilterDigit(mask);
    float shift = 0;
    // When exactly one rating is filtered, its digit is drawn at the left and the star shifts 6
    // DIP right to make room.
    if (digit >= 0) {
        shift = 6 * s;
        DrawTextInRect(std::to_wstring(digit), 6, D2D1::RectF(rect.left + 3 * s, rect.top, rect.left + 17 * s, rect.bottom),
                       1, White(1));
    }
    DrawStar((rect.left + rect.right) / 2 + shift, (rect.top + rect.bottom) / 2 + 0.75f * s, 8 * s, White(1), true);
}

void PaintLibraryTopBar(double width, double) {
    const Painter p = CurrentPainter();
    if (!p.Ok()) return;
    LibraryView& view = TheLibraryView();
    const TopBarMetrics m = CurrentTopBarMetrics();
    const float s = m.scale, w = static_cast<float>(width);
    DrawFrostedBackdrop(D2D1::RectF(kSidebarWidth * s, 0, w, kTopBarHeight * s), 0,
                        D2D1::ColorF(0.118f, 0.118f, 0.118f, 0.7f), 10 * s, 1);
    // A hairline under the bar appears once the grid has scrolled by more than a pixel.
    if (view.scrollY > 1) {
        p.Fill(D2D1::RectF(kSidebarWidth * s, (kTopBarHeight - 1) * s, w, kTopBarHeight * s), White(0.06f));
    }
    const std::wstring title = LibraryTopBarTitle(view, TheCatalog().albums, s);

    const std::vector<SegmentItem> segments = SegmentBarItems(width, m);
    const TileRect label = LabelButtonRect(width, m);
    const TileRect star = StarFilterRect(width, m);
    const TileRect first = segments.front().rect;
    // One rounded backing spans all the controls, from the first segment through the star.
    p.FillRounded(D2D1::RectF(first.left, first.top, star.right, star.bottom), 7, White(0.08f));
    if (view.ratingMask != 0) p.FillRounded(Inset(star, 2 * s), 5, White(0.12f));
    PaintRatingFilter(star, view.ratingMask);
    // White while every label passes, else the ribbon of the one that does.
    const bool allLabels = view.labelFilter == L"*";
    // While every label passes, the neutral ribbon is drawn at 0.8 opacity.
    DrawCellRibbon(label, allLabels ? std::wstring(L"__neutral") : view.labelFilter, allLabels ? 0.8f : 1.0f, s);

    // The title box runs from the grid's left edge to 12 DIP before the first segment.
    const D2D1_RECT_F titleBox = D2D1::RectF(kGridLeft * s, 0, first.left - 12 * s, kTopBarHeight * s);
    const std::wstring shown =
        FitTopBarTitle(title, MeasureSlotTextWidth(title, 1), titleBox.right - titleBox.left, s);
    if (!shown.empty()) DrawTextInRect(shown, 1, titleBox, 1, White(1));

    for (const SegmentItem& segment : segments) {
        const double hover = view.hoverAnim[kHoverSegmentBase + segment.grouping];
        const D2D1_RECT_F inset = Inset(segment.rect, 2 * s);
        // A selected segment gets a shadow 1 DIP lower, then a solid fill over it; otherwise the
        // hover fade tints it.
        if (SegmentSelected(view, segment.grouping)) {
            p.FillRounded(D2D1::RectF(inset.left, inset.top + s, inset.right, inset.bottom + s), 5,
                          D2D1::ColorF(0, 0, 0, 0.3f));
            p.FillRounded(inset, 5, D2D1::ColorF(0.33f, 0.33f, 0.34f, 1));
        } else if (hover > 0) {
            p.FillRounded(inset, 5, White(0.06f * static_cast<float>(hover)));
        }
        DrawTextInRect(TrCtx(L"seg", kSegmentLabels[segment.grouping]), 6, Rect(segment.rect),
                       SegmentLabelAlpha(view, segment.grouping), White(1));
    }
}

// progress scales both the hover fill and the glyph's alpha. The fill shows only while
// hoverSubButton equals id. plus selects a plus sign; otherwise three dots are drawn.
void PaintSideHeaderButton(float progress, const TileRect& rect, bool plus, int32_t id) {
    const Painter p = CurrentPainter();
    if (!p.Ok()) return;
    const float s = p.s;
    if (TheLibraryView().hoverSubButton == id) p.FillRounded(Rect(rect), 5, White(0.1f * progress));
    const float cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    const D2D1_COLOR_F c = White(0.6f * progress);
    if (plus) {
        p.Line(cx - 4.5f * s, cy, cx + 4.5f * s, cy, 1.3f, c);
        p.Line(cx, cy - 4.5f * s, cx, cy + 4.5f * s, 1.3f, c);
    } else {
        for (int i = -1; i <= 1; ++i) p.Dot(cx + 4 * s * static_cast<float>(i), cy, 1.1f, c);
    }
}

namespace {

// The only sidebar layer; DropLibrarySidebarLayer releases it.
CachedLayer& SidebarLayer() {
    static CachedLayer layer;
    return layer;
}

}  // namespace

// The key must cover everything PaintLibrarySidebarRows draws. That includes the icon font's
// identity by pointer, the translated options label, and, for each visible row, its fields, hover,
// selection and chevron turn. Anything left out of the key would stay stale in the cached layer.
// Rows outside 0 to height are skipped, as in painting.
void SidebarStateKey(LibraryView& view, const std::vector<SideItem>& items, double height, float scale,
                     StateKey& key) {
    key.Clear();
    key.Add(height).Add(scale).Add(App().hasIconFont).Add(reinterpret_cast<uintptr_t>(App().iconFormat.Get()));
    key.Add(view.hoverSubButton).Add(view.sideContentHeight).Add(view.hoverAnim[kHoverOptions]).Add(Tr(L"选项"));
    for (const SideItem& item : items) {
        if (item.rect.bottom < 0 || item.rect.top > height) continue;
        key.Add(item.section).Add(item.icon).Add(item.label).Add(item.rect.left).Add(item.rect.top);
        key.Add(item.rect.right).Add(item.rect.bottom).Add(item.hitId).Add(item.path).Add(item.depth);
        key.Add(item.hasChildren).Add(item.expanded).Add(item.count).Add(item.headerKind);
        key.Add(view.hoverAnim[item.hitId]).Add(SideRowSelected(view, item));
        if (item.hasChildren) {
            const auto turn = view.folderExpandAnim.find(ToLowerPath(item.path));
            // The default turn matches the try_emplace in PaintLibrarySidebarRows, so a row's key
            // is the same before and after its first paint.
            key.Add(turn != view.folderExpandAnim.end() ? turn->second : item.expanded ? 1.0 : 0.0);
        }
    }
}

// The sidebar is the same from frame to frame while the grid scrolls beside
// it, so it is copied from a layer and painted anew only when its key changed.
void PaintLibrarySidebar(double, double height) {
    LibraryView& view = TheLibraryView();
    const std::vector<SideItem> items = SideItems(height);
    const float s = CurrentUiHost().scale;
    // The key is kept between calls and rebuilt each time by SidebarStateKey.
    static StateKey key;
    SidebarStateKey(view, items, height, s, key);
    // The layer's width is rounded up to whole pixels.
    const D2D1_RECT_F rect = D2D1::RectF(0, 0, std::ceil(kSidebarWidth * s), static_cast<float>(height));
    // When Draw does not handle the frame, the background is filled and the rows are painted
    // straight onto the target.
    if (SidebarLayer().Draw(key, rect, kLibraryBackground, [&] { PaintLibrarySidebarRows(view, items, height); }))
        return;
    FillRect(rect, kLibraryBackground);
    PaintLibrarySidebarRows(view, items, height);
}

void DropLibrarySidebarLayer() { SidebarLayer().Drop(); }

void PaintLibrarySidebarRows(LibraryView& view, const std::vector<SideItem>& items, double height) {
    const Painter p = CurrentPainter();
    if (!p.Ok()) return;
    const float s = p.s, h = static_cast<float>(height);
    const D2D1_COLOR_F accent = kAccentBlue;
    p.Fill(D2D1::RectF(0, 0, kSidebarWidth * s, h), D2D1::ColorF(0.1373f, 0.1373f, 0.1373f, 1));
    p.Fill(D2D1::RectF((kSidebarWidth - 1) * s, 0, kSidebarWidth * s, h), D2D1::ColorF(0, 0, 0, 0.6f));

    // Rows are clipped left of the 1 DIP edge and above the options band.
    p.target->PushAxisAlignedClip(D2D1::RectF(0, 0, (kSidebarWidth - 1) * s, h - kOptionsBand * s),
                                  D2D1_ANTIALIAS_MODE_ALIASED);
    for (const SideItem& item : items) {
        if (item.rect.bottom < 0 || item.rect.top > h) continue;
        const D2D1_RECT_F row = Rect(item.rect);
        if (item.section == -1) {  // a section header
            float right = row.right;
            // headerKind 1 adds a plus button and 2 adds a dots button too. The label's right edge
            // shrinks to the leftmost button, and hover eases the buttons from 0.45 to full.
            if (item.headerKind == 1 || item.headerKind == 2) {
                const float q = 0.45f + 0.55f * static_cast<float>(EaseInOutCubic(view.hoverAnim[item.hitId]));
                const TileRect end = SideRowEndButtonRect(item, s);
                PaintSideHeaderButton(q, end, true, SideEndButtonKey(item.hitId));
                right = end.left;
                if (item.headerKind == 2) {
                    const TileRect dots = SideRowButtonRect(item, s);
                    PaintSideHeaderButton(q, dots, false, SideMenuButtonKey(item.hitId));
                    right = dots.left;
                }
            }
            DrawTextInRect(item.label, 5, D2D1::RectF(row.left + 8 * s, row.top, right, row.bottom), 1, White(0.45f));
            continue;
        }
        const double hover = view.hoverAnim[item.hitId];
        if (SideRowSelected(view, item))
            p.FillRounded(row, 6, White(0.1f));
        else if (hover > 0)
            p.FillRounded(row, 6, White(0.05f * static_cast<float>(hover)));
        const float indent = SideItemContentLeft(item, s);
        const float middle = (row.top + row.bottom) / 2;
        if (item.hasChildren) {
            const std::wstring key = ToLowerPath(item.path);
            // A row shown expanded before any click starts turned down, not turning.
            auto turn = view.folderExpandAnim.try_emplace(key, item.expanded ? 1.0 : 0.0).first;
            const ChevronPoints chevron =
                FolderChevronPoints(indent - 6 * s, middle, static_cast<float>(EaseInOutCubic(turn->second)), s);
            p.Line(chevron.p[0].x, chevron.p[0].y, chevron.p[1].x, chevron.p[1].y, 1.5f, White(0.5f));
            p.Line(chevron.p[1].x, chevron.p[1].y, chevron.p[2].x, chevron.p[2].y, 1.5f, White(0.5f));
        }
        DrawLibraryIcon(item.icon, D2D1::RectF(indent - 2 * s, row.top, indent + 18 * s, row.bottom), accent, 1);
        float labelRight = row.right - 8 * s;
        // A count below zero means no count is shown. Otherwise the label stops 8 DIP before the
        // count's measured width.
        if (item.count >= 0) {
            const std::wstring count = FormatGroupedNumber(static_cast<uint64_t>(item.count));
            DrawTextInRect(count, 7, D2D1::RectF(row.right - 70 * s, row.top, row.right - 8 * s, row.bottom), 1,
                           White(0.35f));
            labelRight = row.right - 8 * s - MeasureSlotTextWidth(count, 4) - 8 * s;
        }
        DrawTextInRect(item.label, 2, D2D1::RectF(indent + 26 * s, row.top, labelRight, row.bottom), 1, White(0.9f));
    }
    p.target->PopAxisAlignedClip();

    // A separator above the options band appears only when the rows overflow the space above it.
    if (view.sideContentHeight > h - kOptionsBand * s)
        p.Fill(D2D1::RectF(10 * s, h - kOptionsBand * s, 222 * s, h - (kOptionsBand - 1) * s), White(0.06f));
    const TileRect options = OptionsButtonRect(height, s);
    const double hover = view.hoverAnim[kHoverOptions];
    if (hover > 0) p.FillRounded(Rect(options), 6, White(0.05f * static_cast<float>(hover)));
    DrawLibraryIcon(L"\xE713", D2D1::RectF(16 * s, options.top, 36 * s, options.bottom), accent, 1);
    DrawTextInRect(TextBoxText(kSideOptions), 2,
                   D2D1::RectF(44 * s, options.top, (44 + kSideOptions.width) * s, options.bottom), 1, White(0.9f));
}

void PaintLabelPopup(double width, double) {
    const Painter p = CurrentPainter();
    if (!p.Ok()) return;
    const LibraryView& view = TheLibraryView();
    const TopBarMetrics m = CurrentTopBarMetrics();
    DrawPanel(Rect(LabelPopupRect(width, m)), 8 * m.scale, 1);
    const std::vector<TileRect> cells = LabelPopupCells(width, m);
    // The colour matching the current filter after normalisation gets a highlight. The neutral
    // cell after the five colours is drawn at 0.45 opacity.
    for (size_t i = 0; i < 5; ++i) {
        if (NormalizeColorLabel(kPopupColours[i]) == view.labelFilter) p.FillRounded(Rect(cells[i]), 4, White(0.12f));
        DrawCellRibbon(cells[i], kPopupColours[i], 1, m.scale);
    }
    DrawCellRibbon(cells[5], L"__neutral", 0.45f, m.scale);
}
