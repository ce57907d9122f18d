// library-state.txt in the running program: a start without a path opens the
// library and the close writes where the user was; a file written before survives
// a start and close unchanged; a run opened on a photo never shows the library
// and leaves the file alone.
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

constexpr DWORD kWindowTimeoutMs = 10000;
constexpr DWORD kExitTimeoutMs = 15000;
constexpr char kDefaultBytes[] = "\xEF\xBB\xBF" "section\t0\r\ngrouping\t1\r\ncell\t150.0\r\n";

class LibraryStateRun : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box_.ok());
        ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
        const std::wstring library = box_.root().MakeSubfolder(L"library");
        ASSERT_FALSE(library.empty());
        ASSERT_TRUE(WriteFileBytes(box_.dataDir() + L"\\catalog.txt",
                                   "\xEF\xBB\xBF" "setup\tdone\r\nfolder\t" + Narrow(library) + "\r\n"));
    }

    // Starts qe.exe in Simplified Chinese, waits until its window has handled
    // what start-up posted, and closes it; expects a clean exit.
    void RunAndClose(const std::vector<std::wstring>& args) {
        ChildProcess child;
        std::wstring error;
        ASSERT_TRUE(child.Start(box_.Viewer(args, {{L"QUILLMERE_LANG", L"zh-CN"}}), &error)) << Narrow(error);
        HWND hwnd = WaitForWindow(child, kViewerClass, kWindowTimeoutMs, &error);
        ASSERT_NE(hwnd, nullptr) << Narrow(error);
        ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kWindowTimeoutMs));
        ASSERT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0));
        ExitResult exit = child.WaitForExit(kExitTimeoutMs);
        ASSERT_TRUE(exit.exited) << "still running after WM_CLOSE";
        EXPECT_EQ(exit.code, 0u);
    }

    std::wstring StatePath() const { return box_.dataDir() + L"\\library-state.txt"; }

    QeSandbox box_;
};

}  // namespace

TEST_F(LibraryStateRun, AStartWithoutAPathWritesTheDefaultsAtClose) {
    ASSERT_FALSE(ReadFileBytes(StatePath()));
    RunAndClose({});
    std::optional<std::string> bytes = ReadFileBytes(StatePath());
    ASSERT_TRUE(bytes) << "library-state.txt was not written";
    EXPECT_EQ(*bytes, kDefaultBytes);
    EXPECT_FALSE(ReadFileBytes(StatePath() + L".tmp")) << "no temporary file stays";
}

TEST_F(LibraryStateRun, AStateWrittenBeforeSurvivesByteForByte) {
    const std::string before = "\xEF\xBB\xBF" "section\t0\r\ngrouping\t0\r\ncell\t200.0\r\n";
    ASSERT_TRUE(WriteFileBytes(StatePath(), before));
    RunAndClose({});
    EXPECT_EQ(ReadFileBytes(StatePath()).value_or("(missing)"), before);
}

TEST_F(LibraryStateRun, ARunOnAPhotoLeavesTheFileAlone) {
    const std::wstring samples = SamplePhotosFolder();
    if (samples.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    const std::wstring photo = box_.root().Join(L"photo.jpg");
    ASSERT_TRUE(CopyFileW((samples + L"cameras\\Canon_40D.jpg").c_str(), photo.c_str(), FALSE));
    const std::string before = "section\t3\ncell\tnot a number\n";
    ASSERT_TRUE(WriteFileBytes(StatePath(), before));
    RunAndClose({photo});
    EXPECT_EQ(ReadFileBytes(StatePath()).value_or("(missing)"), before);
}
