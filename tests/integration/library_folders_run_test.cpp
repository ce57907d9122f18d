// The library's folders and albums in the running program: a data folder
// without catalog.txt starts under the first-run card, which Esc cannot close
// and Enter applies (writing "setup" and the ticked folders, one added through
// the picker); the next start shows no card. The options button's "管理文件夹…"
// opens the dialog with those folders ticked: unticking one and "完成" removes
// it from the catalog, Esc closes it without a change. The tile menu's "加到相册" →
// "新建相册…" and Enter make an album of the photo. With QE_SHOT_DIR naming a
// folder, the screens seen are saved there to be looked at.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cctype>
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

constexpr SolidPhoto kPhotos[] = {{L"f1.jpg", 220, 40, 40}, {L"f2.jpg", 40, 200, 60}};

bool AllTilesShown(const ClientPixels& pixels) {
    for (const SolidPhoto& photo : kPhotos)
        if (!TileCentre(pixels, photo)) return false;
    return true;
}

// The catalog's lines without the BOM and CR.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

std::vector<std::string> FolderLines(const std::string& text) {
    std::vector<std::string> folders;
    for (const std::string& line : Lines(text))
        if (line.rfind("folder\t", 0) == 0) folders.push_back(line.substr(7));
    return folders;
}

bool HasLine(const std::string& text, const std::string& wanted) {
    const std::vector<std::string> lines = Lines(text);
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) result = path;
    CoTaskMemFree(path);
    return result;
}

// The folders the first-run card proposes, as the program finds them (empty ones and repeats dropped).
std::vector<std::wstring> ProposedFolders() {
    std::vector<std::wstring> folders;
    for (const std::wstring& path : {KnownFolder(FOLDERID_Pictures), KnownFolder(FOLDERID_Desktop),
                                     KnownFolder(FOLDERID_Downloads)}) {
        if (path.empty()) continue;
        bool seen = false;
        for (const std::wstring& f : folders) seen = seen || _wcsicmp(f.c_str(), path.c_str()) == 0;
        if (!seen) folders.push_back(path);
    }
    return folders;
}

// Where the dialog's parts are for `rows` rows in the client area: the card
// is centred, its list starts 132 DIP down with rows on a 60 DIP pitch, the
// buttons sit 24 DIP above its bottom edge.
struct DialogSpots {
    std::vector<POINT> rows;   // the middle of each row's text
    std::vector<POINT> ticks;  // inside each row's tick box, right of its check mark
    POINT add{}, primary{};
};

DialogSpots DialogSpotsFor(HWND hwnd, size_t rows) {
    RECT client{};
    GetClientRect(hwnd, &client);
    const float s = GetDpiForWindow(hwnd) / 96.0f;
    const float w = static_cast<float>(client.right), h = static_cast<float>(client.bottom);
    const float cw = std::min(600 * s, w - 48 * s);
    const float content = 60 * s * static_cast<float>(rows);
    const float lh = std::max(std::min(content, h - 80 * s - 132 * s - 84 * s), 60 * s);
    const float cardHeight = lh + 216 * s;
    const float left = (w - cw) / 2, top = (h - cardHeight) / 2, bottom = top + cardHeight, right = left + cw;
    DialogSpots spots;
    for (size_t i = 0; i < rows; ++i) {
        const LONG middle = static_cast<LONG>(top + 132 * s + 60 * s * static_cast<float>(i) + 28 * s);
        spots.rows.push_back({static_cast<LONG>(left + cw / 2), middle});
        spots.ticks.push_back({static_cast<LONG>(left + 16 * s + 30 * s), middle});
    }
    spots.add = {static_cast<LONG>(left + 24 * s + 30 * s), static_cast<LONG>(bottom - 42 * s)};
    spots.primary = {static_cast<LONG>(right - 24 * s - 10 * s), static_cast<LONG>(bottom - 42 * s)};
    return spots;
}

