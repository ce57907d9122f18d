// The adjust tab's painting and its section switches and Auto buttons. A
// section folds by animating the height its further rows (or the curve
// editor) take; what the fold hides is clipped away, and so are the hit
// regions under it, so a half-folded row reacts only where it can be seen.
#include "edit/panel/adjust_tab.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "i18n/translate.h"
#include "ui/draw.h"
#include "ui/text_formats.h"
#include "base/easing.h"
#include "edit/engine/auto_adjust.h"
#include "edit/engine/slider_catalogue.h"
#include "edit/panel/edit_input.h"
#include "edit/panel/edit_tools.h"
#include "edit/panel/panel_painter.h"
#include "edit/panel/panel_text_boxes.h"
#include "viewer/app_state.h"

namespace {

// With no edits yet, this section's switch turns on by setting its main slider to 1 instead of
// running Auto.
constexpr int kBwSection = 2;
// Sections 0 to 4 draw a switch chip; SectionSwitchPress and AutoPress ignore any index from here
// on.
constexpr int kSwitchSections = 5;

// The accent blue at a given opacity, which fills the span from zero to the thumb.
D2D1_COLOR_F Accent(float alpha) { return {kAccentBlue.r, kAccentBlue.g, kAccentBlue.b, alpha}; }

// Draws rows (or the curve editor) that take `full` pixels when open, `shown`
// of them now: whole, inside a clip with the regions under it trimmed, or not
// at all.
template <class Draw>
void DrawFolding(float x0, float x1, float top, float full, float shown, float margin, Draw draw) {
    // Below half a pixel open, nothing is drawn and no region is registered, so a folded section
    // cannot be hit.
    if (shown <= 0.5f) return;
    std::vector<HitRegion>& regions = TheEditSession().regions;
    // Taken before drawing, so that only the regions the callback appends are trimmed and the
    // section header's are left alone.
    const size_t first = regions.size();
    // Within half a pixel of full height the rows draw unclipped, so a settled open section needs
    // no clip.
    const bool clipped = shown < full - 0.5f;
    const PanelPainter p = CurrentPanelPainter();
    // The clip is widened sideways by margin; only its bottom edge is the fold, so thumbs and
    // shadows past the row edges stay whole.
    if (clipped && p.target)
        p.target->PushAxisAlignedClip(D2D1::RectF(x0 - margin, top, x1 + margin, top + shown),
                                      D2D1_ANTIALIAS_MODE_ALIASED);
    draw();
    if (clipped && p.target) p.target->PopAxisAlignedClip();
    // Trimming also runs without a render target, so hit testing follows the fold even when
    // nothing was painted.
    if (clipped) TrimRegionsToClip(regions, first, top + shown);
}

// The curve section always folds, while a slider section folds only when it has sliders beyond its
// main row.
bool HasFoldingContent(int section) { return section == kCurveSection || !SectionSliders(section).empty(); }

}  // namespace

bool IsAngleSlider(int slider) { return slider == 20 || slider == 22 || slider == 28 || slider == 33; }

// For example, a LUT amount of 0.8 gives "80%", an angle of 45.4 gives "45°", and -0.004 on
// another slider is dimmed and printed as 0.0, so it reads "0.00" and not "-0.00".
SliderValueLabel SliderValueText(int slider, float value) {
    SliderValueLabel label;
    label.dim = std::fabs(value) < 0.005f;
    wchar_t buffer[32];
    if (slider == kLutAmountSlider) {
        swprintf(buffer, 32, L"%.0f%%", 100.0 * value);
    } else if (IsAngleSlider(slider)) {
        swprintf(buffer, 32, L"%.0f\u00B0", static_cast<double>(value));
    } else {
        swprintf(buffer, 32, L"%.2f", label.dim ? 0.0 : static_cast<double>(value));
    }
    label.text = buffer;
    return label;
}

// For example, at scale 1 a widest label of 50 gives 56, while one of 20 gives the floor of 38.
float LabelColumnFor(float widestLabel, float scale) { return std::max(widestLabel + 6 * scale, 38 * scale); }

