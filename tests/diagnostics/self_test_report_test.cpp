/*
 * Tests the shared self-test helpers: four result recorders, exit codes, fixed-decimal formatting,
 * and report byte conversion. It also covers the temporary work folder that deletes what it lists,
 * report files with a UTF-8 mark, file content hashes, and region brightness measurement. Each
 * recorder is a small value holding references to the caller's pass and fail counters and text or
 * line list. Tests that touch the disk make their own folder under the temp path and rely on its
 * cleanup.
 */
#include "diagnostics/self_test_report.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <wrl/client.h>

#include "base/scoped_win.h"
#include "tests/diagnostics/decoder_probe.h"
#include "support/temp_data_dir.h"

namespace {

// A unique work folder per test run, so parallel runs never share files.
std::wstring UniqueName(const wchar_t* stem) {
    // Process id plus tick count gives each run its own folder name.
    return std::wstring(stem) + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
}

}  // namespace

// Four recorders share one pair of counters; each records one pass and one fail, so the totals are
// 4 and 4.
TEST(SelfTestRecorders, EachKeepsItsOwnLineFormat) {
    int32_t passed = 0, failed = 0;
    std::wstring text;
    TestLog log{passed, failed, text};
    log.Check(true, L"裁剪 a");
    log.Check(false, L"b");
    EXPECT_EQ(text, L"PASS 裁剪 a\nFAIL b\n");

    std::wstring checkText;
    // A recorder built from a braced list for a single call still updates the caller's counters
    // and text.
    TestCheck({passed, failed, checkText}, true, L"c");
    TestCheck({passed, failed, checkText}, false, L"d");
    EXPECT_EQ(checkText, L"OK   c\nFAIL d\n");  // "OK" padded to the width of "PASS "

    std::wstring reportText;
    ReportCheck({passed, failed, reportText}, true, L"e");
    // An empty label still writes the prefix, its space and the newline.
    ReportCheck({passed, failed, reportText}, false, L"");
    EXPECT_EQ(reportText, L"PASS e\nFAIL \n");

    std::vector<std::wstring> lines;
    RecordTestResult({passed, failed, lines}, true, L"f");
    // RecordTestResult keeps the label as given: it neither adds nor strips a newline.
    RecordTestResult({passed, failed, lines}, false, L"g\n");
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"[通过] f", L"[失败] g\n"}));

    EXPECT_EQ(passed, 4);
    EXPECT_EQ(failed, 4);
}

// Zero failures give exit 0 and any count gives 1; 2 is kept for a report that could not be
// written.
TEST(SelfTestRecorders, VerdictExitCodes) {
    EXPECT_EQ(VerdictExitCode(0), 0);
    EXPECT_EQ(VerdictExitCode(1), 1);
    EXPECT_EQ(VerdictExitCode(7), 1);
    EXPECT_EQ(kTestExitReportFailed, 2);
}

TEST(SelfTestFormatting, FixedDecimalsMatchPrintf) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {0, 1, "0.0"},          {2.25, 1, "2.2"},       // exact tie: to even, like printf
        {0.05, 1, "0.1"},       {12.345, 2, "12.35"},   // 12.345 is stored just above .345
        {1234.56, 1, "1234.6"}, {1.0, 6, "1.000000"},   // "%f"
        {-3.14159, 2, "-3.14"}, {1e20, 1, "100000000000000000000.0"},
    };
    // Each value must format as printf's "%.Nf" would, including ties to even and values far
    // beyond long long.
    for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.expected) << c.value;
}

TEST(SelfTestFormatting, ReportBytesAreUtf8WithCrLf) {
    // Each \n becomes \r\n and the text becomes UTF-8 with no byte order mark; empty text gives no
    // bytes.
    EXPECT_EQ(ReportBytes(L"PASS 水印\nFAIL x\n"), "PASS \xE6\xB0\xB4\xE5\x8D\xB0\r\nFAIL x\r\n");
    EXPECT_EQ(ReportBytes(L""), "");
    EXPECT_EQ(ReportBytesFromUtf8("a\nb"), "a\r\nb");
}

