// The edit-mode frame: the edited photo gliding between the full-window fit and
// the preview area, the "原图" badge, the panel with the current tab's content
// and its scroll bar, and the edit bar over the viewer's top bar. Every
// clickable element registers its hit region while it is drawn; there is no
// other layout pass.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "ui/draw.h"
#include "ui/text_fit.h"
#include "ui/text_formats.h"
#include "base/clock.h"
#include "base/easing.h"
#include "edit/engine/recipe_geometry.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_preview.h"
#include "edit/panel/edit_tools.h"
#include "edit/panel/panel_painter.h"
#include "edit/panel/panel_text_boxes.h"
#include "viewer/app_state.h"
#include "viewer/shell_commands.h"

namespace {

D2D1_COLOR_F Rgba(float r, float g, float b, float a) { return D2D1::ColorF(r, g, b, a); }

// The original shows while the bar button or M is held, but never during the close.
bool ShowingOriginal(const EditSession& s) { return (s.beforeHeld || s.beforeKey) && !s.closing; }

// The exposure line of the kept screen-size image, else of the shown one.
std::wstring CurrentExposureLine() {
    const AppState& app = App();
    const Image* image = nullptr;
    // The kept screen-size image is preferred. The shown image is used only when no valid screen
    // image exists.
    if (app.shown.screenImage && app.shown.screenImage->ok) image = app.shown.screenImage.get();
    else if (app.shown.image && app.shown.image->ok) image = app.shown.image.get();
    if (!image) return {};
    return ExposureLine(image->iso, image->focalLength, image->fNumber, image->exposureTime);
}

// Draws a rounded box with its left half filled, with opacity scaled by u.
void DrawBeforeAfterIcon(const PanelPainter& p, const D2D1_RECT_F& button, float u) {
    const float cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    const float w = Dp(18), h = Dp(14);
    const D2D1_RECT_F box{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
    p.brush->SetColor(Rgba(1, 1, 1, 0.9f * u));
    p.target->DrawRoundedRectangle(D2D1::RoundedRect(box, Dp(2.5f), Dp(2.5f)), p.brush, Dp(1.4f));
    const float inset = Dp(1.5f);
    p.target->FillRectangle(D2D1::RectF(box.left + inset, box.top + inset, cx, box.bottom - inset), p.brush);
}

// The photo area: the preview source drawn through the recipe, sliding
// between the full-window fit and the preview fit as the panel opens.
void DrawPhoto(EditSession& s, double W, double H, double u, const D2D1_RECT_F& preview) {
    const AppState& app = App();
    // Nothing is drawn until an image and a bitmap with a nonzero width exist.
    if (!app.shown.image || !app.shown.bitmap || app.shown.bitmapWidth == 0) return;
    const double fw = app.shown.image->fullWidth;
    // The full height follows from the full width and the bitmap's aspect. For example, fullWidth
    // 6000 with a 1500 x 1000 bitmap gives 4000.
    const double fh = fw * app.shown.bitmapHeight / app.shown.bitmapWidth;
    if (fw <= 0 || fh <= 0) return;
    // The original is the whole uncropped source fitted to the preview area, with no slide.
    // previewRect stays invalid, so picks don't act on it.
    if (ShowingOriginal(s)) {
        const D2D1_RECT_F r = FitRectKeepAspect(preview, fw, fh);
        DrawPreviewSource(s, r);
        return;
    }
    // In the crop tab the photo is placed by viewOffset and viewScale over its oriented size and
    // clipped to the area left of the panel and below the top bar. The overlay is drawn only when
    // the preview itself drew.
    if (s.tab == 2 && !s.closing) {
        FitCropView(preview);
        const D2D1_RECT_F area{0, EditTopBarHeight(), static_cast<float>(W) - EditPanelWidth(),
                               static_cast<float>(H)};
        double wo = 0, ho = 0;
        OrientedSize(app.shown.bitmapWidth, app.shown.bitmapHeight, s.working, wo, ho);
        const D2D1_RECT_F target{static_cast<float>(s.viewOffsetX), static_cast<float>(s.viewOffsetY),
                                 static_cast<float>(s.viewOffsetX + s.viewScale * wo),
                                 static_cast<float>(s.viewOffsetY + s.viewScale * ho)};
        PanelPainter p = CurrentPanelPainter();
        if (!p.Ok()) return;
        p.target->PushAxisAlignedClip(area, D2D1_ANTIALIAS_MODE_ALIASED);
        if (s.viewScale > 0 && DrawEditedPreview(s, s.working, target, false)) {
            DrawCropOverlay(CropRectOnScreen(), area, static_cast<float>(u));
        }
        p.target->PopAxisAlignedClip();
        return;
    }
    // During the close, the recipe chosen at close time is drawn instead of the working one.
    const Recipe& recipe = s.closing ? s.closingRecipe : s.working;
    double w = 0, h = 0;
    OrientedCropSize(fw, fh, recipe, w, h, true);
    const D2D1_RECT_F f1 = FitRectKeepAspect(preview, w, h);
    const D2D1_RECT_F f0 = FitRectKeepAspect(D2D1::RectF(0, 0, static_cast<float>(W), static_cast<float>(H)), w, h);
    // At u 0 the photo fills the window fit, and at u 1 the preview fit. Because FitRectKeepAspect
    // never scales above 1, a small photo keeps its pixel size in both.
    const D2D1_RECT_F target = BlendRects(f0, f1, u);
    DrawEditedPreview(s, recipe, target, true);
    if (!s.closing) {
        // The rectangle is registered only when not closing. Picks and the mask crosshair use it.
        s.previewRect = target;
        s.previewRectValid = true;
        if (s.tab == 3) DrawMaskOverlays(static_cast<float>(u));
    }
}

void DrawOriginalBadge(const D2D1_RECT_F& preview) {
    const std::wstring label = Tr(L"原图");
    const float textWidth = MeasureSlotTextWidth(label, 3);
    // The badge width is the measured label plus 28 DIPs of padding, placed 8 DIPs in from the
    // preview's top-left.
    const D2D1_RECT_F r{preview.left + Dp(8), preview.top + Dp(8), preview.left + Dp(8) + textWidth + Dp(28),
                        preview.top + Dp(40)};
    DrawPanel(r, Dp(10), 1);
    DrawTextInRect(label, 10, r, 1, White(1));
}

}  // namespace

D2D1_RECT_F EditPreviewRect(double width, double height) {
    // The preview area is inset by 24 DIPs from the left, right of the panel and bottom edges, and
    // by 16 DIPs below the top bar.
    return D2D1::RectF(Dp(24), EditTopBarHeight() + Dp(16), static_cast<float>(width) - EditPanelWidth() - Dp(24),
                       static_cast<float>(height) - Dp(24));
}

D2D1_RECT_F FitRectKeepAspect(const D2D1_RECT_F& rect, double w, double h) {
    // A nonpositive size gives an empty rectangle at the top-left corner.
    if (w <= 0 || h <= 0) return {rect.left, rect.top, rect.left, rect.top};
    const double rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    // The scale is capped at 1, so images are shrunk to fit but never enlarged. For example, a
    // 1000 x 600 rect and a 2000 x 1000 image give scale min(0.5, 0.6, 1) = 0.5, so 1000 x 500
    // centred 50 down.
    const double scale = std::min({rw / w, rh / h, 1.0});
    const double dw = w * scale, dh = h * scale;
    const double left = rect.left + (rw - dw) / 2, top = rect.top + (rh - dh) / 2;
    return D2D1::RectF(static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + dw),
                       static_cast<float>(top + dh));
}