// remove_if keeps the surviving regions in order. With clipBottom 100, a region from 90 to 114 is
// cut to end at 100, and one starting at 100 is removed; aux is cut too, so a track span cannot
// reach below the fold.
void TrimRegionsToClip(std::vector<HitRegion>& regions, size_t from, float clipBottom) {
    if (from >= regions.size()) return;
    const auto gone = std::remove_if(regions.begin() + static_cast<std::ptrdiff_t>(from), regions.end(),
                                     [clipBottom](const HitRegion& r) { return r.rect.top >= clipBottom; });
    regions.erase(gone, regions.end());
    for (size_t i = from; i < regions.size(); ++i) {
        regions[i].rect.bottom = std::min(regions[i].rect.bottom, clipBottom);
        regions[i].aux.bottom = std::min(regions[i].aux.bottom, clipBottom);
    }
}

// The statics are shared by every row and are touched only on the UI thread.
float SliderLabelColumnWidth() {
    // The labels are measured again only when the scale or the language (and
    // with it the translated label texts) changed.
    static float cachedScale = 0;
    static const wchar_t* cachedFirstLabel = nullptr;
    static float cachedWidth = 0;
    const float scale = Dp(1);
    const wchar_t* firstLabel = SliderLabel(0);
    // The cached width is 0 before the first call, so the first call always measures.
    if (scale != cachedScale || firstLabel != cachedFirstLabel || cachedWidth <= 0) {
        float widest = 0;
        // Measured with the same text slot, 19, that DrawSliderRow draws labels in.
        for (int k = 0; k < kSliderCount; ++k) widest = std::max(widest, MeasureSlotTextWidth(SliderLabel(k), 19));
        cachedWidth = LabelColumnFor(widest, scale);
        cachedScale = scale;
        cachedFirstLabel = firstLabel;
    }
    return cachedWidth;
}

void DrawSectionChevron(D2D1_POINT_2F c, bool expanded, float alpha) {
    const PanelPainter p = CurrentPanelPainter();
    if (!p.Ok()) return;
    const float arm = Dp(3.5f), half = arm / 2;
    p.brush->SetColor(White(0.6f * alpha));
    D2D1_POINT_2F a, b, e;
    // Expanded draws a V with its point below the centre; folded turns it to point right, with
    // each arm 3.5 dp long.
    if (expanded) {
        a = D2D1::Point2F(c.x - arm, c.y - half);
        b = D2D1::Point2F(c.x, c.y + half);
        e = D2D1::Point2F(c.x + arm, c.y - half);
    } else {
        a = D2D1::Point2F(c.x - half, c.y - arm);
        b = D2D1::Point2F(c.x + half, c.y);
        e = D2D1::Point2F(c.x - half, c.y + arm);
    }
    p.target->DrawLine(a, b, p.brush, Dp(1.5f));
    p.target->DrawLine(b, e, p.brush, Dp(1.5f));
}

