/*
 * Keeps one process-wide table of 22 DirectWrite text formats, built from the constant slot specs,
 * with the helpers that measure text in them. GetTextFormat calls EnsureTextFormats first, and
 * that rebuilds every slot through CreateTextFormatSlot when the table is empty, the display scale
 * has changed or the host's factory is a different one. The generation counter advances on each
 * slot creation and on release, so a cache of measurements can spot answers made with an older
 * format. Measuring goes through LayoutTextMetrics, which lays the text out in a temporary layout
 * and reads its metrics.
 */
#include "ui/text_formats.h"

#include <dwrite_2.h>
#include <wrl/client.h>

#include "i18n/ui_font.h"
#include "ui/draw.h"
#include "ui/font_fallback.h"

using Microsoft::WRL::ComPtr;

namespace {

// Indexed by slot number, which is what callers pass: size in DIPs, DirectWrite weight,
// TextSlotAlign, and whether the slot wraps.
constexpr std::array<TextSlotSpec, kTextSlotCount> kSlots{{
    {24, 700, kAlignLeading, false},   // 0 card and overlay titles
    {17, 600, kAlignLeading, false},   // 1
    {14, 400, kAlignLeading, false},   // 2 row labels, menu items
    {14, 600, kAlignLeading, false},   // 3
    {12, 400, kAlignLeading, false},   // 4 key caps
    {12, 600, kAlignLeading, false},   // 5 section titles
    {13, 600, kAlignCentre, false},    // 6 button labels
    {12, 400, kAlignTrailing, false},  // 7 footer hint
    {14, 400, kAlignTrailing, false},  // 8
    {14, 400, kAlignCentre, false},    // 9
    {14, 600, kAlignCentre, false},    // 10
    {24, 700, kAlignCentre, false},    // 11
    {14, 400, kAlignLeading, true},    // 12 card body
    {14, 400, kAlignCentre, true},     // 13 body of the centred message
    {17, 600, kAlignCentre, false},    // 14 title of the centred message
    {19, 700, kAlignLeading, false},   // 15
    {13, 400, kAlignLeading, false},   // 16
    {14, 400, kAlignTrailing, false},  // 17 menu shortcut hints
    {13, 600, kAlignLeading, false},   // 18
    {11, 400, kAlignLeading, false},   // 19
    {11, 400, kAlignTrailing, false},  // 20
    {11, 600, kAlignCentre, false},    // 21
}};

// Scale and factory record what the formats were built for; a scale of 0 means the table must be
// built before use.
struct SlotTable {
    std::array<ComPtr<IDWriteTextFormat>, kTextSlotCount> formats;
    float scale = 0;
    IDWriteFactory* factory = nullptr;  // the factory the formats came from
    uint32_t generation = 0;
};

SlotTable& Slots() {
    static SlotTable table;
    return table;
}

// Any value other than trailing or centre falls back to leading.
DWRITE_TEXT_ALIGNMENT ToTextAlignment(int align) {
    switch (align) {
        case kAlignTrailing: return DWRITE_TEXT_ALIGNMENT_TRAILING;
        case kAlignCentre: return DWRITE_TEXT_ALIGNMENT_CENTER;
        default: return DWRITE_TEXT_ALIGNMENT_LEADING;
    }
}

}  // namespace

WrappedSpacing WrappedLineSpacing(float sizeDip, float scale) {
    return {sizeDip * 1.6f * scale, sizeDip * 1.25f * scale};
}

void EnsureTextFormats() {
    SlotTable& table = Slots();
    const UiHost host = CurrentUiHost();
    // Slot 0 alone stands for a built table, so if slot 0 failed, the next call tries every slot
    // again.
    if (table.scale == host.scale && table.formats[0] && table.factory == host.dwriteFactory) return;
    // Recorded before the loop; each CreateTextFormatSlot reads the host itself, not these fields.
    table.scale = host.scale;
    table.factory = host.dwriteFactory;
    for (int slot = 0; slot < kTextSlotCount; ++slot) {
        const TextSlotSpec& row = kSlots[static_cast<size_t>(slot)];
        CreateTextFormatSlot(slot, row.sizeDip, row.weight, row.align, row.wrapped);
    }
}

