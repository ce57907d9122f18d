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

TextNeed LayOutNeed(const std::wstring& text, IDWriteTextFormat* format, float wrapWidth) {
    const DWRITE_WORD_WRAPPING wrapping = wrapWidth > 0 ? DWRITE_WORD_WRAPPING_WRAP : DWRITE_WORD_WRAPPING_NO_WRAP;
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
TextNeed MeasureTextNeed(const std::wstring& text, int slot, float wrapWidth) {
    struct Key {
        std::wstring text;
        int slot;
        float wrapWidth;
        bool operator<(const Key& o) const {
            return std::tie(slot, wrapWidth, text) < std::tie(o.slot, o.wrapWidth, o.text);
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
    Key key{text, slot, wrapWidth};
    if (const auto it = known.find(key); it != known.end()) return it->second;
    const TextNeed need = LayOutNeed(text, format, wrapWidth);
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

bool IsBreak(wchar_t c) { return iswspace(c) || c == kZeroWidthSpace; }

// Characters drawn with the one before them (the second half of a surrogate
// pair, combining marks, variation selectors, a joiner and what it joins): no
// break goes between them.
bool JoinsPrevious(const std::wstring& text, size_t i) {
    const wchar_t c = text[i];
    return IS_LOW_SURROGATE(c) || (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200D || text[i - 1] == 0x200D;
}

// Ideographs, kana and full-width forms: the line breaker already breaks
// between them, by rules (no line starts with "，") a forced break would undo.
bool IsEastAsian(wchar_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// Windows' wrapping breaks a run too wide for a line wherever it must;
// DirectWrite under Wine leaves it running past both ends of a centred line.
// A zero-width space between each two characters of such a run breaks it the
// same on both, and leaves the breaks between words as they were.
std::wstring WithBreaksInsideOverlongRuns(const std::wstring& text, int slot, float wrapWidth) {
    std::wstring shown;
    shown.reserve(text.size() * 2);
    for (size_t start = 0; start < text.size();) {
        size_t end = start;
        while (end < text.size() && !IsBreak(text[end])) ++end;
        const bool overlong = end > start && MeasureTextNeed(text.substr(start, end - start), slot).width > wrapWidth;
        for (size_t i = start; i < end; ++i) {
            if (overlong && i > start && !JoinsPrevious(text, i) && !IsEastAsian(text[i]) && !IsEastAsian(text[i - 1]))
                shown += kZeroWidthSpace;
            shown += text[i];
        }
        if (end < text.size()) shown += text[end];
        start = end + 1;
    }
    return shown;
}

// The first `length` characters, never ending inside a surrogate pair, less
// trailing white space and break opportunities, with the ellipsis after them.
std::wstring ElidedStart(const std::wstring& text, size_t length) {
    if (length > 0 && IS_HIGH_SURROGATE(text[length - 1])) --length;
    while (length > 0 && IsBreak(text[length - 1])) --length;
    return text.substr(0, length) + L"\u2026";
}

bool FitsIn(const TextNeed& need, float wrapWidth, int maxLines) {
    return need.lines >= 1 && need.lines <= maxLines && need.width <= wrapWidth;
}

}  // namespace

WrappedText WrapTextInLines(const std::wstring& text, int slot, float wrapWidth, int maxLines) {
    if (wrapWidth <= 0) return {text, {}};  // no room to wrap in: nothing measured
    std::wstring shown = WithBreaksAfterSeparators(text);
    TextNeed need = MeasureTextNeed(shown, slot, wrapWidth);
    // Whole when it fits, and when it cannot be measured (no lines).
    if (need.lines < 1 || FitsIn(need, wrapWidth, maxLines)) return {std::move(shown), need};
    if (need.width > wrapWidth) {  // a line holds a run with no place to break
        shown = WithBreaksInsideOverlongRuns(shown, slot, wrapWidth);
        need = MeasureTextNeed(shown, slot, wrapWidth);
        if (FitsIn(need, wrapWidth, maxLines)) return {std::move(shown), need};
    }
    // The longest start that still fits with its ellipsis. Lines and widths only
    // grow as the start does, so halving the range finds it in a dozen
    // measurements, each kept by MeasureTextNeed for the frames that follow.
    size_t fits = 0, tooLong = shown.size();
    while (tooLong - fits > 1) {
        const size_t middle = fits + (tooLong - fits) / 2;
        if (FitsIn(MeasureTextNeed(ElidedStart(shown, middle), slot, wrapWidth), wrapWidth, maxLines))
            fits = middle;
        else
            tooLong = middle;
    }
    shown = ElidedStart(shown, fits);
    need = MeasureTextNeed(shown, slot, wrapWidth);
    return {std::move(shown), need};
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
