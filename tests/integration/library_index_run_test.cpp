// The library index in the running program: a start without a path shows the
// library, which indexes the library folder of catalog.txt into library.txt and
// fills the thumbnail cache in the background; closing still exits cleanly.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 10000;
// Bounds the wait for library.txt and, separately, the wait for the five cache files, so the test
// can run up to twice this long.
constexpr DWORD kIndexTimeoutMs = 60000;
constexpr DWORD kExitTimeoutMs = 15000;

struct Side {
    int width = 0, height = 0;
};

// Width and height from a JPEG's start-of-frame segment; zeros when there is none.
Side JpegSize(const std::string& bytes) {
    // Starts past the two-byte start-of-image marker. Each segment is 0xFF, a marker byte, then a
    // big-endian length that counts itself but not the marker pair.
    size_t at = 2;
    // at + 9 keeps the reads of height and width (at+5 to at+8) inside the string. A byte other
    // than 0xFF ends the walk and gives zeros.
    while (at + 9 < bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) {
        unsigned char marker = static_cast<unsigned char>(bytes[at + 1]);
        size_t length = (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
        // Start-of-frame markers are C0 to CF, except C4, C8 and CC, which are not frames.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            auto word = [&](size_t i) {
                return (static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]);
            };
            // The frame header holds precision at at+4, height at at+5 and width at at+7. For
            // example, bytes 00 40 00 50 there give height 64 and width 80, so width comes first
            // in the braces.
            return {word(at + 7), word(at + 5)};
        }
        // Skips the marker pair plus the length, so a length of 16 moves at forward 18 bytes.
        at += 2 + length;
    }
    return {};
}

