// The file tracker seen from outside: "--followtest" over generated photos, and
// the running program giving a favourite to the new name of a photo renamed
// behind its back, both after a library scan and in a folder the viewer shows.
#include <gtest/gtest.h>

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/integration/follow_fixture.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

// Bounds a whole --followtest run (5 minutes). The other limits bound single waits.
constexpr DWORD kFollowTestTimeoutMs = 300000;
constexpr DWORD kWindowTimeoutMs = 10000;
// Shared by every wait on the tracker's files and by the retries of a locked rename.
constexpr DWORD kTrackerTimeoutMs = 120000;
constexpr DWORD kExitTimeoutMs = 15000;

// True for a folder as well as a file.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Folders of earlier runs' private roots in the temporary folder.
bool AnyFollowRoot(const std::wstring& temp) {
    WIN32_FIND_DATAW entry{};
    // The handle is valid only when at least one entry matches the pattern.
    UniqueFindHandle find(FindFirstFileW((temp + L"\\qe-followtest-*").c_str(), &entry));
    return static_cast<bool>(find);
}

bool SomeDriveLetterFree() {
    // Bit n of the mask is drive 'A' + n, so Z is bit 25. Only G to Z are looked at.
    const DWORD used = GetLogicalDrives();
    for (int letter = 'Z'; letter >= 'G'; --letter)
        if (!(used & (1u << (letter - 'A')))) return true;
    return false;
}

// Returns empty when the known folder cannot be found. The returned buffer is freed on either
// outcome.
std::wstring RoamingVeliskFolder() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    return folder.empty() ? folder : folder + L"\\Velisk";
}

// A start failure is recorded without stopping the test, and a value-initialized ExitResult comes
// back.
ExitResult RunQe(const QeSandbox& box, const std::vector<std::wstring>& args, const std::vector<EnvChange>& env = {}) {
    ChildProcess child;
    std::wstring error;
    if (!child.Start(box.Viewer(args, env), &error)) {
        ADD_FAILURE() << Narrow(error);
        return {};
    }
    return child.WaitForExit(kFollowTestTimeoutMs);
}

}  // namespace

