/*
 * Checks the decode benchmark, from its pure parts to whole runs: the percentile rule, the choice
 * of target size from the arguments or the screen, the method word, the exact bytes of head, data
 * line and summary, and runs over empty, missing and junk-filled folders and to an unwritable
 * report. The run fixture enters COM and builds subfolders in a temporary work folder, removed
 * innermost first. The sample-photo test reads its folder from QE_TEST_PHOTOS and skips without
 * it.
 */
#include "diagnostics/decode_bench.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <random>

#include "base/scoped_win.h"
#include "base/self_test_report.h"
#include "base/utf8.h"
#include "tests/diagnostics/decoder_probe.h"
#include "support/temp_data_dir.h"

namespace {

std::wstring UniqueName() {
    return L"qe-benchtest-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
}

// The report's data lines, CR LF removed, without the head and the summary.
std::vector<std::string> DataLines(const std::string& report) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find("\r\n", start);
        if (end == std::string::npos) end = report.size();
        lines.push_back(report.substr(start, end - start));
        start = end + 2;
    }
    // BOM + profile, header ... blank, summary
    if (lines.size() < 4) return {};
    // Because the report ends in CR LF the loop adds no empty last line, so after dropping two
    // lines from each end only data lines remain.
    return std::vector<std::string>(lines.begin() + 2, lines.end() - 2);
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t comma = line.find(',', start);
        // When no comma is left, comma - start wraps to a huge count and substr takes the rest of
        // the line, so the last field is kept too.
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

}  // namespace

TEST(DecodeBench, PercentileRule) {
    EXPECT_EQ(ComputeBenchStats({}).count, 0u);
    EXPECT_EQ(ComputeBenchStats({}).p95, 0);

    BenchStats one = ComputeBenchStats({42.5});
    EXPECT_EQ(one.average, 42.5);
    EXPECT_EQ(one.p50, 42.5);
    EXPECT_EQ(one.p95, 42.5);
    EXPECT_EQ(one.max, 42.5);

    // The expectations follow index floor(p × count) into the sorted values: 0.5 × 20 = 10 gives
    // 11, 0.95 × 20 = 19 gives 20, and 0.95 × 3 = 2.85 gives index 2.
    std::vector<double> twenty;
    for (int i = 1; i <= 20; ++i) twenty.push_back(i);
    std::shuffle(twenty.begin(), twenty.end(), std::mt19937(7));
    BenchStats stats = ComputeBenchStats(twenty);
    EXPECT_EQ(stats.count, 20u);
    EXPECT_EQ(stats.p50, 11);  // index floor(10.0)
    EXPECT_EQ(stats.p95, 20);  // index floor(19.0): the 20th smallest
    EXPECT_EQ(stats.max, 20);
    EXPECT_DOUBLE_EQ(stats.average, 10.5);

    BenchStats three = ComputeBenchStats({3, 1, 2});
    EXPECT_EQ(three.p50, 2);  // index 1
    EXPECT_EQ(three.p95, 3);  // index floor(2.85) = 2
}

TEST(DecodeBench, TargetFromArgumentsOrScreen) {
    const wchar_t* five[] = {L"qe.exe", L"--bench", L"C:\\p", L"640", L"480"};
    const wchar_t* four[] = {L"qe.exe", L"--bench", L"C:\\p", L"640"};
    int screenAsked = 0;
    // Each call makes a fresh screen query that counts its own runs, so the test can tell whether
    // the desktop was asked.
    auto screen = [&](uint32_t width, uint32_t height) {
        return [&screenAsked, width, height] {
            ++screenAsked;
            return BenchScreen{width, height};
        };
    };
    uint32_t w = 0, h = 0;
    BenchTarget(5, const_cast<wchar_t**>(five), screen(2560, 1440), w, h);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_EQ(screenAsked, 0);  // an explicit size never asks the desktop
    BenchTarget(4, const_cast<wchar_t**>(four), screen(2560, 1440), w, h);  // a lone width is ignored
    EXPECT_EQ(w, 2560u);
    EXPECT_EQ(h, 1440u);
    // With a count of 3 the array is read only up to the folder, so the width and height beyond it
    // are unseen and the screen size is used.
    BenchTarget(3, const_cast<wchar_t**>(five), screen(1920, 1080), w, h);
    EXPECT_EQ(w, 1920u);
    EXPECT_EQ(h, 1080u);
    EXPECT_EQ(screenAsked, 2);
}