D2D1_RECT_F BlendRects(const D2D1_RECT_F& from, const D2D1_RECT_F& to, double u) {
    // The interpolation is linear and u is not clamped: 0 gives from, 1 gives to.
    const float t = static_cast<float>(u);
    return D2D1::RectF((to.left - from.left) * t + from.left, (to.top - from.top) * t + from.top,
                       (to.right - from.right) * t + from.right, (to.bottom - from.bottom) * t + from.bottom);
}

D2D1_INTERPOLATION_MODE ChooseInterpolation(double destinationWidth, double sourceWidth, bool reducedMotion) {
    if (sourceWidth <= 0) return D2D1_INTERPOLATION_MODE_LINEAR;
    const double ratio = destinationWidth / sourceWidth;
    // Downscaling below 0.8 uses high-quality cubic unless reduced motion is on. For example, 1200
    // / 4000 = 0.3 gives cubic. Enlarging more than 4 times uses nearest neighbour, so pixels stay
    // blocky. Everything else is linear.
    if (ratio < 0.8 && !reducedMotion) return D2D1_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC;
    if (ratio > 4) return D2D1_INTERPOLATION_MODE_NEAREST_NEIGHBOR;
    return D2D1_INTERPOLATION_MODE_LINEAR;
}

D2D1_INTERPOLATION_MODE ChooseInterpolation(double destinationWidth, double sourceWidth) {
    return ChooseInterpolation(destinationWidth, sourceWidth, Viewer().reducedMotion);
}