TEST(FileTrackerRun, FollowTestPassesEveryCheckOverGeneratedPhotosAndLeavesRealDataAlone) {
    QeSandbox box;
    ASSERT_TRUE(box.ok());
    const std::wstring source = box.root().MakeSubfolder(L"源");
    ASSERT_TRUE(WriteFollowFixturePhotos(source, EightDistinctFollowSizes()));

    // A catalog.txt of the user's own, which the run must not touch.
    const std::wstring velisk = RoamingVeliskFolder();
    ASSERT_FALSE(velisk.empty());
    CreateDirectoryW(velisk.c_str(), nullptr);
    const std::wstring realCatalog = velisk + L"\\catalog.txt";
    // Only when the user has no catalog does the test plant one. It then deletes it afterwards, so
    // an existing file is compared and left as it was.
    const bool ownCatalog = !Exists(realCatalog);
    if (ownCatalog) {
        ASSERT_TRUE(WriteFileBytes(realCatalog, "\xEF\xBB\xBF" "setup\tdone\r\nfav\tc:\\x.jpg\r\n"));
    }
    const std::optional<std::string> catalogBefore = ReadFileBytes(realCatalog);

    const ExitResult run = RunQe(box, {L"--followtest", source});
    const std::optional<std::string> catalogAfter = ReadFileBytes(realCatalog);
    // Deleted before any assertion, so a failing run cannot leave the planted file behind.
    if (ownCatalog) DeleteFileW(realCatalog.c_str());
    ASSERT_TRUE(run.exited);

    const std::vector<std::string> lines = ReportLines(box.tempDir() + L"\\qe-followtest.txt");
    ASSERT_FALSE(lines.empty());
    std::string failures;
    for (const std::string& line : lines)
        if (line.rfind("[失败] ", 0) == 0) failures += line + "\n";
    EXPECT_EQ(failures, "");
    EXPECT_EQ(run.code, 0u);
    EXPECT_EQ(lines.front(), "真实数据文件（测前）：");
    const bool letter = SomeDriveLetterFree();
    // Without a free drive letter, the report carries a skip line and two fewer passes.
    EXPECT_EQ(CountPrefix(lines, "[通过] "), letter ? 40 : 38);
    EXPECT_EQ(HasLine(lines, "（没有空闲盘符，跳过盘符不在的检查）"), !letter);
    EXPECT_EQ(lines.back(), letter ? "合计：通过 40，失败 0" : "合计：通过 38，失败 0");
    // The log, then the two closing checks and the totals.
    auto log = std::find(lines.begin(), lines.end(), "—— follow-log.txt ——");
    ASSERT_NE(log, lines.end());
    // This guarantees the marker lies before the last three lines, so the log search range below
    // is never inverted.
    ASSERT_GE(lines.end() - log, 4);
    EXPECT_EQ(lines[lines.size() - 3].rfind("[通过] 8. 临时目录删干净了：", 0), 0u);
    EXPECT_EQ(lines[lines.size() - 2].rfind("[通过] 8. 真实的 %APPDATA%\\Velisk\\* 和 library.txt 测前测后哈希一致（", 0), 0u);
    // Only lines between the marker and the three closing lines count. A line matches when it
    // starts with `start`, contains `middle` (empty matches anything) and ends with `end`.
    auto logHas = [&](const std::string& start, const std::string& middle, const std::string& end) {
        return std::any_of(log + 1, lines.end() - 3, [&](const std::string& line) {
            return line.rfind(start, 0) == 0 && line.find(middle) != std::string::npos && line.size() >= end.size() &&
                   line.compare(line.size() - end.size(), end.size(), end) == 0;
        });
    };
    EXPECT_TRUE(logHas("  走失\t", "", "\\照片a\\a.jpg"));
    EXPECT_TRUE(logHas("  认出\t", "\\照片a\\a.jpg\t→\t", "\\照片A\\a-改名.jpg"));
    EXPECT_TRUE(logHas("  不确定，没搬（2 条走失记录、1 个新文件指纹相同）\t", "", "\\照片B\\new\\zzz.jpg"));
    EXPECT_TRUE(logHas("  走失超过 90 天，不再找\t", "", "\\照片b\\dup\\other.jpg"));

    EXPECT_FALSE(AnyFollowRoot(box.tempDir()));
    EXPECT_EQ(catalogAfter, catalogBefore);
}

TEST(FileTrackerRun, FollowTestWithoutEightSizesFailsAtOnceAndCreatesNothing) {
    QeSandbox box;
    ASSERT_TRUE(box.ok());
    const std::wstring source = box.root().MakeSubfolder(L"seven");
    std::vector<uint64_t> sizes = EightDistinctFollowSizes();
    // This leaves seven distinct sizes, while eight files are still written.
    sizes[7] = sizes[3];
    ASSERT_TRUE(WriteFollowFixturePhotos(source, sizes));

    struct Case {
        const char* name;
        std::vector<std::wstring> args;
        std::vector<EnvChange> env;
    };
    const Case cases[] = {
        {"the folder given", {L"--followtest", source}, {}},
        {"the sample folder by default", {L"--followtest"}, {{L"QE_SAMPLE_PHOTOS", source}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first, so each case reads only its own report.
        DeleteFileW((box.tempDir() + L"\\qe-followtest.txt").c_str());
        const ExitResult run = RunQe(box, c.args, c.env);
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.code, 1u);
        const std::vector<std::string> lines = ReportLines(box.tempDir() + L"\\qe-followtest.txt");
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.front(), "真实数据文件（测前）：");
        EXPECT_EQ(lines.back(), "[失败] 源文件夹里找不到 8 张大小不同的 JPG：" + Narrow(source));
        // The failure line is the only line starting with "[", so no check ran.
        EXPECT_EQ(CountPrefix(lines, "[") , 1);
        EXPECT_FALSE(AnyFollowRoot(box.tempDir()));
        EXPECT_FALSE(Exists(box.dataDir() + L"\\catalog.txt"));
        EXPECT_FALSE(Exists(box.dataDir() + L"\\fingerprints.txt"));
    }
}

