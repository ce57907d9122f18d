/*
 * Times how fast thumbnails are made and read back for one folder's photos. RunThumbBenchIn lists
 * the folder's images and trims them to the limit. It then runs two passes over one shared
 * BenchPass: first each worker decodes, squares and saves photos as numbered JPEGs in the work
 * folder, then each worker loads those files back. Workers claim photos through one atomic
 * counter, so each index goes to one thread, and each worker adds its own elapsed time to an
 * atomic total. The generate pass must come first because the read pass opens the files it wrote,
 * and both wall times plus the summed generate time make up the one appended report line.
 */
#include "library/index/thumb_bench.h"

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/scoped_win.h"
#include "base/self_test_report.h"
#include "base/utf8.h"
#include "library/index/thumb_cache.h"
#include "photo/decode_image.h"
#include "photo/decode_pool.h"
#include "photo/folder_listing.h"

namespace {

constexpr uint32_t kDefaultBenchBox = 720;

// Shared by every worker of a pass: next is the next unclaimed index into photos and is reset to 0
// before each pass. The two micro totals add up per-thread time, so with four threads they can
// reach up to four times the pass's wall time.
struct BenchPass {
    std::atomic<int32_t> next{0};
    std::vector<std::wstring> photos;
    std::wstring workFolder;
    uint32_t box = kDefaultBenchBox;
    std::atomic<int64_t> readMicros{0};
    std::atomic<int64_t> generateMicros{0};
};

// Each worker has its own COM apartment and imaging factory. The output name depends only on the
// index, so photo 7 is written as "7.jpg" in the generate pass and opened under that same name in
// the read pass.
void ThumbBenchWorker(BenchPass& pass, bool readPass) {
    ScopedComInit com(COINIT_MULTITHREADED);
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory = CreateWorkerImagingFactory();
    const int32_t n = static_cast<int32_t>(pass.photos.size());
    for (;;) {
        // The post-increment hands each index to exactly one thread; once it reaches n, every
        // worker stops at its next claim.
        int32_t i = pass.next++;
        if (i >= n) break;
        std::wstring output = pass.workFolder + L"\\" + std::to_wstring(i) + L".jpg";
        double start = NowMs();
        if (readPass) {
            // The loaded image is dropped, so only the open and decode time is measured; a file
            // the generate pass could not write is still timed.
            LoadThumbFile(factory.Get(), output);
            pass.readMicros += static_cast<int64_t>((NowMs() - start) * 1000);
        } else {
            Image decoded = DecodeImage(factory.Get(), pass.photos[i], pass.box, pass.box, false,
                                        DecodeMode::Thumbnail);
            ImagePtr thumb = MakeSquareThumb(factory.Get(), decoded);
            // A photo that fails to decode or square writes no file, but its time still counts
            // toward the total.
            if (thumb->ok) SaveThumbJpeg(factory.Get(), *thumb, output);
            pass.generateMicros += static_cast<int64_t>((NowMs() - start) * 1000);
        }
    }
}

// Returns the pass's wall time in milliseconds, including starting and joining the threads.
double RunThumbBenchPass(BenchPass& pass, int threads, bool readPass) {
    pass.next = 0;
    double start = NowMs();
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
        try {
            pool.emplace_back(ThumbBenchWorker, std::ref(pass), readPass);
        } catch (...) {
            break;  // the threads that did start share the work
        }
    }
    // Every started thread is joined before the clock is read, so each claimed photo is finished
    // within the measured time.
    for (std::thread& thread : pool) thread.join();
    return NowMs() - start;
}

}  // namespace

uint32_t ThumbBenchBoxFor(const wchar_t* value) {
    // Null (not set) and values longer than 15 characters give the default of 720.
    if (!value || wcslen(value) > 15) return kDefaultBenchBox;
    // Not a number reads as 0, and a box of 0 (or a negative one) limits nothing.
    return static_cast<uint32_t>(wcstol(value, nullptr, 10));
}