void DrawSliderRow(int k, const D2D1_RECT_F& row, const wchar_t* label, float alpha, bool disabled) {
    const EditSession& s = TheEditSession();
    const PanelPainter p = CurrentPanelPainter();
    float min = 0, max = 1;
    SliderRange(k, min, max);
    // The LUT amount lives outside the slider array; any other id is clamped into the array before
    // it is read.
    const float value = k == kLutAmountSlider ? s.working.lutamt : s.working.sliders[std::clamp(k, 0, kSliderCount - 1)];
    // Angle sliders get a wider value column for the degree sign.
    const float valueColumn = Dp(IsAngleSlider(k) ? 44.0f : 34.0f);
    // Rows without a label (the main rows of sections 0 to 2) start their track 2 dp from the
    // left.
    const float labelColumn = label ? SliderLabelColumnWidth() : Dp(2);
    const float dim = disabled ? 0.45f : 1.0f;
    if (label)
        DrawTextInRect(label, 19, D2D1::RectF(row.left, row.top, row.left + labelColumn, row.bottom), 0.6f * alpha,
                       White(1));
    const float trackLeft = row.left + labelColumn;
    const float valueLeft = row.right - valueColumn;
    const float trackRight = valueLeft - Dp(8);
    const float cy = (row.top + row.bottom) / 2;
    if (p.Ok()) {
        const float t = Dp(1.5f);
        p.FillRounded(D2D1::RectF(trackLeft, cy - t, trackRight, cy + t), t, White(0.15f * alpha * dim));
        const float span = trackRight - trackLeft;
        // For example, with min -1, max 1 and value 0.5, f is 0.75 and zeroX sits mid-track, so
        // the fill runs from the middle to three quarters. When min is not negative, the fill
        // starts at the track's left end, and an empty range puts the thumb there too.
        const float f = max > min ? (value - min) / (max - min) : 0;
        const float thumbX = trackLeft + f * span;
        const float zeroX = trackLeft + span * (min < 0 && max > min ? -min / (max - min) : 0);
        // A fill under half a pixel wide is skipped.
        if (std::fabs(thumbX - zeroX) > 0.5f) {
            p.brush->SetColor(Accent(alpha * dim));
            p.target->FillRectangle(D2D1::RectF(std::min(thumbX, zeroX), cy - t, std::max(thumbX, zeroX), cy + t),
                                    p.brush);
        }
        // The thumb grows by up to 1 dp as its region, 200 + k, is hovered; the shadow is 0.5 dp
        // larger and 0.8 dp lower.
        const float r = Dp(6) + Dp(1) * EasedHover(200 + k);
        p.FillCircle(thumbX, cy + Dp(0.8f), r + Dp(0.5f), D2D1::ColorF(0, 0, 0, 0.35f * alpha));
        p.FillCircle(thumbX, cy, r, White(disabled ? 0.7f * alpha : alpha));
    }
    const SliderValueLabel text = SliderValueText(k, value);
    DrawTextInRect(text.text, 20, D2D1::RectF(valueLeft, row.top, row.right, row.bottom),
                   (text.dim ? 0.45f : 0.9f) * alpha, White(1));
    // Both the whole row and the track span are registered, so a fold trims both.
    RegisterHitRegion(200 + k, row, true, D2D1::RectF(trackLeft, row.top, trackRight, row.bottom));
}

