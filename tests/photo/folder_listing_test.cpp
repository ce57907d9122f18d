/*
 * Checks the listing of image files in a folder: a fixture fills a scratch folder with mixed
 * entries, and each test compares what ListImagesInFolder returns, and in what order, with a fixed
 * list. The entry filter, the search prefix and the natural sort behind the listing are also
 * checked directly.
 */
#include "photo/folder_listing.h"

#include "tests/photo/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class FolderListing : public ::testing::Test {
protected:
    // Of the six files, only those ending in .jpg, .jpeg or .png, in any letter case, are images;
    // photo.JPG.txt shows that the last extension decides.
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        for (const wchar_t* name : {L"IMG_2.JPG", L"img_10.jpg", L"IMG_1.jpeg", L"y.png",
                                    L"photo.JPG.txt", L"notes.txt"}) {
            ASSERT_TRUE(WriteFileBytes(dir / name, "x"));
        }
        SetFileAttributesW((dir / L"y.png").c_str(), FILE_ATTRIBUTE_HIDDEN);
        // A folder whose name ends in .jpg must still be left out.
        ASSERT_TRUE(CreateDirectoryW((dir / L"x.jpg").c_str(), nullptr));
    }
    ScratchFolder dir;
};

}  // namespace

TEST_F(FolderListing, NaturalOrderSkipsFoldersKeepsHiddenFiles) {
    // Numbers in names sort by value (1, 2, 10) whatever the letter case, and the hidden y.png is
    // kept.
    const std::vector<std::wstring> expected = {dir / L"IMG_1.jpeg", dir / L"IMG_2.JPG",
                                                dir / L"img_10.jpg", dir / L"y.png"};
    EXPECT_EQ(ListImagesInFolder(dir.path()), expected);
    EXPECT_EQ(ListImagesInFolder(dir.path() + L"\\"), expected);  // one backslash either way
}

TEST_F(FolderListing, NameThatIsOnlyAnExtensionIsListed) {
    ASSERT_TRUE(WriteFileBytes(dir / L".jpg", "x"));
    const std::vector<std::wstring> listed = ListImagesInFolder(dir.path());
    EXPECT_EQ(listed.size(), 5u);
    EXPECT_NE(std::find(listed.begin(), listed.end(), dir / L".jpg"), listed.end());
}

TEST_F(FolderListing, EmptyFolderPathListsTheCurrentFolderByBareName) {
    // The current folder is process-wide, so it is saved and put back straight after the call.
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(dir.path().c_str()));
    const std::vector<std::wstring> listed = ListImagesInFolder(L"");
    SetCurrentDirectoryW(previous);
    const std::vector<std::wstring> expected = {L"IMG_1.jpeg", L"IMG_2.JPG", L"img_10.jpg", L"y.png"};
    EXPECT_EQ(listed, expected);
}

TEST(FolderListingMissing, MissingFolderGivesEmptyList) {
    ScratchFolder dir;
    EXPECT_TRUE(ListImagesInFolder(dir / L"does-not-exist").empty());
}

// SortNatural gives a, p3, P20, p100: digit runs compare as numbers (3 < 20 < 100) and letters
// ignore case.
TEST(FolderListingLogic, FilterAndNaturalSort) {
    EXPECT_TRUE(IsListedFolderEntry(L"a.tif", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    EXPECT_FALSE(IsListedFolderEntry(L"a.tif", FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(IsListedFolderEntry(L"..", FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(FolderSearchPrefix(L""), L"");
    EXPECT_EQ(FolderSearchPrefix(L"C:\\a"), L"C:\\a\\");
    EXPECT_EQ(FolderSearchPrefix(L"C:\\a\\"), L"C:\\a\\");

    std::vector<std::wstring> paths = {L"d\\p100.jpg", L"d\\P20.jpg", L"d\\p3.jpg", L"d\\a.jpg"};
    SortNatural(paths);
    const std::vector<std::wstring> expected = {L"d\\a.jpg", L"d\\p3.jpg", L"d\\P20.jpg", L"d\\p100.jpg"};
    EXPECT_EQ(paths, expected);
}
