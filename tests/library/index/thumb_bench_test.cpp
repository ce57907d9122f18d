/*
 * Tests RunThumbBenchIn, which (from what these tests check) writes thumbnails of a folder's JPEGs
 * as qe-thumbbench\<index>.jpg under the temp folder and appends one line per run to
 * qe-thumbbench.txt there. It also tests ThumbBenchBoxFor, which turns an environment-style string
 * into the decode box. The fixture makes the photos and temp folders under a TempDataDir and
 * requires a WIC factory for writing and reading test JPEGs. temp_ ends in a backslash, because
 * Output and the report path append names to it directly.
 */
#include "library/index/thumb_bench.h"

#include <gtest/gtest.h>

#include "support/temp_data_dir.h"
#include "tests/library/index/library_index_probe.h"
#include "tests/photo/photo_samples.h"

namespace {

const std::string kGenerated = "\xE7\x94\x9F\xE6\x88\x90";  // the report's "generate" word

class ThumbBench : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(wic_.Factory(), nullptr);
        photos_ = data_.File(L"photos");
        temp_ = data_.File(L"temp") + L"\\";
        CreateDirectoryW(photos_.c_str(), nullptr);
        CreateDirectoryW(temp_.c_str(), nullptr);
    }
    std::wstring Output(int i) const { return temp_ + L"qe-thumbbench\\" + std::to_wstring(i) + L".jpg"; }
    bool Exists(const std::wstring& path) const { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    TempDataDir data_;
    WicForTest wic_;
    std::wstring photos_;
    std::wstring temp_;
};

}  // namespace

TEST_F(ThumbBench, LimitChoosesTheFirstPhotosAndOneLineIsAppended) {
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(WriteTestJpeg(wic_.Factory(), photos_ + L"\\p" + std::to_wstring(i) + L".jpg", 96, 64));
    // Arguments are folder, threads, limit, temp and box; limit 3 writes outputs 0 to 2 only, and
    // limit 0 then takes all ten.
    EXPECT_EQ(RunThumbBenchIn(photos_, 4, 3, temp_, 720), 0);
    EXPECT_TRUE(Exists(Output(0)));
    EXPECT_TRUE(Exists(Output(2)));
    EXPECT_FALSE(Exists(Output(3)));
    EXPECT_EQ(RunThumbBenchIn(photos_, 2, 0, temp_, 720), 0);
    EXPECT_TRUE(Exists(Output(9)));
    std::string report = ReadFileBytes(temp_ + L"qe-thumbbench.txt");
    const std::string folder(photos_.begin(), photos_.end());  // ASCII test path
    // The report starts with the BOM and the first run's line, and the second run's line follows a
    // CRLF, so each run appends.
    EXPECT_EQ(report.rfind("\xEF\xBB\xBF" + folder + " threads=4 n=3 | " + kGenerated, 0), 0u) << report;
    EXPECT_NE(report.find("\r\n" + folder + " threads=2 n=10 | "), std::string::npos) << report;
}

TEST_F(ThumbBench, EmptyFolderAndNoThreadsStillReport) {
    // With no photos and zero threads, the bench still succeeds and writes one line whose totals
    // are all zero.
    EXPECT_EQ(RunThumbBenchIn(photos_, 0, 0, temp_, 720), 0);
    const std::string folder(photos_.begin(), photos_.end());
    EXPECT_EQ(ReadFileBytes(temp_ + L"qe-thumbbench.txt"),
              "\xEF\xBB\xBF" + folder +
                  " threads=0 n=0 | \xE7\x94\x9F\xE6\x88\x90: \xE6\x80\xBB 0 ms, \xE6\xAF\x8F\xE5\xBC\xA0 0.0 "
                  "ms(\xE5\x8D\x95\xE7\xBA\xBF\xE7\xA8\x8B\xE8\x80\x97\xE6\x97\xB6 0.0) | \xE8\xAF\xBB\xE7\xBC\x93"
                  "\xE5\xAD\x98: \xE6\x80\xBB 0 ms, \xE6\xAF\x8F\xE5\xBC\xA0 0.00 ms\r\n");
}

TEST_F(ThumbBench, DecodeBoxDecidesTheThumbnailSize) {
    ASSERT_TRUE(WriteTestJpeg(wic_.Factory(), photos_ + L"\\wide.jpg", 1920, 1080));
    // A 1920x1080 photo gives a 320-wide thumbnail in the default 720 box and a 270-wide one in a
    // 480 box.
    EXPECT_EQ(RunThumbBenchIn(photos_, 1, 0, temp_, ThumbBenchBoxFor(nullptr)), 0);
    EXPECT_EQ(LoadThumbFile(wic_.Factory(), Output(0))->width, 320u);
    EXPECT_EQ(RunThumbBenchIn(photos_, 1, 0, temp_, ThumbBenchBoxFor(L"480")), 0);
    EXPECT_EQ(LoadThumbFile(wic_.Factory(), Output(0))->width, 270u);
}

TEST_F(ThumbBench, AReportThatCannotBeWrittenAnswersTwo) {
    CreateDirectoryW((temp_ + L"qe-thumbbench.txt").c_str(), nullptr);  // a folder where the file goes
    // A folder standing where the report file goes, or an empty temp path, makes the run return 2.
    EXPECT_EQ(RunThumbBenchIn(photos_, 1, 0, temp_, 720), 2);
    EXPECT_EQ(RunThumbBenchIn(photos_, 1, 0, L"", 720), 2);
}

TEST(ThumbBenchBox, EnvironmentValueAsBox) {
    // No value gives 720, leading digits are taken (480px gives 480), no digits give 0, and more
    // than 15 characters fall back to 720.
    EXPECT_EQ(ThumbBenchBoxFor(nullptr), 720u);
    EXPECT_EQ(ThumbBenchBoxFor(L"480"), 480u);
    EXPECT_EQ(ThumbBenchBoxFor(L"480px"), 480u);
    EXPECT_EQ(ThumbBenchBoxFor(L"abc"), 0u);
    EXPECT_EQ(ThumbBenchBoxFor(L"1234567890123456"), 720u) << "longer than 15 characters is ignored";
}
