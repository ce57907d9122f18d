// The library's input in the running program: Ctrl+A and a digit rate every
// photo in its sidecar, "." favourites them in the catalog, Ctrl+L hides them
// (and brings them back from the Hidden section), Delete on a clicked tile
// recycles its file and Ctrl+Z brings it back, and the tile menu starts a
// slideshow that Esc leaves for the library. With QE_LIBINPUT_SHOTS naming a
// folder, the menus seen are saved there as PNG files to be looked at.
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

constexpr DWORD kWindowTimeoutMs = 10000;
constexpr DWORD kWaitMs = 40000;

constexpr SolidPhoto kPhotos[] = {
    {L"p1.jpg", 220, 40, 40}, {L"p2.jpg", 40, 200, 60}, {L"p3.jpg", 40, 60, 220}, {L"p4.jpg", 230, 200, 40}};

int CountLines(const std::string& text, const std::string& prefix) {
    int count = 0;
    for (size_t at = 0; (at = text.find(prefix, at)) != std::string::npos; at += prefix.size()) {
        if (at == 0 || text[at - 1] == '\n' || (at >= 3 && text.compare(at - 3, 3, "\xEF\xBB\xBF") == 0)) ++count;
    }
    return count;
}

class LibraryInputRun : public LibraryRunTest {
protected:
    void SetUp() override {
        LibraryRunTest::SetUp();
        if (HasFatalFailure()) return;
        for (const SolidPhoto& photo : kPhotos) ASSERT_TRUE(WritePhoto(photo));
        ASSERT_TRUE(WriteCatalog());
    }

    // Captures until the count of photos whose tile is on screen is `count`.
    std::optional<ClientPixels> WaitForTiles(HWND hwnd, size_t count) {
        const ULONGLONG deadline = GetTickCount64() + kWaitMs;
        std::optional<ClientPixels> pixels;
        for (;;) {
            pixels = CaptureClientOnScreen(hwnd);
            size_t shown = 0;
            for (const SolidPhoto& photo : kPhotos) shown += pixels && TileCentre(*pixels, photo) ? 1 : 0;
            if (shown == count || GetTickCount64() > deadline) return pixels;
            WaitUntilPostedMessagesHandled(hwnd, 1000);
        }
    }

    void Shoot(HWND hwnd, const wchar_t* name) { LibraryRunTest::Shoot(hwnd, L"QE_LIBINPUT_SHOTS", name); }
};

bool AllRated3(const std::wstring& folder) {
    for (const SolidPhoto& photo : kPhotos) {
        std::wstring stem = photo.name;
        stem.resize(stem.size() - 4);
        const std::string a = ReadFileBytes(folder + L"\\" + photo.name + L".xmp").value_or("");
        const std::string b = ReadFileBytes(folder + L"\\" + stem + L".xmp").value_or("");
        if ((a + b).find("xmp:Rating=\"3\"") == std::string::npos) return false;
    }
    return true;
}

}  // namespace