void AppendInfoPart(std::wstring& line, const std::wstring& part) {
    // The separator goes only between parts, so an empty line gets none.
    if (!line.empty()) line += L"   \u00B7   ";
    line += part;
}

std::wstring ExposureLine(int iso, double focalLength, double fNumber, double exposureTime) {
    std::wstring line;
    wchar_t buffer[48];
    if (iso != 0) AppendInfoPart(line, L"ISO " + std::to_wstring(iso));
    if (focalLength > 0) {
        // Whole values print with no decimal. For example, 35 gives "35 mm" and 2.8 gives "f/2.8".
        swprintf(buffer, 48, focalLength == std::round(focalLength) ? L"%.0f mm" : L"%.1f mm", focalLength);
        AppendInfoPart(line, buffer);
    }
    if (fNumber > 0) {
        swprintf(buffer, 48, fNumber == std::round(fNumber) ? L"f/%.0f" : L"f/%.1f", fNumber);
        AppendInfoPart(line, buffer);
    }
    if (exposureTime > 0) {
        // Exposures of 0.3 s or more print with one decimal, for example "0.5". Shorter ones print
        // as a rounded reciprocal, for example 0.004 gives "1/250". Zero or negative fields, and
        // an ISO of 0, are left out.
        if (exposureTime >= 0.3) swprintf(buffer, 48, L"%.1f", exposureTime);
        else swprintf(buffer, 48, L"1/%ld", static_cast<long>(std::lround(1.0 / exposureTime)));
        AppendInfoPart(line, TrF(L"{0} 秒", std::wstring(buffer)));
    }
    return line;
}

