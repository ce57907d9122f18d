/*
 * Checks photo export end to end through the real renderer, and provides a one-shot edit run that
 * logs its result. RunExportTest exports one photo several times into a work folder: at 640
 * pixels, at full size, with an oversized limit, and with a watermark. It reads back the sizes and
 * corner brightness, builds its own GPS-tagged JPEG, and exports that with the location kept and
 * then dropped. Every outcome is recorded through TestCheck into passed, failed and lines, which
 * WriteCountedReport turns into a report with a count head. RunEditTest instead appends one
 * tab-separated summary line to a log in the temp folder.
 */
#include "diagnostics/export_test.h"

#include <propidl.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/path.h"
#include "base/scoped_win.h"
#include "diagnostics/region_brightness.h"
#include "edit/engine/export_app1.h"
#include "edit/engine/export_render.h"
#include "edit/engine/export_rules.h"
#include "edit/engine/jpeg_encode.h"
#include "edit/engine/recipe_text.h"
#include "photo/metadata.h"

using Microsoft::WRL::ComPtr;

namespace {

// Formats a single double into at most 63 characters.
std::wstring Printf(const wchar_t* format, double value) {
    wchar_t text[64];
    std::swprintf(text, 64, format, value);
    return text;
}

// The 800 x 600 ramp, encoded; the GPS items through the query writer where it takes them.
HRESULT EncodeGpsRamp(IWICImagingFactory* factory, std::vector<uint8_t>& jpeg, bool& itemsWritten) {
    // Builds a grey ramp that runs left to right, from 0 to 254 (799 * 255 / 800), stored as BGRA
    // with opaque alpha.
    constexpr UINT kWidth = 800, kHeight = 600, kStride = kWidth * 4;
    std::vector<uint8_t> pixels(size_t(kStride) * kHeight);
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
            uint8_t* p = &pixels[size_t(y) * kStride + x * 4];
            p[0] = p[1] = p[2] = uint8_t(x * 255 / kWidth);
            p[3] = 255;
        }
    }
    ComPtr<IStream> stream;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    ComPtr<IWICBitmapEncoder> encoder;
    if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder);
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    ComPtr<IWICBitmapFrameEncode> frame;
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
    if (SUCCEEDED(hr)) hr = frame->SetSize(kWidth, kHeight);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr)) {
        ComPtr<IWICMetadataQueryWriter> writer;
        // Stays false if any earlier step failed or the frame gives no query writer. The caller
        // then falls back to splicing in its own block.
        itemsWritten = false;
        if (SUCCEEDED(frame->GetMetadataQueryWriter(&writer))) {
            char north[] = "N";
            PROPVARIANT ref;
            PropVariantInit(&ref);
            ref.vt = VT_LPSTR;
            ref.pszVal = north;
            // Numerator in the low 32 bits, denominator in the high 32 bits.
            ULONGLONG parts[3] = {40ull | 1ull << 32, 30ull | 1ull << 32, 0ull | 1ull << 32};
            // Item 1 is the latitude reference "N" and item 2 is the latitude as three rationals:
            // 40/1, 30/1 and 0/1.
            PROPVARIANT latitude;
            PropVariantInit(&latitude);
            latitude.vt = VT_VECTOR | VT_UI8;
            latitude.cauh.cElems = 3;
            latitude.cauh.pElems = reinterpret_cast<ULARGE_INTEGER*>(parts);
            itemsWritten = SUCCEEDED(writer->SetMetadataByName(L"/app1/ifd/gps/{ushort=1}", &ref)) &&
                           SUCCEEDED(writer->SetMetadataByName(L"/app1/ifd/gps/{ushort=2}", &latitude));
        }
    }
    // The metadata is set before the pixels are written and before the commit, so that it reaches
    // the encoded file.
    if (SUCCEEDED(hr)) hr = WriteBgraFrame(factory, frame.Get(), pixels.data(), kWidth, kHeight, kStride);
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    if (SUCCEEDED(hr)) hr = CopyStreamBytes(stream.Get(), jpeg);
    return hr;
}

