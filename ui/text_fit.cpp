#include "ui/text_fit.h"

#include <dwrite.h>
#include <wrl/client.h>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "ui/draw.h"
#include "ui/text_formats.h"

using Microsoft::WRL::ComPtr;

std::wstring TextBoxText(const TextBox& box) {
    if (!box.key) return {};
    if (box.count >= 0) return box.arg ? TrN(box.key, box.count, box.arg) : TrN(box.key, box.count);
    if (box.arg) return TrF(box.key, box.arg);
    const wchar_t* text = box.context ? TrCtx(box.context, box.key) : Tr(box.key);
    return text ? std::wstring(text) : std::wstring();
}

TextNeed MeasureTextNeed(const std::wstring& text, int slot, float wrapWidth) {
    IDWriteTextFormat* format = GetTextFormat(slot);
    IDWriteFactory* factory = CurrentUiHost().dwriteFactory;
    if (!format || !factory) return {};
    ComPtr<IDWriteTextLayout> layout;
    const float width = wrapWidth > 0 ? wrapWidth : 100000.0f;
    if (FAILED(factory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format, width, 100000.0f,
                                         &layout)))
        return {};
    layout->SetWordWrapping(wrapWidth > 0 ? DWRITE_WORD_WRAPPING_WRAP : DWRITE_WORD_WRAPPING_NO_WRAP);
    DWRITE_TEXT_METRICS metrics{};
    if (FAILED(layout->GetMetrics(&metrics))) return {};
    // A visible text that takes no room was laid out in no font: it would not show.
    if (!text.empty() && metrics.widthIncludingTrailingWhitespace <= 0) return {};
    // A wrapped line's trailing space hangs past the wrapping width unseen.
    const float used = wrapWidth > 0 ? metrics.width : metrics.widthIncludingTrailingWhitespace;
    return {used, static_cast<int>(metrics.lineCount), metrics.height};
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