int Luma(uint32_t p) { return (((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114) / 1000; }

// The primary button's fill, RGB (10, 133, 255), give or take the blending.
bool IsPrimaryBlue(uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r < 50 && g > 105 && g < 165 && b > 220;
}

uint32_t PixelAt(const ClientPixels& pixels, POINT p) {
    if (p.x < 0 || p.y < 0 || p.x >= pixels.width || p.y >= pixels.height) return 0;
    return pixels.argb[static_cast<size_t>(p.y) * pixels.width + p.x];
}

void Click(HWND hwnd, POINT p) {
    const LPARAM at = MAKELPARAM(p.x, p.y);
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

void Key(HWND hwnd, WPARAM key, int times = 1) {
    for (int i = 0; i < times; ++i) PostMessageW(hwnd, WM_KEYDOWN, key, 1);
}

class LibraryFoldersRun : public LibraryRunTest {
protected:
    // No catalog: the first start shows the first-run card.
    void SetUp() override {
        LibraryRunTest::SetUp();
        if (HasFatalFailure()) return;
        for (const SolidPhoto& photo : kPhotos) ASSERT_TRUE(WritePhoto(photo));
    }

    // The folder picker answers with the library folder.
    HWND Start() { return LibraryRunTest::Start({{L"QE_PICKED_FOLDER", library_}}); }

    std::string Catalog() const { return ReadFileBytes(CatalogPath()).value_or(""); }
};

}  // namespace

TEST_F(LibraryFoldersRun, FirstRunCardThenManageFolders) {
    ASSERT_EQ(GetFileAttributesW(CatalogPath().c_str()), INVALID_FILE_ATTRIBUTES);
    const std::vector<std::wstring> proposed = ProposedFolders();
    HWND hwnd = Start();
    ASSERT_NE(hwnd, nullptr);

    // The dialog is on screen when its primary button shows its blue where the layout puts it.
    DialogSpots spots = DialogSpotsFor(hwnd, proposed.size());
    auto cardShown = [&](const ClientPixels& p) { return IsPrimaryBlue(PixelAt(p, spots.primary)); };
    std::optional<ClientPixels> pixels = WaitForScreen(hwnd, cardShown);
    ASSERT_TRUE(pixels) << "the first-run card";
    SaveShot(*pixels, "folders-first-run");

    // Esc does nothing: no catalog, the card stays (had it started closing, the
    // next click would miss its button and the picked folder would not be written).
    Key(hwnd, VK_ESCAPE);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kWindowTimeoutMs));
    EXPECT_EQ(GetFileAttributesW(CatalogPath().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(WaitForScreen(hwnd, cardShown)) << "Esc leaves the first-run card open";

    // "添加文件夹…" asks the picker (answered by QE_PICKED_FOLDER) and adds a ticked row.
    Click(hwnd, spots.add);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kWindowTimeoutMs));
    spots = DialogSpotsFor(hwnd, proposed.size() + 1);
    pixels = WaitForScreen(hwnd, cardShown);
    ASSERT_TRUE(pixels);
    SaveShot(*pixels, "folders-first-run-added");

    Key(hwnd, VK_RETURN);
    std::string catalog = WaitForFile(CatalogPath(), kWaitMs, [](const std::string& bytes) {
                              return HasLine(bytes, "setup\tdone");
                          }).value_or("");
    EXPECT_TRUE(HasLine(catalog, "setup\tdone")) << catalog;
    std::vector<std::string> folders = FolderLines(catalog);
    ASSERT_EQ(folders.size(), proposed.size() + 1) << catalog;
    for (size_t i = 0; i < proposed.size(); ++i) EXPECT_EQ(Lower(folders[i]), Lower(Narrow(proposed[i]))) << catalog;
    EXPECT_EQ(Lower(folders.back()), Lower(Narrow(library_))) << catalog;
    pixels = WaitForScreen(hwnd, [&](const ClientPixels& p) { return !cardShown(p) && AllTilesShown(p); }, kWaitMs);
    ASSERT_TRUE(pixels) << "the card fades out and the added folder's photos show";
    SaveShot(*pixels, "folders-first-run-done");
    Close(hwnd);

    // The next start shows no card.
    hwnd = Start();
    ASSERT_NE(hwnd, nullptr);
    pixels = WaitForScreen(hwnd, AllTilesShown, kWaitMs);
    ASSERT_TRUE(pixels);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kWindowTimeoutMs));
    pixels = CaptureClientOnScreen(hwnd);
    ASSERT_TRUE(pixels);
    EXPECT_FALSE(cardShown(*pixels)) << "no card on the second start";
    SaveShot(*pixels, "folders-second-start");

    // The options button at the foot of the sidebar; its second item opens the dialog.
    RECT client{};
    GetClientRect(hwnd, &client);
    const float s = GetDpiForWindow(hwnd) / 96.0f;
    const POINT options{static_cast<LONG>(60 * s), static_cast<LONG>(client.bottom - 25 * s)};
    auto openDialog = [&] {
        Click(hwnd, options);
        ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kWindowTimeoutMs));
        std::optional<ClientPixels> menu = CaptureClientOnScreen(hwnd);
        if (menu) SaveShot(*menu, "folders-options-menu");
        Key(hwnd, VK_DOWN, 2);
        Key(hwnd, VK_RETURN);
        ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kWindowTimeoutMs));
    };
    spots = DialogSpotsFor(hwnd, folders.size());
    openDialog();
    pixels = WaitForScreen(hwnd, cardShown);
    ASSERT_TRUE(pixels) << "the manage-folders dialog";
    SaveShot(*pixels, "folders-manage");

    // Unticking the first folder and "完成" removes it from the library.
    ASSERT_TRUE(IsPrimaryBlue(PixelAt(*CaptureClientOnScreen(hwnd), spots.ticks[0]))) << "ticked before the click";
    Click(hwnd, spots.rows[0]);
    pixels = WaitForScreen(hwnd, [&](const ClientPixels& p) { return !IsPrimaryBlue(PixelAt(p, spots.ticks[0])); });
    ASSERT_TRUE(pixels) << "the row shows unticked";
    SaveShot(*pixels, "folders-manage-unticked");
    Click(hwnd, spots.primary);
    const std::vector<std::string> left(folders.begin() + 1, folders.end());
    catalog = WaitForFile(CatalogPath(), kWaitMs, [&](const std::string& bytes) {
                  return FolderLines(bytes) == left;
              }).value_or("");
    EXPECT_EQ(FolderLines(catalog), left) << catalog;
    EXPECT_TRUE(HasLine(catalog, "setup\tdone")) << catalog;
    pixels = WaitForScreen(hwnd, [&](const ClientPixels& p) { return !cardShown(p); });
    ASSERT_TRUE(pixels) << "the dialog closes";
    SaveShot(*pixels, "folders-manage-done");
    Close(hwnd);

    // Esc closes the dialog without a change (a fresh start: a dialog still
    // fading out would take the options button's click).
    hwnd = Start();
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(WaitForScreen(hwnd, AllTilesShown, kWaitMs));
    // The removed known folder is proposed again, unticked: as many rows as before.
    spots = DialogSpotsFor(hwnd, folders.size());
    openDialog();
    ASSERT_TRUE(WaitForScreen(hwnd, cardShown)) << "the dialog again";
    Key(hwnd, VK_ESCAPE);
    EXPECT_TRUE(WaitForScreen(hwnd, [&](const ClientPixels& p) { return !cardShown(p); })) << "Esc closes it";
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kWindowTimeoutMs));
    EXPECT_EQ(FolderLines(Catalog()), left);
    Close(hwnd);
}

