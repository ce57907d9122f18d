/*
 * Tests the thumbnail cache: how a photo's path, size and time become a cache file name, how the
 * centred square is cut, and how thumbnails are generated, written, read back and refused. Tests
 * that touch files work in a temporary data directory and need a WIC imaging factory. One test
 * checks how a save that cannot replace the target behaves. The last test covers the sweep that
 * deletes temporaries a killed run left behind.
 */
#include "library/index/thumb_cache.h"

#include <gtest/gtest.h>

#include "base/scoped_win.h"
#include "support/temp_data_dir.h"
#include "tests/library/index/library_index_probe.h"
#include "tests/photo/photo_samples.h"

TEST(ThumbCacheKey, PathSizeAndTimeNameTheFile) {
    EXPECT_EQ(ThumbCacheKey(L"C:\\Photos\\IMG_0001.JPG", 2048, 5), L"79b6200d85a25e5a");
    EXPECT_EQ(ThumbCacheKey(L"c:\\photos\\img_0001.jpg", 2048, 5), L"79b6200d85a25e5a");
    EXPECT_EQ(ThumbCacheKey(L"C:\\Photos\\IMG_0001.JPG", 0, 0), L"60656a57c3ab21c5");
    EXPECT_NE(ThumbCacheKey(L"C:\\Photos\\IMG_0001.JPG", 2048, 6), L"79b6200d85a25e5a");
    EXPECT_NE(ThumbCacheKey(L"C:\\\u00c4rger.jpg", 1, 1), ThumbCacheKey(L"C:\\\u00e4rger.jpg", 1, 1));
    // The file sits in a subfolder named after the key's first two characters, under "thumbs" in
    // the given data directory.
    EXPECT_EQ(ThumbCachePathUnder(L"D:\\data", L"C:\\Photos\\IMG_0001.JPG", 2048, 5, false),
              L"D:\\data\\thumbs\\79\\79b6200d85a25e5a.jpg");
}

// Each case shows that side is the shorter edge, the offset is half the spare length on the longer
// edge, and scaled is the side capped at 320. For example, 480 x 360 gives side 360 and left (480
// - 360) / 2 = 60, and scaled is 320. For 480 x 270 the side of 270 is kept, because a square is
// never scaled up.
TEST(ThumbCacheSquare, CentredSquareNeverScaledUp) {
    struct Case {
        uint32_t width, height;  // of the decoded photo
        SquareCut cut;
    };
    const Case cases[] = {
        {480, 320, {80, 0, 320, 320}},   // 6000 x 4000
        {480, 360, {60, 0, 360, 320}},   // 4000 x 3000
        {480, 270, {105, 0, 270, 270}},  // 16:9
        {200, 100, {50, 0, 100, 100}},
        {270, 480, {0, 105, 270, 270}},
    };
    // Each expectation streams the case's size, so a failure names the case that broke.
    for (const Case& c : cases) {
        SquareCut cut = SquareCutOf(c.width, c.height);
        EXPECT_EQ(cut.left, c.cut.left) << c.width << "x" << c.height;
        EXPECT_EQ(cut.top, c.cut.top) << c.width << "x" << c.height;
        EXPECT_EQ(cut.side, c.cut.side) << c.width << "x" << c.height;
        EXPECT_EQ(cut.scaled, c.cut.scaled) << c.width << "x" << c.height;
    }
}

// Holds a temporary data directory and a test WIC factory for each test; SetUp stops the test
// early if no factory could be made.
class ThumbCacheFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(wic_.Factory(), nullptr); }
    IWICImagingFactory* factory() { return wic_.Factory(); }
    TempDataDir data_;
    WicForTest wic_;
};

TEST_F(ThumbCacheFiles, SquareIsTheMiddleOfTheImage) {
    Image source = MakeTestImage(480, 320);
    ImagePtr thumb = MakeSquareThumb(factory(), source);
    ASSERT_TRUE(thumb->ok);
    EXPECT_EQ(thumb->width, 320u);
    EXPECT_EQ(thumb->height, 320u);
    EXPECT_EQ(thumb->fullWidth, 480u);
    // Unscaled, so column 0 of the square is column 80 of the source.
    EXPECT_EQ(thumb->pixels[0], source.pixels[80 * 4]);
    EXPECT_EQ(thumb->pixels[319 * 4], source.pixels[399 * 4]);
    // An empty source image gives a failed thumbnail and does not throw.
    EXPECT_FALSE(MakeSquareThumb(factory(), Image{})->ok);
}

TEST_F(ThumbCacheFiles, GeneratedThumbnailIsWrittenAndReadBack) {
    const std::wstring photo = data_.File(L"photo.jpg");
    ASSERT_TRUE(WriteTestJpeg(factory(), photo, 1200, 800));
    ImagePtr thumb = GenerateThumb(factory(), photo, 1234, 99);
    ASSERT_TRUE(thumb->ok);
    EXPECT_EQ(thumb->width, 320u);
    EXPECT_EQ(thumb->fullWidth, 1200u);
    const std::wstring cached = ThumbCachePath(photo, 1234, 99, false);
    // The 8 extra characters are the length of "\\thumbs\\", so this checks that the cache file is
    // inside the temporary data directory.
    EXPECT_EQ(cached.substr(0, data_.path().size() + 8), data_.path() + L"\\thumbs\\");
    ImagePtr back = LoadThumbFile(factory(), cached);
    ASSERT_TRUE(back->ok);
    EXPECT_EQ(back->width, 320u);
    EXPECT_EQ(back->height, 320u);
    // The cache file does not record the photo's full width, so a thumbnail read back from it
    // reports 0.
    EXPECT_EQ(back->fullWidth, 0u);

    const std::wstring wide = data_.File(L"wide.jpg");
    ASSERT_TRUE(WriteTestJpeg(factory(), wide, 1920, 1080));
    // 1920 x 1080 has a short edge of 1080, so the square is capped at 320. The result is 270 wide
    // here, which differs from the 16:9 case in the SquareCut table.
    EXPECT_EQ(GenerateThumb(factory(), wide, 1, 1)->width, 270u);
    const std::wstring small = data_.File(L"small.jpg");
    ASSERT_TRUE(WriteTestJpeg(factory(), small, 200, 100));
    // A 200 x 100 photo is not enlarged: its 100-pixel square stays at 100.
    EXPECT_EQ(GenerateThumb(factory(), small, 1, 1)->width, 100u);
}

