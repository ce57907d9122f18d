/*
 * Lays out, paints and hit-tests the viewer's overlay. Pure functions compute toolbar rectangles,
 * button texts, arrow centres, the marks after the file name and the zone under a point from plain
 * numbers; the live wrappers feed them the DPI scale, caption width, the edit label's width and
 * the animation state from App(). Painting and hit testing both take the toolbar from
 * ToolbarButtonRects, so what is drawn and what is clicked share one layout. PaintOverlays stacks
 * filmstrip, arrows, info panel, top bar and toast, easing their opacity with the chrome alpha and
 * sliding them while it fades.
 */
#include "app/hud.h"

#include <dwrite.h>
#include <wrl/client.h>

#include <algorithm>

#include "ui/hud_draw.h"
#include "base/easing.h"
#include "viewer/hud_services.h"
#include "i18n/message_format.h"
#include "i18n/text_format.h"
#include "i18n/translate.h"
#include "app/hud_top_bar.h"
#include "app/info_panel.h"
#include "ui/draw.h"
#include "ui/text_formats.h"
#include "app/window_chrome.h"
#include "base/number_format.h"
#include "base/path.h"
#include "photo/catalog.h"
#include "photo/photo_list.h"
#include "viewer/app_state.h"
#include "viewer/compare.h"
#include "viewer/view_transform.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr D2D1_COLOR_F kStarGold{1, 0.82f, 0.3f, 1};
constexpr D2D1_COLOR_F kHeart{1, 0.33f, 0.4f, 1};
constexpr D2D1_COLOR_F kRejectRed{1, 0.45f, 0.4f, 1};

// Keeps a mark's colour but takes the chrome's current opacity.
D2D1_COLOR_F WithAlpha(D2D1_COLOR_F c, float a) {
    c.a = a;
    return c;
}

// The edit button's text width, measured again only when the scale changed.
// A failed measurement (no text factory yet) is not cached.
struct EditWidthCache {
    float width = 0;
    float scale = 0;
};

float EditTextWidth() {
    static EditWidthCache cache;
    float scale = App().dpiScale;
    // Measured again when the DPI scale changes or when the cached width is zero or less.
    if (cache.scale != scale || cache.width <= 0) {
        cache.width = MeasureSlotTextWidth(Tr(L"编辑"), 6);
        cache.scale = scale;
    }
    return cache.width;
}

// One-line width of the text in the format, through a temporary layout.
float LayoutTextWidth(const std::wstring& text, IDWriteTextFormat* format, float maxWidth, float maxHeight) {
    IDWriteFactory* factory = App().dwriteFactory.Get();
    // Every failure gives 0, which callers use as the width.
    if (!format || !factory) return 0;
    ComPtr<IDWriteTextLayout> layout;
    if (FAILED(factory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format, maxWidth,
                                         maxHeight, &layout))) {
        return 0;
    }
    DWRITE_TEXT_METRICS metrics{};
    if (FAILED(layout->GetMetrics(&metrics))) return 0;
    // The width without trailing whitespace.
    return metrics.width;
}

void FillRounded(const D2D1_RECT_F& rect, float radius, const D2D1_COLOR_F& color) {
    // The shared white brush is recoloured for each fill; without a surface or brush nothing is
    // drawn.
    UiSurface s = CurrentUiSurface();
    if (!s.target || !s.whiteBrush) return;
    s.whiteBrush->SetColor(color);
    s.target->FillRoundedRectangle(D2D1::RoundedRect(rect, radius, radius), s.whiteBrush);
}

void FillCircle(D2D1_POINT_2F centre, float radius, const D2D1_COLOR_F& color) {
    UiSurface s = CurrentUiSurface();
    if (!s.target || !s.whiteBrush) return;
    s.whiteBrush->SetColor(color);
    s.target->FillEllipse(D2D1::Ellipse(centre, radius, radius), s.whiteBrush);
}

void Translate(float dy) {
    if (ID2D1RenderTarget* target = CurrentUiSurface().target) {
        // Replaces the whole transform rather than adding to it, so callers reset it after the
        // translated layer.
        target->SetTransform(D2D1::Matrix3x2F::Translation(0, dy));
    }
}