void DrawEditPanel(double W, double H) {
    EditSession& s = TheEditSession();
    if (!s.editing) return;
    // If the viewer has moved to another file, edit mode is left without keeping the edit.
    if (!s.closing && CurrentPath() != s.path) LeaveEditMode(false);
    // Hit regions are rebuilt as this frame draws. Until the next paint, hit tests see this
    // frame's layout.
    s.regions.clear();
    s.previewRectValid = false;
    RefreshEditHistogram();
    const double progress =
        Viewer().reducedMotion ? 1.0 : std::clamp((NowMs() - s.animStart) / kOpenCloseMs, 0.0, 1.0);
    const double eased = EaseInOutCubic(progress);
    // u runs from 0 to 1 while opening and from 1 to 0 while closing. With reduced motion it jumps
    // straight to the end.
    const double u = s.closing ? 1 - eased : eased;
    const float uf = static_cast<float>(u);
    const D2D1_RECT_F preview = EditPreviewRect(W, H);

    DrawPhoto(s, W, H, u, preview);
    if (ShowingOriginal(s)) DrawOriginalBadge(preview);
    // Once the panel is all but closed, only the photo is drawn.
    if (u <= 0.001) return;
    PanelPainter p = CurrentPanelPainter();
    if (!p.Ok()) return;

    const float w = static_cast<float>(W), h = static_cast<float>(H);
    const float top = EditTopBarHeight();
    // The panel slides in from 40 DIPs right of its place as u rises. Its fill reaches w + 40 so
    // the slide shows no gap.
    const float left = w - EditPanelWidth() + Dp(40) * (1 - uf);
    p.Fill(D2D1::RectF(left, top, w + Dp(40), h), Rgba(0.16f, 0.16f, 0.17f, 0.97f * uf));
    p.Fill(D2D1::RectF(left, top, left + 1, h), Rgba(1, 1, 1, 0.08f * uf));
    const float cl = left + Dp(18), cr = cl + Dp(kPanelContentWidth);

    float scrollStart = top;
    // The adjust tab has a fixed header: the histogram, then the exposure line if there is one,
    // then a rule. Scrolling starts below it.
    if (s.tab == 0) {
        DrawHistogramPanel(D2D1::RectF(cl, top + Dp(14), cr, top + Dp(78)), uf);
        float y = top + Dp(82);
        const std::wstring line = CurrentExposureLine();
        if (!line.empty()) {
            DrawTextInRect(line, 19, D2D1::RectF(cl, y, cr, y + Dp(18)), 0.55f * uf, White(1));
            y += Dp(18);
        }
        p.Fill(D2D1::RectF(cl, y + Dp(4), cr, y + Dp(5)), Rgba(1, 1, 1, 0.06f * uf));
        scrollStart = y + Dp(5);
    }

    s.scrollTop = scrollStart;
    const float visible = h - scrollStart;
    float& scroll = s.scroll[s.tab];
    // The clamp uses the content height of the previous frame, since this frame's is known only
    // after drawing.
    scroll = std::clamp(scroll, 0.0f, std::max(s.contentHeight[s.tab] - visible, 0.0f));
    p.target->PushAxisAlignedClip(D2D1::RectF(left, scrollStart, w, h), D2D1_ANTIALIAS_MODE_ALIASED);
    const float pad = Dp(s.tab == 0 ? 8.0f : 14.0f);
    const float y0 = scrollStart + pad - scroll;
    float used = 0;
    switch (s.tab) {
    case 0: used = DrawAdjustTab(cl, cr, y0, uf); break;
    case 1: used = DrawFiltersTab(cl, cr, y0, uf); break;
    case 2: used = DrawCropTab(cl, cr, y0, uf); break;
    default: used = DrawMasksTab(cl, cr, y0, uf); break;
    }
    // The height is stored for the next frame's clamp and for the scroll bar below.
    s.contentHeight[s.tab] = used + Dp(14);
    const float content = s.contentHeight[s.tab];
    if (content > visible) {
        // The thumb is proportional to the visible share, with a 30 DIP minimum. For example, 400
        // visible of 800 gives a 200 thumb, and a scroll of 200 out of a maximum of 400 puts it
        // 100 below scrollStart.
        const float thumb = std::max(visible * visible / content, Dp(30));
        const float ty = scroll / std::max(content - visible, 1.0f) * (visible - thumb) + scrollStart;
        p.brush->SetColor(Rgba(1, 1, 1, 0.22f * uf));
        p.target->FillRoundedRectangle(
            D2D1::RoundedRect(D2D1::RectF(w - Dp(6), ty + Dp(2), w - Dp(3), ty + thumb - Dp(2)), Dp(1.5f), Dp(1.5f)),
            p.brush);
    }
    p.target->PopAxisAlignedClip();
    DrawEditTopBar(W, u);
}

namespace {

const wchar_t* const kTabLabels[] = {L"调整", L"滤镜", L"裁剪", L"局部"};

// The controls one way of filling the edit bar's row shows.
struct BarChoice {
    bool before, tabs, more, revert, done;
};

// From the full row to the emptiest, each step leaving out what matters least
// of what is still there: Revert first (the More menu carries it), then
// "原图" (holding M shows the original too), then More; the tabs and Done
// stay longest, Done the very last as the one button that keeps the edit.
// Each row needs less room than the one before it, so the first that fits
// changes only one way as the window narrows; where not even Done fits the
// bar stays empty.
constexpr BarChoice kBarChoices[] = {
    // before, tabs, more, revert, done
    {true, true, true, true, true},      // the whole row
    {true, true, true, false, true},     // Revert in the More menu
    {false, true, true, false, true},    // without "原图"
    {false, true, false, false, true},   // without More
    {true, false, true, false, true},    // without the tabs: "原图" and More have room again
    {false, false, true, false, true},   // More and Done
    {false, false, false, false, true},  // Done alone
};

}  // namespace

