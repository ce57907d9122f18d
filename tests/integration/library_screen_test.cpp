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

#include "tests/integration/library_run.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kThumbTimeoutMs = 40000;
constexpr DWORD kTitleTimeoutMs = 10000;

struct DatedPhoto : SolidPhoto {
    WORD day, hour;  // May 2024, UTC
};
// Name order differs from capture order, so paging shows whose order the viewer follows.
constexpr DatedPhoto kPhotos[] = {
    {{L"x1.jpg", 220, 40, 40}, 5, 10},  {{L"x2.jpg", 40, 200, 60}, 5, 11}, {{L"x3.jpg", 40, 60, 220}, 5, 12},
    {{L"a1.jpg", 230, 200, 40}, 6, 10}, {{L"a2.jpg", 200, 40, 200}, 6, 11},
};

class LibraryScreen : public LibraryRunTest {
protected:
    void SetUp() override {
        LibraryRunTest::SetUp();
        if (HasFatalFailure()) return;
        for (const DatedPhoto& photo : kPhotos) {
            ASSERT_TRUE(WritePhoto(photo)) << Narrow(photo.name);
            ASSERT_TRUE(SetLastWriteUtc(Path(photo), 2024, 5, photo.day, photo.hour));
        }
        ASSERT_TRUE(WriteCatalog());
    }

    // Captures until every photo's colour covers a good part of a tile; the last capture.
    std::optional<ClientPixels> WaitForThumbnails(HWND hwnd) {
        const ULONGLONG deadline = GetTickCount64() + kThumbTimeoutMs;
        std::optional<ClientPixels> pixels;
        for (;;) {
            pixels = CaptureClientOnScreen(hwnd);
            bool all = pixels.has_value();
            for (const DatedPhoto& photo : kPhotos) all = all && CountNear(*pixels, photo) >= 2000;
            if (all || GetTickCount64() > deadline) return pixels;
            WaitUntilPostedMessagesHandled(hwnd, 1000);
        }
    }

    HWND Start() { return LibraryRunTest::Start({}, false); }
    void Shoot(HWND hwnd, const wchar_t* name) { LibraryRunTest::Shoot(hwnd, L"QE_LIBSCREEN_SHOTS", name); }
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
    for (const DatedPhoto& photo : kPhotos)
        EXPECT_GE(CountNear(*pixels, photo), 2000) << Narrow(photo.name) << " has no thumbnail on screen";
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
