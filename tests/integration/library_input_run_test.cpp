// The library's input in the running program: Ctrl+A and a digit rate every
// photo in its sidecar, "." favourites them in the catalog, Ctrl+L hides them
// (and brings them back from the Hidden section), Delete on a clicked tile
// recycles its file and Ctrl+Z brings it back, and the tile menu starts a
// slideshow that Esc leaves for the library; a favourite catalog.txt does not
// take shows the failure toast and no heart. With QE_LIBINPUT_SHOTS naming a
// folder, the menus seen are saved there as PNG files to be looked at.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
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

    // A look that passes the check twice in a row: no frame caught half drawn.
    static std::optional<ClientPixels> Steady(HWND hwnd, const std::function<bool(const ClientPixels&)>& check) {
        std::optional<ClientPixels> last;
        return WaitForScreen(hwnd, [&](const ClientPixels& p) {
            const bool same = last && last->argb == p.argb;
            last = check(p) ? std::optional<ClientPixels>(p) : std::nullopt;
            return same && last;
        }, kWaitMs);
    }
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

// A box of client pixels, inclusive; empty while right < left.
struct PixelBox {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    int width() const { return empty() ? 0 : right - left + 1; }
    void Add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
};

// The pixels that differ between two looks of the same window, in rows top..bottom.
PixelBox Changed(const ClientPixels& a, const ClientPixels& b, int top = 0, int bottom = INT_MAX) {
    PixelBox box;
    if (a.width != b.width || a.height != b.height) return box;
    for (int y = std::max(0, top); y < a.height && y <= bottom; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const size_t i = static_cast<size_t>(y) * a.width + x;
            if (a.argb[i] != b.argb[i]) box.Add(x, y);
        }
    }
    return box;
}

// Where the photo's colour is on screen: its tile.
PixelBox TileBox(const ClientPixels& pixels, const SolidPhoto& photo) {
    PixelBox box;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const uint32_t p = pixels.argb[static_cast<size_t>(y) * pixels.width + x];
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (std::abs(r - photo.r) <= 20 && std::abs(g - photo.g) <= 20 && std::abs(b - photo.b) <= 20) box.Add(x, y);
        }
    }
    return box;
}

bool SameIn(const ClientPixels& a, const ClientPixels& b, const PixelBox& box) {
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
            const size_t i = static_cast<size_t>(y) * a.width + x;
            if (a.argb[i] != b.argb[i]) return false;
        }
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
    ASSERT_TRUE(ClickTile(hwnd, *pixels, kPhotos[1]));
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

// catalog.txt cannot be replaced (its temporary file's name is taken by a
// folder): "." on a tile shows the failure toast, which is wider than the
// favourite's, and no heart; once the file can be written the same key saves
// and draws the heart.
TEST_F(LibraryInputRun, AFavouriteThatCannotBeSavedIsNotShown) {
    const std::string catalog = ReadFileBytes(CatalogPath()).value_or("");
    const std::wstring blocker = CatalogPath() + L".tmp";
    ASSERT_TRUE(CreateDirectoryW(blocker.c_str(), nullptr));
    HWND hwnd = Start();
    ASSERT_NE(hwnd, nullptr);
    std::optional<ClientPixels> pixels = WaitForTiles(hwnd, std::size(kPhotos));
    ASSERT_TRUE(pixels);
    ASSERT_TRUE(ClickTile(hwnd, *pixels, kPhotos[0]));
    const std::optional<ClientPixels> selected = WaitForStillScreen(hwnd, kWaitMs);
    ASSERT_TRUE(selected);
    std::vector<PixelBox> tiles;
    int belowTiles = 0;
    for (const SolidPhoto& photo : kPhotos) {
        tiles.push_back(TileBox(*selected, photo));
        belowTiles = std::max(belowTiles, tiles.back().bottom + 1);
    }

    ASSERT_TRUE(PressChords(hwnd, {{VK_OEM_PERIOD}}));
    const std::optional<ClientPixels> failed =
        Steady(hwnd, [&](const ClientPixels& p) { return !Changed(*selected, p, belowTiles).empty(); });
    ASSERT_TRUE(failed) << "a toast shows";
    Shoot(hwnd, L"libinput-not-saved.png");
    EXPECT_EQ(ReadFileBytes(CatalogPath()).value_or(""), catalog);
    for (size_t i = 0; i < tiles.size(); ++i) ASSERT_TRUE(SameIn(*selected, *failed, tiles[i])) << "tile " << i;
    const PixelBox failureToast = Changed(*selected, *failed, belowTiles);

    ASSERT_TRUE(RemoveDirectoryW(blocker.c_str()));
    ASSERT_TRUE(PressChords(hwnd, {{VK_OEM_PERIOD}}));
    const std::string written = WaitForFile(CatalogPath(), kWaitMs, [](const std::string& bytes) {
                                    return CountLines(bytes, "fav\t") == 1;
                                }).value_or("");
    EXPECT_EQ(CountLines(written, "fav\t"), 1) << written;
    const std::optional<ClientPixels> saved = Steady(hwnd, [&](const ClientPixels& p) {
        return !SameIn(*selected, p, tiles[0]) && !Changed(*selected, p, belowTiles).empty();
    });
    ASSERT_TRUE(saved) << "the heart on the tile and a toast";
    Shoot(hwnd, L"libinput-saved.png");
    const PixelBox savedToast = Changed(*selected, *saved, belowTiles);
    EXPECT_LT(savedToast.width(), failureToast.width()) << "\"❤ 已收藏\" is narrower than the failure";
    Close(hwnd);
}