EditBarTextWidths MeasureEditBarTexts() {
    // Kept measurements: the bar is drawn on every frame.
    EditBarTextWidths t;
    t.done = MeasureTextNeed(Tr(L"完成"), 6).width;
    t.revert = MeasureTextNeed(Tr(L"还原到原始"), 6).width;
    for (int i = 0; i < 4; ++i) t.tabs[i] = MeasureTextNeed(Tr(kTabLabels[i]), 6).width;
    return t;
}

// Revert is offered when either the working recipe or the stored one differs from the identity.
bool CanRevert(const EditSession& s) { return !s.working.IsIdentity() || !s.storedRecipe.IsIdentity(); }

EditBarLayout LayoutEditBar(double width, float captionButtons, const EditBarTextWidths& t) {
    const float c = EditTopBarHeight() / 2;
    const float bh = Dp(30);
    // Done is at least 72 DIPs wide. A tab's shared width is at least 64 DIPs.
    const float wd = std::max(t.done + Dp(36), Dp(72));
    const float wr = t.revert + Dp(32);
    // A tab's least width is its own label with its padding; all four share
    // the widest one's while there is room.
    float least[4], leastTotal = 0, widest = 0;
    for (int i = 0; i < 4; ++i) {
        least[i] = t.tabs[i] + Dp(24);
        leastTotal += least[i];
        widest = std::max(widest, t.tabs[i]);
    }
    const float wt = std::max(Dp(64), widest + Dp(24));
    // r0 is the right edge for the button group, 16 DIPs clear of the caption buttons.
    const float r0 = static_cast<float>(width) - Dp(16) - captionButtons;
    const D2D1_RECT_F before = D2D1::RectF(Dp(16), c - Dp(16), Dp(56), c + Dp(16));

    // The choices are tried in order and the first that fits is laid out.
    for (const BarChoice& choice : kBarChoices) {
        EditBarLayout l;
        // Done, Revert and More from the right, 10 apart.
        float right = r0;
        auto place = [&](float w) {
            const D2D1_RECT_F r = D2D1::RectF(right - w, c - bh / 2, right, c + bh / 2);
            right = r.left - Dp(10);
            return r;
        };
        if (choice.done) l.done = place(wd);
        if (choice.revert) l.revert = place(wr);
        if (choice.more) l.more = place(Dp(30));
        const float groupLeft = right + Dp(10);
        // 12 clear of "原图"'s right edge, or the bar's 16 DIP margin without it.
        const float leftBound = choice.before ? before.right + Dp(12) : Dp(16);
        const float limit = choice.tabs ? groupLeft - Dp(12) : groupLeft;
        // With tabs, the room between leftBound and limit must hold the sum of the tabs' least
        // widths. Without tabs, the button group only has to stay right of leftBound.
        if (limit - (choice.tabs ? leastTotal : 0) < leftBound) continue;

        l.beforeShown = choice.before;
        l.tabsShown = choice.tabs;
        l.moreShown = choice.more;
        l.revertShown = choice.revert;
        l.doneShown = choice.done;
        if (choice.before) l.before = before;
        if (choice.tabs) {
            float widths[4];
            float total = 0, left = leftBound;
            const float room = limit - leftBound;
            if (room >= 4 * wt) {
                // Centred, moved left to keep 12 clear of the right group.
                for (float& w : widths) w = wt;
                total = 4 * wt;
                // For example, with width 1200 and wt 80 the strip is 320 wide and starts at 440.
                // It moves left if it would pass limit, but never left of leftBound.
                left = std::max(std::min(static_cast<float>(width) / 2 - total / 2, limit - total), leftBound);
            } else {
                // Every tab between its least width and the shared one, filling the room.
                const float f = 4 * wt > leastTotal ? (room - leastTotal) / (4 * wt - leastTotal) : 0;
                for (int i = 0; i < 4; ++i) widths[i] = least[i] + (wt - least[i]) * f;
                total = room;
            }
            float x = left;
            for (int i = 0; i < 4; ++i) {
                // The last tab ends exactly at left + total, so float rounding leaves no gap at
                // the strip's end.
                l.tabs[i] = D2D1::RectF(x, c - Dp(14), i == 3 ? left + total : x + widths[i], c + Dp(14));
                x += widths[i];
            }
            l.strip = D2D1::RectF(left, c - Dp(14), left + total, c + Dp(14));
        }
        return l;
    }
    // When not even Done fits, the layout is empty and the bar shows no controls.
    return {};
}

