/*
 * Checks the extension tables. Support is decided by the extension of the last path component
 * only, regardless of letter case. The JPEG and raw sets are separate, and the supported list puts
 * the JPEG extensions first and the raw ones at its end.
 */
#include "photo/extensions.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(Extensions, SupportedByLastComponentIgnoringCase) {
    // A name that is only ".jpg" counts as that extension. A name without a dot, or an empty path,
    // has none.
    struct Case {
        const wchar_t* path;
        bool supported;
    } cases[] = {
        {L"C:\\Photos\\B.CR3", true},
        {L"C:\\b.cr3\\notes", false},       // a folder on the way does not count
        {L"C:\\Photos\\photo.JPG.txt", false},
        {L"C:\\Photos\\.jpg", true},        // the whole name is the extension
        {L"pic.Jfif", true},
        {L"pic.heic", true},
        {L"pic.mp4", false},
        {L"noextension", false},
        {L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSupportedImage(c.path), c.supported) << c.path;
}

TEST(Extensions, JpegAndRawSets) {
    struct Case {
        const wchar_t* path;
        bool jpeg;
        bool raw;
    } cases[] = {
        {L"a.JPG", true, false},  {L"a.jpe", true, false},  {L"a.JFIF", true, false},
        {L"a.CR2", false, true},  {L"a.3fr", false, true},  {L"a.mos", false, true},
        {L"a.png", false, false}, {L"a.jpg.tmp", false, false}, {L"C:\\x.nef\\a", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsJpegExt(c.path), c.jpeg) << c.path;
        EXPECT_EQ(IsRawExt(c.path), c.raw) << c.path;
    }
}

TEST(Extensions, RawSetIsTheTailOfTheSupportedList) {
    const std::vector<std::wstring> list = SupportedExtensionList();
    ASSERT_EQ(list.size(), 40u);
    EXPECT_EQ(list.front(), L".jpg");
    // The raw set is compared from 23 entries before the end of the 40-entry list, and the JPEG
    // set from the list's start.
    EXPECT_TRUE(std::equal(kRawExtensions.begin(), kRawExtensions.end(), list.end() - 23));
    EXPECT_TRUE(std::equal(kJpegExtensions.begin(), kJpegExtensions.end(), list.begin()));
}
