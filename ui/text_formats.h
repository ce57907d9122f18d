// The UI kit's 22 numbered DirectWrite text formats and the two text-measuring
// functions. The table rebuilds itself at the first use after the display scale
// changed, so nothing has to be told about a DPI change. UI thread only.
#pragma once

#include <dwrite.h>

#include <array>
#include <cstdint>
#include <string>

constexpr int kTextSlotCount = 22;

enum TextSlotAlign : int { kAlignLeading = 0, kAlignTrailing = 1, kAlignCentre = 2 };

struct TextSlotSpec {
    float sizeDip;
    int weight;
    int align;  // TextSlotAlign
    bool wrapped;
};

// Line spacing of a wrapped slot, in pixels at the given display scale.
struct WrappedSpacing {
    float lineSpacing;
    float baseline;
};
WrappedSpacing WrappedLineSpacing(float sizeDip, float scale);

// Builds the table when it is empty or was built at another display scale.
void EnsureTextFormats();
// (Re)creates one slot; used by EnsureTextFormats. False when creation failed.
bool CreateTextFormatSlot(int slot, float sizeDip, int weight, int align, bool wrapped);
// The slot's format, not add-referenced; null for a slot out of range or one
// that could not be created. Never hold it across a scale change.
IDWriteTextFormat* GetTextFormat(int slot);
// Width in pixels of the text on one line, trailing white space included; 0
// when no layout can be made.
float MeasureSlotTextWidth(const std::wstring& text, int slot);
// The same for any format; 0 for a null format.
float MeasureTextWidth(const std::wstring& text, IDWriteTextFormat* format);
// Height in pixels of the text laid out at width; Dp(20) when no layout can be made.
float MeasureSlotTextHeight(const std::wstring& text, int slot, float width);
// The metrics of the text laid out in the format within width x height, with
// `wrapping` when given (else the format's own); false when no layout can be made.
bool LayoutTextMetrics(const std::wstring& text, IDWriteTextFormat* format, float width, float height,
                       DWRITE_TEXT_METRICS& metrics, const DWRITE_WORD_WRAPPING* wrapping = nullptr);
// Releases every slot (process exit, or a test that swaps the factory).
void ReleaseTextFormats();
// Advances whenever a slot's format is made anew or released. A new format may
// come back at a freed one's address with another font or size, so whatever
// keeps answers about a slot's text keys them on this, never on the address.
uint32_t TextFormatGeneration();