// Returns the height used. With its content fully folded, a slider section takes 28 dp of header,
// 24 of main row and 6 of gap, plus 7 more before the next section.
float DrawAdjustTab(float x0, float x1, float y0, float alpha) {
    EditSession& s = TheEditSession();
    const PanelPainter p = CurrentPanelPainter();
    float y = y0;
    for (int i = 0; i < kSectionCount; ++i) {
        const float cy = y + Dp(14);
        float autoW = 0;
        D2D1_RECT_F autoRect{};
        if (SectionHasAuto(i)) {
            const std::wstring autoText = TextBoxText(kAutoChip);
            autoW = MeasureSlotTextWidth(autoText, 21) + Dp(16);
            // The Auto chip is right-aligned, as wide as its text plus 16 dp, and 18 dp tall
            // around the header's centre line.
            autoRect = D2D1::RectF(x1 - autoW, cy - Dp(9), x1, cy + Dp(9));
            if (p.Ok())
                p.FillRounded(autoRect, Dp(5), White((0.10f + 0.06f * EasedHover(140 + i)) * alpha));
            DrawTextInRect(autoText, 21, autoRect, 0.9f * alpha, White(1));
        }
        const bool folds = HasFoldingContent(i);
        if (folds) DrawSectionChevron(D2D1::Point2F(x0 + Dp(26), cy), s.sectionExpanded[i], alpha);
        DrawTextInRect(SectionLabel(i), 18, D2D1::RectF(x0 + Dp(36), y, x1 - autoW - Dp(8), y + Dp(28)), alpha,
                       White(1));
        const bool off = s.working.sectionOff[i];
        if (i < kSwitchSections) {
            const D2D1_RECT_F chip = D2D1::RectF(x0, cy - Dp(7), x0 + Dp(14), cy + Dp(7));
            // The check is lit only when the section has edits and is not switched off.
            DrawCheckIndicator(chip, SectionHasEdits(s.working, i) && !off, alpha, false);
            const float g = Dp(4);
            // The hit area reaches 4 dp past the 14 dp chip on each side.
            RegisterHitRegion(120 + i, D2D1::RectF(chip.left - g, chip.top - g, chip.right + g, chip.bottom + g), true);
        }
        // The fold region stops short of the Auto chip, so pressing Auto does not fold the
        // section.
        if (folds) RegisterHitRegion(100 + i, D2D1::RectF(x0 + Dp(18), y, x1 - autoW - Dp(4), y + Dp(28)), true);
        if (autoW > 0) RegisterHitRegion(140 + i, autoRect, true);
        y += Dp(28);

        const float e = static_cast<float>(EaseInOutCubic(s.sectionOpen[i]));
        if (i == kCurveSection) {
            // The curve editor takes the panel's width plus 32 dp in height.
            const float full = (x1 - x0) + Dp(32);
            const float shown = full * e;
            const float top = y;
            DrawFolding(x0, x1, top, full, shown, Dp(18),
                        [&] { DrawCurveEditor(x0, x1, top + Dp(2), alpha, off); });
            y += shown;
        } else {
            DrawSliderRow(SectionMainSlider(i), D2D1::RectF(x0 + Dp(4), y, x1, y + Dp(24)),
                          i >= 3 ? SliderLabel(SectionMainSlider(i)) : nullptr, alpha, off);
            y += Dp(24);
            const std::vector<int> further = SectionSliders(i);
            const float full = Dp(24) * static_cast<float>(further.size());
            const float shown = full * e;
            const float top = y;
            DrawFolding(x0, x1, top, full, shown, Dp(18), [&] {
                for (size_t j = 0; j < further.size(); ++j) {
                    const float rowTop = top + Dp(24) * static_cast<float>(j);
                    // Rows starting below the open part are skipped; the one cut by the fold is
                    // drawn and then clipped.
                    if (rowTop >= top + shown) break;
                    DrawSliderRow(further[j], D2D1::RectF(x0 + Dp(4), rowTop, x1, rowTop + Dp(24)),
                                  SliderLabel(further[j]), alpha, off);
                }
            });
            y += shown;
        }
        y += Dp(6);
        if (i + 1 < kSectionCount) {
            if (p.Ok()) p.Fill(D2D1::RectF(x0, y, x1, y + 1), White(0.06f * alpha));
            y += Dp(7);
        }
    }
    // 16 dp of bottom margin is added to the height.
    return y - y0 + Dp(16);
}

// Auto reads the histogram and the shown images, then writes into the working recipe.
void AutoSection(int section) {
    EditSession& s = TheEditSession();
    const AppState& app = App();
    AutoSectionFrom(section, s.histogram, s.histogramShown, app.shown.screenImage.get(), app.shown.image.get(),
                    s.working);
}

void SectionSwitchPress(int section) {
    if (section < 0 || section >= kSwitchSections) return;
    EditSession& s = TheEditSession();
    // The snapshot before the change and PushRecipeUndo after it make the press a single undo
    // step.
    TakeUndoSnapshot();
    // A section with edits just flips its off flag; one without edits gets content first and is
    // switched on.
    if (SectionHasEdits(s.working, section)) {
        s.working.sectionOff[section] = !s.working.sectionOff[section];
    } else {
        if (section == kBwSection) s.working.sliders[SectionMainSlider(kBwSection)] = 1.0f;
        else AutoSection(section);
        s.working.sectionOff[section] = false;
    }
    PushRecipeUndo();
    InvalidateMain();
}

// The same single undo step as the switch, without touching the off flag.
void AutoPress(int section) {
    if (section < 0 || section >= kSwitchSections) return;
    TakeUndoSnapshot();
    AutoSection(section);
    PushRecipeUndo();
    InvalidateMain();
}
