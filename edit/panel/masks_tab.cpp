// The local tab's panel content: the two add buttons, the list of masks, and
// for the selected mask its amount rows, the feather and invert rows of a
// radial gradient, the delete button and a hint. Every control registers its
// hit region while it is drawn.
#include <windows.h>
#include <dwrite.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "ui/draw.h"
#include "ui/text_formats.h"
#include "edit/panel/adjust_tab.h"
#include "edit/panel/edit_session.h"
#include "edit/panel/edit_tools.h"
#include "edit/panel/mask_geometry.h"
#include "edit/panel/panel_text_boxes.h"
#include "ui/text_fit.h"

namespace {

constexpr int kAddLinear = 800, kAddRadial = 801, kDeleteMask = 802, kInvertMask = 803;
constexpr int kSelectMaskBase = kDragMasks, kMaskSliderBase = kDragMaskSliders;

const wchar_t* const kRowLabels[9] = {L"曝光", L"对比度", L"高光", L"阴影", L"色温",
                                      L"色调", L"饱和度", L"锐化", L"羽化"};
constexpr int kTintRow = 5;

// The tint row reads as the white balance's tint in the adjust tab, not the
// tone that 色调 means elsewhere.
const wchar_t* RowLabel(int row) {
    return row == kTintRow ? TrCtx(L"tint", kRowLabels[row]) : Tr(kRowLabels[row]);
}

void Fill(const D2D1_RECT_F& r, float radius, const D2D1_COLOR_F& color) {
    const UiSurface ui = CurrentUiSurface();
    if (!ui.target || !ui.uiBrush) return;
    ui.uiBrush->SetColor(color);
    if (radius > 0) ui.target->FillRoundedRectangle(D2D1::RoundedRect(r, radius, radius), ui.uiBrush);
    else ui.target->FillRectangle(r, ui.uiBrush);
}

void FillDisc(float x, float y, float radius, const D2D1_COLOR_F& color) {
    const UiSurface ui = CurrentUiSurface();
    if (!ui.target || !ui.uiBrush) return;
    ui.uiBrush->SetColor(color);
    ui.target->FillEllipse(D2D1::Ellipse(D2D1::Point2F(x, y), radius, radius), ui.uiBrush);
}

// Slot 4 is a one-line format; a help text is wrapped in it for this one draw,
// in a box as high as its lines need and at least `minHeight`. Returns the
// height used.
float DrawWrappedHelp(const std::wstring& text, float left, float right, float top, float minHeight, float opacity) {
    const TextNeed need = MeasureTextNeed(text, 4, right - left);
    const float height = std::max(minHeight, std::ceil(need.height));
    IDWriteTextFormat* format = GetTextFormat(4);
    if (!format) return height;
    const DWRITE_WORD_WRAPPING saved = format->GetWordWrapping();
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_WRAP);
    DrawTextLine(text, format, D2D1::RectF(left, top, right, top + height), opacity, White(1));
    format->SetWordWrapping(saved);
    return height;
}

void DrawMaskSliderRow(const LocalMask& mask, int row, const D2D1_RECT_F& rect, float labelColumn, float o) {
    float min = 0, max = 1;
    MaskRowRange(row, min, max);
    const float value = MaskRowValue(mask, row);
    DrawTextInRect(RowLabel(row), 19, D2D1::RectF(rect.left, rect.top, rect.left + labelColumn, rect.bottom),
                   0.6f * o, White(1));
    const float x0 = rect.left + labelColumn, x1 = rect.right - Dp(34) - Dp(8);
    const float cy = (rect.top + rect.bottom) / 2;
    Fill(D2D1::RectF(x0, cy - Dp(1.5f), x1, cy + Dp(1.5f)), Dp(1.5f), White(0.15f * o));
    const float knob = x0 + (std::clamp(value, min, max) - min) / (max - min) * (x1 - x0);
    const float zero = min < 0 ? (x0 + x1) / 2 : x0;
    if (std::abs(knob - zero) > 0.5f) {
        Fill(D2D1::RectF(std::min(knob, zero), cy - Dp(1.5f), std::max(knob, zero), cy + Dp(1.5f)), 0,
             D2D1::ColorF(0.04f, 0.52f, 1.0f, o));
    }
    const float radius = Dp(6) + Dp(1) * EasedHover(kMaskSliderBase + row);
    FillDisc(knob, cy + Dp(0.8f), radius + Dp(0.5f), D2D1::ColorF(0, 0, 0, 0.35f * o));
    FillDisc(knob, cy, radius, White(o));
    const bool atZero = std::abs(value) < 0.005f;
    DrawTextInRect(MaskRowText(row, value), 20, D2D1::RectF(rect.right - Dp(34), rect.top, rect.right, rect.bottom),
                   (atZero ? 0.45f : 0.9f) * o, White(1));
    RegisterHitRegion(kMaskSliderBase + row, rect, true, D2D1::RectF(x0, rect.top, x1, rect.bottom));
}

}  // namespace