uint32_t ThumbBenchBox() {
    // The lambda runs once, on the first call; later calls return that box even if the variable
    // changes afterwards.
    static const uint32_t box = [] {
        wchar_t buffer[32] = {};
        DWORD n = GetEnvironmentVariableW(L"QE_THUMB_BOX", buffer, 32);
        if (n == 0) return ThumbBenchBoxFor(nullptr);
        // A return of 32 or more is the size the value would need, so it did not fit; the long
        // text then takes the default path in ThumbBenchBoxFor.
        if (n >= 32) return ThumbBenchBoxFor(L"too long to be a box value");
        return ThumbBenchBoxFor(buffer);
    }();
    return box;
}

std::string ThumbBenchLine(const std::wstring& folder, int threads, int n, double generateMs,
                           double generateThreadMs, double readMs) {
    // With n of 0 the averages are 0 rather than a division by zero; for example, 40 photos and
    // 2000 ms give 50.0 ms per photo.
    double perPhoto = n > 0 ? generateMs / n : 0;
    double perThread = n > 0 ? generateThreadMs / n : 0;
    double perRead = n > 0 ? readMs / n : 0;
    char numbers[512];
    snprintf(numbers, sizeof numbers,
             " threads=%d n=%d | \xE7\x94\x9F\xE6\x88\x90: \xE6\x80\xBB %.0f ms, \xE6\xAF\x8F\xE5\xBC\xA0 %.1f "
             "ms(\xE5\x8D\x95\xE7\xBA\xBF\xE7\xA8\x8B\xE8\x80\x97\xE6\x97\xB6 %.1f) | \xE8\xAF\xBB\xE7\xBC\x93"
             "\xE5\xAD\x98: \xE6\x80\xBB %.0f ms, \xE6\xAF\x8F\xE5\xBC\xA0 %.2f ms\n",
             threads, n, generateMs, perPhoto, perThread, readMs, perRead);
    // The folder path, converted to UTF-8, comes before the numbers on the line.
    return Utf8FromWide(folder) + numbers;
}

int RunThumbBenchIn(const std::wstring& folder, int threads, int limit, const std::wstring& tempFolder,
                    uint32_t box) {
    ScopedComInit com(COINIT_MULTITHREADED);
    BenchPass pass;
    pass.photos = ListImagesInFolder(folder);
    // A limit of 0 or less keeps every photo; a limit of 50 on 200 photos keeps the first 50 in
    // listing order.
    if (limit > 0 && static_cast<size_t>(limit) < pass.photos.size()) pass.photos.resize(limit);
    const int n = static_cast<int>(pass.photos.size());
    pass.box = box;
    // Without a temporary folder nothing is generated, and the failure code is returned.
    if (tempFolder.empty()) return kTestExitReportFailed;
    pass.workFolder = tempFolder + L"qe-thumbbench";
    // The result is not checked, so a folder left by an earlier run is reused and its numbered
    // files are replaced.
    CreateDirectoryW(pass.workFolder.c_str(), nullptr);
    double generateMs = RunThumbBenchPass(pass, threads, false);
    double readMs = RunThumbBenchPass(pass, threads, true);
    ReportFile report;
    if (!report.Open(tempFolder + L"qe-thumbbench.txt", ReportMode::Append)) return kTestExitReportFailed;
    report.WriteBytes(ReportBytesFromUtf8(
        ThumbBenchLine(folder, threads, n, generateMs, static_cast<double>(pass.generateMicros) / 1000, readMs)));
    return report.Close() ? 0 : kTestExitReportFailed;
}

int RunThumbBench(const std::wstring& folder, int threads, int limit) {
    // The box comes from ThumbBenchBox, which reads the environment once per process.
    return RunThumbBenchIn(folder, threads, limit, TempFolderPath(), ThumbBenchBox());
}