struct ExportRun {
    bool ok = false;
    uint32_t width = 0, height = 0;
    bool metadataCopied = false;
};

// Exports with an empty Recipe, so only the options change the output. Width and height stay zero
// when the export fails, and are reset to zero when the written file cannot be read back.
ExportRun ExportTo(IWICImagingFactory* factory, const std::wstring& photo, const std::wstring& path,
                   const ExportOptions& options) {
    ExportRun run;
    const ExportResult result = RenderEditedToFile(photo, Recipe(), path, options);
    run.ok = result.ok;
    run.metadataCopied = result.metadataCopied;
    if (run.ok && !ReadImageSize(factory, path, run.width, run.height)) run.width = run.height = 0;
    return run;
}

}  // namespace

bool ShrunkKeepsAspect(bool shrunkOk, uint32_t shrunkWidth, uint32_t shrunkHeight, bool fullOk, uint32_t fullWidth,
                       uint32_t fullHeight) {
    // Nothing rendered is no evidence: 0 x 0 would satisfy the cross product.
    if (!shrunkOk || !fullOk || shrunkWidth == 0 || shrunkHeight == 0 || fullWidth == 0 || fullHeight == 0)
        return false;
    // The exact cross product settles most cases: 4000x3000 shrunk to 640x480 gives 1920000 on
    // both sides. Rounded sizes fall back to the ratio test, which allows a difference under 0.01.
    // For example, 6000x4000 shrunk to 640x427 gives ratios of 1.5 and 1.4988.
    if (uint64_t(fullWidth) * shrunkHeight == uint64_t(fullHeight) * shrunkWidth) return true;
    return std::fabs(double(shrunkWidth) / shrunkHeight - double(fullWidth) / fullHeight) < 0.01;
}

int WriteCountedReport(const std::wstring& path, int32_t passed, int32_t failed, const std::wstring& lines,
                       const wchar_t* headFormat) {
    ReportFile report;
    if (!report.Open(path, ReportMode::Replace)) return kTestExitReportFailed;
    wchar_t head[64];
    std::swprintf(head, 64, headFormat, passed, failed);
    report.Write(head);
    report.Write(lines);
    // A report that does not close whole yields kTestExitFailed, not the verdict.
    return report.Close() ? VerdictExitCode(failed) : kTestExitFailed;
}

// The exit code depends only on whether the render succeeded. A log that cannot be opened is
// skipped silently. The line holds the result, the input and output sizes, the effects, the time,
// whether EXIF was copied, the recipe, and the file name, then either the output path and its mean
// colour or the error message.
int RunEditTest(const std::wstring& photo, const std::wstring& recipeText, const std::wstring& output) {
    const Recipe recipe = ParseRecipe(recipeText);
    ExportOptions options;
    options.keepLocation = true;
    const ExportResult r = RenderEditedToFile(photo, recipe, output, options);

    const std::wstring temp = TempFolderPath();
    ReportFile log;
    if (!temp.empty() && log.Open(temp + L"qe-edittest.txt", ReportMode::Append)) {
        wchar_t sizes[96];
        std::swprintf(sizes, 96, L"\t输入 %ux%u\t输出 %ux%u", r.inputWidth, r.inputHeight, r.outputWidth,
                      r.outputHeight);
        std::wstring line = r.ok ? L"成功" : L"失败";
        line += sizes;
        line += L"\t效果 " + (r.effects.empty() ? std::wstring(L"(无)") : r.effects);
        line += L"\t耗时 " + Printf(L"%.0f", r.elapsedMs) + L" ms";
        line += std::wstring(L"\tEXIF ") + (r.metadataCopied ? L"已复制" : L"无");
        line += L"\t配方 \"" + RecipeToString(recipe) + L"\"";
        line += L"\t" + FileNameOf(photo);
        line += L"\t" + (r.ok ? r.outputPath : r.message);
        line += L"\t" + (r.ok ? FormatMeanColor(r.outputPath) : std::wstring());
        log.Write(line + L"\n");
        log.Close();
    }
    return r.ok ? kTestExitPassed : kTestExitFailed;
}