// A snapshot of the window size and animation state for one hit test.
OverlayHitState CurrentHitState() {
    const AppState& app = App();
    SIZE client = ClientSize();
    OverlayHitState state;
    state.width = client.cx;
    state.height = client.cy;
    state.scale = app.dpiScale;
    state.chromeAlpha = app.animation.chromeAlpha;
    state.infoPanelT = app.animation.infoPanelT;
    state.fit = app.view.fit;
    state.current = app.list.current;
    state.count = static_cast<int>(app.list.photos.size());
    return state;
}

}  // namespace

// ---- pure geometry ----------------------------------------------------------

std::vector<ZoneRect> LayoutToolbar(double width, float scale, float captionWidth, float editTextWidth) {
    auto dp = [scale](float v) { return v * scale; };
    std::vector<ZoneRect> rects;
    // At scale 1, width 1200, caption width 138: 1200 − 16 − 40 − 138 = 1006, the close button's
    // left edge.
    float left = static_cast<float>(width) - dp(16) - dp(40) - captionWidth;
    for (OverlayZone zone : {OverlayZone::CloseButton, OverlayZone::FullscreenButton, OverlayZone::ZoomButton,
                             OverlayZone::InfoButton}) {
        rects.push_back({static_cast<int32_t>(zone), left, dp(8), left + dp(40), dp(48)});
        // Each step is a 40 DIP button plus 4 DIP gap: close 1006, full screen 962, zoom 918, info
        // 874.
        left -= dp(44);
    }
    // Label width plus 28 DIP of padding: 28 + 28 = 56, so the edit button spans 814–870, 4 DIP
    // left of info, and it is always the last rectangle.
    float editWidth = editTextWidth + dp(28);
    float editRight = rects.back().left - dp(4);
    rects.push_back({static_cast<int32_t>(OverlayZone::EditButton), editRight - editWidth, dp(12), editRight, dp(44)});
    return rects;
}

std::wstring ToolbarGlyphFor(OverlayZone zone, bool fit, bool fullscreen) {
    switch (zone) {
    case OverlayZone::InfoButton: return L"\xE946";
    case OverlayZone::ZoomButton: return fit ? L"" : L"\xE9A6";
    case OverlayZone::FullscreenButton: return fullscreen ? L"\xE73F" : L"\xE740";
    case OverlayZone::CloseButton: return L"\xE8BB";
    case OverlayZone::PreviousArrow: return L"\xE76B";
    case OverlayZone::NextArrow: return L"\xE76C";
    default: return L"";
    }
}

ToolbarContent ToolbarButtonContent(OverlayZone zone, bool fit, bool fullscreen, bool hasIconFont) {
    // Checked before the icon font, so a fitted zoom button always reads "1:1".
    if (zone == OverlayZone::ZoomButton && fit) return {L"1:1", false};
    if (hasIconFont) return {ToolbarGlyphFor(zone, fit, fullscreen), true};
    switch (zone) {
    case OverlayZone::InfoButton: return {L"i", false};
    case OverlayZone::ZoomButton: return {Tr(L"适"), false};
    case OverlayZone::FullscreenButton: return {Tr(L"全"), false};
    case OverlayZone::CloseButton: return {L"\x00D7", false};  // ×
    default: return {L"", false};
    }
}

std::wstring NavArrowText(OverlayZone arrow, bool hasIconFont) {
    // Arrows ignore fit and full screen; fixed values are passed.
    if (hasIconFont) return ToolbarGlyphFor(arrow, true, false);
    return arrow == OverlayZone::PreviousArrow ? L"\x2039" : L"\x203A";  // ‹ ›
}

D2D1_POINT_2F NavArrowCentre(OverlayZone arrow, double width, double height, float scale) {
    // 48 DIP in from the matching edge, vertically centred.
    float x = arrow == OverlayZone::PreviousArrow ? 48 * scale : static_cast<float>(width) - 48 * scale;
    return D2D1::Point2F(x, static_cast<float>(height / 2));
}

