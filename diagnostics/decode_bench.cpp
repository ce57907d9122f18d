/*
 * Decodes every photo in one folder on the calling thread and times each decode, then writes a CSV
 * report beside the program. RunDecodeBench turns the command line into a BenchRequest: the
 * folder, a target box from BenchTarget, and a report path from ProgramFolder. RunDecodeBenchFor
 * then decodes each file once in preview mode, and again in sharp mode when the preview asks for
 * it. It writes one line per file and a closing summary built by ComputeBenchStats. The Format
 * functions return the report's exact bytes, so they can be checked apart from any decoding.
 */
#include "diagnostics/decode_bench.h"

#include <windows.h>
#include <shlwapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>

#include "base/arguments.h"
#include "base/number_format.h"
#include "base/path.h"
#include "base/self_test_report.h"
#include "base/utf8.h"
#include "photo/color_management.h"
#include "photo/decode_image.h"
#include "photo/folder_listing.h"

namespace {

// Starts with MAX_PATH characters. A result equal to the buffer size means the path was cut short,
// so the buffer doubles and the call is retried: 260, 520, up to 33280, where it gives up. A path
// with no separator gives an empty folder.
std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
    return LastSeparator(path) == std::wstring::npos ? std::wstring() : FolderOf(path);
}

}  // namespace

void BenchTarget(int argc, wchar_t** argv, const std::function<BenchScreen()>& screen, uint32_t& width,
                 uint32_t& height) {
    // Five arguments are needed so that argv[3] and argv[4] exist; a null entry reads as an empty
    // argument.
    if (argc >= 5 && argv) {
        width = static_cast<uint32_t>(IntegerArg(argv[3] ? argv[3] : L""));
        height = static_cast<uint32_t>(IntegerArg(argv[4] ? argv[4] : L""));
    } else {
        const BenchScreen size = screen();
        width = size.width;
        height = size.height;
    }
}

// Takes the times by value, so sorting leaves the caller's vector untouched. With n = 10, p50 is
// times[5] and p95 is times[floor(9.5)] = times[9], which equals max. With n = 1, every statistic
// is that single time.
BenchStats ComputeBenchStats(std::vector<double> times) {
    BenchStats stats;
    stats.count = times.size();
    if (times.empty()) return stats;
    std::sort(times.begin(), times.end());
    size_t n = times.size();
    double sum = 0;
    for (double t : times) sum += t;
    auto at = [&](double fraction) {
        size_t index = static_cast<size_t>(std::floor(fraction * static_cast<double>(n)));
        return times[std::min(index, n - 1)];
    };
    stats.average = sum / static_cast<double>(n);
    stats.p50 = at(0.5);
    stats.p95 = at(0.95);
    stats.max = times.back();
    return stats;
}

std::string FormatBenchHead(const std::wstring& displayProfile) {
    std::string head = "# display profile: ";
    head.append(Utf8FromWide(displayProfile));
    head.append("\r\nfile,ok,src_w,src_h,out_w,out_h,method,ms,prev,thumb,sharp_ms,color,rating\r\n");
    return head;
}

// The denominator is appended even to "preview", so an embedded preview with a scale denominator
// of 4 reads "preview4". A denominator of 1 or less appends 0, as in "full0".
std::string BenchMethodText(const Image& preview) {
    const char* word = !preview.ok                     ? "fail"
                       : preview.fromEmbedded          ? "preview"
                       : preview.scaleDenominator > 1  ? "dct"
                                                       : "full";
    uint32_t denominator = preview.scaleDenominator > 1 ? static_cast<uint32_t>(preview.scaleDenominator) : 0;
    std::string text = word;
    text.append(DecimalText(denominator));
    return text;
}

namespace {

// Appends pieces to one string; plain appends keep the bytes obvious.
class LineBuilder {
public:
    LineBuilder& operator<<(std::string_view text) {
        line_.append(text);
        return *this;
    }
    LineBuilder& operator<<(uint64_t value) { return *this << std::string_view(DecimalText(value)); }
    LineBuilder& Int(int64_t value) { return *this << std::string_view(DecimalText(value)); }
    LineBuilder& Fixed1(double value) { return *this << std::string_view(FixedText(value, 1)); }
    LineBuilder& Wide(const std::wstring& text) { return *this << std::string_view(Utf8FromWide(text)); }
    std::string Take() { return std::move(line_); }

private:
    std::string line_;
};

}  // namespace

