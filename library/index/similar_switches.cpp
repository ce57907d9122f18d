// The similar finder's switches: "--simtest" checks it on synthetic images, the
// grouping rules, the cache file and a real photo pair; "--simdump" fingerprints
// and groups one folder's photos and writes, photo by photo, the values the
// grouping decides on, then the groups.
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "base/clock.h"
#include "base/number_format.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "base/self_test_report.h"
#include "library/index/similar_finder.h"
#include "photo/extensions.h"
#include "photo/folder_listing.h"

namespace {

// A test image: 32-bit BGRA, rows of width * 4 bytes, top row first.
struct SimTestImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// Gradient, six squares and a checkerboard, all chosen by seed; the content moved
// left by offset pixels and brightness added before the clamp.
SimTestImage MakeSimTestPattern(int32_t w, int32_t h, int32_t seed, int32_t offset, int32_t brightness) {
    SimTestImage image{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t X = x + offset;
            // Base value averages a vertical and a horizontal gradient: at y = h / 2 and X = w it
            // is (64 + 255) / 2 = 159.
            int32_t value = (y * 128 / h + X * 255 / w) / 2;
            for (int32_t k = 0; k < 6; ++k) {
                // Square centres and half-sizes depend only on seed and k, so each seed gives a
                // fixed layout: seed 1, k 0 on 320 x 240 puts a square of half-size 13 % 40 + 10 =
                // 23 at (97, 53).
                const int32_t cx = (seed * 97 + 131 * k) % w, cy = (seed * 53 + 71 * k) % h;
                const int32_t r = (seed * 13 + 7 * k) % 40 + 10;
                if (std::abs(cx - X) < r && std::abs(y - cy) < r) value = (value + seed * 30 + 120 + 20 * k) % 256;
            }
            // Checker cells are seed % 5 + 6 pixels wide and 9 tall, 7 wide for seed 1; odd cells
            // drop to three quarters of their value.
            if ((X / (seed % 5 + 6) + y / 9) % 2 == 1) value = value * 3 / 4;
            // Offset moves only X, so the content slides while the image size stays; brightness is
            // added last and clamped, so bright areas saturate at 255.
            const int32_t m = std::clamp(value + brightness, 0, 255);
            uint8_t* p = &image.pixels[(size_t(y) * w + x) * 4];
            // Bytes are B, G, R, A: blue follows the value, green is shifted by seed, red is its
            // inverse, alpha opaque, so the colour grid also changes with the seed.
            p[0] = uint8_t(m);
            p[1] = uint8_t((seed * 40 + m) % 256);
            p[2] = uint8_t(255 - m);
            p[3] = 255;
        }
    }
    return image;
}

// Box blur of radius r, edges clamped; alpha copied.
SimTestImage BlurTestImage(const SimTestImage& image, int32_t r) {
    SimTestImage out = image;
    // area counts every tap including clamped ones, so edge pixels average repeated border values;
    // radius 3 gives 49.
    const int32_t w = image.width, h = image.height, area = (2 * r + 1) * (2 * r + 1);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            for (int32_t c = 0; c < 3; ++c) {
                int32_t sum = 0;
                for (int32_t dy = -r; dy <= r; ++dy) {
                    const int32_t yy = std::clamp(y + dy, 0, h - 1);
                    for (int32_t dx = -r; dx <= r; ++dx) {
                        const int32_t xx = std::clamp(x + dx, 0, w - 1);
                        sum += image.pixels[(size_t(yy) * w + xx) * 4 + c];
                    }
                }
                out.pixels[(size_t(y) * w + x) * 4 + c] = uint8_t(sum / area);
            }
        }
    }
    return out;
}

sim::Feature FeatureOf(const SimTestImage& image) {
    return ComputeFeatureFromPixels(image.pixels.data(), image.width, image.height, int64_t(image.width) * 4,
                                    static_cast<float>(image.width) / static_cast<float>(image.height));
}

