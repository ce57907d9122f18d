/*
 * Renders one photo with one recipe to a new JPEG. Each call sets up its own WIC factory, Direct3D
 * device and Direct2D context. The steps run in a fixed order: decode, upload, build the effect
 * graph, draw into a target (scaled and watermarked), copy back to CPU memory, encode with
 * metadata, and write. Each step that fails fills in the translated message and returns at once,
 * so ok is set only after the file is written. Every platform answer passes through At, which lets
 * a test turn one chosen step into a failure through two shared globals.
 */
#include "edit/engine/export_render.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "base/clock.h"
#include "edit/engine/effect_graph.h"
#include "photo/write_failure.h"
#include "edit/engine/export_rules.h"
#include "edit/engine/jpeg_encode.h"
#include "edit/engine/offscreen_device.h"
#include "photo/decode_image.h"

using Microsoft::WRL::ComPtr;

namespace {

// These are set only by SetExportFailureForTesting. With kNone, every step keeps the platform's
// own answer.
ExportStep g_failStep = ExportStep::kNone;
HRESULT g_failResult = S_OK;

// The platform's answer, or the failure a test asked for at this step.
HRESULT At(ExportStep step, HRESULT hr) {
    // Only a succeeding answer is replaced, so a real failure keeps its own code. For example,
    // with kDevice and E_OUTOFMEMORY, a device that was created anyway reports E_OUTOFMEMORY.
    return step == g_failStep && SUCCEEDED(hr) ? g_failResult : hr;
}

// Fills the result's failure and hands it back for the caller's return.
struct Failure {
    ExportResult& result;
    void operator()(const wchar_t* key) const { result.message = Tr(key); }
    void operator()(const wchar_t* key, HRESULT hr) const { result.message = FormatHresultMessage(Tr(key), hr); }
    // A write that failed: a full disk is said as such.
    void Write(DWORD error) const {
        result.message = FormatHresultMessage(WriteFailureReason(error, Tr(L"写不进文件")), HRESULT_FROM_WIN32(error));
    }
};

// Writes the bytes under the automatic names beside the source; 0 with the
// path taken, ERROR_FILE_EXISTS when all 999 names are taken, or the failure.
DWORD WriteBesideSource(const std::wstring& source, const std::vector<uint8_t>& bytes, std::wstring& written) {
    const ExportNameParts parts = SplitExportSource(source);
    // Tries names 1 to 999 in order. A taken name moves on to the next one, while any other error
    // stops at once, so a full disk does not try 998 more names.
    for (int n = 1; n <= 999; ++n) {
        const std::wstring candidate = parts.folder + EditedFileName(parts.stem, n);
        const DWORD error = WriteNewFile(candidate, bytes);
        if (error == ERROR_FILE_EXISTS) continue;
        if (error == 0) written = candidate;
        return error;
    }
    return ERROR_FILE_EXISTS;
}

ExportResult Render(const std::wstring& sourcePath, const Recipe& recipe, const std::wstring& targetPath,
                    const ExportOptions& options) {
    ExportResult result;
    const Failure fail{result};

    ComPtr<IWICImagingFactory> wic;
    HRESULT hr = At(ExportStep::kFactory, CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                                                           IID_PPV_ARGS(&wic)));
    // The comma operator fills result.message first, then returns result.
    if (FAILED(hr)) return fail(L"图像组件打不开", hr), result;

    ComPtr<ID3D11Device> device;
    if (FAILED(hr = At(ExportStep::kDevice, CreateOffscreenDevice(device))))
        return fail(L"显卡设备建不起来", hr), result;
    ComPtr<ID2D1DeviceContext> context;
    if (FAILED(hr = At(ExportStep::kDirect2D, CreateOffscreenContext(device.Get(), context))))
        return fail(L"Direct2D 建不起来", hr), result;