// Deleting any file left by an earlier run keeps a failed export from being read back as if it had
// succeeded.
std::wstring MakeExportTestPath(TestWorkFolder& folder, const std::wstring& name) {
    const std::wstring path = folder.File(name);
    DeleteFileW(path.c_str());
    return path;
}

bool MakeGpsTestJpeg(IWICImagingFactory* factory, const std::wstring& path) {
    std::vector<uint8_t> jpeg;
    bool itemsWritten = false;
    if (FAILED(EncodeGpsRamp(factory, jpeg, itemsWritten))) return false;
    // Where the query writer refuses the items (Wine), the block is the program's own.
    if (!itemsWritten && !SpliceApp1Segments(jpeg, GpsTestApp1Segment())) return false;
    DeleteFileW(path.c_str());
    return WriteNewFile(path, jpeg) == 0;
}

bool HasMetadataItem(IWICImagingFactory* factory, const std::wstring& path, const std::wstring& query) {
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICMetadataQueryReader> reader;
    if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)))
        return false;
    if (SUCCEEDED(frame->GetMetadataQueryReader(&reader))) {
        PROPVARIANT value;
        PropVariantInit(&value);
        const bool found = SUCCEEDED(reader->GetMetadataByName(query.c_str(), &value)) && value.vt != VT_EMPTY;
        PropVariantClear(&value);
        if (found) return true;
    }
    // The platform's reader may be empty (Wine): the file's own EXIF block answers.
    const std::vector<uint8_t> header = ReadJpegHeaderBytes(path);
    const std::string ascii(query.begin(), query.end());
    for (wchar_t c : query)
        if (c > 0x7F) return false;
    return ExifHasItem(header.data(), header.size(), ascii);
}

bool ReadImageSize(IWICImagingFactory* factory, const std::wstring& path, uint32_t& width, uint32_t& height) {
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    UINT w = 0, h = 0;
    if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&w, &h)))
        return false;
    width = w;
    height = h;
    return true;
}