// The position of the sharpest member by the keeper rule.
int32_t SimTestSharpestIndex(const std::vector<int32_t>& group, const std::vector<SimRecord>& records) {
    std::vector<const sim::Feature*> members;
    for (int32_t index : group) members.push_back(records[size_t(index)].feature);
    return members.size() < 2 ? 0 : PickKeeper(members);
}

bool Contains(const std::vector<int32_t>& group, int32_t index) {
    return std::find(group.begin(), group.end(), index) != group.end();
}

// Copies with overwrite; the copy loses a read-only mark it took over from the
// sample, so the clean-up can delete it.
bool CopyOver(const std::wstring& from, const std::wstring& to) {
    SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);  // a leftover read-only copy would refuse the overwrite
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return false;
    return SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

int RunSimilarSelfTest(const std::wstring& reportPath) { return RunSimilarSelfTestIn(reportPath, TempFolderPath()); }

int RunSimilarSelfTestIn(const std::wstring& reportPath, const std::wstring& tempFolder) {
    // Without a temporary folder the cache and the photo copies would land in
    // the working folder or a drive's root.
    if (tempFolder.empty()) return kTestExitReportFailed;
    // Fingerprinting under RunSync and the capture-date reads in BuildSimInputsForFolder both run
    // on this thread.
    ScopedComInit com(COINIT_MULTITHREADED);
    int32_t passed = 0, failed = 0;
    std::wstring lines;
    const TestRecord record{passed, failed, lines};
    const SimParams params;

    // One scene and its variants: shifted 3 pixels and 12 brighter, another seed, blurred with
    // radius 3, and square; all but the square keep the 320 x 240 aspect.
    const SimTestImage base = MakeSimTestPattern(320, 240, 1, 0, 0);
    const sim::Feature fBase = FeatureOf(base), fShifted = FeatureOf(MakeSimTestPattern(320, 240, 1, 3, 12)),
                       fOther = FeatureOf(MakeSimTestPattern(320, 240, 4, 0, 0)),
                       fBlurred = FeatureOf(BlurTestImage(base, 3)),
                       fSquare = FeatureOf(MakeSimTestPattern(240, 240, 1, 0, 0));
    TestCheck(record, fBase.valid && fShifted.valid && fOther.valid, L"指纹算得出来");
    TestCheck(record, GrayDistance(fBase, fBase) < 0.0001f && ColorDistance(fBase, fBase) < 0.000001f,
              L"同一张差异为 0");
    // Scale 1.0 is the one the time pass uses against an earlier neighbour, so these pairs test
    // the burst thresholds directly.
    TestCheck(record, FeaturesAlike(fBase, fShifted, params, 1.0f), L"平移 3 像素 + 亮一点：算相似");
    TestCheck(record, !FeaturesAlike(fBase, fOther, params, 1.0f), L"不同图案：不相似");
    TestCheck(record, FeaturesAlike(fBase, fBlurred, params, 1.0f), L"模糊版本：算相似");
    // The blur must cut sharpness by more than a fifth, far beyond PickKeeper's 0.01 % margin.
    TestCheck(record, fBase.sharpness * 0.8f > fBlurred.sharpness, L"模糊版本清晰度更低");
    TestCheck(record, !FeaturesAlike(fBase, fSquare, params, 1.0f), L"长宽比不同：不相似");
    TestCheck(record, !ComputeFeatureFromPixels(nullptr, 0, 0, 0, 1.0f).valid, L"空图不崩溃");

    // Times in seconds and sizes: records 0 to 2 are a burst one second apart, 3 another scene, 4
    // repeats record 0's size and fingerprint 5000 s later, 5 resembles 1 but sits 9000 s later
    // with a size of its own.
    const std::vector<SimRecord> records = {{0, 1000, &fBase},    {1, 1001, &fShifted}, {2, 1002, &fBlurred},
                                            {3, 1003, &fOther},   {5000, 1000, &fBase}, {9000, 1005, &fShifted}};
    const std::vector<std::vector<int32_t>> groups = GroupSimilarPhotos(records, params);
    TestCheck(record, groups.size() == 1, L"分成 1 组（实际 " + WideDecimalText(groups.size()) + L"）");
    if (groups.size() == 1) {
        const std::vector<int32_t>& group = groups[0];
        // The burst checks the time pass; record 4 checks the same-size pass, a run of two sizes
        // of 1000.
        TestCheck(record, Contains(group, 0) && Contains(group, 1) && Contains(group, 2), L"连拍的三张在一组");
        TestCheck(record, !Contains(group, 3), L"不同的那张不在组里");
        TestCheck(record, Contains(group, 4), L"大小一样的复制品不管时间也并进来");
        TestCheck(record, !Contains(group, 5), L"时间隔太远、大小不同的不并");
        // The group holds record indices, so the keeper position is mapped back before comparing
        // with the blurred record 2.
        TestCheck(record, group[size_t(SimTestSharpestIndex(group, records))] != 2, L"最清楚的不是模糊的那张");
    }

    std::vector<sim::Feature> drift;
    // Twelve frames, each shifted 14 more pixels and 6 brighter than the one before, one second
    // apart with distinct sizes: neighbours may match while the ends differ, and the root check of
    // the time pass must keep them from joining into one group.
    for (int32_t i = 0; i < 12; ++i) drift.push_back(FeatureOf(MakeSimTestPattern(320, 240, 1, 14 * i, 6 * i)));
    std::vector<SimRecord> driftRecords;
    for (int32_t i = 0; i < 12; ++i) driftRecords.push_back({double(i), uint64_t(2000 + i), &drift[size_t(i)]});
    size_t largest = 0;
    for (const auto& group : GroupSimilarPhotos(driftRecords, params)) largest = std::max(largest, group.size());
    TestCheck(record, largest < 12,
              L"慢慢变化的一串不会全并成一组（最大一组 " + WideDecimalText(largest) + L" 张）");

    // Round trip of a valid and an invalid fingerprint; the second path is not ASCII, so the UTF-8
    // conversion is exercised too.
    const std::wstring cachePath = tempFolder + L"qe-simtest-cache.txt";
    SaveSimilarCache(cachePath, {{L"C:\\x\\a.jpg", 10, 20, 0}, {L"C:\\x\\无效.jpg", 11, 21, 0}},
                     {fBase, sim::Feature{}});
    const SimCache cache = LoadSimilarCache(cachePath);
    const auto first = cache.find(ToLowerPath(L"C:\\x\\a.jpg"));
    // Grids must match exactly; sharpness is compared within 0.01 since the file keeps four
    // decimals.
    TestCheck(record,
              first != cache.end() && first->second.size == 10 && first->second.lastWrite == 20 &&
                  first->second.feature.valid && first->second.feature.gray == fBase.gray &&
                  first->second.feature.color == fBase.color &&
                  std::abs(first->second.feature.sharpness - fBase.sharpness) < 0.01f,
              L"缓存写进去读出来一样");
    const auto second = cache.find(ToLowerPath(L"C:\\x\\无效.jpg"));
    TestCheck(record, second != cache.end() && !second->second.feature.valid, L"算不出的照片也记住（下次不再重算）");
    DeleteFileW(cachePath.c_str());

    // The real-photo check takes the first JPEG of the sample folder named by the environment;
    // having none counts as a failed check.
    const std::wstring sampleFolder = SamplePhotosFromEnvironment();
    std::wstring sample;
    if (!sampleFolder.empty()) {
        for (const std::wstring& path : ListImagesInFolder(sampleFolder)) {
            if (IsJpegExt(path)) {
                sample = path;
                break;
            }
        }
    }
    if (sample.empty()) {
        TestCheck(record, false, L"找不到测试照片 " + sampleFolder);
    } else {
        const std::string hashBefore = FileHashText(sample);
        TestWorkFolder work(L"qe-simtest");
        const std::wstring a = work.File(L"a.jpg"), b = work.File(L"b.jpg"), pairCache = work.File(L"cache.txt");
        CopyOver(sample, a);
        CopyOver(sample, b);
        std::vector<SimInput> inputs = BuildSimInputsForFolder(work.path());
        // 10^11 FILETIME units is a 10 000 s gap once GroupSimInputs converts it, placing the two
        // copies far apart in capture time.
        for (SimInput& input : inputs) input.capture = input.path == a ? 0 : 100'000'000'000;
        auto onePair = [](const std::vector<SimGroup>& found) {
            return found.size() == 1 && found[0].paths.size() == 2;
        };
        // The first run has an empty cache and computes both fingerprints, writing pairCache; the
        // second must reach the same pair from the cached values.
        TestCheck(record, onePair(SimilarFinder::RunSync(inputs, pairCache)), L"照片副本：两份认成一组复制品");
        TestCheck(record, onePair(SimilarFinder::RunSync(inputs, pairCache)), L"第二次读缓存结果一样");
        TestCheck(record, FileHashText(sample) == hashBefore, L"照片原件一个字节没变");
    }

    ReportFile report;
    // The report is written only at the end; if it cannot be opened, the report-failure code is
    // returned whatever the checks gave.
    if (!report.Open(reportPath, ReportMode::Replace)) return kTestExitReportFailed;
    report.Write(L"通过 " + WideDecimalText(passed) + L"，失败 " + WideDecimalText(failed) + L"\n" + lines);
    report.Close();
    return VerdictExitCode(failed);
}

