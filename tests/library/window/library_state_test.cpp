// library-state.txt: the bytes written at shutdown, what any file gives back at
// the next start, and a failed write that keeps the old file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_exists.h"
#include "base/scoped_win.h"
#include "library/window/library_layout.h"
#include "library/window/library_state.h"
#include "library/window/library_state_text.h"
#include "support/temp_data_dir.h"

namespace {

// The defaults as written: three leading bytes, then key TAB value lines ending in CR LF, covering
// only section, grouping and cell, with the cell written to one decimal.
constexpr char kDefaultBytes[] = "\xEF\xBB\xBF" "section\t0\r\ngrouping\t1\r\ncell\t150.0\r\n";

// The view after loading bytes with these albums and library folders.
LibraryView Loaded(const std::string& bytes, const std::vector<std::wstring>& albums = {},
                   const std::vector<std::wstring>& folders = {}) {
    // Each call writes to its own temporary directory, so cases cannot see each other's files.
    TempDataDir dir;
    const std::wstring path = dir.File(L"library-state.txt");
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    LibraryView view;
    LoadLibraryStateFrom(view, path, albums, folders);
    return view;
}

}  // namespace

TEST(LibraryStateFile, DefaultsAreWrittenAsExactBytes) {
    TempDataDir dir;
    const std::wstring path = dir.File(L"library-state.txt");
    LibraryView view;
    ASSERT_TRUE(SaveLibraryStateTo(view, path, {}, 1));
    EXPECT_EQ(ReadFileBytes(path), kDefaultBytes);
    // The save goes through a ".tmp" file next to the target, which must be gone once it succeeds.
    EXPECT_FALSE(PathExists(path + L".tmp"));
}

TEST(LibraryStateFile, EveryFieldRoundTrips) {
    TempDataDir dir;
    const std::wstring path = dir.File(L"library-state.txt");
    std::vector<CatalogContent::Album> albums(3);
    albums[2].name = L"旅行";
    LibraryView view;
    view.section = AlbumSection(2);
    view.folder = L"D:\\Photos\\2024";
    view.grouping = TileGrouping::Month;
    view.cellSize = 212.25;
    view.pendingTop = L"D:\\Photos\\top.jpg";
    view.tiles = {LibTile{L"D:\\Photos\\a.jpg"}, LibTile{L"D:\\Photos\\b.jpg"}};
    view.focus = 1;
    view.expanded = {L"d:\\photos", L"d:\\photos\\2024"};
    ASSERT_TRUE(SaveLibraryStateTo(view, path, albums, 1));
    // Album section 102 is written together with the album's name; 212.25 is written as 212.2; the
    // focused tile b becomes the sel line; expanded folders are written in set order.
    EXPECT_EQ(ReadFileBytes(path),
              "\xEF\xBB\xBF" "section\t102\r\nfolder\tD:\\Photos\\2024\r\nalbum\t\xE6\x97\x85\xE8\xA1\x8C\r\n"
              "grouping\t0\r\ncell\t212.2\r\ntop\tD:\\Photos\\top.jpg\r\nsel\tD:\\Photos\\b.jpg\r\n"
              "expanded\td:\\photos\r\nexpanded\td:\\photos\\2024\r\n")
        << "a pending top is written back unchanged";

    LibraryView back;
    // The name list on load puts the album at index 2, so section 102 is kept.
    LoadLibraryStateFrom(back, path, {L"x", L"y", L"旅行"}, {});
    EXPECT_EQ(back.section, 102);
    EXPECT_EQ(back.grouping, 0);
    EXPECT_DOUBLE_EQ(back.cellSize, 212.2);
    EXPECT_EQ(back.pendingTop, L"D:\\Photos\\top.jpg");
    EXPECT_EQ(back.selected, (std::set<std::wstring>{L"D:\\Photos\\b.jpg"}));
    EXPECT_EQ(back.expanded, view.expanded);
}

TEST(LibraryStateFile, TheTopTileIsTheGridsWhenNothingIsPending) {
    TempDataDir dir;
    const std::wstring path = dir.File(L"library-state.txt");
    LibraryView view;
    for (int i = 0; i < 40; ++i) view.tiles.push_back(LibTile{L"t" + std::to_wstring(i)});
    LayoutLibraryGroups(view, {1106, 800, 1, false});
    // With no restore pending, the top line is the grid's top visible tile at the current scroll.
    view.scrollY = TileRowPosition(view, L"t18", 1);
    ASSERT_TRUE(SaveLibraryStateTo(view, path, {}, 1));
    EXPECT_NE(ReadFileBytes(path).find("top\tt18\r\n"), std::string::npos);
}

