/*
 * Shared helpers for the running-library tests: find a photo's tile in a client capture by its
 * colour, click it, and run the fixture that builds the sandbox library, writes photos and a
 * catalog, starts the viewer, closes it and saves screenshots. A test writes its files before
 * Start and calls Close before the next Start, because Start replaces child_.
 */
#include "tests/integration/library_run.h"

#include <cstdlib>

#include "tests/integration/qe_files.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 10000;
constexpr DWORD kExitTimeoutMs = 15000;

// Alpha is ignored; e.g. 0xFFD22A28 against (220, 40, 40) differs by 10, 2 and 0, so it matches at
// tolerance 20.
bool Near(uint32_t p, const SolidPhoto& photo, int tolerance) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return std::abs(r - photo.r) <= tolerance && std::abs(g - photo.g) <= tolerance &&
           std::abs(b - photo.b) <= tolerance;
}

}  // namespace

int CountNear(const ClientPixels& pixels, const SolidPhoto& photo, int tolerance) {
    int count = 0;
    for (uint32_t p : pixels.argb) count += Near(p, photo, tolerance) ? 1 : 0;
    return count;
}

// The result is the centroid of all matching pixels, so two same-coloured areas give a point
// between them.
std::optional<POINT> TileCentre(const ClientPixels& pixels, const SolidPhoto& photo) {
    int64_t sx = 0, sy = 0, n = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            // Row-major index, widened to size_t before the multiply.
            if (!Near(pixels.argb[static_cast<size_t>(y) * pixels.width + x], photo, 20)) continue;
            sx += x;
            sy += y;
            ++n;
        }
    }
    // Fewer than 2000 matches (about a 45 x 45 patch) means no tile; this also keeps n above zero
    // for the division.
    if (n < 2000) return std::nullopt;
    return POINT{static_cast<LONG>(sx / n), static_cast<LONG>(sy / n)};
}

bool ClickTile(HWND hwnd, const ClientPixels& pixels, const SolidPhoto& photo) {
    const std::optional<POINT> tile = TileCentre(pixels, photo);
    if (!tile) return false;
    const LPARAM at = MAKELPARAM(tile->x, tile->y);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
    // The clicks are only posted, so true means the window handled them in time, not that anything
    // opened.
    return WaitUntilPostedMessagesHandled(hwnd, kWindowTimeoutMs);
}

void LibraryRunTest::SetUp() {
    ASSERT_TRUE(box_.ok()) << "could not create the test's temporary folders";
    ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
    library_ = box_.root().MakeSubfolder(L"library");
    ASSERT_FALSE(library_.empty());
}

bool LibraryRunTest::WritePhoto(const SolidPhoto& photo) const {
    return WriteSolidJpeg(Path(photo), 400, 300, photo.r, photo.g, photo.b);
}

bool LibraryRunTest::WriteCatalog() const {
    // UTF-8 BOM, then CRLF lines marking setup done and naming the library folder.
    return WriteFileBytes(CatalogPath(), "\xEF\xBB\xBF" "setup\tdone\r\nfolder\t" + Narrow(library_) + "\r\n");
}

HWND LibraryRunTest::Start(const std::vector<EnvChange>& extra, bool waitForLibraryTitle) {
    // Drops the previous run's process, so Close must already have waited for its exit.
    child_ = ChildProcess();  // the previous run has exited
    std::vector<EnvChange> env{{L"QUILLMERE_LANG", L"zh-CN"}, {L"TZ", L"UTC"}};
    env.insert(env.end(), extra.begin(), extra.end());
    std::wstring error;
    if (!child_.Start(box_.Viewer({}, env), &error)) {
        ADD_FAILURE() << Narrow(error);
        return nullptr;
    }
    HWND hwnd = WaitForWindow(child_, kViewerClass, kWindowTimeoutMs, &error);
    if (!hwnd) {
        ADD_FAILURE() << Narrow(error);
        return nullptr;
    }
    // A wrong title is a non-fatal failure; the handle is still returned so the test can close the
    // window.
    if (waitForLibraryTitle) EXPECT_EQ(WaitForTitle(hwnd, kLibraryTitle, kWindowTimeoutMs), kLibraryTitle);
    return hwnd;
}

void LibraryRunTest::Close(HWND hwnd) {
    ASSERT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0));
    ExitResult exit = child_.WaitForExit(kExitTimeoutMs);
    ASSERT_TRUE(exit.exited) << "still running after WM_CLOSE";
    EXPECT_EQ(exit.code, 0u);
}

void LibraryRunTest::Shoot(HWND hwnd, const wchar_t* folderVariable, const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    // Zero means the variable is unset or unreadable; the screenshot is then skipped.
    if (GetEnvironmentVariableW(folderVariable, folder, MAX_PATH) == 0) return;
    if (std::optional<ClientPixels> pixels = WaitForStillScreen(hwnd, 2000))
        SaveClientPng(*pixels, std::wstring(folder) + L"\\" + name);
}