// Every cache file below thumbs: (two-digit folder, file name).
std::vector<std::pair<std::wstring, std::wstring>> CacheFiles(const std::wstring& thumbs) {
    std::vector<std::pair<std::wstring, std::wstring>> files;
    WIN32_FIND_DATAW folder;
    // A thumbs folder that does not exist yet gives an empty list, so the polling loop below keeps
    // waiting instead of failing.
    UniqueFindHandle folders(FindFirstFileW((thumbs + L"\\*").c_str(), &folder));
    if (!folders) return files;
    do {
        std::wstring sub = folder.cFileName;
        // Only subfolders are searched; loose files and the dot entries at the top level are
        // skipped.
        if (sub == L"." || sub == L".." || !(folder.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        WIN32_FIND_DATAW file;
        UniqueFindHandle found(FindFirstFileW((thumbs + L"\\" + sub + L"\\*.jpg").c_str(), &file));
        if (!found) continue;
        // found holds the first match already, so it is stored before FindNextFileW is asked for
        // more.
        do files.push_back({sub, file.cFileName});
        while (FindNextFileW(found.get(), &file));
    } while (FindNextFileW(folders.get(), &folder));
    return files;
}

}  // namespace

TEST(LibraryIndexRun, StartWithoutAPathIndexesTheLibraryAndFillsTheCache) {
    const std::wstring samples = SamplePhotosFolder();
    if (samples.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    QeSandbox box;
    ASSERT_TRUE(box.ok());
    ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
    const std::wstring library = box.root().MakeSubfolder(L"library");
    const wchar_t* photos[] = {L"cameras\\Canon_40D.jpg", L"cameras\\Fujifilm_FinePix_E500.jpg",
                               L"cameras\\Nikon_D70.jpg", L"large\\canon_hdr_NO.jpg", L"large\\iphone_hdr_NO.jpg"};
    for (const wchar_t* photo : photos) {
        // Drops the sample subfolder, e.g. cameras\Nikon_D70.jpg becomes Nikon_D70.jpg, so all
        // five photos sit flat in one library folder.
        std::wstring name = std::wstring(photo).substr(std::wstring(photo).find(L'\\') + 1);
        ASSERT_TRUE(CopyFileW((samples + photo).c_str(), (library + L"\\" + name).c_str(), FALSE)) << Narrow(photo);
    }
    // A UTF-8 byte-order mark, then CR LF lines: setup marked done and the library folder to
    // index.
    ASSERT_TRUE(WriteFileBytes(box.dataDir() + L"\\catalog.txt",
                               "\xEF\xBB\xBF" "setup\tdone\r\nfolder\t" + Narrow(library) + "\r\n"));

    ChildProcess child;
    std::wstring error;
    // An empty argument list is the start without a path.
    ASSERT_TRUE(child.Start(box.Viewer({}), &error)) << Narrow(error);
    HWND hwnd = WaitForWindow(child, kViewerClass, kWindowTimeoutMs, &error);
    ASSERT_NE(hwnd, nullptr) << Narrow(error);

    const std::wstring libraryTxt = box.dataDir() + L"\\library.txt";
    // Waits for at least five newlines, one per copied photo, so a half-written file is not
    // checked.
    std::optional<std::string> text = WaitForFile(libraryTxt, kIndexTimeoutMs, [](const std::string& bytes) {
        return std::count(bytes.begin(), bytes.end(), '\n') >= 5;
    });
    ASSERT_TRUE(text) << "library.txt was never written";
    ASSERT_EQ(text->rfind("\xEF\xBB\xBF", 0), 0u) << "starts with a byte-order mark";
    bool badEnding = false;
    // Skips the three byte-order-mark bytes before splitting.
    std::vector<std::string> lines = SplitCrLfLines(text->substr(3), &badEnding);
    EXPECT_FALSE(badEnding) << "every line ends in CR LF";
    // Six tab-separated fields: path, two unsigned numbers, two signed numbers, and a colour label
    // that may be empty. Group 4 is compared with capture[] below.
    const std::regex field("(.+)\\t([0-9]+)\\t([0-9]+)\\t(-?[0-9]+)\\t(-?[0-9]+)\\t(red|yellow|green|blue|purple|)");
    // The lines must come in this order, which is not the copy order above.
    const char* order[] = {"Fujifilm_FinePix_E500.jpg", "Nikon_D70.jpg", "Canon_40D.jpg", "canon_hdr_NO.jpg",
                           "iphone_hdr_NO.jpg"};
    const char* capture[] = {"128002802880000000", "128500483210000000", "128566365610000000"};
    ASSERT_EQ(lines.size(), 5u) << *text;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, field)) << lines[i];
        EXPECT_EQ(m[1].str(), Narrow(library) + "\\" + order[i]);
        // Only the three camera photos have their fourth field checked.
        if (i < 3) EXPECT_EQ(m[4].str(), capture[i]) << order[i];
    }

    // The background workers give every photo its cache file once the scan is done.
    const std::wstring thumbs = box.dataDir() + L"\\thumbs";
    std::vector<std::pair<std::wstring, std::wstring>> files;
    // Polls every 100 ms until five cache files exist or the deadline passes; the ASSERT that
    // follows reports any shortfall.
    ULONGLONG deadline = GetTickCount64() + kIndexTimeoutMs;
    while ((files = CacheFiles(thumbs)).size() < 5 && GetTickCount64() < deadline) Sleep(100);
    ASSERT_EQ(files.size(), 5u);
    std::vector<int> sides;
    // Sixteen lowercase hex digits, kept in a folder named by their first two.
    const std::wregex keyName(L"[0-9a-f]{16}\\.jpg");
    for (const auto& [folder, name] : files) {
        EXPECT_TRUE(std::regex_match(name, keyName)) << Narrow(name);
        EXPECT_EQ(folder, name.substr(0, 2));
        std::optional<std::string> bytes = ReadFileBytes(thumbs + L"\\" + folder + L"\\" + name);
        ASSERT_TRUE(bytes);
        Side side = JpegSize(*bytes);
        EXPECT_EQ(side.width, side.height) << Narrow(name) << " is square";
        sides.push_back(side.width);
    }
    std::sort(sides.begin(), sides.end());
    // Sorted edge lengths: three small thumbnails and two of 320 pixels.
    EXPECT_EQ(sides, (std::vector<int>{59, 66, 68, 320, 320}));

    // Closing by message must end the process with exit code 0 within kExitTimeoutMs.
    ASSERT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0));
    ExitResult exit = child.WaitForExit(kExitTimeoutMs);
    ASSERT_TRUE(exit.exited) << "still running after WM_CLOSE";
    EXPECT_EQ(exit.code, 0u);
}