TEST(LibraryStateFile, ValuesAreClampedAndMalformedLinesSkipped) {
    struct Case {
        const char* lines;
        double cell;
        int32_t grouping;
    } cases[] = {
        {"cell\t9000\n", 420, 1},
        {"cell\tx\n", 70, 1},
        {"cell\tnan\n", 70, 1},
        {"cell\tinf\n", 70, 1},
        {"cell\t-5\n", 70, 1},
        {"cell\t123.45\n", 123.45, 1},
        {"cell\t999999999999999999999999999999\n", 420, 1},
        {"grouping\t-3\n", 150, 0},
        {"grouping\t7\n", 150, 2},
        {"grouping\t999999999999999999999999999999\n", 150, 2},
        {"grouping\t-999999999999999999999999999999\n", 150, 0},
        {"grouping\t2\r\ngrouping\t0\r\n", 150, 0},  // the last value counts
        {"Grouping\t0\ncell 300\n", 150, 1},          // other case, no TAB: ignored
        {"\n\n\t\ngrouping\n", 150, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const LibraryView view = Loaded(std::string("\xEF\xBB\xBF") + c.lines);
        EXPECT_NEAR(view.cellSize, c.cell, 1e-9);
        EXPECT_EQ(view.grouping, c.grouping);
        EXPECT_EQ(view.section, 0);
    }
    // Without the leading bytes the file still loads; the TOP line and the line with no TAB are
    // ignored, so a.jpg remains.
    EXPECT_EQ(Loaded("top\tD:\\a.jpg\nTOP\tD:\\b.jpg\ntop D:\\c.jpg\n").pendingTop, L"D:\\a.jpg");
    EXPECT_EQ(Loaded("section\t999999999999999999999999999999\n").section, 0);
}

// A saved album section is placed by the album's name: Trip is now at index 1, so 105 becomes 101;
// an unknown name, or 1050, which no index maps to, gives section 0.
TEST(LibraryStateFile, SectionsArePlacedAgainstTheCatalog) {
    const std::vector<std::wstring> albums = {L"Cats", L"Trip"};
    struct Case {
        std::string lines;
        std::vector<std::wstring> folders;
        int32_t section;
        const wchar_t* folder;
    } cases[] = {
        {"section\t3\n", {}, 3, L""},
        {"section\t105\nalbum\tTrip\n", {}, 101, L""},  // the album moved to position 1
        {"section\t105\nalbum\tGone\n", {}, 0, L""},
        {"section\t1100\nalbum\tCats\n", {}, 100, L""},
        {"section\t1050\nalbum\tCats\n", {}, 0, L""},   // no album has that section
        {"section\t200\nfolder\tD:\\Photos\\2024\\\n", {L"D:\\Photos\\"}, 200, L"D:\\Photos\\2024\\"},
        {"section\t200\nfolder\tD:\\photos\n", {L"D:\\Photos"}, 200, L"D:\\photos"},
        {"section\t200\nfolder\tD:\\Photos2\n", {L"D:\\Photos"}, 0, L""},
        {"section\t200\nfolder\tE:\\x\n", {L"D:\\Photos"}, 0, L""},
        {"section\t200\nfolder\tD:\\x\\y\n", {L"D:\\"}, 200, L"D:\\x\\y"},  // below a drive root
        {"section\t200\n", {L"D:\\"}, 0, L""},
        {"section\t7\n", {}, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const LibraryView view = Loaded(c.lines, albums, c.folders);
        EXPECT_EQ(view.section, c.section);
        EXPECT_EQ(view.folder, c.folder);
    }
}

TEST(LibraryStateFile, AnUnreadableFileLeavesTheDefaults) {
    TempDataDir dir;
    LibraryView view;
    LoadLibraryStateFrom(view, dir.File(L"missing.txt"), {}, {});
    // A missing file, a directory and an empty path all leave every default in place.
    LoadLibraryStateFrom(view, dir.path(), {}, {});  // a folder, not a file
    LoadLibraryStateFrom(view, L"", {}, {});
    EXPECT_EQ(view.section, 0);
    EXPECT_EQ(view.grouping, 1);
    EXPECT_EQ(view.cellSize, 150.0);
    EXPECT_TRUE(view.pendingTop.empty());
}

TEST(LibraryStateFile, AFailedWriteKeepsTheOldFile) {
    TempDataDir dir;
    const std::wstring path = dir.File(L"library-state.txt");
    ASSERT_TRUE(WriteFileBytes(path, "old\r\n"));
    LibraryView view;
    {
        // Held open without delete sharing: the move over it must fail.
        UniqueHandle holder(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                        nullptr));
        ASSERT_TRUE(holder);
        // The open handle makes the final replace fail, so the save returns false, the old bytes
        // stay and the ".tmp" file is removed.
        EXPECT_FALSE(SaveLibraryStateTo(view, path, {}, 1));
    }
    EXPECT_EQ(ReadFileBytes(path), "old\r\n");
    EXPECT_FALSE(PathExists(path + L".tmp"));
}

TEST(LibraryStateFile, TheTextReaderTakesAnyBytes) {
    LibraryState state;
    // Different leading bytes: the first line is just not a key and is skipped.
    std::string bytes = "\xFF\xFE\ncell\t300\n" + std::string(20000, 'x') + "\tcell\t100\n";
    bytes += std::string(8191, 'y') + "grouping\t0\n" + "top\t\xC3(\n";
    // The reader works on in-memory bytes and returns the section it remembered, which is 0 here,
    // while the other values go into state.
    const RememberedSection remembered = ReadLibraryStateText(bytes, state);
    EXPECT_EQ(remembered.section, 0);
    // Long lines are read in pieces: the tail "cell\t100" of the 20000-unit line is not taken as a
    // key, so cell stays 300, while after 8191 units "grouping\t0" is read as a line of its own.
    EXPECT_DOUBLE_EQ(state.cellSize, 300) << "a long line's later piece starts inside its text";
    EXPECT_EQ(state.grouping, 0) << "a line of 8191 units is read in pieces, each a line";
    EXPECT_EQ(state.top, L"\xFFFD(") << "invalid UTF-8 reads as U+FFFD";
}
