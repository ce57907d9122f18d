// The crop tab's controls in the panel: the aspect presets, landscape and
// portrait, the straighten ruler with its readout, rotate, flip, reset and
// the two hints. Every button registers its hit region while it is drawn.
#include <algorithm>
#include <cmath>
#include <string>

#include "i18n/translate.h"
#include "ui/draw.h"
#include "ui/text_fit.h"
#include "edit/engine/crop_rules.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_tools.h"
#include "edit/panel/panel_text_boxes.h"
#include "edit/panel/straighten_ruler.h"

namespace {

// The colour of the ruler's centre needle.
constexpr D2D1_COLOR_F kAccent{0.04f, 0.52f, 1.0f, 1.0f};

// A disabled button is drawn but registers no region, so it cannot be pressed; it looks hovered
// past an eased hover of 0.5.
void DrawToolButton(int code, const D2D1_RECT_F& rect, const std::wstring& label, bool selected, float opacity,
                    bool enabled, bool clipped) {
    DrawButton(rect, label, selected, EasedHover(code) > 0.5f, opacity, enabled);
    if (enabled) RegisterHitRegion(code, rect, clipped);
}

void DrawStraightenRuler(const D2D1_RECT_F& r, float opacity) {
    const UiSurface surface = CurrentUiSurface();
    ID2D1RenderTarget* target = surface.target;
    ID2D1SolidColorBrush* brush = surface.uiBrush;
    if (!target || !brush) return;
    const float hover = EasedHover(kDragStraighten);
    // The ruler's background brightens as it is hovered.
    brush->SetColor(White((0.06f + 0.03f * hover) * opacity));
    target->FillRoundedRectangle(D2D1::RoundedRect(r, Dp(8), Dp(8)), brush);
    // The 6 dp inset keeps the marks off the rounded ends.
    target->PushAxisAlignedClip(D2D1::RectF(r.left + Dp(6), r.top, r.right - Dp(6), r.bottom),
                                D2D1_ANTIALIAS_MODE_ALIASED);
    // Kept measurements: the ruler repaints on every frame of a drag.
    const RulerLayout layout =
        LayOutStraightenRuler(r, TheEditSession().working.straight, Dp(1),
                              [](int degrees) { return MeasureTextNeed(std::to_wstring(degrees), 6).width; });
    for (const RulerMark& mark : layout.marks) {
        const float x = mark.x;
        brush->SetColor(White((mark.major ? 0.7f : 0.35f) * opacity));
        // Major marks are 12 dp tall and minor ones 6 dp, with labels 20 dp below the ruler's top.
        target->FillRectangle(
            D2D1::RectF(x - Dp(0.5f), r.top + Dp(6), x + Dp(0.5f), r.top + Dp(6) + Dp(mark.major ? 12 : 6)), brush);
        if (mark.labelled) {
            DrawTextInRect(std::to_wstring(mark.degrees), 6,
                           D2D1::RectF(x - Dp(20), r.top + Dp(20), x + Dp(20), r.bottom - Dp(2)), 0.5f * opacity,
                           White(1));
        }
    }
    target->PopAxisAlignedClip();
    const float xc = (r.left + r.right) / 2;
    brush->SetColor(D2D1::ColorF(kAccent.r, kAccent.g, kAccent.b, opacity));
    // The needle is drawn after the clip is popped, so it stays fixed in the centre above the
    // marks.
    target->FillRectangle(D2D1::RectF(xc - Dp(1), r.top + Dp(3), xc + Dp(1), layout.needleBottom), brush);
    // The whole ruler is a single drag region.
    RegisterHitRegion(kDragStraighten, r, true);
}

}  // namespace

float DrawCropTab(float left, float right, float top, float u) {
    const Recipe& recipe = TheEditSession().working;
    const float g = Dp(8), wt = right - left;
    DrawTextInRect(TextBoxText(kCropAspectTitle), 5, D2D1::RectF(left, top, right, top + Dp(24)), 0.55f * u, White(1));

    // The first three presets are words, in the text-box table; the ratios need no translation.
    static const wchar_t* const kAspects[] = {nullptr, nullptr, nullptr, L"16:9", L"4:3", L"3:2"};
    // Three cells to a row with two gaps between them; i % 3 gives the column and i / 3 the row.
    const float cell = (wt - 2 * g) / 3;
    for (int i = 0; i < 6; ++i) {
        const float x = left + (i % 3) * (cell + g), y = top + Dp(28) + (i / 3) * (Dp(32) + g);
        const std::wstring label = i < 3 ? TextBoxText(kCropAspects[i]) : std::wstring(Tr(kAspects[i]));
        DrawToolButton(400 + i, D2D1::RectF(x, y, x + cell, y + Dp(32)), label, recipe.aspect == i, u, true,
                       true);
    }

    const float half = (wt - g) / 2;
    // Landscape and portrait apply only to aspect 1 and aspects from 3 on; for the other aspects
    // both buttons are disabled.
    const bool oriented = recipe.aspect == 1 || recipe.aspect >= 3;
    const float yo = top + Dp(108);
    DrawToolButton(420, D2D1::RectF(left, yo, left + half, yo + Dp(32)), TextBoxText(kCropLandscape), oriented && !recipe.portrait, u,
                   oriented, true);
    DrawToolButton(421, D2D1::RectF(right - half, yo, right, yo + Dp(32)), TextBoxText(kCropPortrait), oriented && recipe.portrait, u,
                   oriented, true);

    const float ys = top + Dp(162);
    const D2D1_RECT_F titleRow = D2D1::RectF(left, ys, right, ys + Dp(24));
    DrawTextInRect(TextBoxText(kCropStraightenTitle), 5, titleRow, 0.55f * u, White(1));
    DrawTextInRect(StraightenReadout(recipe.straight), 7, titleRow, 0.85f * u, White(1));

    const float yr = ys + Dp(28);
    DrawStraightenRuler(D2D1::RectF(left, yr, right, yr + Dp(46)), u);

    const float yb = yr + Dp(46) + Dp(22);
    DrawToolButton(431, D2D1::RectF(left, yb, left + half, yb + Dp(34)), TextBoxText(kCropRotate), false, u, true, true);
    DrawToolButton(432, D2D1::RectF(right - half, yb, right, yb + Dp(34)), TextBoxText(kCropFlip), false, u, true, true);

    const float yreset = yb + Dp(34) + g;
    // Reset is enabled only when the recipe has some geometry.
    DrawToolButton(433, D2D1::RectF(left, yreset, right, yreset + Dp(34)), TextBoxText(kCropReset), false, u,
                   recipe.HasGeometry(), true);

    const float yh = yreset + Dp(34) + Dp(18);
    DrawTextInRect(TextBoxText(kCropDragHint), 4, D2D1::RectF(left, yh, right, yh + Dp(20)), 0.45f * u,
                   White(1));
    DrawTextInRect(TextBoxText(kCropDialHint), 4, D2D1::RectF(left, yh + Dp(20), right, yh + Dp(40)), 0.45f * u,
                   White(1));
    // Returns the tab's height, with 16 dp below the second hint.
    return yh + Dp(40) + Dp(16) - top;
}