void DrawEditTopBar(double W, double u) {
    EditSession& s = TheEditSession();
    PanelPainter p = CurrentPanelPainter();
    if (!p.Ok()) return;
    const float uf = static_cast<float>(u);
    const float w = static_cast<float>(W), top = EditTopBarHeight();
    p.Fill(D2D1::RectF(0, 0, w, top), Rgba(0.16f, 0.16f, 0.17f, uf));
    p.Fill(D2D1::RectF(0, top - 1, w, top), Rgba(0, 0, 0, 0.6f * uf));

    const EditBarLayout l = LayoutEditBar(W, EditCaptionButtonsWidth(), MeasureEditBarTexts());
    // The More menu reads this flag and shows Revert exactly when the bar could not.
    s.revertInMore = !l.revertShown;

    if (l.beforeShown) {
        const float beforeHover = EasedHover(1);
        // A held before button is highlighted fully. Otherwise the highlight follows its eased
        // hover.
        if (s.beforeHeld || s.beforeKey) p.FillRounded(l.before, Dp(8), Rgba(1, 1, 1, 0.22f * uf));
        else if (beforeHover > 0.01f) p.FillRounded(l.before, Dp(8), Rgba(1, 1, 1, 0.14f * beforeHover * uf));
        DrawBeforeAfterIcon(p, l.before, uf);
        RegisterHitRegion(1, l.before, false);
    }

    if (l.tabsShown) {
        p.FillRounded(l.strip, Dp(7), Rgba(1, 1, 1, 0.08f * uf));
        static constexpr int kTabCodes[] = {2, 3, 4, 8};
        for (int i = 0; i < 4; ++i) {
            const D2D1_RECT_F cell = l.tabs[i];
            const D2D1_RECT_F inset{cell.left + Dp(2), cell.top + Dp(2), cell.right - Dp(2), cell.bottom - Dp(2)};
            if (i == s.tab) {
                p.FillRounded(D2D1::RectF(inset.left, inset.top + Dp(1), inset.right, inset.bottom + Dp(1)), Dp(5),
                              Rgba(0, 0, 0, 0.3f * uf));
                p.FillRounded(inset, Dp(5), Rgba(0.33f, 0.33f, 0.34f, uf));
            } else if (const float hover = EasedHover(kTabCodes[i]); hover > 0) {
                p.FillRounded(inset, Dp(5), Rgba(1, 1, 1, 0.06f * hover * uf));
            }
            DrawTextInRect(Tr(kTabLabels[i]), 6, cell, i == s.tab ? uf : 0.7f * uf, White(1));
            RegisterHitRegion(kTabCodes[i], cell, false);
        }
    }

    if (l.doneShown) {
        DrawButton(l.done, Tr(L"完成"), true, EasedHover(7) > 0.5f, uf, true);
        RegisterHitRegion(7, l.done, false);
    }
    if (l.revertShown) {
        const bool canRevert = CanRevert(s);
        DrawButton(l.revert, Tr(L"还原到原始"), false, EasedHover(6) > 0.5f, uf, canRevert);
        // A disabled Revert is still drawn but gets no hit region, so a press there falls through
        // to whatever region lies under it.
        if (canRevert) RegisterHitRegion(6, l.revert, false);
    }

    if (l.moreShown) {
        const float moreHover = EasedHover(5);
        const float bh = l.more.bottom - l.more.top;
        p.FillRounded(l.more, bh / 2, Rgba(1, 1, 1, (0.1f + 0.06f * moreHover) * uf));
        const float mx = (l.more.left + l.more.right) / 2, my = (l.more.top + l.more.bottom) / 2;
        for (int i = -1; i <= 1; ++i) p.FillCircle(mx + i * Dp(5), my, Dp(1.6f), Rgba(1, 1, 1, 0.9f * uf));
        RegisterHitRegion(5, l.more, false);
    }
}

