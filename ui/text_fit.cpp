#include "ui/text_fit.h"

#include <windows.h>
#include <dwrite.h>

#include <cwctype>
#include <map>
#include <tuple>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "ui/draw.h"
#include "ui/text_formats.h"

std::wstring TextBoxText(const TextBox& box) {
    if (!box.key) return {};
    if (box.count >= 0) return box.arg ? TrN(box.key, box.count, box.arg) : TrN(box.key, box.count);
    if (box.arg) return TrF(box.key, box.arg);
    const wchar_t* text = box.context ? TrCtx(box.context, box.key) : Tr(box.key);
    return text ? std::wstring(text) : std::wstring();
}

namespace {

TextNeed LayOutNeed(const std::wstring& text, IDWriteTextFormat* format, float wrapWidth, bool breakAnywhere) {
    DWRITE_WORD_WRAPPING wrapping = DWRITE_WORD_WRAPPING_NO_WRAP;
    if (wrapWidth > 0) wrapping = breakAnywhere ? DWRITE_WORD_WRAPPING_CHARACTER : DWRITE_WORD_WRAPPING_WRAP;
    DWRITE_TEXT_METRICS metrics{};
    if (!LayoutTextMetrics(text, format, wrapWidth > 0 ? wrapWidth : 100000.0f, 100000.0f, metrics, &wrapping))
        return {};
    // A visible text that takes no room was laid out in no font: it would not show.
    if (!text.empty() && metrics.widthIncludingTrailingWhitespace <= 0) return {};
    // A wrapped line's trailing space hangs past the wrapping width unseen.
    const float used = wrapWidth > 0 ? metrics.width : metrics.widthIncludingTrailingWhitespace;
    return {used, static_cast<int>(metrics.lineCount), metrics.height};
}

}  // namespace

// Painters ask on every frame (the local tab during a slider drag, a toast), so
// each answer is kept for its text, slot and width until any slot's format is
// made anew (another scale, language or font): a new format may sit at a freed
// one's address, so the format itself cannot tell old answers from new ones.
TextNeed MeasureTextNeed(const std::wstring& text, int slot, float wrapWidth, bool breakAnywhere) {
    struct Key {
        std::wstring text;
        int slot;
        float wrapWidth;
        bool breakAnywhere;
        bool operator<(const Key& o) const {
            return std::tie(slot, wrapWidth, breakAnywhere, text) <
                   std::tie(o.slot, o.wrapWidth, o.breakAnywhere, o.text);
        }
    };
    static std::map<Key, TextNeed> known;
    static uint32_t knownGeneration = 0;
    IDWriteTextFormat* format = GetTextFormat(slot);  // first: it may rebuild the formats
    if (!format || !CurrentUiHost().dwriteFactory) return {};
    if (knownGeneration != TextFormatGeneration()) {
        known.clear();
        knownGeneration = TextFormatGeneration();
    }
    Key key{text, slot, wrapWidth, wrapWidth > 0 && breakAnywhere};
    if (const auto it = known.find(key); it != known.end()) return it->second;
    const TextNeed need = LayOutNeed(text, format, wrapWidth, key.breakAnywhere);
    if (known.size() >= 512) known.clear();
    if (need.lines > 0) known.emplace(std::move(key), need);
    return need;
}

namespace {

constexpr wchar_t kZeroWidthSpace = L'\u200B';

// A path is one long word to the line breaker; a zero-width space after each
// separator lets it wrap there without changing what is seen.
std::wstring WithBreaksAfterSeparators(const std::wstring& text) {
    std::wstring shown;
    shown.reserve(text.size() + text.size() / 8);
    for (const wchar_t c : text) {
        shown += c;
        if (c == L'\\' || c == L'/') shown += kZeroWidthSpace;
    }
    return shown;
}

// The first `length` characters, never ending inside a surrogate pair, less
// trailing white space and break opportunities, with the ellipsis after them.
std::wstring ElidedStart(const std::wstring& text, size_t length) {
    if (length > 0 && IS_HIGH_SURROGATE(text[length - 1])) --length;
    while (length > 0 && (iswspace(text[length - 1]) || text[length - 1] == kZeroWidthSpace)) --length;
    return text.substr(0, length) + L"\u2026";
}

bool FitsIn(const TextNeed& need, float wrapWidth, int maxLines) {
    return need.lines >= 1 && need.lines <= maxLines && need.width <= wrapWidth;
}

}  // namespace

WrappedText WrapTextInLines(const std::wstring& text, int slot, float wrapWidth, int maxLines) {
    if (wrapWidth <= 0) return {text, {}};  // no room to wrap in: nothing measured
    std::wstring shown = WithBreaksAfterSeparators(text);
    bool breakAnywhere = false;
    TextNeed need = MeasureTextNeed(shown, slot, wrapWidth);
    // Whole when it fits, and when it cannot be measured (no lines).
    if (need.lines < 1 || FitsIn(need, wrapWidth, maxLines)) return {std::move(shown), need};
    // A line wider than the room holds a run with no place to break. Windows'
    // wrapping breaks inside such a run; DirectWrite under Wine leaves it
    // running past both edges of a centred line. Breaking between any two
    // characters keeps every line within the room on both.
    if (need.width > wrapWidth) {
        breakAnywhere = true;
        need = MeasureTextNeed(shown, slot, wrapWidth, true);
        if (FitsIn(need, wrapWidth, maxLines)) return {std::move(shown), need, true};
    }
    // The longest start that still fits with its ellipsis. Lines and widths only
    // grow as the start does, so halving the range finds it in a dozen
    // measurements, each kept by MeasureTextNeed for the frames that follow.
    size_t fits = 0, tooLong = shown.size();
    while (tooLong - fits > 1) {
        const size_t middle = fits + (tooLong - fits) / 2;
        if (FitsIn(MeasureTextNeed(ElidedStart(shown, middle), slot, wrapWidth, breakAnywhere), wrapWidth, maxLines))
            fits = middle;
        else
            tooLong = middle;
    }
    shown = ElidedStart(shown, fits);
    need = MeasureTextNeed(shown, slot, wrapWidth, breakAnywhere);
    return {std::move(shown), need, breakAnywhere};
}

namespace {

enum class Fit { kUnmeasured, kFits, kOverflows };

Fit MeasureFit(const TextBox& box) {
    const std::wstring text = TextBoxText(box);
    const bool wrapped = box.lines > 1;
    const TextNeed need = MeasureTextNeed(text, box.slot, wrapped ? Dp(box.width) : 0);
    if (need.width <= 0 || need.lines < 1) return Fit::kUnmeasured;
    const bool fits = need.width <= Dp(box.width) && (!wrapped || need.lines <= box.lines);
    return fits ? Fit::kFits : Fit::kOverflows;
}

}  // namespace

bool TextBoxFits(const TextBox& box) { return MeasureFit(box) == Fit::kFits; }

bool TextBoxOverflows(const TextBox& box) { return MeasureFit(box) == Fit::kOverflows; }