    // The context's maximum bitmap size is passed as both the width and height limit of the
    // decode, for the bitmap created from its pixels.
    const UINT32 maxSize = context->GetMaximumBitmapSize();
    Image decoded = DecodeImage(wic.Get(), sourcePath, maxSize, maxSize, true, DecodeMode::Exact);
    // Decoding gives no HRESULT, so a test's decode failure is matched against S_OK and marks the
    // image as failed.
    if (FAILED(At(ExportStep::kDecode, S_OK))) decoded.ok = false;
    if (!decoded.ok || decoded.pixels.empty()) {
        result.message = decoded.error.empty() ? Tr(L"读不出这张照片") : decoded.error;
        return result;
    }
    result.inputWidth = decoded.width;
    result.inputHeight = decoded.height;
    const bool blockCopy = !decoded.colorConverted;

    ComPtr<ID2D1Bitmap1> source;
    const D2D1_BITMAP_PROPERTIES1 plain = OffscreenBitmapProperties(D2D1_BITMAP_OPTIONS_NONE);
    // The row pitch is width x 4, for four bytes per pixel.
    hr = At(ExportStep::kSourceBitmap, context->CreateBitmap({decoded.width, decoded.height}, decoded.pixels.data(),
                                                             decoded.width * 4, &plain, &source));
    // Swapping with an empty buffer gives its memory back, which clear() would not. This happens
    // before the failure check, so the memory is freed either way.
    PixelBuffer().swap(decoded.pixels);  // the bitmap holds the only copy from here on
    if (FAILED(hr)) return fail(L"照片传不上显卡", hr), result;

    EffectCache cache;
    EffectGraphResult graph;
    bool built = BuildEffectGraph(context.Get(), source.Get(), float(result.inputWidth), float(result.inputHeight),
                                  recipe, cache, graph, 0, true, true, 1.0f);
    // The stage names are recorded even when building fails, so the result shows how far the graph
    // got.
    result.effects = graph.effectNames;
    if (!built || FAILED(At(ExportStep::kGraph, S_OK))) return fail(L"效果链建不起来"), result;

    // For example, a 6000 x 4000 graph with maxEdge 3000 gives 3000 x 2000 at scale 0.5. A maxEdge
    // of 0 keeps the rendered size at scale 1.
    const ExportSize size = ExportOutputSize(graph.width, graph.height, options.maxEdge);
    ComPtr<ID2D1Bitmap1> target;
    const D2D1_BITMAP_PROPERTIES1 targetProps = OffscreenBitmapProperties(D2D1_BITMAP_OPTIONS_TARGET);
    hr = At(ExportStep::kTargetBitmap, context->CreateBitmap({size.width, size.height}, nullptr, 0, &targetProps,
                                                             &target));
    if (FAILED(hr)) return fail(L"显存不够", hr), result;

    D2D1_RENDERING_CONTROLS controls = {};
    context->GetRenderingControls(&controls);
    // Intermediate results are kept at 16-bit float precision, and this must be set before drawing
    // starts.
    controls.bufferPrecision = D2D1_BUFFER_PRECISION_16BPC_FLOAT;
    context->SetRenderingControls(&controls);
    context->SetTarget(target.Get());
    context->BeginDraw();
    // Opaque black lies behind the result wherever the graph leaves the target uncovered.
    context->Clear(D2D1::ColorF(0, 0, 0, 1));
    const D2D1_RECT_F whole = D2D1::RectF(0, 0, graph.width, graph.height);
    bool drawn = false;
    // When shrinking, the transform maps graph coordinates onto the smaller target, using cubic
    // filtering. The transform goes back to identity before the watermark, so the watermark is
    // laid out in output pixels.
    if (size.scale < 1.0f) {
        context->SetTransform(D2D1::Matrix3x2F::Scale(size.scale, size.scale));
        drawn = DrawEffectResult(context.Get(), graph, whole, D2D1_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC);
        context->SetTransform(D2D1::Matrix3x2F::Identity());
    } else {
        drawn = DrawEffectResult(context.Get(), graph, whole, D2D1_INTERPOLATION_MODE_LINEAR);
    }
    if (!options.watermark.empty()) DrawWatermark(context.Get(), options.watermark, size.width, size.height);
    hr = At(ExportStep::kEndDraw, context->EndDraw());
    // The target is detached after EndDraw so it can be the source of the copy below.
    context->SetTarget(nullptr);
    // A chain the backend could not hand over would leave a black picture: no file then.
    if (SUCCEEDED(hr) && !drawn) hr = E_FAIL;
    if (FAILED(hr)) return fail(L"渲染失败", hr), result;

