// The library on screen in the running program: a start without a path shows the
// library window (never full screen) whose tiles get their thumbnails within
// seconds; on a later start the saved focus is kept, Enter opens it in the
// viewer with the library's order as its list, and Esc at fit comes back to the
// library with the photo last shown in focus. With QE_LIBSCREEN_SHOTS naming a
// folder, the screens seen are saved there as PNG files to be looked at.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 10000;
constexpr DWORD kThumbTimeoutMs = 40000;
constexpr DWORD kTitleTimeoutMs = 10000;
constexpr DWORD kExitTimeoutMs = 15000;

struct Photo {
    const wchar_t* name;
    WORD day, hour;  // May 2024, UTC
    BYTE r, g, b;
};
// Name order differs from capture order, so paging shows whose order the viewer follows.
constexpr Photo kPhotos[] = {
    {L"x1.jpg", 5, 10, 220, 40, 40},  {L"x2.jpg", 5, 11, 40, 200, 60}, {L"x3.jpg", 5, 12, 40, 60, 220},
    {L"a1.jpg", 6, 10, 230, 200, 40}, {L"a2.jpg", 6, 11, 200, 40, 200},
};

int CountNear(const ClientPixels& pixels, const Photo& photo, int tolerance) {
    int count = 0;
    for (uint32_t p : pixels.argb) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (std::abs(r - photo.r) <= tolerance && std::abs(g - photo.g) <= tolerance &&
            std::abs(b - photo.b) <= tolerance)
            ++count;
    }
    return count;
}

class LibraryScreen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box_.ok());
        ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
        library_ = box_.root().MakeSubfolder(L"library");
        ASSERT_FALSE(library_.empty());
        for (const Photo& photo : kPhotos) {
            const std::wstring path = library_ + L"\\" + photo.name;
            ASSERT_TRUE(WriteSolidJpeg(path, 400, 300, photo.r, photo.g, photo.b)) << Narrow(photo.name);
            ASSERT_TRUE(SetLastWriteUtc(path, 2024, 5, photo.day, photo.hour));
        }
        ASSERT_TRUE(WriteFileBytes(box_.dataDir() + L"\\catalog.txt",
                                   "\xEF\xBB\xBF" "setup\tdone\r\nfolder\t" + Narrow(library_) + "\r\n"));
    }

    HWND Start() {
        child_ = ChildProcess();  // the previous run has exited
        std::wstring error;
        EXPECT_TRUE(child_.Start(box_.Viewer({}, {{L"QUILLMERE_LANG", L"zh-CN"}, {L"TZ", L"UTC"}}), &error))
            << Narrow(error);
        HWND hwnd = WaitForWindow(child_, kViewerClass, kWindowTimeoutMs, &error);
        EXPECT_NE(hwnd, nullptr) << Narrow(error);
        return hwnd;
    }

    void Close(HWND hwnd) {
        ASSERT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0));
        ExitResult exit = child_.WaitForExit(kExitTimeoutMs);
        ASSERT_TRUE(exit.exited) << "still running after WM_CLOSE";
        EXPECT_EQ(exit.code, 0u);
    }

    // Captures until every photo's colour covers a good part of a tile; the last capture.
    std::optional<ClientPixels> WaitForThumbnails(HWND hwnd) {
        const ULONGLONG deadline = GetTickCount64() + kThumbTimeoutMs;
        std::optional<ClientPixels> pixels;
        for (;;) {
            pixels = CaptureClientOnScreen(hwnd);
            bool all = pixels.has_value();
            for (const Photo& photo : kPhotos) all = all && CountNear(*pixels, photo, 20) >= 2000;
            if (all || GetTickCount64() > deadline) return pixels;
            WaitUntilPostedMessagesHandled(hwnd, 1000);
        }
    }

    void Shoot(HWND hwnd, const wchar_t* name) {
        wchar_t folder[MAX_PATH] = {};
        if (GetEnvironmentVariableW(L"QE_LIBSCREEN_SHOTS", folder, MAX_PATH) == 0) return;
        std::optional<ClientPixels> pixels = WaitForStillScreen(hwnd, 2000);
        if (pixels) SaveClientPng(*pixels, std::wstring(folder) + L"\\" + name);
    }

    std::wstring Path(const wchar_t* name) const { return library_ + L"\\" + name; }
    std::wstring StatePath() const { return box_.dataDir() + L"\\library-state.txt"; }

    ScopedComInit com_{COINIT_APARTMENTTHREADED};
    QeSandbox box_;
    std::wstring library_;
    ChildProcess child_;
};

}  // namespace

TEST_F(LibraryScreen, StartsIntoTheLibraryAndItsTilesGetTheirThumbnails) {
    HWND hwnd = Start();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(WaitForTitle(hwnd, L"图库 - Quillmere", kTitleTimeoutMs), L"图库 - Quillmere");
    const WindowState state = ReadWindowState(hwnd);
    EXPECT_FALSE(state.zoomed);
    EXPECT_FALSE(state.iconic);
    EXPECT_FALSE(SameRect(state.windowRect, state.monitorRect)) << "shown normal, never full screen";
    EXPECT_EQ(TopLevelWindows(kViewerClass, 0).size(), 1u);

    std::optional<ClientPixels> pixels = WaitForThumbnails(hwnd);
    ASSERT_TRUE(pixels);
    for (const Photo& photo : kPhotos)
        EXPECT_GE(CountNear(*pixels, photo, 20), 2000) << Narrow(photo.name) << " has no thumbnail on screen";
    Shoot(hwnd, L"library-start.png");
    Close(hwnd);
}

TEST_F(LibraryScreen, EnterOpensTheFocusedTileAndEscComesBackToIt) {
    // A first run indexes the photos; the second starts on what the index knows.
    HWND hwnd = Start();
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(WaitForThumbnails(hwnd));
    Close(hwnd);
    ASSERT_TRUE(WriteFileBytes(StatePath(), "section\t0\ngrouping\t1\ncell\t150.0\nsel\t" + Narrow(Path(L"x3.jpg")) +
                                                "\n"));

    hwnd = Start();
    ASSERT_NE(hwnd, nullptr);
    ASSERT_EQ(WaitForTitle(hwnd, L"图库 - Quillmere", kTitleTimeoutMs), L"图库 - Quillmere");
    ASSERT_TRUE(WaitForThumbnails(hwnd));
    Shoot(hwnd, L"library-focused.png");

    PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(WaitForTitle(hwnd, L"x3.jpg - Quillmere", kTitleTimeoutMs), L"x3.jpg - Quillmere");
    // The library's order (capture time), not the folder's name order.
    PostMessageW(hwnd, WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(WaitForTitle(hwnd, L"a1.jpg - Quillmere", kTitleTimeoutMs), L"a1.jpg - Quillmere");
    PostMessageW(hwnd, WM_KEYDOWN, '3', 1);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kTitleTimeoutMs));
    PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_EQ(WaitForTitle(hwnd, L"图库 - Quillmere", kTitleTimeoutMs), L"图库 - Quillmere");
    Shoot(hwnd, L"library-returned.png");
    Close(hwnd);

    const std::string state = ReadFileBytes(StatePath()).value_or("");
    EXPECT_NE(state.find("sel\t" + Narrow(Path(L"a1.jpg")) + "\r\n"), std::string::npos)
        << "the photo last shown is focused:\n" << state;
}