void DrawCropOverlay(const D2D1_RECT_F& k, const D2D1_RECT_F& a, float alpha) {
    const EditSession& s = TheEditSession();
    PanelPainter p = CurrentPanelPainter();
    if (!p.Ok()) return;
    const D2D1_COLOR_F dim = Rgba(0, 0, 0, 0.55f * alpha);
    // Four strips dim the area around the crop rectangle k without covering it.
    p.Fill(D2D1::RectF(a.left, a.top, a.right, k.top), dim);
    p.Fill(D2D1::RectF(a.left, k.bottom, a.right, a.bottom), dim);
    p.Fill(D2D1::RectF(a.left, k.top, k.left, k.bottom), dim);
    p.Fill(D2D1::RectF(k.right, k.top, a.right, k.bottom), dim);
    const float kw = k.right - k.left, kh = k.bottom - k.top;
    auto lines = [&](int parts, float opacity) {
        for (int i = 1; i < parts; ++i) {
            const float x = k.left + kw * i / parts, y = k.top + kh * i / parts;
            p.Fill(D2D1::RectF(x, k.top, x + Dp(1), k.bottom), Rgba(1, 1, 1, opacity));
            p.Fill(D2D1::RectF(k.left, y, k.right, y + Dp(1)), Rgba(1, 1, 1, opacity));
        }
    };
    // Straightening shows an eighths grid. A frame drag shows the thirds grid at full strength.
    // Otherwise the thirds grid follows the eased Alt fade.
    if (s.dragCode == kDragStraighten) {
        lines(8, 0.25f * alpha);
    } else if (s.dragCode == kDragCropFrame || s.gridFade > 0) {
        const float g = s.dragCode == kDragCropFrame ? 1.0f : static_cast<float>(EaseInOutCubic(s.gridFade));
        lines(3, 0.5f * alpha * g);
    }
    p.brush->SetColor(Rgba(1, 1, 1, 0.9f * alpha));
    p.target->DrawRectangle(k, p.brush, 1);
    const float t = Dp(3);
    // Corner bars are up to 20 DIPs long and at most a third of the frame side. The edge midpoint
    // bars are half that, at most 10. All bars sit 3 DIPs outside the frame edge.
    const float m = std::min({Dp(20), kw / 3, kh / 3});
    const float n = std::min(m / 2, Dp(10));
    const float l = k.left, tp = k.top, r = k.right, b = k.bottom;
    const float cx = (l + r) / 2, cy = (tp + b) / 2;
    const D2D1_RECT_F bars[] = {
        {l - t, tp - t, l + m, tp}, {l - t, tp - t, l, tp + m},      // top-left
        {r - m, tp - t, r + t, tp}, {r, tp - t, r + t, tp + m},      // top-right
        {l - t, b, l + m, b + t},   {l - t, b - m, l, b + t},        // bottom-left
        {r - m, b, r + t, b + t},   {r, b - m, r + t, b + t},        // bottom-right
        {cx - n, tp - t, cx + n, tp}, {cx - n, b, cx + n, b + t},    // top, bottom
        {l - t, cy - n, l, cy + n},   {r, cy - n, r + t, cy + n},    // left, right
    };
    for (const D2D1_RECT_F& bar : bars) p.target->FillRectangle(bar, p.brush);
}

void DrawEditedBadge(const D2D1_RECT_F& tile, float alpha) {
    const float d = Dp(20);
    // Tiles narrower than 40 DIPs get no badge.
    if (2 * d > tile.right - tile.left) return;
    PanelPainter p = CurrentPanelPainter();
    if (!p.Ok()) return;
    const float cx = tile.right - Dp(6) - d / 2, cy = tile.bottom - Dp(6) - d / 2;
    p.FillCircle(cx, cy, d / 2, Rgba(0, 0, 0, 0.45f * alpha));
    static constexpr float kKnobs[] = {-2.5f, 2.5f, -0.5f};
    for (int i = 0; i < 3; ++i) {
        const float y = cy + Dp(4) * (i - 1);
        p.Fill(D2D1::RectF(cx - Dp(5), y - Dp(0.6f), cx + Dp(5), y + Dp(0.6f)), Rgba(1, 1, 1, 0.95f * alpha));
        p.FillCircle(cx + Dp(kKnobs[i]), y, Dp(1.7f), Rgba(1, 1, 1, 0.95f * alpha));
    }
}