TEST_F(LibraryInputRun, KeysMarkEveryPhotoAndHideThem) {
    HWND hwnd = Start();
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(WaitForTiles(hwnd, std::size(kPhotos)));

    ASSERT_TRUE(PressChords(hwnd, {{VK_CONTROL, 'A'}, {'3'}}));
    const ULONGLONG deadline = GetTickCount64() + kWaitMs;
    while (!AllRated3(library_) && GetTickCount64() < deadline) WaitUntilPostedMessagesHandled(hwnd, 1000);
    EXPECT_TRUE(AllRated3(library_)) << "an .xmp with the rating beside every photo";
    Shoot(hwnd, L"libinput-rated.png");

    ASSERT_TRUE(PressChords(hwnd, {{VK_OEM_PERIOD}}));
    std::string catalog = WaitForFile(CatalogPath(), kWaitMs, [](const std::string& bytes) {
                              return CountLines(bytes, "fav\t") == static_cast<int>(std::size(kPhotos));
                          }).value_or("");
    EXPECT_EQ(CountLines(catalog, "fav\t"), static_cast<int>(std::size(kPhotos))) << catalog;

    ASSERT_TRUE(PressChords(hwnd, {{VK_CONTROL, 'L'}}));
    catalog = WaitForFile(CatalogPath(), kWaitMs, [](const std::string& bytes) {
                  return CountLines(bytes, "hide\t") == static_cast<int>(std::size(kPhotos));
              }).value_or("");
    EXPECT_EQ(CountLines(catalog, "hide\t"), static_cast<int>(std::size(kPhotos))) << catalog;
    std::optional<ClientPixels> pixels = WaitForTiles(hwnd, 0);
    ASSERT_TRUE(pixels);
    for (const SolidPhoto& photo : kPhotos) EXPECT_FALSE(TileCentre(*pixels, photo)) << "the grid empties";
    Close(hwnd);

    // The Hidden section shows them; Ctrl+A and Ctrl+L bring them back.
    ASSERT_TRUE(WriteFileBytes(StatePath(), "section\t2\ngrouping\t1\ncell\t150.0\n"));
    hwnd = Start();
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(WaitForTiles(hwnd, std::size(kPhotos)));
    ASSERT_TRUE(PressChords(hwnd, {{VK_CONTROL, 'A'}, {VK_CONTROL, 'L'}}));
    catalog = WaitForFile(CatalogPath(), kWaitMs, [](const std::string& bytes) {
                  return CountLines(bytes, "hide\t") == 0;
              }).value_or("");
    EXPECT_EQ(CountLines(catalog, "hide\t"), 0) << catalog;
    Close(hwnd);
}

TEST_F(LibraryInputRun, DeleteUndoMenusAndASlideshowFromTheTileMenu) {
    HWND hwnd = Start();
    ASSERT_NE(hwnd, nullptr);
    std::optional<ClientPixels> pixels = WaitForTiles(hwnd, std::size(kPhotos));
    ASSERT_TRUE(pixels);
    const std::optional<POINT> tile = TileCentre(*pixels, kPhotos[1]);
    ASSERT_TRUE(tile);
    const LPARAM at = MAKELPARAM(tile->x, tile->y);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kWindowTimeoutMs));
    ASSERT_TRUE(PressChords(hwnd, {{VK_DELETE}}));
    const std::wstring victim = Path(kPhotos[1]);
    EXPECT_TRUE(WaitForPath(victim, false, kWaitMs)) << "recycled";
    Shoot(hwnd, L"libinput-deleted.png");
    pixels = WaitForTiles(hwnd, std::size(kPhotos) - 1);
    ASSERT_TRUE(pixels);
    EXPECT_FALSE(TileCentre(*pixels, kPhotos[1])) << "its tile is gone";

    ASSERT_TRUE(PressChords(hwnd, {{VK_CONTROL, 'Z'}}));
    EXPECT_TRUE(WaitForPath(victim, true, kWaitMs)) << "back from the Recycle Bin";
    pixels = WaitForTiles(hwnd, std::size(kPhotos));
    ASSERT_TRUE(pixels);
    const std::optional<POINT> back = TileCentre(*pixels, kPhotos[1]);
    EXPECT_TRUE(back) << "its tile is back";

    // The tile menu by a right click; its second item starts the slideshow.
    const std::optional<POINT> other = TileCentre(*pixels, kPhotos[2]);
    ASSERT_TRUE(other);
    POINT screen = *other;
    ClientToScreen(hwnd, &screen);
    PostMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(screen.x, screen.y));
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kWindowTimeoutMs));
    Shoot(hwnd, L"libinput-tile-menu.png");
    PostMessageW(hwnd, WM_KEYDOWN, VK_DOWN, 1);
    PostMessageW(hwnd, WM_KEYDOWN, VK_DOWN, 1);
    PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 1);
    const std::wstring title = WaitForTitle(hwnd, std::wstring(kPhotos[2].name) + L" - Quillmere", kWaitMs);
    EXPECT_EQ(title, std::wstring(kPhotos[2].name) + L" - Quillmere") << "the slideshow starts at the tile";
    ASSERT_TRUE(PressChords(hwnd, {{VK_ESCAPE}}));
    EXPECT_EQ(WaitForTitle(hwnd, kLibraryTitle, kWaitMs), kLibraryTitle);
    Close(hwnd);
}
