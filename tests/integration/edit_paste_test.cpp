// Copying and pasting edits seen from outside, as a new user would: the look of
// an edited photo goes onto the next one with Ctrl+Shift+C, Right, Ctrl+Shift+V
// and lands in edits.txt without the first photo's crop; Ctrl+Z puts edits.txt
// back byte for byte; closing the window right after a paste still leaves the
// paste written. The keys go through the system's input queue, because the
// viewer reads Ctrl and Shift from the keyboard state.
#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 10000;
constexpr DWORD kExitTimeoutMs = 10000;
constexpr DWORD kProbeTimeoutMs = 10000;
constexpr DWORD kSaveTimeoutMs = 10000;

const std::string kBom = "\xEF\xBB\xBF";

class EditPasteTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box_.ok()) << "could not create the test's temporary folders";
        ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
    }

    QeSandbox box_;
};

TEST_F(EditPasteTest, PastedLookLandsInEditsTxtWithoutTheCropAndCtrlZPutsTheFileBack) {
    const std::wstring samples = OrientationSamples();
    if (samples.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set: no photos to edit";
    const std::wstring folder = box_.root().MakeSubfolder(L"Photos");
    ASSERT_FALSE(folder.empty());
    const std::wstring first = folder + L"\\A.jpg", second = folder + L"\\B.jpg";
    ASSERT_TRUE(CopyFileW((samples + L"landscape_1.jpg").c_str(), first.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((samples + L"landscape_2.jpg").c_str(), second.c_str(), FALSE));
    // The first photo edited with a crop, in the store's own form: every save
    // rewrites the whole file.
    const std::wstring edits = box_.dataDir() + L"\\edits.txt";
    const std::string before = kBom + EditStoreKey(first) + "\texp=0.5;sat=0.2;crop=0.1,0.1,0.5,0.5\r\n";
    ASSERT_TRUE(WriteFileBytes(edits, before));
    const std::string pasted = before + EditStoreKey(second) + "\texp=0.5;sat=0.2\r\n";
    ASSERT_TRUE(WriteFileBytes(box_.SettingsPath(), "[view]\r\nfullscreen=0\r\nmaximized=0\r\nleft=0\r\ntop=0\r\n"
                                                    "right=1024\r\nbottom=700\r\n"));

    ChildProcess viewer;
    std::wstring error;
    ASSERT_TRUE(viewer.Start(box_.Viewer({first}, {{L"QUILLMERE_LANG", L"zh"}}), &error)) << Narrow(error);
    HWND hwnd = WaitForWindow(viewer, kViewerClass, kWindowTimeoutMs, &error);
    ASSERT_NE(hwnd, nullptr) << "expected qe.exe to show its main window: " << Narrow(error);
    ASSERT_EQ(Narrow(WaitForTitle(hwnd, L"A.jpg - Quillmere", 5000)), "A.jpg - Quillmere");
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs)) << "the viewer did not answer its probe";

    ASSERT_TRUE(PressChords(hwnd, {{VK_CONTROL, VK_SHIFT, 'C'}, {VK_RIGHT}, {VK_CONTROL, VK_SHIFT, 'V'}}));
    auto equals = [](const std::string& expected) {
        return [expected](const std::string& bytes) { return bytes == expected; };
    };
    EXPECT_EQ(WaitForFile(edits, kSaveTimeoutMs, equals(pasted)).value_or("(no file)"), pasted);
    EXPECT_EQ(Narrow(WaitForTitle(hwnd, L"B.jpg - Quillmere", 5000)), "B.jpg - Quillmere");

    ASSERT_TRUE(PressChords(hwnd, {{VK_CONTROL, 'Z'}}));
    EXPECT_EQ(WaitForFile(edits, kSaveTimeoutMs, equals(before)).value_or("(no file)"), before);

    // Paste again and close at once (Esc at the fitted view closes the window).
    ASSERT_TRUE(PressChords(hwnd, {{VK_CONTROL, VK_SHIFT, 'V'}, {VK_ESCAPE}}));
    ExitResult exit = viewer.WaitForExit(kExitTimeoutMs);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
    EXPECT_EQ(ReadFileBytes(edits).value_or("(no file)"), pasted);
    EXPECT_FALSE(ReadFileBytes(edits + L".tmp"));
}

}  // namespace