TEST(SelfTestWorkFolder, CleansUpListedFilesAndTheFolder) {
    std::wstring folderPath;
    std::wstring stray;
    {
        // File() adds each path to the cleanup list. At the end of the block, every listed file is
        // deleted, with missing ones ignored, and then the folder is removed.
        TestWorkFolder work(UniqueName(L"qe-recordertest-"));
        ASSERT_TRUE(work.ok());
        folderPath = work.path();
        EXPECT_EQ(folderPath.substr(0, TempFolderPath().size()), TempFolderPath());
        std::wstring a = work.File(L"a.txt");
        std::wstring b = work.File(L"b.txt");
        EXPECT_EQ(a, folderPath + L"\\a.txt");
        EXPECT_EQ(work.cleanUpList(), (std::vector<std::wstring>{a, b}));
        ASSERT_TRUE(WriteFileBytes(a, "x"));  // b is asked for but never made: deleting it is ignored
        // A second object on the same folder reports ok. It is destroyed first, while a.txt still
        // exists, so its folder removal fails quietly, and work then removes both.
        TestWorkFolder again(work.path().substr(TempFolderPath().size()));
        EXPECT_TRUE(again.ok());  // an existing folder is fine
    }
    EXPECT_FALSE(FileExists(folderPath));

    // Something not on the list keeps the folder, silently.
    TestWorkFolder work(UniqueName(L"qe-recordertest-"));
    ASSERT_TRUE(work.ok());
    stray = work.path() + L"\\stray.txt";
    ASSERT_TRUE(WriteFileBytes(stray, "y"));
    // The stray file is not on the list, so the folder survives CleanUp; the test removes both by
    // hand.
    work.CleanUp();
    EXPECT_TRUE(FileExists(stray));
    DeleteFileW(stray.c_str());
    RemoveDirectoryW(work.path().c_str());
}

TEST(SelfTestReportFile, WritesBomAndTextLikeAUtf8TextStream) {
    TestWorkFolder work(UniqueName(L"qe-recordertest-"));
    ASSERT_TRUE(work.ok());
    std::wstring path = work.File(L"report.txt");

    // The 100 bytes written first must be gone, since Replace truncates the file instead of
    // overwriting its start.
    ASSERT_TRUE(WriteFileBytes(path, std::string(100, 'z')));  // a longer old report is replaced whole
    ReportFile report;
    ASSERT_TRUE(report.Open(path, ReportMode::Replace));
    EXPECT_TRUE(report.Write(L"通过 1\n"));
    // Write converts wide text to UTF-8 with CRLF, while WriteBytes writes its bytes unchanged.
    EXPECT_TRUE(report.WriteBytes("raw\r\n"));
    EXPECT_TRUE(report.Close());
    EXPECT_EQ(ReadFileBytes(path), "\xEF\xBB\xBF\xE9\x80\x9A\xE8\xBF\x87 1\r\nraw\r\n");

    std::wstring log = work.File(L"log.txt");
    for (int i = 0; i < 2; ++i) {  // the mark only when the file is new
        ReportFile append;
        ASSERT_TRUE(append.Open(log, ReportMode::Append));
        append.Write(L"line\n");
        EXPECT_TRUE(append.Close());
    }
    // The first Append creates the file and writes the mark; the second finds it and only appends.
    EXPECT_EQ(ReadFileBytes(log), "\xEF\xBB\xBFline\r\nline\r\n");

    ReportFile missing;
    // After a failed Open, Write and Close both return false instead of writing elsewhere.
    EXPECT_FALSE(missing.Open(work.path() + L"\\no-such-folder\\r.txt", ReportMode::Replace));
    EXPECT_FALSE(missing.Write(L"x"));
    EXPECT_FALSE(missing.Close());
}

TEST(SelfTestMeasurements, FileHashTextOfKnownContents) {
    TestWorkFolder work(UniqueName(L"qe-recordertest-"));
    ASSERT_TRUE(work.ok());
    std::wstring empty = work.File(L"empty.bin");
    std::wstring abc = work.File(L"abc.bin");
    std::wstring big = work.File(L"big.bin");
    ASSERT_TRUE(WriteFileBytes(empty, ""));
    ASSERT_TRUE(WriteFileBytes(abc, "abc"));
    // 200000 bytes span more than one read, so the chunked file hash must equal ContentHash of the
    // whole buffer.
    std::string bigBytes(200000, '\0');  // crosses the read buffer's size
    for (size_t i = 0; i < bigBytes.size(); ++i) bigBytes[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(WriteFileBytes(big, bigBytes));

    EXPECT_EQ(FileHashText(empty), "1469598103934665603");
    EXPECT_EQ(FileHashText(abc), "16242233503745875709");
    EXPECT_EQ(HashFileContents(big), std::to_string(ContentHash(bigBytes)));
    // A missing file or a folder yields an empty string, not the hash of no bytes.
    EXPECT_EQ(FileHashText(work.path() + L"\\missing.bin"), "");
    EXPECT_EQ(FileHashText(work.path()), "");  // a folder is not a readable file
}

namespace {

Image UniformImage(uint32_t w, uint32_t h, uint8_t b, uint8_t g, uint8_t r) {
    Image image;
    image.ok = true;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t{w} * h * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = b;
        image.pixels[i + 1] = g;
        image.pixels[i + 2] = r;
        image.pixels[i + 3] = 255;
    }
    return image;
}

}  // namespace