namespace {

// The stores' key of a path: ASCII letters lowered, nothing else.
std::string Key(const std::wstring& path) {
    // Non-ASCII bytes pass unchanged: "C:\\Photos\\A.JPG" becomes "c:\\photos\\a.jpg".
    std::string text = Narrow(path);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool Holds(const std::optional<std::string>& bytes, const std::string& text) {
    // False when the file was never read.
    return bytes && bytes->find(text) != std::string::npos;
}

// Two photos of different sizes; a.jpg is the favourite.
struct RenameFixture {
    std::wstring a, b, other;
    bool Write(const std::wstring& folder) {
        a = folder + L"\\a.jpg";
        b = folder + L"\\b.jpg";
        other = folder + L"\\other.jpg";
        // Only a.jpg and other.jpg exist on disk. b is the name a.jpg is later renamed to. The two
        // sizes differ, so neither can be taken for the other.
        return WriteFileBytes(a, FollowFixtureJpeg(210000, 1)) && WriteFileBytes(other, FollowFixtureJpeg(220000, 2));
    }
    // A catalog favourite line holds the lowered key, not the path as written.
    std::string FavA() const { return "fav\t" + Key(a) + "\r\n"; }
    std::string FavB() const { return "fav\t" + Key(b) + "\r\n"; }
};

HWND StartViewer(ChildProcess& child, const QeSandbox& box, const std::vector<std::wstring>& args) {
    std::wstring error;
    // On failure, returns null after a non-fatal failure. Callers assert the window is non-null.
    if (!child.Start(box.Viewer(args), &error)) {
        ADD_FAILURE() << Narrow(error);
        return nullptr;
    }
    HWND hwnd = WaitForWindow(child, kViewerClass, kWindowTimeoutMs, &error);
    if (!hwnd) ADD_FAILURE() << Narrow(error);
    return hwnd;
}

void CloseViewer(ChildProcess& child, HWND hwnd) {
    // WM_CLOSE is posted, and the viewer must exit with code 0 within 15 s.
    ASSERT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0));
    const ExitResult exit = child.WaitForExit(kExitTimeoutMs);
    ASSERT_TRUE(exit.exited) << "still running after WM_CLOSE";
    EXPECT_EQ(exit.code, 0u);
}

// While the viewer decodes a photo it holds the file without delete sharing.
bool RenameWhenFree(const std::wstring& from, const std::wstring& to) {
    const ULONGLONG deadline = GetTickCount64() + kTrackerTimeoutMs;
    // Only a sharing violation is retried, every 50 ms for up to 2 minutes. Any other error fails
    // at once.
    while (!MoveFileW(from.c_str(), to.c_str())) {
        if (GetLastError() != ERROR_SHARING_VIOLATION || GetTickCount64() >= deadline) return false;
        Sleep(50);
    }
    return true;
}

