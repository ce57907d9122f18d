/*
 * Checks ComputeFeatureFromFile on real files written through WIC. A JPEG and its byte copy give
 * the same valid fingerprint. Missing, non-JPEG, too-thin and offline files give the default
 * sim::Feature.
 */
#include "library/index/sim_feature_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "support/temp_data_dir.h"
#include "tests/library/index/library_index_probe.h"
#include "tests/photo/photo_samples.h"

class SimFeatureFile : public ::testing::Test {
protected:
    // Every test needs a working WIC factory; a null one fails the test here, before its body
    // runs.
    void SetUp() override { ASSERT_NE(wic_.Factory(), nullptr); }
    IWICImagingFactory* factory() { return wic_.Factory(); }
    TempDataDir data_;
    WicForTest wic_;
};

TEST_F(SimFeatureFile, APhotoAndItsCopyGiveOneValidFingerprint) {
    const std::wstring photo = data_.File(L"photo.jpg"), copy = data_.File(L"copy.jpg");
    ASSERT_TRUE(WriteTestJpeg(factory(), photo, 1200, 800));
    ASSERT_TRUE(CopyFileW(photo.c_str(), copy.c_str(), FALSE));
    const sim::Feature a = ComputeFeatureFromFile(factory(), photo);
    ASSERT_TRUE(a.valid);
    // 1200 / 800 = 1.5.
    EXPECT_FLOAT_EQ(a.aspect, 1.5f);
    EXPECT_EQ(ComputeFeatureFromFile(factory(), copy), a);
    // The test picture's blue rises across the columns: colour cells are blue first.
    EXPECT_LT(a.color[0], a.color[3 * 3]);
}

TEST_F(SimFeatureFile, UnreadableFilesGiveTheDefaultFingerprint) {
    const std::wstring text = data_.File(L"not a photo.jpg");
    ASSERT_TRUE(WriteFileBytes(text, "plain text, no JPEG"));
    const std::wstring strip = data_.File(L"strip.jpg");
    // Five rows are fewer than the eight a fingerprint needs, so the strip is rejected.
    ASSERT_TRUE(WriteTestJpeg(factory(), strip, 2000, 5));
    const sim::Feature none;
    EXPECT_EQ(ComputeFeatureFromFile(factory(), data_.File(L"missing.jpg")), none);
    EXPECT_EQ(ComputeFeatureFromFile(factory(), text), none);
    EXPECT_EQ(ComputeFeatureFromFile(factory(), strip), none);
}

TEST_F(SimFeatureFile, ACloudPlaceholderIsNotRead) {
    const std::wstring photo = data_.File(L"offline.jpg");
    ASSERT_TRUE(WriteTestJpeg(factory(), photo, 640, 480));
    ASSERT_TRUE(SetFileAttributesW(photo.c_str(), FILE_ATTRIBUTE_OFFLINE));
    if (!(GetFileAttributesW(photo.c_str()) & FILE_ATTRIBUTE_OFFLINE)) {
        GTEST_SKIP() << "this file system does not keep the offline attribute";
    }
    EXPECT_EQ(ComputeFeatureFromFile(factory(), photo), sim::Feature{});
    // Clears the offline attribute again, leaving a normal file behind.
    SetFileAttributesW(photo.c_str(), FILE_ATTRIBUTE_NORMAL);
}