    ComPtr<ID2D1Bitmap1> readable;
    // A render target cannot be mapped for reading. It is copied into a bitmap that the CPU can
    // read but that cannot be drawn to, and that bitmap is mapped instead.
    const D2D1_BITMAP_PROPERTIES1 readProps =
        OffscreenBitmapProperties(D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW);
    hr = context->CreateBitmap({size.width, size.height}, nullptr, 0, &readProps, &readable);
    const D2D1_POINT_2U origin = {0, 0};
    const D2D1_RECT_U all = {0, 0, size.width, size.height};
    if (SUCCEEDED(hr)) hr = readable->CopyFromBitmap(&origin, target.Get(), &all);
    D2D1_MAPPED_RECT mapped = {};
    if (SUCCEEDED(hr)) hr = readable->Map(D2D1_MAP_OPTIONS_READ, &mapped);
    // A test failure is applied after all three steps. Unmap is called only when Map actually
    // produced bits.
    if (FAILED(hr = At(ExportStep::kReadBack, hr))) {
        if (mapped.bits) readable->Unmap();
        return fail(L"读不回渲染结果", hr), result;
    }

    std::vector<uint8_t> jpeg;
    // The mapped pitch can exceed width x 4, so it is passed on to the encoder. The pixels stay
    // mapped until encoding ends, and Unmap follows in either case.
    hr = At(ExportStep::kEncode, EncodeJpeg(wic.Get(), mapped.bits, size.width, size.height, mapped.pitch, sourcePath,
                                            blockCopy, jpeg, result.metadataCopied, options.keepLocation));
    readable->Unmap();
    if (FAILED(hr)) return fail(L"JPEG 编码失败", hr), result;
    result.outputWidth = size.width;
    result.outputHeight = size.height;

    if (!targetPath.empty()) {
        // A test failure at this step is turned back into its Win32 code, so it travels the same
        // paths as a real write error.
        const DWORD error = g_failStep == ExportStep::kWrite ? DWORD(HRESULT_CODE(g_failResult))
                                                             : WriteNewFile(targetPath, jpeg);
        // An explicitly named target that already exists is left as it is and reported, never
        // overwritten.
        if (error == ERROR_FILE_EXISTS) return fail(L"目标文件已经存在，没有覆盖"), result;
        if (error != 0) return fail.Write(error), result;
        result.outputPath = targetPath;
    } else {
        std::wstring written;
        const DWORD error = g_failStep == ExportStep::kWrite ? DWORD(HRESULT_CODE(g_failResult))
                                                             : WriteBesideSource(sourcePath, jpeg, written);
        // Next to the source, ERROR_FILE_EXISTS means all 999 automatic names are already taken.
        if (error == ERROR_FILE_EXISTS) return fail(L"同名的导出文件太多了"), result;
        if (error != 0) return fail.Write(error), result;
        result.outputPath = written;
    }
    result.ok = true;
    return result;
}

}  // namespace

ExportResult RenderEditedToFile(const std::wstring& sourcePath, const Recipe& recipe, const std::wstring& targetPath,
                                const ExportOptions& options) {
    // The elapsed time covers the whole render, including a run that fails partway.
    const double start = NowMs();
    ExportResult result = Render(sourcePath, recipe, targetPath, options);
    result.elapsedMs = NowMs() - start;
    return result;
}

// Setting kNone turns the injected failure off again.
void SetExportFailureForTesting(ExportStep step, HRESULT hr) {
    g_failStep = step;
    g_failResult = hr;
}