TEST_F(ThumbCacheFiles, FailuresGiveAFailedImageAndNoFile) {
    const std::wstring photo = data_.File(L"photo.jpg");
    ASSERT_TRUE(WriteTestJpeg(factory(), photo, 64, 64));
    // A placeholder is never opened, though the file would decode.
    for (DWORD attributes : {DWORD{0x1000}, DWORD{0x40000}, DWORD{0x400000}, INVALID_FILE_ATTRIBUTES})
        EXPECT_FALSE(GenerateThumbWithAttributes(factory(), photo, 1, 1, attributes)->ok) << attributes;
    EXPECT_EQ(GetFileAttributesW((data_.path() + L"\\thumbs").c_str()), INVALID_FILE_ATTRIBUTES);

    const std::wstring broken = data_.File(L"broken.jpg");
    ASSERT_TRUE(WriteFileBytes(broken, "not a photo"));
    // A file that does not decode gives a failed image instead of an error.
    EXPECT_FALSE(GenerateThumb(factory(), broken, 1, 1)->ok);
    EXPECT_FALSE(LoadThumbFile(factory(), data_.File(L"missing.jpg"))->ok);

    // A strip 5000 pixels wide decodes as an image but is still refused as a cache file because of
    // its width.
    const std::wstring strip = data_.File(L"strip.jpg");
    ASSERT_TRUE(WriteTestJpeg(factory(), strip, 5000, 10));
    EXPECT_FALSE(LoadThumbFile(factory(), strip)->ok) << "a cache file larger than 4096 is refused";
}

TEST_F(ThumbCacheFiles, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const std::wstring target = data_.File(L"cached.jpg");
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    Image image = MakeTestImage(32, 32);
    {
        // The handle shares read and write but not delete, so the target cannot be replaced or
        // removed while it is held.
        UniqueHandle held(CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_FALSE(SaveThumbJpeg(factory(), image, target));
    }
    // The failed save left the old contents in place.
    EXPECT_EQ(ReadFileBytes(target), "old");
    WIN32_FIND_DATAW found;
    // Any ".tmp" file left in the data directory by the failed save would make this find succeed.
    UniqueFindHandle temporary(FindFirstFileW((data_.path() + L"\\*.tmp").c_str(), &found));
    EXPECT_FALSE(temporary) << "left behind: " << testing::PrintToString(std::wstring(found.cFileName));
    // Once the handle is closed, the same save succeeds and the new 32-pixel image reads back.
    EXPECT_TRUE(SaveThumbJpeg(factory(), image, target));
    EXPECT_EQ(LoadThumbFile(factory(), target)->width, 32u);
}

// A killed run leaves "<key>.jpg.<thread>.tmp" behind; the next start removes
// those written before it, and nothing else.
TEST(ThumbCacheTemporaries, OnlyTemporariesOlderThanTheStartGo) {
    // The sweep looks in the "ab" and "cd" subfolders under thumbs. Only names ending in ".tmp"
    // that were written before the start time go. "kept" is just as old but is a finished cache
    // file.
    TempDataDir data;
    const std::wstring thumbs = data.File(L"thumbs");
    ASSERT_TRUE(CreateDirectoryW(thumbs.c_str(), nullptr));
    for (const wchar_t* sub : {L"\\ab", L"\\cd"}) ASSERT_TRUE(CreateDirectoryW((thumbs + sub).c_str(), nullptr));
    const std::wstring stale = thumbs + L"\\ab\\0123456789abcdef.jpg.42.tmp", kept = thumbs + L"\\ab\\0123456789abcdef.jpg",
                       fresh = thumbs + L"\\cd\\cdcdcdcdcdcdcdcd.jpg.7.tmp";
    for (const std::wstring& path : {stale, kept, fresh}) ASSERT_TRUE(WriteFileBytes(path, "x"));
    // FILETIME counts 100-nanosecond steps, so 10'000'000 below is one second either side of the
    // start.
    const uint64_t start = 133'000'000'000'000'000ull;  // a FILETIME count in 2022
    auto setWritten = [](const std::wstring& path, uint64_t when) {
        UniqueHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        // FILETIME is split into its low and high 32-bit halves.
        const FILETIME t{DWORD(when), DWORD(when >> 32)};
        return file && SetFileTime(file.get(), nullptr, nullptr, &t);
    };
    ASSERT_TRUE(setWritten(stale, start - 10'000'000));
    ASSERT_TRUE(setWritten(kept, start - 10'000'000));
    ASSERT_TRUE(setWritten(fresh, start + 10'000'000));

    // The return value is the number of files removed: only the stale temporary.
    EXPECT_EQ(RemoveStaleThumbTemporaries(data.path(), start), 1);
    EXPECT_EQ(GetFileAttributesW(stale.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(kept.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(fresh.c_str()), INVALID_FILE_ATTRIBUTES);
    // An empty data directory removes nothing and returns 0.
    EXPECT_EQ(RemoveStaleThumbTemporaries(L"", start), 0);
}