bool CreateTextFormatSlot(int slot, float sizeDip, int weight, int align, bool wrapped) {
    // An out-of-range slot is refused without touching the generation.
    if (slot < 0 || slot >= kTextSlotCount) return false;
    ComPtr<IDWriteTextFormat>& format = Slots().formats[static_cast<size_t>(slot)];
    // The old format is dropped and the generation advanced before anything can fail, so a failed
    // rebuild leaves the slot null and cached answers from the old format are dropped too.
    format.Reset();
    ++Slots().generation;
    IDWriteFactory* factory = CurrentUiHost().dwriteFactory;
    if (!factory) return false;
    // The UI face, or an installed stand-in where it is missing (DirectWrite
    // would otherwise draw nothing at all on such a system).
    static std::wstring family;
    // The family is resolved once per factory and face, not once for each of the 22 slots in a
    // rebuild.
    static IDWriteFactory* familyFactory = nullptr;
    static std::wstring familyFace;
    const std::wstring face = UiFontFace();
    if (familyFactory != factory || familyFace != face) {
        family = ResolveUiFamily(factory, face);
        familyFactory = factory;
        familyFace = face;
    }
    // The size is passed through Dp, so the format's font size is in pixels at the current scale,
    // matching the pixel measurements callers make.
    HRESULT hr = factory->CreateTextFormat(family.c_str(), nullptr, static_cast<DWRITE_FONT_WEIGHT>(weight),
                                           DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, Dp(sizeDip),
                                           UiLocaleName(), &format);
    if (FAILED(hr) || !format) {
        format.Reset();
        return false;
    }
    format->SetTextAlignment(ToTextAlignment(align));
    // Wrapped slots sit at the top and wrap with uniform spacing; single-line slots are centred
    // vertically, never wrap, and are cut at a character with no ellipsis sign.
    if (wrapped) {
        WrappedSpacing spacing = WrappedLineSpacing(sizeDip, CurrentUiHost().scale);
        format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
        format->SetWordWrapping(DWRITE_WORD_WRAPPING_WRAP);
        format->SetLineSpacing(DWRITE_LINE_SPACING_METHOD_UNIFORM, spacing.lineSpacing, spacing.baseline);
    } else {
        format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
        format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
        DWRITE_TRIMMING trimming{DWRITE_TRIMMING_GRANULARITY_CHARACTER, 0, 0};
        format->SetTrimming(&trimming, nullptr);
    }
    // The program's fallback can only be set through IDWriteTextFormat1; without it the format
    // keeps DirectWrite's own fallback.
    if (ComPtr<IDWriteFontFallback> fallback = ProgramFontFallback(factory)) {
        ComPtr<IDWriteTextFormat1> format1;
        if (SUCCEEDED(format.As(&format1))) format1->SetFontFallback(fallback.Get());
    }
    return true;
}

IDWriteTextFormat* GetTextFormat(int slot) {
    if (slot < 0 || slot >= kTextSlotCount) return nullptr;
    EnsureTextFormats();
    return Slots().formats[static_cast<size_t>(slot)].Get();
}

float MeasureSlotTextWidth(const std::wstring& text, int slot) { return MeasureTextWidth(text, GetTextFormat(slot)); }

bool LayoutTextMetrics(const std::wstring& text, IDWriteTextFormat* format, float width, float height,
                       DWRITE_TEXT_METRICS& metrics, const DWRITE_WORD_WRAPPING* wrapping) {
    IDWriteFactory* factory = CurrentUiHost().dwriteFactory;
    if (!format || !factory) return false;
    ComPtr<IDWriteTextLayout> layout;
    if (FAILED(factory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format, width, height,
                                         &layout)))
        return false;
    // The override goes on this layout only, leaving the shared format unchanged.
    if (wrapping) layout->SetWordWrapping(*wrapping);
    return SUCCEEDED(layout->GetMetrics(&metrics));
}

float MeasureTextWidth(const std::wstring& text, IDWriteTextFormat* format) {
    DWRITE_TEXT_METRICS metrics{};
    // A 10000-pixel box leaves room for one line of any UI text; a null format gives 0 because
    // LayoutTextMetrics fails.
    return LayoutTextMetrics(text, format, 10000, 100, metrics) ? metrics.widthIncludingTrailingWhitespace : 0;
}

float MeasureSlotTextHeight(const std::wstring& text, int slot, float width) {
    DWRITE_TEXT_METRICS metrics{};
    return LayoutTextMetrics(text, GetTextFormat(slot), width, 10000, metrics) ? metrics.height : Dp(20);
}

// Scale 0 and a null factory make the next GetTextFormat rebuild the whole table.
void ReleaseTextFormats() {
    SlotTable& table = Slots();
    for (auto& format : table.formats) format.Reset();
    table.scale = 0;
    table.factory = nullptr;
    ++table.generation;
}

uint32_t TextFormatGeneration() { return Slots().generation; }