// Fields follow the header's column order. The name, the colour field and the rating field are
// quoted, while prev and thumb are written as WxH, for example
// "\"a.jpg\",1,6000,4000,1920,1280,dct4,35.2,1920x1280,256x171,0.0,\"sRGB >conv\",\"3 xmp\"".
std::string FormatBenchLine(const std::wstring& fileName, const Image& preview, double sharpMs) {
    const Image& p = preview;
    LineBuilder line;
    line << "\"";
    line.Wide(fileName) << "\"," << (p.ok ? "1," : "0,");
    line << uint64_t{p.fullWidth} << "," << uint64_t{p.fullHeight} << ",";
    line << uint64_t{p.width} << "," << uint64_t{p.height} << ",";
    line << BenchMethodText(p) << ",";
    line.Fixed1(p.decodeMs) << ",";
    line << uint64_t{p.previewWidth} << "x" << uint64_t{p.previewHeight} << ",";
    line << uint64_t{p.thumbWidth} << "x" << uint64_t{p.thumbHeight} << ",";
    line.Fixed1(sharpMs) << ",\"";
    line.Wide(p.colorProfile) << (p.colorConverted ? " >conv" : "") << "\",\"";
    line.Int(p.rating) << " ";
    line.Wide(p.label) << (p.fromSidecar ? " xmp" : "") << "\"\r\n";
    return line.Take();
}

std::string FormatBenchSummary(uint32_t width, uint32_t height, size_t files, const BenchStats& stats) {
    LineBuilder line;
    line << "\r\n# target " << uint64_t{width} << "x" << uint64_t{height} << ", files " << uint64_t{files};
    line << ", ok " << uint64_t{stats.count} << ", avg ";
    line.Fixed1(stats.average) << " ms, p50 ";
    line.Fixed1(stats.p50) << ", p95 ";
    line.Fixed1(stats.p95) << ", max ";
    line.Fixed1(stats.max) << "\r\n";
    return line.Take();
}

int RunDecodeBenchFor(const BenchRequest& request) {
    std::vector<std::wstring> files = ListImagesInFolder(request.folder);

    // GetEnvironmentVariableW returns 0 when the variable is unset, and returns the required size
    // (521 or more) when the value does not fit. Either way, no profile is loaded.
    wchar_t profile[521] = {};
    DWORD length = GetEnvironmentVariableW(L"QE_DISPLAY_PROFILE", profile, 521);
    if (length > 0 && length < 521) LoadDisplayProfile(profile);

    // Decoding runs without a factory when none can be made; every decode then fails visibly.
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory;
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));

    ReportFile report;
    bool writing = report.Open(request.reportPath, ReportMode::Replace);
    if (writing) report.WriteBytes(FormatBenchHead(DisplayProfileName()));

    std::vector<double> times;
    for (const std::wstring& path : files) {
        Image preview =
            DecodeImage(factory.Get(), path, request.width, request.height, false, DecodeMode::Preview);
        double sharpMs = 0;
        if (preview.ok && preview.needsSharp) {
            // Only its time counts; the sharp image itself is dropped at once.
            sharpMs = DecodeImage(factory.Get(), path, request.width, request.height, false, DecodeMode::Sharp)
                          .decodeMs;
        }
        if (writing) report.WriteBytes(FormatBenchLine(FileNameOf(path), preview, sharpMs));
        // Only successful preview decodes feed the statistics, so the summary's "ok" count can be
        // smaller than "files". Sharp times appear only in each line's sharp_ms field.
        if (preview.ok) times.push_back(preview.decodeMs);
    }

    if (writing) {
        BenchStats stats = ComputeBenchStats(times);
        report.WriteBytes(FormatBenchSummary(request.width, request.height, files.size(), stats));
    }
    // A report that could not be created or written whole is no result.
    return report.Close() ? kTestExitPassed : kTestExitReportFailed;
}

int RunDecodeBench(int argc, wchar_t** argv) {
    AttachConsole(ATTACH_PARENT_PROCESS);
    BenchRequest request;
    // A missing folder argument becomes an empty folder path, which is passed on to the listing.
    request.folder = argc >= 3 && argv && argv[2] ? argv[2] : L"";
    auto screen = [] {
        return BenchScreen{static_cast<uint32_t>(GetSystemMetrics(SM_CXSCREEN)),
                           static_cast<uint32_t>(GetSystemMetrics(SM_CYSCREEN))};
    };
    BenchTarget(argc, argv, screen, request.width, request.height);
    std::wstring folder = ProgramFolder();
    // When the program folder cannot be found, the empty report path is passed on, and whether the
    // run succeeds then depends on the report opening.
    request.reportPath = folder.empty() ? std::wstring() : folder + L"\\bench.csv";
    return RunDecodeBenchFor(request);
}