int DumpSimilarGroups(const std::wstring& folder, const std::wstring& outputFile) {
    ScopedComInit com(COINIT_MULTITHREADED);
    const std::vector<SimInput> inputs = BuildSimInputsForFolder(folder);
    std::vector<sim::Feature> features;
    const double start = NowMs();
    // The cache lies beside the output as outputFile.cache, so dumping the same folder again
    // reuses its fingerprints.
    const std::vector<SimGroup> groups = SimilarFinder::RunSync(inputs, outputFile + L".cache", &features);
    const double elapsed = NowMs() - start;

    ReportFile out;
    if (!out.Open(outputFile, ReportMode::Replace)) return kTestExitReportFailed;
    std::wstring text = L"# " + WideDecimalText(inputs.size()) + L" photos, " + WideDecimalText(groups.size()) +
                        L" groups, " + WideFixedText(elapsed, 0) + L" ms\n";
    text += L"# name\tdt_sec\tgray\tcolor\taspect\tsharp\n";
    for (size_t i = 0; i < inputs.size(); ++i) {
        const sim::Feature& f = features[i];
        // -1 marks a distance not computed: the first photo, or a pair where either fingerprint is
        // invalid; the first photo's gap stays 0.
        double seconds = 0, gray = -1, color = -1;
        if (i > 0) {
            // Inputs and features share capture order, so this is the gap to the previous photo:
            // FILETIME units divided by 10^7 for seconds.
            seconds = double(inputs[i].capture - inputs[i - 1].capture) / 1e7;
            const sim::Feature& previous = features[i - 1];
            if (f.valid && previous.valid) {
                gray = GrayDistance(previous, f);
                color = ColorDistance(previous, f);
            }
        }
        text += FileNameOf(inputs[i].path) + L"\t" + WideFixedText(seconds, 0) + L"\t" + WideFixedText(gray, 3) +
                L"\t" + WideFixedText(color, 3) + L"\t" + WideFixedText(f.aspect, 3) + L"\t" +
                WideFixedText(f.sharpness, 1) + L"\n";
    }
    for (const SimGroup& group : groups) {
        text += L"GROUP";
        for (size_t j = 0; j < group.paths.size(); ++j)
            text += L"\t" + FileNameOf(group.paths[j]) + (int32_t(j) == group.keeper ? L"*" : L"");
        text += L"\n";
    }
    out.Write(text);
    out.Close();
    return kTestExitPassed;
}