int RunExportTest(const std::wstring& photo, const std::wstring& reportPath) {
    ScopedComInit com(COINIT_MULTITHREADED);
    ComPtr<IWICImagingFactory> factory;
    CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    int32_t passed = 0, failed = 0;
    std::wstring lines;
    const TestRecord record{passed, failed, lines};
    TestWorkFolder work(L"qe-exporttest");
    // Hashed before any export, so the last check can show that the exports left the source bytes
    // alone.
    const std::string sourceHash = HashFileContents(photo);

    if (factory) {
        ExportOptions small;
        small.maxEdge = 640;
        small.keepLocation = true;
        const std::wstring smallPath = MakeExportTestPath(work, L"small.jpg");
        const ExportRun s = ExportTo(factory.Get(), photo, smallPath, small);
        TestCheck(record, s.ok && s.width != 0 && std::max(s.width, s.height) == 640,
                  L"长边 640：输出 " + std::to_wstring(s.width) + L"×" + std::to_wstring(s.height));

        ExportOptions whole;
        whole.keepLocation = true;
        const ExportRun full = ExportTo(factory.Get(), photo, MakeExportTestPath(work, L"full.jpg"), whole);
        // A limit of 100000 must give the same size as no limit at all, showing that exports are
        // never enlarged.
        ExportOptions huge = whole;
        huge.maxEdge = 100000;
        const ExportRun big = ExportTo(factory.Get(), photo, MakeExportTestPath(work, L"big.jpg"), huge);
        TestCheck(record,
                  full.ok && big.ok && full.width != 0 && big.width != 0 && full.width == big.width &&
                      full.height == big.height,
                  L"长边上限比原图大：照原尺寸，不放大");

        TestCheck(record, ShrunkKeepsAspect(s.ok, s.width, s.height, full.ok, full.width, full.height),
                  L"缩小后长宽比不变");

        ExportOptions marked = small;
        marked.watermark = L"Quillmere 水印";
        const std::wstring wmPath = MakeExportTestPath(work, L"wm.jpg");
        const ExportRun wm = ExportTo(factory.Get(), photo, wmPath, marked);
        // Both files share the 640 limit, so their regions line up. The watermark must change the
        // bottom-right band by more than 1, while the top-left block must move by less than 0.5.
        const double y = MeasureRegionBrightness(factory.Get(), smallPath, 0.6, 0.9, 0.97, 0.97);
        const double z = MeasureRegionBrightness(factory.Get(), wmPath, 0.6, 0.9, 0.97, 0.97);
        const double cornerBefore = MeasureRegionBrightness(factory.Get(), smallPath, 0.02, 0.02, 0.4, 0.4);
        const double cornerAfter = MeasureRegionBrightness(factory.Get(), wmPath, 0.02, 0.02, 0.4, 0.4);
        TestCheck(record, wm.ok && std::fabs(z - y) > 1,
                  L"水印：右下角有变化（" + Printf(L"%f", y) + L" → " + Printf(L"%f", z) + L"）");
        TestCheck(record, wm.ok && std::fabs(cornerAfter - cornerBefore) < 0.5, L"水印：左上角不变");

        const std::wstring gpsPath = MakeExportTestPath(work, L"gps-src.jpg");
        // The later keep and drop checks are meaningful only if this fixture really carries the
        // latitude item.
        const bool fixture = MakeGpsTestJpeg(factory.Get(), gpsPath);
        TestCheck(record, fixture && HasMetadataItem(factory.Get(), gpsPath, L"/app1/ifd/gps/{ushort=2}"),
                  L"造出带 GPS 的测试图");

        ExportOptions keep;
        keep.keepLocation = true;
        const std::wstring keepPath = MakeExportTestPath(work, L"gps-keep.jpg");
        const ExportRun kept = ExportTo(factory.Get(), gpsPath, keepPath, keep);
        ExportOptions drop;
        const std::wstring dropPath = MakeExportTestPath(work, L"gps-drop.jpg");
        const ExportRun dropped = ExportTo(factory.Get(), gpsPath, dropPath, drop);
        TestCheck(record, kept.ok && HasMetadataItem(factory.Get(), keepPath, L"/app1/ifd/gps/{ushort=2}"),
                  L"包含位置信息：GPS 还在");
        // Dropping the location must remove both the latitude item and the whole GPS directory.
        // The next check requires that the rest of the metadata is still copied.
        TestCheck(record,
                  dropped.ok && !HasMetadataItem(factory.Get(), dropPath, L"/app1/ifd/gps/{ushort=2}") &&
                      !HasMetadataItem(factory.Get(), dropPath, L"/app1/ifd/gps"),
                  L"不包含位置信息：GPS 去掉了");
        TestCheck(record, dropped.ok && dropped.metadataCopied, L"去掉位置后其余拍摄信息照样保留");
    } else {
        // Without a factory, the same nine checks are recorded as failures with fixed labels, so
        // the report keeps its count.
        for (const wchar_t* label : {L"长边 640：输出 0×0", L"长边上限比原图大：照原尺寸，不放大", L"缩小后长宽比不变",
                                     L"水印：右下角有变化（-1.000000 → -1.000000）", L"水印：左上角不变",
                                     L"造出带 GPS 的测试图", L"包含位置信息：GPS 还在", L"不包含位置信息：GPS 去掉了",
                                     L"去掉位置后其余拍摄信息照样保留"})
            TestCheck(record, false, label);
    }

    const std::wstring place = L"大理";
    // The expected names: 35 and 5 files give three digits, 1500 gives four, and an empty prefix
    // leaves no space before the number.
    TestCheck(record, SequenceFileName(place, 7, 35) == place + L" 007", L"编号：" + place + L" 007");
    TestCheck(record, SequenceFileName(L"", 12, 1500) == L"0012", L"编号：没有前缀、1500 张用 4 位");
    TestCheck(record, SequenceFileName(L"a", 1, 5) == L"a 001", L"编号：a 001");
    TestCheck(record, HashFileContents(photo) == sourceHash, L"照片副本一个字节没变");

    // Removes the work folder before the report is written, so only the report remains.
    work.CleanUp();
    return WriteCountedReport(reportPath, passed, failed, lines);
}