float DrawMasksTab(float left, float right, float top, float d) {
    EditSession& s = TheEditSession();
    const int count = static_cast<int>(s.working.masks.size());
    s.selectedMask = std::min(s.selectedMask, count - 1);
    const float width = right - left;
    const float half = (width - Dp(8)) / 2;

    // The two add buttons share the row while both labels fit half of it;
    // a longer translation gives each the full width, one under the other.
    const bool shared = !TextBoxOverflows(kAddLinearHalf) && !TextBoxOverflows(kAddRadialHalf);
    const D2D1_RECT_F addLinear{left, top, shared ? left + half : right, top + Dp(32)};
    const float radialTop = shared ? top : top + Dp(40);
    const D2D1_RECT_F addRadial{shared ? right - half : left, radialTop, right, radialTop + Dp(32)};
    DrawButton(addLinear, TextBoxText(kAddLinearFull), s.addMode == 1, EasedHover(kAddLinear) > 0.5f, d, true);
    RegisterHitRegion(kAddLinear, addLinear, true);
    DrawButton(addRadial, TextBoxText(kAddRadialFull), s.addMode == 2, EasedHover(kAddRadial) > 0.5f, d, true);
    RegisterHitRegion(kAddRadial, addRadial, true);
    float y = addRadial.bottom + Dp(10);
    if (s.addMode != 0) {
        DrawTextInRect(TextBoxText(kMaskArmedHint), 4, D2D1::RectF(left, y, right, y + Dp(20)), 0.7f * d, White(1));
        y += Dp(26);
    }
    if (count == 0) {
        // 60 high in every language whose help takes three lines.
        y += DrawWrappedHelp(TextBoxText(kMaskEmptyHelp), left, right, y, Dp(60), 0.45f * d);
        return y - top;
    }

    for (int i = 0; i < count; ++i) {
        const D2D1_RECT_F row{left, y, right, y + Dp(28)};
        const bool selected = i == s.selectedMask;
        const float hover = EasedHover(kSelectMaskBase + i);
        if (selected) Fill(row, Dp(6), White(0.1f * d));
        else if (hover > 0) Fill(row, Dp(6), White(0.05f * hover * d));
        const std::wstring label =
            TrF(s.working.masks[i].kind == 1 ? L"线性渐变 {0}" : L"径向渐变 {0}", i + 1);
        DrawTextInRect(label, 18, D2D1::RectF(left + Dp(10), row.top, right - Dp(8), row.bottom),
                       selected ? d : 0.75f * d, White(1));
        RegisterHitRegion(kSelectMaskBase + i, row, true);
        y = row.bottom + (i + 1 < count ? Dp(2) : 0);
    }
    if (s.selectedMask < 0) return y + Dp(12) - top;

    const LocalMask& mask = s.working.masks[s.selectedMask];
    y += Dp(12);
    Fill(D2D1::RectF(left, y, right, y + Dp(1)), 0, White(0.06f * d));
    y += Dp(10);
    // The adjust tab's label column (measured once per scale and language), so amounts line up with it.
    const float labelColumn = SliderLabelColumnWidth();
    const int rows = mask.kind == 2 ? 9 : 8;
    for (int row = 0; row < rows; ++row) {
        DrawMaskSliderRow(mask, row, D2D1::RectF(left, y, right, y + Dp(24)), labelColumn, d);
        y += Dp(24);
    }
    if (mask.kind == 2) {
        y += Dp(6);
        const D2D1_RECT_F invertRow{left, y, right, y + Dp(26)};
        const float cy = y + Dp(13);
        DrawCheckIndicator(D2D1::RectF(left, cy - Dp(8), left + Dp(16), cy + Dp(8)), mask.invert, d, false);
        DrawTextInRect(TextBoxText(kMaskInvert), 19, D2D1::RectF(left + Dp(24), y, right, invertRow.bottom), 0.8f * d,
                       White(1));
        RegisterHitRegion(kInvertMask, invertRow, true);
        y = invertRow.bottom;
    }
    y += Dp(12);
    const D2D1_RECT_F remove{left, y, right, y + Dp(32)};
    DrawButton(remove, TextBoxText(kMaskDelete), false, EasedHover(kDeleteMask) > 0.5f, d, true);
    RegisterHitRegion(kDeleteMask, remove, true);
    y = remove.bottom + Dp(12);
    y += DrawWrappedHelp(TextBoxText(kMaskHint), left, right, y, Dp(20), 0.45f * d);
    return y + Dp(8) - top;
}