// Renames the shown photo to "other-1.jpg", "other-2.jpg", ... until the window
// title follows one of them: then the folder watch reports changes.
testing::AssertionResult WatchArmed(HWND hwnd, const std::wstring& folder, std::wstring shown) {
    const ULONGLONG deadline = GetTickCount64() + kTrackerTimeoutMs;
    for (int attempt = 1; GetTickCount64() < deadline; ++attempt) {
        // A fresh number per attempt gives each rename a new target: other-1.jpg, other-2.jpg and
        // so on.
        const std::wstring name = L"other-" + std::to_wstring(attempt) + L".jpg";
        const std::wstring next = folder + L"\\" + name;
        if (!RenameWhenFree(shown, next)) return testing::AssertionFailure() << "the photo stayed locked";
        shown = next;
        const std::wstring title = name + L" - Quillmere";
        // Each attempt waits up to 2 s for the title, then renames again.
        if (WaitForTitle(hwnd, title, 2000) == title) return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the viewer never showed a renamed photo";
}

// The tracker's first pass fingerprinted the favourite.
testing::AssertionResult WaitForRowOfA(const QeSandbox& box, const RenameFixture& photos) {
    // The start of a fingerprint row for a.jpg: its key, a tab, its size 210000, a tab.
    const std::string row = Key(photos.a) + "\t210000\t";
    const std::optional<std::string> rows =
        WaitForFile(box.dataDir() + L"\\fingerprints.txt", kTrackerTimeoutMs,
                    [&](const std::string& bytes) { return bytes.find(row) != std::string::npos; });
    if (Holds(rows, row)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no row for a.jpg in " << (rows ? *rows : "no fingerprints.txt");
}

// The log's two conclusions, then the favourite on the new name in catalog.txt
// (the tracker decides on its thread, the window applies what it posted).
void ExpectFollowed(const QeSandbox& box, const RenameFixture& photos) {
    const std::string lost = "\t走失\t" + Key(photos.a) + "\r\n";
    // The old name appears in key form, but the new one appears as the path was written.
    const std::string recognised = "\t认出\t" + Key(photos.a) + "\t→\t" + Narrow(photos.b) + "\r\n";
    const std::optional<std::string> log =
        WaitForFile(box.dataDir() + L"\\follow-log.txt", kTrackerTimeoutMs, [&](const std::string& bytes) {
            return bytes.find(lost) != std::string::npos && bytes.find(recognised) != std::string::npos;
        });
    EXPECT_TRUE(Holds(log, lost) && Holds(log, recognised)) << (log ? *log : "no follow-log.txt");
    // Waits until the favourite shows on b, since the window writes it only after the tracker's
    // message.
    const std::optional<std::string> catalog =
        WaitForFile(box.dataDir() + L"\\catalog.txt", kTrackerTimeoutMs,
                    [&](const std::string& bytes) { return bytes.find(photos.FavB()) != std::string::npos; });
    // The log says why a recognised move did not reach the catalog (a store that could not be written).
    const std::string why = "\nfollow-log.txt:\n" + (log ? *log : std::string("none"));
    EXPECT_TRUE(Holds(catalog, photos.FavB())) << (catalog ? *catalog : "no catalog.txt") << why;
    // The old favourite must be gone, not merely joined by the new one.
    EXPECT_FALSE(Holds(catalog, photos.FavA())) << why;
}

}  // namespace

// A sandbox with a folder of the two photos and a catalog.txt that marks a.jpg
// (and names the folder as the library when asked).
class RenameRun : public testing::Test {
protected:
    void Prepare(const wchar_t* name, bool library) {
        ASSERT_TRUE(box.ok());
        // Another open viewer would share the same single window class, so the test refuses to run
        // beside one.
        ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
        folder = box.root().MakeSubfolder(name);
        ASSERT_TRUE(photos.Write(folder));
        // The library scan of the first test needs the folder in the catalog. The shown-folder
        // test leaves it out, so only the folder watch can follow.
        const std::string folderLine = library ? "folder\t" + Narrow(folder) + "\r\n" : std::string();
        ASSERT_TRUE(WriteFileBytes(box.dataDir() + L"\\catalog.txt",
                                   "\xEF\xBB\xBF" "setup\tdone\r\n" + folderLine + photos.FavA()));
    }

    QeSandbox box;
    std::wstring folder;
    RenameFixture photos;
};

TEST_F(RenameRun, AFavouriteRenamedWhileTheProgramWasClosedFollowsAfterTheLibraryScan) {
    ASSERT_NO_FATAL_FAILURE(Prepare(L"library", true));
    {
        ChildProcess child;
        HWND hwnd = StartViewer(child, box, {});
        ASSERT_NE(hwnd, nullptr);
        // The first run must fingerprint a.jpg before it closes, or the later rename has nothing
        // to match.
        EXPECT_TRUE(WaitForRowOfA(box, photos));
        CloseViewer(child, hwnd);
    }
    // The rename happens while no viewer runs, so only the second start's scan can notice it.
    ASSERT_TRUE(MoveFileW(photos.a.c_str(), photos.b.c_str()));

    ChildProcess child;
    HWND hwnd = StartViewer(child, box, {});
    ASSERT_NE(hwnd, nullptr);
    ExpectFollowed(box, photos);
    CloseViewer(child, hwnd);
}

TEST_F(RenameRun, AFavouriteRenamedInTheFolderTheViewerShowsFollowsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Prepare(L"shown", false));
    ChildProcess child;
    // Opening other.jpg makes the fixture folder the shown one.
    HWND hwnd = StartViewer(child, box, {photos.other});
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(WaitForRowOfA(box, photos));
    // The folder watch starts on its own thread and sees only what changes after
    // it is armed: the shown photo is renamed until the window shows the new name.
    ASSERT_TRUE(WatchArmed(hwnd, folder, photos.other));
    // Renamed only after the watch is armed, since earlier changes are not seen.
    ASSERT_TRUE(RenameWhenFree(photos.a, photos.b));
    ExpectFollowed(box, photos);
    CloseViewer(child, hwnd);
}