TEST_F(LibraryFoldersRun, TileMenuMakesANewAlbum) {
    ASSERT_TRUE(WriteFileBytes(CatalogPath(), "\xEF\xBB\xBF" "setup\tdone\r\nfolder\t" + Narrow(library_) + "\r\n"));
    HWND hwnd = Start();
    ASSERT_NE(hwnd, nullptr);
    std::optional<ClientPixels> pixels = WaitForScreen(hwnd, AllTilesShown, kWaitMs);
    ASSERT_TRUE(pixels);
    const std::optional<POINT> tile = TileCentre(*pixels, kPhotos[0]);
    ASSERT_TRUE(tile);
    // A card's scrim darkens the sidebar below its rows.
    const POINT sidebar{20, pixels->height / 2 + 100};
    const int plainSidebar = Luma(PixelAt(*pixels, sidebar));
    auto scrimShown = [&](const ClientPixels& p) { return Luma(PixelAt(p, sidebar)) < plainSidebar - 5; };

    // A right click selects the tile and opens its menu; "加到相册" is its eighth
    // row (after a separator), and its submenu starts with "新建相册…".
    const LPARAM at = MAKELPARAM(tile->x, tile->y);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
    POINT screen = *tile;
    ClientToScreen(hwnd, &screen);
    PostMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(screen.x, screen.y));
    Key(hwnd, VK_DOWN, 7);
    Key(hwnd, VK_RIGHT);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kWindowTimeoutMs));
    pixels = CaptureClientOnScreen(hwnd);
    if (pixels) SaveShot(*pixels, "album-submenu");
    Key(hwnd, VK_DOWN);
    Key(hwnd, VK_RETURN);
    pixels = WaitForScreen(hwnd, scrimShown);
    ASSERT_TRUE(pixels) << "the card asking for the album's name";
    SaveShot(*pixels, "album-name-card");
    EXPECT_EQ(Catalog().find("album\t"), std::string::npos) << "nothing before the name is confirmed";

    Key(hwnd, VK_RETURN);
    const std::string catalog = WaitForFile(CatalogPath(), kWaitMs, [](const std::string& bytes) {
                                    return HasLine(bytes, "album\t新建相册");
                                }).value_or("");
    EXPECT_TRUE(HasLine(catalog, "album\t新建相册")) << catalog;
    std::vector<std::string> members;
    for (const std::string& line : Lines(catalog))
        if (line.rfind("in\t新建相册\t", 0) == 0) members.push_back(Lower(line));
    ASSERT_EQ(members.size(), 1u) << "the selected photo goes in: " << catalog;
    EXPECT_NE(members[0].find(Lower(Narrow(library_ + L"\\" + kPhotos[0].name))), std::string::npos) << catalog;
    pixels = WaitForScreen(hwnd, [&](const ClientPixels& p) { return !scrimShown(p); });
    ASSERT_TRUE(pixels) << "the card closes";
    SaveShot(*pixels, "album-made");
    Close(hwnd);
}
