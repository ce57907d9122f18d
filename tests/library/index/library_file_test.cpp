/*
 * Tests reading and writing library.txt. Each line is a path followed by tab-separated numbers and
 * a label. ParseLibraryLine reads one line tolerantly, clamping and saturating numbers.
 * ParseLibraryText skips a BOM and unusable lines, then sorts stably by the fourth field.
 * FormatLibraryText writes a BOM, CRLF line ends and normalised labels that parse back.
 */
#include "library/index/library_file.h"

#include <gtest/gtest.h>

TEST(LibraryFile, LinesReadFieldByField) {
    struct Case {
        const wchar_t* line;
        bool usable;
        LibraryRecord expected;
    };
    const Case cases[] = {
        {L"C:\\a.jpg\t2048\t5\t132698970050000000\t3\tred", true,
         {L"C:\\a.jpg", 2048, 5, 132698970050000000, 3, L"red"}},
        {L"C:\\four.jpg\t1\t2\t3", true, {L"C:\\four.jpg", 1, 2, 3, 0, L""}},
        {L"C:\\r9.jpg\t1\t2\t3\t9\t", true, {L"C:\\r9.jpg", 1, 2, 3, 5, L""}},
        {L"C:\\r-7.jpg\t1\t2\t-3\t-7", true, {L"C:\\r-7.jpg", 1, 2, -3, -1, L""}},
        {L"C:\\tab.jpg\t1\t2\t3\t0\tred\tmore", true, {L"C:\\tab.jpg", 1, 2, 3, 0, L"red\tmore"}},
        {L"C:\\junk.jpg\tx1\t7z\t\t", true, {L"C:\\junk.jpg", 0, 7, 0, 0, L""}},
        {L"C:\\huge.jpg\t99999999999999999999999\t1\t-99999999999999999999\t1", true,
         {L"C:\\huge.jpg", UINT64_MAX, 1, INT64_MIN, 1, L""}},
        {L"\t1\t2\t3\r\r", true, {L"", 1, 2, 3, 0, L""}},
        {L"C:\\two\ttabs\t1", false, {}},
        {L"", false, {}},
        {L"\r", false, {}},
    };
    for (const Case& c : cases) {
        std::optional<LibraryRecord> got = ParseLibraryLine(c.line);
        ASSERT_EQ(got.has_value(), c.usable) << testing::PrintToString(std::wstring(c.line));
        if (got) {
            EXPECT_EQ(*got, c.expected) << testing::PrintToString(std::wstring(c.line));
        }
    }
}

TEST(LibraryFile, FileSortsByCaptureTimeKeepingTiesInFileOrder) {
    const std::string bytes =
        "\xEF\xBB\xBF"
        "C:\\c.jpg\t1\t1\t30\r\n"
        "damaged line\r\n"
        "\r\n"
        "C:\\b1.jpg\t1\t1\t20\n"
        "C:\\a.jpg\t1\t1\t10\r\n"
        "C:\\b2.jpg\t1\t1\t20";
    std::vector<LibraryRecord> records = ParseLibraryText(bytes);
    std::vector<std::wstring> paths;
    for (const LibraryRecord& r : records) paths.push_back(r.path);
    // b1 and b2 share time 20 and keep their order in the file.
    EXPECT_EQ(paths, (std::vector<std::wstring>{L"C:\\a.jpg", L"C:\\b1.jpg", L"C:\\b2.jpg", L"C:\\c.jpg"}));
    EXPECT_TRUE(ParseLibraryText("").empty());
    EXPECT_TRUE(ParseLibraryText("\xEF\xBB\xBF").empty());
}

TEST(LibraryFile, WritesBomCrLfAndNormalisedLabels) {
    std::vector<LibraryRecord> records = {
        {L"C:\\\u00c4rger.jpg", 2048, 5, -1, -1, L"red\tmore"},
        {L"D:\\b.jpg", 1, 2, 3, 5, L"\u7ea2\u8272"},
    };
    EXPECT_EQ(FormatLibraryText(records),
              "\xEF\xBB\xBF"
              "C:\\\xC3\x84rger.jpg\t2048\t5\t-1\t-1\tred\r\n"
              "D:\\b.jpg\t1\t2\t3\t5\tred\r\n");
    std::vector<LibraryRecord> back = ParseLibraryText(FormatLibraryText(records));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].path, records[0].path);
    EXPECT_EQ(back[1].label, L"red");
}
