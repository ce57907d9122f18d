// "导出编辑后的照片…" in the running program: the context menu opens the export
// card over an edited photo, confirming it (the folder picker answered through
// QE_PICKED_FOLDER) writes the JPEG, and closing the window at once waits for
// the export to finish.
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
constexpr DWORD kProbeTimeoutMs = 10000;
constexpr DWORD kExitTimeoutMs = 120000;

const std::string kBom = "\xEF\xBB\xBF";

// The card's panel (0.16, 0.16, 0.17), 520 px wide at 96 DPI and centred,
// shows in its margin left of the row labels once it has faded in.
bool ShowsCard(const ClientPixels& shot) {
    const int x = shot.width / 2 - 250, y = shot.height / 2;
    const uint32_t p = shot.argb[size_t(y) * size_t(shot.width) + size_t(x)];
    auto within = [](int value, int expected) { return value >= expected - 6 && value <= expected + 6; };
    return within((p >> 16) & 0xFF, 41) && within((p >> 8) & 0xFF, 41) && within(p & 0xFF, 43);
}

void Key(HWND hwnd, WPARAM key) {
    PostMessageW(hwnd, WM_KEYDOWN, key, 0);
    PostMessageW(hwnd, WM_KEYUP, key, 0xC0000000);
}

TEST(ExportEditedRun, TheContextMenuOpensTheCardAndTheExportOutlivesTheWindow) {
    QeSandbox box;
    ASSERT_TRUE(box.ok());
    ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
    const std::wstring photos = SamplePhotosFolder();
    if (photos.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set: no photos to show";
    const std::wstring folder = box.root().MakeSubfolder(L"Photos");
    const std::wstring out = box.root().MakeSubfolder(L"Exported");
    ASSERT_FALSE(folder.empty());
    ASSERT_FALSE(out.empty());
    const std::wstring photo = folder + L"\\A.jpg";
    ASSERT_TRUE(CopyFileW((photos + L"orientation\\landscape_1.jpg").c_str(), photo.c_str(), FALSE));
    SetFileAttributesW(photo.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(WriteFileBytes(box.dataDir() + L"\\edits.txt", kBom + EditStoreKey(photo) + "\texp=0.5\r\n"));
    ASSERT_TRUE(WriteFileBytes(box.SettingsPath(), "[view]\r\nfullscreen=0\r\nmaximized=0\r\nleft=0\r\ntop=0\r\n"
                                                   "right=1024\r\nbottom=700\r\n"));

    ChildProcess viewer;
    std::wstring error;
    ASSERT_TRUE(viewer.Start(box.Viewer({photo}, {{L"QUILLMERE_LANG", L"zh"}, {L"QE_PICKED_FOLDER", out + L"\\"}}),
                             &error))
        << Narrow(error);
    HWND hwnd = WaitForWindow(viewer, kViewerClass, kWindowTimeoutMs, &error);
    ASSERT_NE(hwnd, nullptr) << Narrow(error);
    ASSERT_EQ(Narrow(WaitForTitle(hwnd, L"A.jpg - Quillmere", 5000)), "A.jpg - Quillmere");
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs));

    // The menu's second row is "导出编辑后的照片…", enabled for an edited photo.
    RECT client{};
    GetClientRect(hwnd, &client);
    const LPARAM at = MAKELPARAM(client.right / 3, client.bottom / 3);
    PostMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, at);
    PostMessageW(hwnd, WM_RBUTTONUP, 0, at);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs));
    Key(hwnd, VK_DOWN);
    Key(hwnd, VK_DOWN);
    Key(hwnd, VK_RETURN);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs));
    std::optional<ClientPixels> shot = WaitForScreen(hwnd, ShowsCard, 15000);
    ASSERT_TRUE(shot.has_value());
    SaveShot(*shot, "export_card");
    ASSERT_TRUE(ShowsCard(*shot)) << "no export card over the photo";

    // Confirm, then close at once: the window waits for the export's file.
    Key(hwnd, VK_RETURN);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs));
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    const ExitResult exit = viewer.WaitForExit(kExitTimeoutMs);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
    const auto written = ReadFileBytes(out + L"\\A.jpg");
    ASSERT_TRUE(written.has_value()) << "no exported file";
    EXPECT_EQ(written->rfind("\xFF\xD8", 0), 0u);
    EXPECT_EQ(written->substr(written->size() - 2), "\xFF\xD9");
    const auto settings = ReadFileBytes(box.SettingsPath());
    ASSERT_TRUE(settings.has_value());
    EXPECT_NE(settings->find("dir=" + Narrow(out) + "\\"), std::string::npos);
}

}  // namespace