TEST(DecodeBench, MethodWords) {
    Image failed;
    Image embedded;
    embedded.ok = embedded.fromEmbedded = true;
    Image reduced;
    reduced.ok = true;
    reduced.scaleDenominator = 4;
    Image full;
    full.ok = true;
    Image failedReduced = reduced;  // a failed decode says fail whatever it got to
    failedReduced.ok = false;
    // Each word ends in the image's scale denominator, 0 unless set.
    EXPECT_EQ(BenchMethodText(failed), "fail0");
    EXPECT_EQ(BenchMethodText(embedded), "preview0");
    EXPECT_EQ(BenchMethodText(reduced), "dct4");
    EXPECT_EQ(BenchMethodText(full), "full0");
    EXPECT_EQ(BenchMethodText(failedReduced), "fail4");
}

TEST(DecodeBench, ExactBytesOfEachPart) {
    EXPECT_EQ(FormatBenchHead(L"显示器 sRGB"),
              "# display profile: \xE6\x98\xBE\xE7\xA4\xBA\xE5\x99\xA8 sRGB\r\n"
              "file,ok,src_w,src_h,out_w,out_h,method,ms,prev,thumb,sharp_ms,color,rating\r\n");

    Image image;
    image.ok = true;
    image.fullWidth = 4000;
    image.fullHeight = 6000;
    image.width = 720;
    image.height = 1080;
    image.scaleDenominator = 4;
    image.decodeMs = 123.45;  // stored just above .45: rounds up
    image.previewWidth = 1616;
    image.previewHeight = 1080;
    image.thumbWidth = 160;
    image.thumbHeight = 120;
    image.colorProfile = L"Adobe RGB";
    image.colorConverted = true;
    image.rating = -1;
    image.label = L"Red";
    image.fromSidecar = true;
    // 123.45 becomes 123.5 and the 250.06 argument lands in sharp_ms as 250.1; sizes print as WxH,
    // the colour field gains >conv when converted, and the rating field joins rating, label and
    // xmp for sidecar data.
    EXPECT_EQ(FormatBenchLine(L"照片 1.jpg", image, 250.06),
              "\"\xE7\x85\xA7\xE7\x89\x87 1.jpg\",1,4000,6000,720,1080,dct4,123.5,1616x1080,160x120,250.1,"
              "\"Adobe RGB >conv\",\"-1 Red xmp\"\r\n");

    Image failed;
    failed.fullWidth = 600;  // what the decoder filled before failing stays visible
    failed.fullHeight = 450;
    // A failed image keeps its source size and zeros elsewhere; an empty label still leaves the
    // space after the rating.
    EXPECT_EQ(FormatBenchLine(L"bad.jpg", failed, 0), "\"bad.jpg\",0,600,450,0,0,fail0,0.0,0x0,0x0,0.0,\"\",\"0 \"\r\n");

    BenchStats stats;
    stats.count = 19;
    stats.average = 10.25;
    stats.p50 = 9.96;
    stats.p95 = 31;
    stats.max = 1234.56;
    // Files comes from the argument and ok from stats.count; one decimal each, so 10.25 prints as
    // 10.2 and 9.96 as 10.0.
    EXPECT_EQ(FormatBenchSummary(640, 480, 20, stats),
              "\r\n# target 640x480, files 20, ok 19, avg 10.2 ms, p50 10.0, p95 31.0, max 1234.6\r\n");
}

class DecodeBenchRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work_.ok());
    }
    void TearDown() override {
        work_.CleanUp();  // the files first, then the subfolders, then the work folder
        // RemoveDirectoryW removes only empty folders, so files go first and the newest
        // subfolders, the nested ones, before their parents.
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) RemoveDirectoryW(it->c_str());
        RemoveDirectoryW(work_.path().c_str());
    }
    std::wstring Folder(const std::wstring& name) {
        std::wstring path = work_.path() + L"\\" + name;
        CreateDirectoryW(path.c_str(), nullptr);
        folders_.push_back(path);
        return path;
    }

    ScopedComInit com_{COINIT_APARTMENTTHREADED};
    std::vector<std::wstring> folders_;
    TestWorkFolder work_{UniqueName()};
};

TEST_F(DecodeBenchRun, EmptyOrMissingFolderGivesHeadAndZeroSummary) {
    std::wstring report = work_.File(L"bench.csv");
    // Both runs write the same report path, and each read must match exactly, so the second run
    // replaces the report instead of appending.
    for (const std::wstring& folder : {Folder(L"empty"), work_.path() + L"\\missing"}) {
        BenchRequest request{folder, 640, 480, report};
        EXPECT_EQ(RunDecodeBenchFor(request), 0);
        EXPECT_EQ(ReadFileBytes(report),
                  "\xEF\xBB\xBF# display profile: sRGB\r\n"
                  "file,ok,src_w,src_h,out_w,out_h,method,ms,prev,thumb,sharp_ms,color,rating\r\n"
                  "\r\n# target 640x480, files 0, ok 0, avg 0.0 ms, p50 0.0, p95 0.0, max 0.0\r\n");
    }
}