OverlayZone HitTestOverlayWith(int x, int y, const OverlayHitState& s,
                               const std::function<std::vector<ZoneRect>()>& toolbar,
                               const std::function<std::vector<ZoneRect>()>& filmstrip) {
    auto dp = [&s](double v) { return v * s.scale; };
    // Rules go in order: buttons only while the chrome is more than 5% visible; the info panel
    // claims its right 320 DIP once more than half open, even with the chrome hidden; hidden
    // chrome leaves only the photo; then the top 56 DIP, the middle and the bottom 100 DIP band.
    if (s.chromeAlpha > 0.05) {
        for (const ZoneRect& r : toolbar()) {
            if (r.Contains(x, y)) return static_cast<OverlayZone>(r.id);
        }
    }
    if (s.infoPanelT > 0.5 && x >= s.width - dp(320)) return OverlayZone::InfoPanel;
    if (s.chromeAlpha <= 0.05) return OverlayZone::Photo;
    if (y < dp(56)) return OverlayZone::TopBar;
    if (y < s.height - dp(100)) {
        // A zoomed photo uses its edges for panning.
        if (!s.fit) return OverlayZone::Photo;
        // Width 1200, fitted, current 2 of 5: (50, 400) is the previous arrow; with current 0 it
        // is the photo, as there is nothing before it.
        if (x < dp(110) && s.current > 0) return OverlayZone::PreviousArrow;
        if (x > s.width - dp(110) && s.current + 1 < s.count && s.infoPanelT <= 0.5) return OverlayZone::NextArrow;
        return OverlayZone::Photo;
    }
    // Filmstrip rectangles are built only when the point reaches the bottom band; a miss is the
    // band itself.
    for (const ZoneRect& r : filmstrip()) {
        if (r.Contains(x, y)) return StripPhotoZone(r.id);
    }
    return OverlayZone::FilmstripBand;
}

bool IsHotZone(OverlayZone zone) {
    return zone != OverlayZone::Photo && zone != OverlayZone::PreviousArrow && zone != OverlayZone::NextArrow;
}

PositionText TopBarPositionText(int index, int count, int filter) {
    // The index shown is one-based: index 2 of 12 reads "3 / 12".
    if (filter != 0) return {TrF(L"{0} / {1} · 筛选：{2}", index + 1, count, FilterLabel(filter)), true};
    return {WideDecimalText(index + 1) + L" / " + WideDecimalText(count), false};
}

TopBarMarks LayoutTopBarMarks(float x0, float nameWidth, bool favorite, bool labelHasColor, int rating, float scale) {
    auto dp = [scale](float v) { return v * scale; };
    TopBarMarks m;
    // x0 100, name 200, scale 1: marks start at 316; heart 316–340, dot centre (343, 28), then
    // stars centred at 363, 379 and 395.
    float x = x0 + nameWidth + dp(16);
    if (favorite) {
        m.heart = true;
        m.heartRect = D2D1::RectF(x, 0, x + dp(24), dp(56));
        x += dp(22);
    }
    if (labelHasColor) {
        m.dot = true;
        m.dotCentre = D2D1::Point2F(x + dp(5), dp(28));
        x += dp(18);
    }
    if (rating >= 1) {
        // More than five stars are capped at five; a rating of 0 adds neither stars nor badge.
        m.stars = std::min(rating, 5);
        for (int k = 0; k < m.stars; ++k) {
            m.starCentres[static_cast<size_t>(k)] = D2D1::Point2F(x + dp(16.0f * k + 7), dp(28) + dp(0.7f));
        }
    } else if (rating < 0) {
        m.rejected = true;
        m.rejectRect = D2D1::RectF(x, 0, x + dp(200), dp(56));
    }
    return m;
}

// ---- live state ---------------------------------------------------------------

std::vector<ZoneRect> ToolbarButtonRects(double width) {
    return LayoutToolbar(width, App().dpiScale, CaptionButtonsWidth(), EditTextWidth());
}

float TopBarHeight() { return Dp(56); }

