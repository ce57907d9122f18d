/*
 * Builds the diagnostics overlay in two steps. BuildDiagnosticsText copies the needed fields from
 * the app state into a DiagnosticsInput, and DiagnosticsText turns that plain struct into lines,
 * so the formatting can be tested without a running viewer.
 */
#include "viewer/diagnostics_text.h"

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "base/number_format.h"
#include "base/path.h"
#include "viewer/app_state.h"
#include "viewer/view_transform.h"

// Millisecond timings also go through this function, so 12.6 ms shows as "13".
std::wstring ZoomPercentText(double value) { return WideFixedText(value, 0); }

namespace {

// The order of checks matters: a pending sharp decode wins over an embedded preview, and a
// denominator of 4 reads as "1/4".
std::wstring DecodeModeText(const Image& s) {
    if (s.needsSharp) return Tr(L"先显示内嵌预览，清晰版加载中");
    if (s.fromEmbedded) return Tr(L"用内嵌预览");
    if (s.scaleDenominator < 2) return Tr(L"完整解码后缩小");
    return TrF(L"JPEG 直接缩小 1/{0}", s.scaleDenominator);
}

}  // namespace

std::wstring DiagnosticsText(const DiagnosticsInput& in) {
    std::wstring text;
    if (in.current >= 0) {
        // The position is shown 1-based: index 0 of 10 reads "1 / 10".
        text += WideDecimalText(in.current + 1) + L" / " + WideDecimalText(in.count) + L"   " + in.fileName + L"\n";
    }
    if (in.image && in.image->ok) {
        // Decode details come from the screen-size image when one sits beside a full image. The
        // original size is always read from in.image.
        const Image& s = in.screen ? *in.screen : *in.image;
        text += TrF(L"原图 {0}×{1}   屏幕版 {2}×{3}（{4}，解码 {5} ms）\n", in.image->fullWidth,
                    in.image->fullHeight, s.width, s.height, DecodeModeText(s), ZoomPercentText(s.decodeMs));
    }
    if (in.shownIsFull && in.image) {
        text += TrF(L"已载入原图细节 {0}×{1}（解码 {2} ms）\n", in.image->width, in.image->height,
                    ZoomPercentText(in.image->decodeMs));
    }
    if (in.startupMs >= 0) text += TrF(L"启动到出图 {0} ms\n", ZoomPercentText(in.startupMs));
    if (in.lastNavMs >= 0) {
        text += TrF(L"翻页到显示 {0} ms（{1}）\n", ZoomPercentText(in.lastNavMs),
                    Tr(in.lastNavHit ? L"预读命中" : L"现解码"));
    }
    // The scale becomes a whole percentage: 0.5 shows as "50%".
    text += TrF(L"缩放 {0}%\n", ZoomPercentText(in.shownScale * 100.0));
    text += Tr(L"←→ 翻页   滚轮缩放   双击 1:1   拖动平移   F 全屏   T 信息   Esc 退出");
    return text;
}

std::wstring BuildDiagnosticsText() {
    const AppState& app = App();
    DiagnosticsInput in;
    in.current = app.list.current;
    in.count = static_cast<int>(app.list.photos.size());
    // The bounds check leaves fileName empty when the index is out of range.
    if (app.list.current >= 0 && app.list.current < in.count) {
        in.fileName = FileNameOf(app.list.photos[static_cast<size_t>(app.list.current)].path);
    }
    in.image = app.shown.image.get();
    in.screen = app.shown.screenImage.get();
    in.shownIsFull = app.shown.shownIsFull;
    in.startupMs = app.startupMs;
    in.lastNavMs = app.lastNavMs;
    in.lastNavHit = app.lastNavHit;
    in.shownScale = app.view.fit ? FitScale() : app.view.zoom;
    return DiagnosticsText(in);
}
