// qe_similar_bench: speed of the similar-photo finder, run by hand.
//   qe_similar_bench.exe <folder of JPEGs> [repeats]
// Per photo on one thread, the median time of a fingerprint against the decode
// alone with the same box and mode (the fingerprint should cost little beyond
// its decode); fingerprints per second with the finder's own thread count, each
// thread with its own apartment and imaging factory; and the grouping of 10,000
// synthetic fingerprints (bursts, gaps, runs of equal file sizes).
#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/scoped_win.h"
#include "library/index/sim_feature_file.h"
#include "library/index/sim_grouping.h"
#include "library/index/similar_finder.h"
#include "photo/decode_image.h"
#include "photo/decode_pool.h"

namespace {

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<std::wstring> ListJpegs(const std::wstring& folder) {
    std::vector<std::wstring> files;
    for (const wchar_t* pattern : {L"\\*.jpg", L"\\*.jpeg"}) {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((folder + pattern).c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(folder + L"\\" + data.cFileName);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

sim::Feature DecodeOnly(IWICImagingFactory* factory, const std::wstring& path) {
    const Image image = DecodeImage(factory, path, 768, 768, false, DecodeMode::Preview);
    sim::Feature feature;
    feature.valid = image.ok;
    return feature;
}

// One thread: each photo decoded once untimed (file cache), then fingerprint and
// decode alternately `repeats` times each; the medians over every run.
void OneThread(const std::vector<std::wstring>& files, int repeats) {
    ScopedComInit com(COINIT_MULTITHREADED);
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory = CreateWorkerImagingFactory();
    if (!factory) {
        std::printf("no imaging factory\n");
        return;
    }
    std::vector<double> featureMs, decodeMs;
    int valid = 0;
    for (const std::wstring& path : files) {
        DecodeOnly(factory.Get(), path);
        for (int r = 0; r < repeats; ++r) {
            double start = NowMs();
            const sim::Feature feature = ComputeFeatureFromFile(factory.Get(), path);
            featureMs.push_back(NowMs() - start);
            if (r == 0 && feature.valid) ++valid;
            start = NowMs();
            DecodeOnly(factory.Get(), path);
            decodeMs.push_back(NowMs() - start);
        }
    }
    const double f = Median(featureMs), d = Median(decodeMs);
    std::printf("One thread, %zu photos x %d: valid fingerprints %d\n", files.size(), repeats, valid);
    std::printf("  ComputeFeatureFromFile median %.1f ms\n", f);
    std::printf("  DecodeImage 768x768 preview median %.1f ms\n", d);
    std::printf("  ratio %.3f (goal <= 1.2)\n", d > 0 ? f / d : 0.0);
}

// The finder's thread count, sharing one list of `rounds` passes over the photos.
void FinderThreads(const std::vector<std::wstring>& files, int rounds) {
    const int count = SimFingerprintThreadCount(std::thread::hardware_concurrency());
    std::vector<size_t> work;
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < files.size(); ++i) work.push_back(i);
    std::atomic<size_t> next{0};
    std::atomic<int> valid{0};
    auto body = [&] {
        ScopedComInit com(COINIT_MULTITHREADED);
        Microsoft::WRL::ComPtr<IWICImagingFactory> factory = CreateWorkerImagingFactory();
        if (!factory) return;
        for (;;) {
            const size_t position = next.fetch_add(1);
            if (position >= work.size()) break;
            if (ComputeFeatureFromFile(factory.Get(), files[work[position]]).valid) ++valid;
        }
    };
    const double start = NowMs();
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t) threads.emplace_back(body);
    for (std::thread& thread : threads) thread.join();
    const double seconds = (NowMs() - start) / 1000;
    std::printf("Finder threads: %d (hardware threads %u), %zu fingerprints (%d valid) in %.2f s: %.2f per second\n",
                count, std::thread::hardware_concurrency(), work.size(), valid.load(), seconds,
                seconds > 0 ? work.size() / seconds : 0.0);
}

// 10,000 photos in bursts: within a burst a few seconds apart and alike, between
// bursts gaps of minutes to days; sizes mostly distinct, with runs of 2 to 49
// equal sizes (copies, or a camera's fixed-size files).
void Grouping(int repeats) {
    const int n = 10000;
    std::mt19937 random(12345);
    std::vector<SimInput> inputs(n);
    std::vector<sim::Feature> features(n);
    int64_t time = 130000000000000000;  // FILETIME count, 2012
    const int64_t second = 10000000;
    sim::Feature base;
    int burstLeft = 0, runLeft = 0;
    uint64_t runSize = 0;
    for (int i = 0; i < n; ++i) {
        if (burstLeft == 0) {
            burstLeft = 1 + int(random() % 12);
            time += second * int64_t(200 + random() % 200000);
            base.valid = true;
            base.aspect = random() % 4 ? 1.5f : 0.6667f;
            for (uint8_t& g : base.gray) g = uint8_t(random());
            for (uint8_t& c : base.color) c = uint8_t(random());
        } else {
            time += second * int64_t(1 + random() % 30);
        }
        --burstLeft;
        sim::Feature feature = base;
        for (uint8_t& g : feature.gray) g = uint8_t(std::clamp(int(g) + int(random() % 9) - 4, 0, 255));
        for (uint8_t& c : feature.color) c = uint8_t(std::clamp(int(c) + int(random() % 5) - 2, 0, 255));
        feature.sharpness = float(random() % 1000) / 10.0f;
        feature.valid = random() % 50 != 0;
        features[i] = feature;
        if (runLeft == 0) {
            runSize = 2000000 + random() % 8000000;
            runLeft = random() % 10 == 0 ? 2 + int(random() % 48) : 1;
        }
        --runLeft;
        inputs[i].path = L"C:\\Photos\\IMG_" + std::to_wstring(i) + L".jpg";
        inputs[i].size = runSize;
        inputs[i].lastWrite = uint64_t(time);
        inputs[i].capture = time;
    }
    std::vector<double> ms;
    size_t groups = 0;
    for (int r = 0; r < repeats; ++r) {
        const double start = NowMs();
        groups = GroupSimInputs(inputs, features).size();
        ms.push_back(NowMs() - start);
    }
    std::printf("GroupSimInputs on %d fingerprints: %zu groups, median %.1f ms, worst %.1f ms (goal < 1000)\n", n,
                groups, Median(ms), *std::max_element(ms.begin(), ms.end()));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::printf("usage: qe_similar_bench <folder of JPEGs> [repeats]\n");
        return 2;
    }
    const int repeats = argc > 2 ? std::max(1, _wtoi(argv[2])) : 3;
    const std::vector<std::wstring> files = ListJpegs(argv[1]);
    if (files.empty()) {
        std::printf("no JPEG in the folder\n");
        return 1;
    }
    OneThread(files, repeats);
    FinderThreads(files, repeats);
    Grouping(5);
    return 0;
}