OverlayZone HitTestOverlay(int x, int y) {
    OverlayHitState state = CurrentHitState();
    return HitTestOverlayWith(
        x, y, state, [&] { return ToolbarButtonRects(state.width); },
        [&] { return FilmstripRects(state.width, state.height); });
}

bool IsToolbarZone(int x, int y) { return IsToolbarButton(HitTestOverlay(x, y)); }

bool OverlayHotZoneActive() { return IsHotZone(App().animation.hoverZone); }

// ---- painting -----------------------------------------------------------------

void PaintTopBar(double width, float b) {
    AppState& app = App();
    // The fade reaches 1.6 times the bar height, darkest at the top.
    FillVerticalFade(D2D1::RectF(0, 0, static_cast<float>(width), Dp(56) * 1.6f), 0.62f * b, 0);
    std::vector<ZoneRect> buttons = ToolbarButtonRects(width);
    // The edit button is the leftmost toolbar rectangle, so the text must end before it.
    const float editLeft = buttons.back().left;

    int i = CompareTargetIndex();
    // Nothing but the buttons is drawn when the index is outside the list.
    if (i >= 0 && i < static_cast<int>(app.list.photos.size())) {
        const PhotoEntry& entry = app.list.photos[static_cast<size_t>(i)];
        IDWriteTextFormat* textFormat = app.hudTextFormat.Get();
        IDWriteTextFormat* titleFormat = app.hudTitleFormat.Get();
        PositionText position = TopBarPositionText(i, static_cast<int>(app.list.photos.size()), ListState().listFilter);
        std::wstring name = FileNameOf(entry.path);
        bool favorite = TheCatalog().IsFavorite(entry.path);
        D2D1_COLOR_F labelColor{};
        bool labelHasColor = LabelColor(entry.label, labelColor);
        auto measureName = [titleFormat](const std::wstring& text) {
            return LayoutTextWidth(text, titleFormat, 2000, Dp(56));
        };
        TopBarWidths widths;
        widths.toolbarLeft = editLeft;
        widths.counter = LayoutTextWidth(position.text, textFormat, 600, Dp(56));
        widths.name = measureName(name);
        widths.ellipsis = measureName(L"\x2026");
        // Only a rejected rating is measured for its badge.
        const float rejectWidth =
            entry.rating < 0 ? LayoutTextWidth(RatingBadgeText(entry.rating), textFormat, 600, Dp(56)) : 0;
        widths.marks = TopBarMarksWidth(favorite, labelHasColor, entry.rating, rejectWidth, app.dpiScale);
        const TopBarLayout bar = LayoutTopBar(widths, app.dpiScale);

        if (bar.counter) {
            D2D1_COLOR_F positionColor = position.filtered ? kStarGold : White(1);
            DrawTextLine(position.text, textFormat, bar.counterRect, position.filtered ? 0.9f * b : 0.6f * b,
                         positionColor);
        }
        std::wstring shownName;
        // An elided name is cut to fit the room with the same measuring as the name itself.
        if (bar.name) shownName = bar.elided ? ElideToWidth(name, bar.nameRoom, measureName) : name;
        const float x0 = bar.nameLeft;
        if (!shownName.empty()) {
            DrawTextLine(shownName, titleFormat, D2D1::RectF(x0, 0, x0 + bar.nameRoom, Dp(56)), b, White(1));
        }

        // Marks need a drawn name to follow and something to show.
        if (!shownName.empty() && (entry.rating != 0 || !entry.label.empty() || favorite)) {
            // The elided text is measured again so the marks follow what is visible, not the full
            // name.
            float nameWidth = bar.elided ? measureName(shownName) : widths.name;
            TopBarMarks m = LayoutTopBarMarks(x0, nameWidth, favorite, labelHasColor, entry.rating, app.dpiScale);
            if (m.heart) DrawTextLine(L"\x2764", textFormat, m.heartRect, b, kHeart);
            if (m.dot) FillCircle(m.dotCentre, Dp(5), WithAlpha(labelColor, b));
            for (int k = 0; k < m.stars; ++k) {
                const D2D1_POINT_2F& c = m.starCentres[static_cast<size_t>(k)];
                DrawStar(c.x, c.y, Dp(6.5f), WithAlpha(kStarGold, b), true);
            }
            m.rejectRect.right = std::min(m.rejectRect.right, bar.right);  // the badge's box stops at the toolbar
            if (m.rejected) DrawTextLine(RatingBadgeText(entry.rating), textFormat, m.rejectRect, b, kRejectRed);
        }
    }

    for (const ZoneRect& r : buttons) {
        const OverlayZone zone = static_cast<OverlayZone>(r.id);
        D2D1_RECT_F rect = D2D1::RectF(r.left, r.top, r.right, r.bottom);
        auto fade = app.animation.hoverFade.find(zone);
        // A zone without a hover entry counts as 0, no hover.
        float hv = static_cast<float>(EaseInOutCubic(fade == app.animation.hoverFade.end() ? 0.0 : fade->second));
        if (zone == OverlayZone::EditButton) {
            // The edit button always has a fill, brightened by up to 0.08 on hover.
            FillRounded(rect, Dp(8), White((0.12f + 0.08f * hv) * b));
            DrawTextLine(Tr(L"编辑"), app.hudSmallFormat.Get(), rect, b, White(1));
            continue;
        }
        // The info button stays highlighted while the info panel is open, hovered or not.
        bool infoOpen = zone == OverlayZone::InfoButton && app.animation.infoPanel;
        if (hv > 0.01f || infoOpen) FillRounded(rect, Dp(8), White(infoOpen ? b * 0.22f : b * 0.14f * hv));
        ToolbarContent content = ToolbarButtonContent(zone, app.view.fit, app.fullscreen, app.hasIconFont);
        IDWriteTextFormat* format = content.icon ? app.iconFormat.Get() : app.hudSmallFormat.Get();
        DrawTextLine(content.text, format, rect, b, White(1));
    }
}

