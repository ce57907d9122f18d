/*
 * Checks path splitting, case folding and existence tests. The last backslash or slash, of either
 * kind, divides folder from file name. Case folding changes only ASCII A to Z, so non-ASCII
 * capitals, full-width letters and surrogate pairs pass through unchanged, and SamePathKey
 * compares the folded forms. The existence checks tell a file from a folder and give false for a
 * missing or empty path.
 */
#include "base/path.h"

#include <gtest/gtest.h>

#include "base/file_exists.h"
#include "support/temp_data_dir.h"

namespace {

TEST(Path, FileNameAndFolderSplitAtTheLastSeparator) {
    struct Case {
        const wchar_t* path;
        const wchar_t* fileName;
        const wchar_t* folder;
    } cases[] = {
        {L"D:\\Photos\\IMG_1.jpg", L"IMG_1.jpg", L"D:\\Photos"},
        {L"D:/Photos/a.jpg", L"a.jpg", L"D:/Photos"},
        {L"D:/Photos\\b.jpg", L"b.jpg", L"D:/Photos"},
        {L"D:\\IMG_1.jpg", L"IMG_1.jpg", L"D:"},
        {L"\\\\server\\share\\a.jpg", L"a.jpg", L"\\\\server\\share"},
        {L"D:\\Photos\\", L"", L"D:\\Photos"},
        {L"qe.exe", L"qe.exe", L"qe.exe"},  // no separator: the whole path both ways
        {L"", L"", L""},
    };
    // A trailing separator yields an empty file name and a folder without that separator.
    for (const Case& c : cases) {
        EXPECT_EQ(FileNameOf(c.path), c.fileName) << c.path;
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    }
    // Index 3 is the slash in a\b/c: the later separator wins whatever its kind.
    EXPECT_EQ(LastSeparator(L"a\\b/c"), 3u);
    EXPECT_EQ(LastSeparator(L"abc"), std::wstring_view::npos);
}

TEST(Path, ToLowerPathFoldsOnlyAsciiLetters) {
    struct Case {
        const wchar_t* path;
        const wchar_t* lower;
    };
    const Case cases[] = {
        {L"D:\\Photos\\A.JPG", L"d:\\photos\\a.jpg"},
        {L"C:\\@[`{Z", L"c:\\@[`{z"},
        {L"E:\\\xC9t\xE9\\\x00C5", L"e:\\\xC9t\xE9\\\x00C5"},  // accented capitals stay
        {L"F:\\\x7167\x7247\\\x0130\x0399", L"f:\\\x7167\x7247\\\x0130\x0399"},
        {L"G:\\\xFF21\xD83D\xDE00", L"g:\\\xFF21\xD83D\xDE00"},  // full-width A, surrogates
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToLowerPath(c.path), c.lower);
        EXPECT_TRUE(SamePathKey(c.path, c.lower));
    }
    // É and é differ only outside ASCII, so their folded keys stay different.
    EXPECT_FALSE(SamePathKey(L"E:\\\xC9", L"e:\\\xE9"));
    EXPECT_FALSE(SamePathKey(L"a", L"ab"));
}

TEST(FileExists, TellsFilesFoldersAndNothing) {
    TempDataDir dir;
    const std::wstring file = dir.File(L"a.txt");
    ASSERT_TRUE(WriteFileBytes(file, "x"));
    EXPECT_TRUE(PathExists(file));
    EXPECT_FALSE(FolderExists(file));
    EXPECT_TRUE(PathExists(dir.path()));
    EXPECT_TRUE(FolderExists(dir.path()));
    EXPECT_FALSE(PathExists(dir.File(L"missing")));
    EXPECT_FALSE(FolderExists(dir.File(L"missing")));
    EXPECT_FALSE(PathExists(L""));
    EXPECT_FALSE(FolderExists(L""));
}

}  // namespace
