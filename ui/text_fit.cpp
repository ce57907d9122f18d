#include "ui/text_fit.h"

#include <dwrite.h>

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

// Painters ask on every frame (the local tab during a slider drag), so each
// answer is kept for its text, format and width; a new scale, language or font
// makes new formats, and with them new keys.
TextNeed MeasureTextNeed(const std::wstring& text, int slot, float wrapWidth) {
    struct Key {
        std::wstring text;
        const void* factory;
        const IDWriteTextFormat* format;  // with the scale: a freed format's address may come back
        float scale;
        float wrapWidth;
        bool operator<(const Key& o) const {
            return std::tie(factory, format, scale, wrapWidth, text) <
                   std::tie(o.factory, o.format, o.scale, o.wrapWidth, o.text);
        }
    };
    static std::map<Key, TextNeed> known;
    IDWriteTextFormat* format = GetTextFormat(slot);
    IDWriteFactory* factory = CurrentUiHost().dwriteFactory;
    if (!format || !factory) return {};
    Key key{text, factory, format, Dp(1), wrapWidth};
    if (const auto it = known.find(key); it != known.end()) return it->second;
    const TextNeed need = LayOutNeed(text, format, wrapWidth);
    if (known.size() >= 512) known.clear();  // old formats' answers, never asked again
    if (need.lines > 0) known.emplace(std::move(key), need);
    return need;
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