// undo.txt cannot be replaced (its temporary name is taken by a folder): Delete
// on a tile recycles the photo and its toast is wider than a plain deletion's,
// the failure joined to it; Ctrl+Z still brings the photo back from the list in
// memory. Once the file can be written a deletion's toast is the plain one.
TEST_F(LibraryInputRun, ADeletionWhoseUndoListCannotBeSavedSaysSoAndStillUndoes) {
    const std::wstring undoFile = CatalogPath().substr(0, CatalogPath().rfind(L'\\')) + L"\\undo.txt";
    const std::wstring blocker = undoFile + L".tmp";
    ASSERT_TRUE(CreateDirectoryW(blocker.c_str(), nullptr));
    HWND hwnd = Start();
    ASSERT_NE(hwnd, nullptr);
    const std::wstring victim = Path(kPhotos[1]);
    // Deletes the victim's tile and measures the toast that follows.
    auto deleteAndMeasure = [&](const wchar_t* shot) -> std::optional<PixelBox> {
        std::optional<ClientPixels> pixels = WaitForTiles(hwnd, std::size(kPhotos));
        if (!pixels || !ClickTile(hwnd, *pixels, kPhotos[1])) return std::nullopt;
        const std::optional<ClientPixels> selected = WaitForStillScreen(hwnd, kWaitMs);
        if (!selected) return std::nullopt;
        int belowTiles = 0;
        for (const SolidPhoto& photo : kPhotos) belowTiles = std::max(belowTiles, TileBox(*selected, photo).bottom + 1);
        if (!PressChords(hwnd, {{VK_DELETE}}) || !WaitForPath(victim, false, kWaitMs)) return std::nullopt;
        const std::optional<ClientPixels> toast =
            Steady(hwnd, [&](const ClientPixels& p) { return !Changed(*selected, p, belowTiles).empty(); });
        if (!toast) return std::nullopt;
        Shoot(hwnd, shot);
        return Changed(*selected, *toast, belowTiles);
    };

    const std::optional<PixelBox> failed = deleteAndMeasure(L"libinput-undo-not-saved.png");
    ASSERT_TRUE(failed) << "recycled, with a toast";
    EXPECT_EQ(GetFileAttributesW(undoFile.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing written";
    ASSERT_TRUE(PressChords(hwnd, {{VK_CONTROL, 'Z'}}));
    EXPECT_TRUE(WaitForPath(victim, true, kWaitMs)) << "back from the Recycle Bin all the same";

    ASSERT_TRUE(RemoveDirectoryW(blocker.c_str()));
    const std::optional<PixelBox> plain = deleteAndMeasure(L"libinput-undo-saved.png");
    ASSERT_TRUE(plain) << "recycled, with a toast";
    EXPECT_LT(plain->width(), failed->width()) << "the plain deletion's toast is narrower";
    EXPECT_TRUE(WaitForFile(undoFile, kWaitMs, [](const std::string& bytes) { return !bytes.empty(); }));
    ASSERT_TRUE(PressChords(hwnd, {{VK_CONTROL, 'Z'}}));
    EXPECT_TRUE(WaitForPath(victim, true, kWaitMs));
    Close(hwnd);
}