void PaintNavArrow(OverlayZone arrow, double width, double height, float c) {
    AppState& app = App();
    auto fade = app.animation.hoverFade.find(arrow);
    // The arrow's opacity is its hover fade times the chrome alpha, so it is invisible until
    // hovered.
    float a = static_cast<float>(EaseInOutCubic(fade == app.animation.hoverFade.end() ? 0.0 : fade->second)) * c;
    if (a < 0.01f) return;
    D2D1_POINT_2F centre = NavArrowCentre(arrow, width, height, app.dpiScale);
    FillCircle(centre, Dp(26), D2D1::ColorF(0, 0, 0, 0.45f * a));
    D2D1_RECT_F square = D2D1::RectF(centre.x - Dp(26), centre.y - Dp(26), centre.x + Dp(26), centre.y + Dp(26));
    DrawTextLine(NavArrowText(arrow, app.hasIconFont), app.iconFormatLarge.Get(), square, a, White(1));
}

void PaintOverlays(float width, float height) {
    AppState& app = App();
    float c = static_cast<float>(EaseInOutCubic(app.animation.chromeAlpha));
    // With reduced motion the layers only fade, never slide.
    float slide = Viewer().reducedMotion ? 0.0f : 1.0f - c;
    // With an empty list no chrome is drawn; the info panel and toast still are.
    bool chrome = c > 0.01f && !app.list.photos.empty();
    if (chrome) {
        // The filmstrip sinks 18 DIP as it fades out, the top bar rises 10 DIP.
        Translate(Dp(18) * slide);
        PaintFilmstrip(width, height, c);
        // Reset before the arrows so they are not shifted with the filmstrip.
        ResetTransform();
        PaintNavArrow(OverlayZone::PreviousArrow, width, height, c);
        PaintNavArrow(OverlayZone::NextArrow, width, height, c);
    }
    // Drawn between the filmstrip and the top bar, whatever the chrome alpha.
    PaintInfoPanel(width, height);
    if (chrome) {
        Translate(-Dp(10) * slide);
        PaintTopBar(width, c);
        ResetTransform();
    }
    // Drawn last, above every other overlay layer.
    PaintToast(width, height);
}
