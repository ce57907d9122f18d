// An edits.txt holding one line longer than any the program writes, seen from
// outside: the other photo's edit still applies (its look is copied onto the
// next photo), the new edit is saved, the over-long line is gone from
// edits.txt, and the file as it was is kept beside it as
// "edits.txt.damaged-YYYYMMDD-HHMMSS".
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

// Bounds for the window to appear, the process to end, a probe round-trip, and edits.txt to reach
// its expected bytes, each 10 s.
constexpr DWORD kWindowTimeoutMs = 10000;
constexpr DWORD kExitTimeoutMs = 10000;
constexpr DWORD kProbeTimeoutMs = 10000;
constexpr DWORD kSaveTimeoutMs = 10000;

// The UTF-8 byte order mark that begins every edits.txt this test writes and expects.
const std::string kBom = "\xEF\xBB\xBF";

// The names in the folder that begin with the prefix.
std::vector<std::wstring> FilesStartingWith(const std::wstring& folder, const std::wstring& prefix) {
    // A wildcard search on folder\prefix*: when nothing matches, or the folder is missing,
    // FindFirstFileW fails and the empty list comes back, which is how the test tells that no
    // backup exists.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((folder + L"\\" + prefix + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    // A do-while, because FindFirstFileW has already put the first match in data; it is recorded
    // before FindNextFileW is asked for the next.
    do names.push_back(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// Each test gets a sandbox of its own, and SetUp stops it before the body runs if the sandbox
// could not be made or a viewer is already open.
class EditsDamagedLineTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box_.ok()) << "could not create the test's temporary folders";
        ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
    }

    QeSandbox box_;
};

TEST_F(EditsDamagedLineTest, TheOtherLinesStillApplyANewEditSavesAndTheFileIsKept) {
    // The file names are appended straight to this path, so it must end in a separator; an empty
    // path means no sample photos, and the test skips.
    const std::wstring samples = OrientationSamples();
    if (samples.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set: no photos to edit";
    const std::wstring folder = box_.root().MakeSubfolder(L"Photos");
    ASSERT_FALSE(folder.empty());
    const std::wstring first = folder + L"\\A.jpg", second = folder + L"\\B.jpg";
    ASSERT_TRUE(CopyFileW((samples + L"landscape_1.jpg").c_str(), first.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((samples + L"landscape_2.jpg").c_str(), second.c_str(), FALSE));
    const std::wstring edits = box_.dataDir() + L"\\edits.txt";
    // The line that must survive: the BOM, A's key, a tab, the recipe and CRLF.
    const std::string good = kBom + EditStoreKey(first) + "\texp=0.5;sat=0.2\r\n";
    // The whole file as written: the good line, then a line for a path outside the sandbox whose
    // recipe runs on for 70000 'x' characters; the backup must hold exactly these bytes.
    const std::string before = good + "c:\\elsewhere\\long.jpg\texp=1;" + std::string(70000, 'x') + "\r\n";
    ASSERT_TRUE(WriteFileBytes(edits, before));
    // The file expected after the paste: A's line kept, the long line dropped, and B's line with
    // A's recipe after it.
    const std::string pasted = good + EditStoreKey(second) + "\texp=0.5;sat=0.2\r\n";
    // A plain 1024 by 700 window at the screen's corner, so the key chords reach a normal,
    // non-fullscreen view.
    ASSERT_TRUE(WriteFileBytes(box_.SettingsPath(), "[view]\r\nfullscreen=0\r\nmaximized=0\r\nleft=0\r\ntop=0\r\n"
                                                    "right=1024\r\nbottom=700\r\n"));

    ChildProcess viewer;
    std::wstring error;
    ASSERT_TRUE(viewer.Start(box_.Viewer({first}, {{L"QUILLMERE_LANG", L"zh"}}), &error)) << Narrow(error);
    HWND hwnd = WaitForWindow(viewer, kViewerClass, kWindowTimeoutMs, &error);
    ASSERT_NE(hwnd, nullptr) << "expected qe.exe to show its main window: " << Narrow(error);
    ASSERT_EQ(Narrow(WaitForTitle(hwnd, L"A.jpg - Quillmere", 5000)), "A.jpg - Quillmere");
    // The chords below are posted only once the viewer has handled its queue, so none arrive
    // before the photo is shown.
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs)) << "the viewer did not answer its probe";
    // Loading the damaged file writes nothing, so the backup checked below can only have come with
    // the save.
    EXPECT_TRUE(FilesStartingWith(box_.dataDir(), L"edits.txt.damaged-").empty()) << "nothing written at start";

    // A's look, read from the damaged file, goes onto B and is saved.
    ASSERT_TRUE(PressChords(hwnd, {{VK_CONTROL, VK_SHIFT, 'C'}, {VK_RIGHT}, {VK_CONTROL, VK_SHIFT, 'V'}}));
    // Builds a predicate that holds its own copy of expected, so WaitForFile can poll until
    // edits.txt has exactly those bytes.
    auto equals = [](const std::string& expected) {
        return [expected](const std::string& bytes) { return bytes == expected; };
    };
    EXPECT_EQ(WaitForFile(edits, kSaveTimeoutMs, equals(pasted)).value_or("(no file)"), pasted);

    const std::vector<std::wstring> kept = FilesStartingWith(box_.dataDir(), L"edits.txt.damaged-");
    ASSERT_EQ(kept.size(), 1u);
    // Only the length is compared with the pattern (33 characters), since the timestamp digits
    // differ on every run.
    EXPECT_EQ(kept[0].size(), std::wstring(L"edits.txt.damaged-YYYYMMDD-HHMMSS").size()) << Narrow(kept[0]);
    EXPECT_EQ(ReadFileBytes(box_.dataDir() + L"\\" + kept[0]).value_or("(no file)"), before)
        << "the dropped line is never lost";

    ASSERT_TRUE(PressChords(hwnd, {{VK_ESCAPE}}));
    ExitResult exit = viewer.WaitForExit(kExitTimeoutMs);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
    // Closing writes nothing more: edits.txt still holds the pasted bytes.
    EXPECT_EQ(ReadFileBytes(edits).value_or("(no file)"), pasted);
}

}  // namespace