// Column range is floor(width × x0) to floor(width × x1) − 1, so a 0.1-wide strip of a 7-wide
// image covers no column and gives -1.
TEST(SelfTestMeasurements, RegionBrightness) {
    Image grey = UniformImage(7, 5, 100, 130, 160);
    EXPECT_DOUBLE_EQ(RegionBrightness(grey, 0, 0, 1, 1), 130.0);
    EXPECT_EQ(RegionBrightness(grey, 0.5, 0, 0.5, 1), -1);  // x0 = x1: no pixel
    EXPECT_EQ(RegionBrightness(grey, 0, 0, 0.1, 1), -1);    // floor(7 * 0.1) = 0 columns
    EXPECT_DOUBLE_EQ(RegionBrightness(grey, -2, -1, 5, 9), 130.0);  // held to the image
    Image failed = grey;
    failed.ok = false;
    EXPECT_EQ(RegionBrightness(failed, 0, 0, 1, 1), -1);

    // Left half 0, right half 255 on a 4-wide image: columns floor(4*0.25)=1 to floor(4*0.75)-1=2.
    Image split = UniformImage(4, 2, 0, 0, 0);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 2; x < 4; ++x)
            for (int c = 0; c < 3; ++c) split.pixels[(y * 4 + x) * 4 + c] = 255;
    // Columns 1 and 2 hold one black and one white column, for a mean of 127.5.
    EXPECT_DOUBLE_EQ(RegionBrightness(split, 0.25, 0, 0.75, 1), 127.5);
    EXPECT_DOUBLE_EQ(RegionBrightness(split, 0.5, 0.5, 1, 1), 255.0);
    // (1 + 2 + 4) / 3 per pixel, not integer division.
    EXPECT_DOUBLE_EQ(RegionBrightness(UniformImage(1, 1, 1, 2, 4), 0, 0, 1, 1), 7.0 / 3.0);
}

TEST(SelfTestMeasurements, MeasureRegionBrightnessOfAFile) {
    TestWorkFolder work(UniqueName(L"qe-recordertest-"));
    ASSERT_TRUE(work.ok());
    EXPECT_EQ(MeasureRegionBrightness(nullptr, work.path() + L"\\missing.bmp", 0, 0, 1, 1), -1);

    // A 4 x 2 uniformly grey 24-bit BMP (rows padded to 4 bytes: 12 bytes, no padding).
    std::string bmp = "BM";
    // Little-endian writers for the header fields; the headers and 24 pixel bytes make a 78-byte
    // file.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bmp += static_cast<char>(v >> (8 * i)); };
    auto u16 = [&](uint16_t v) { bmp += static_cast<char>(v); bmp += static_cast<char>(v >> 8); };
    u32(54 + 24); u32(0); u32(54);
    u32(40); u32(4); u32(2); u16(1); u16(24); u32(0); u32(24); u32(2835); u32(2835); u32(0); u32(0);
    bmp += std::string(24, static_cast<char>(90));
    std::wstring path = work.File(L"grey.bmp");
    ASSERT_TRUE(WriteFileBytes(path, bmp));

    double whole = 0, none = 0;
    {
        // The factory lives inside the COM scope and is released before it ends.
        const ScopedComInit com(COINIT_APARTMENTTHREADED);
        Microsoft::WRL::ComPtr<IWICImagingFactory> factory;
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
        whole = MeasureRegionBrightness(factory.Get(), path, 0, 0, 1, 1);
        none = MeasureRegionBrightness(factory.Get(), path, 0.5, 0, 0.5, 1);
    }
    // A failed measurement skips the test only when DecodeProbeIsStandIn() says so.
    if (whole == -1 && DecodeProbeIsStandIn()) GTEST_SKIP() << "the decoder is not built in this tree";
    EXPECT_DOUBLE_EQ(whole, 90.0);
    EXPECT_EQ(none, -1);
}