TEST_F(DecodeBenchRun, UndecodableFilesInNaturalOrderAndOthersSkipped) {
    std::wstring folder = Folder(L"photos");
    // Only .jpg and .jpeg names count, in any case, and they are expected in natural order
    // ignoring case, so IMG_2 precedes img_10.
    std::vector<std::wstring> names = {L"img_10.jpg", L"IMG_2.JPG", L"IMG_1.jpeg", L"notes.txt", L"x.jpg.txt"};
    for (const std::wstring& name : names) ASSERT_TRUE(WriteFileBytes(work_.File(L"photos\\" + name), "not a photo"));
    Folder(L"photos\\sub.jpg");  // a folder with a photo's name is no photo

    std::wstring report = work_.File(L"bench.csv");
    EXPECT_EQ(RunDecodeBenchFor({folder, 800, 600, report}), 0);
    std::string bytes = ReadFileBytes(report);
    std::vector<std::string> lines = DataLines(bytes);
    ASSERT_EQ(lines.size(), 3u) << bytes;
    const char* expectedNames[] = {"\"IMG_1.jpeg\"", "\"IMG_2.JPG\"", "\"img_10.jpg\""};
    for (size_t i = 0; i < 3; ++i) {
        std::vector<std::string> fields = Split(lines[i]);
        ASSERT_EQ(fields.size(), 13u) << lines[i];
        EXPECT_EQ(fields[0], expectedNames[i]);
        EXPECT_EQ(fields[1], "0");
        EXPECT_EQ(fields[6], "fail0");
    }
    EXPECT_NE(bytes.find("\r\n\r\n# target 800x600, files 3, ok 0, avg 0.0 ms"), std::string::npos);
}

TEST_F(DecodeBenchRun, UnwritableReportStillDecodesAndReturnsTwo) {
    std::wstring folder = Folder(L"photos");
    ASSERT_TRUE(WriteFileBytes(work_.File(L"photos\\a.jpg"), "not a photo"));
    std::wstring report = work_.path() + L"\\no-such-folder\\bench.csv";
    // Decoding still runs when the report cannot be opened; the return of 2 signals it, and no
    // file appears at the report path.
    EXPECT_EQ(RunDecodeBenchFor({folder, 640, 480, report}), 2);
    EXPECT_EQ(GetFileAttributesW(report.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The shared sample photos: broken files report their outcome; orientation files report upright sizes.
TEST_F(DecodeBenchRun, SamplePhotos) {
    wchar_t photos[1024] = {};
    // The call returns 0 when the variable is unset and a size of at least 1024 when the value
    // does not fit, so both cases skip.
    DWORD n = GetEnvironmentVariableW(L"QE_TEST_PHOTOS", photos, 1024);
    if (n == 0 || n >= 1024) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    std::wstring report = work_.File(L"bench.csv");

    ASSERT_EQ(RunDecodeBenchFor({std::wstring(photos) + L"\\broken", 640, 480, report}), 0);
    std::vector<std::string> broken = DataLines(ReadFileBytes(report));
    ASSERT_EQ(broken.size(), 2u);
    for (const std::string& line : broken) {
        std::vector<std::string> fields = Split(line);
        ASSERT_EQ(fields.size(), 13u) << line;
        // The samples' damage lies outside their pixel data (djpeg decodes both
        // cleanly): a real decoder may show them; a failure is reported as one.
        if (DecodeProbeIsStandIn()) {
            EXPECT_EQ(fields[1], "0") << line;
        }
        EXPECT_EQ(fields[6] == "fail0", fields[1] == "0") << line;
    }

    if (DecodeProbeIsStandIn()) GTEST_SKIP() << "the decoder is not built in this tree";
    ASSERT_EQ(RunDecodeBenchFor({std::wstring(photos) + L"\\orientation", 640, 480, report}), 0);
    std::string bytes = ReadFileBytes(report);
    std::vector<std::string> lines = DataLines(bytes);
    // Portrait files must report 450 by 600 and all others 600 by 450.
    ASSERT_EQ(lines.size(), 16u) << bytes;
    for (const std::string& line : lines) {
        std::vector<std::string> fields = Split(line);
        ASSERT_EQ(fields.size(), 13u) << line;
        EXPECT_EQ(fields[1], "1") << line;
        bool portrait = fields[0].find("portrait") != std::string::npos;
        EXPECT_EQ(fields[2], portrait ? "450" : "600") << line;
        EXPECT_EQ(fields[3], portrait ? "600" : "450") << line;
    }
    EXPECT_EQ(lines[0].substr(0, 18), "\"landscape_1.jpg\",");
    EXPECT_NE(bytes.find("files 16, ok 16,"), std::string::npos) << bytes;
}
