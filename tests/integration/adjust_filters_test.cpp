// The adjust and filters tabs used as a new user would: E opens the panel on
// the adjust tab, Auto of the light section is taken back whole by Ctrl+Z,
// dragging the exposure slider brightens the preview, the mono tile turns the
// photo grey, the look is saved as a filter, a ".cube" file is imported
// through the file-open dialog and chosen with its strength row, and Done
// writes the recipe these tabs made. With QE_SHOT_DIR set the steps are left
// there as screenshots (BMP files).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/integration/edit_screen.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 10000;

const std::string kBom = "\xEF\xBB\xBF";
const std::string kFilmCube =
    "TITLE \"Film\"\nLUT_3D_SIZE 2\n0.1 0 0\n1 0.1 0\n0 0.9 0.1\n0.9 1 0\n0 0 0.8\n1 0 1\n0 1 1\n1 1 0.9\n";

struct Point {
    int x = 0, y = 0;
};

bool White(uint32_t c) { return Channel(c, 16) > 225 && Channel(c, 8) > 225 && Channel(c, 0) > 225; }
bool Blue(uint32_t c) { return Channel(c, 0) > 200 && Channel(c, 16) < 80; }

// The slider thumbs in the panel from top to bottom: white discs, told from
// text by being at least 9 pixels wide on 7 rows in a row.
std::vector<Point> Thumbs(const ClientPixels& p, int left, int right, int top) {
    std::vector<Point> thumbs;
    int first = -1, sumX = 0, rows = 0;
    for (int y = top; y < p.height; ++y) {
        int run = 0, best = 0, end = 0;
        for (int x = left; x < right; ++x) {
            run = White(At(p, x, y)) ? run + 1 : 0;
            if (run > best) {
                best = run;
                end = x;
            }
        }
        if (best >= 9) {
            if (first < 0) first = y;
            sumX += end - best / 2;
            ++rows;
        } else if (first >= 0) {
            if (rows >= 7) thumbs.push_back({sumX / rows, (first + y - 1) / 2});
            first = -1;
            sumX = rows = 0;
        }
    }
    return thumbs;
}

// The file-open dialog of the viewer's process, answered with a path typed
// into its file name field.
bool AnswerOpenDialog(DWORD pid, const std::wstring& path) {
    const ULONGLONG deadline = GetTickCount64() + kWindowTimeoutMs;
    while (GetTickCount64() < deadline) {
        for (HWND dialog : TopLevelWindows(L"#32770", pid)) {
            if (!IsWindowVisible(dialog)) continue;
            struct Found {
                HWND edit = nullptr;
            } found;
            EnumChildWindows(
                dialog,
                [](HWND child, LPARAM data) -> BOOL {
                    wchar_t cls[32] = {};
                    GetClassNameW(child, cls, 32);
                    if (lstrcmpiW(cls, L"Edit") != 0 || !IsWindowVisible(child)) return TRUE;
                    reinterpret_cast<Found*>(data)->edit = child;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&found));
            if (!found.edit) continue;
            SendMessageW(found.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        }
        Sleep(100);  // paces the search; the dialog or the deadline decide
    }
    return false;
}

using AdjustFiltersTest = EditWindowTest;

TEST_F(AdjustFiltersTest, AutoUndoExposureMonoSaveAsLutAndDone) {
    if (SamplePhotosFolder().empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set: no photos to edit";
    const std::wstring photo = PrepareLandscape(1280, 900);
    ASSERT_FALSE(photo.empty());
    const std::wstring cube = box_.root().Join(L"film.cube");
    ASSERT_TRUE(WriteFileBytes(cube, kFilmCube));

    ChildProcess viewer;
    HWND hwnd = StartViewerOn(viewer, photo);
    ASSERT_NE(hwnd, nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);

    const double scale = GetDpiForWindow(hwnd) / 96.0;
    auto S = [scale](double dip) { return static_cast<int>(dip * scale + 0.5); };
    RECT client{};
    GetClientRect(hwnd, &client);
    const int W = client.right, H = client.bottom;
    const int cl = W - S(262), cr = W - S(18), panelMid = (cl + cr) / 2;
    const int previewX0 = 60, previewX1 = W - S(300), previewY0 = S(100), previewY1 = H - 60;
    // The filters tab scrolled to its end: "导入 LUT…", a flat button lighter
    // than the panel, sits 20 DIP above the bottom with the panel below it.
    auto importButtonAtTheEnd = [&](const ClientPixels& p) {
        const AreaStats button = Stats(p, cl + S(10), H - S(45), cl + S(60), H - S(25));
        const AreaStats below = Stats(p, cl + S(10), H - S(16), cl + S(60), H - S(6));
        return button.spread < 3 && button.luma > below.luma + 10 && below.spread < 3;
    };

    // E opens the panel on the adjust tab: light's main row, then exposure.
    std::vector<Point> thumbs;
    Press(hwnd, 'E');
    std::optional<ClientPixels> open = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        thumbs = Thumbs(p, cl, cr, S(140));
        return PanelOpen(p) && thumbs.size() >= 9;
    });
    ASSERT_TRUE(open) << "the adjust tab did not show its slider rows";
    SaveShot(*open, "1_adjust_tab");
    const Point light = thumbs[0], exposure = thumbs[1];
    const int headerY = light.y - S(26);
    const Point chip{cl + S(7), headerY - S(4)}, autoButton{cr - S(8), headerY};
    EXPECT_FALSE(Blue(At(*open, chip.x, chip.y))) << "light has no edits yet: its switch is clear";
    const AreaStats before = Stats(*open, previewX0, previewY0, previewX1, previewY1);

    // Auto of light switches the section on with its suggestions; Ctrl+Z takes them all back.
    Click(hwnd, autoButton.x, autoButton.y);
    ASSERT_TRUE(WaitForScreen(hwnd, [&](const ClientPixels& p) { return Blue(At(p, chip.x, chip.y)); }))
        << "Auto of light did not switch the section on";
    PressChords(hwnd, {{VK_CONTROL, 'Z'}});
    std::optional<ClientPixels> undone = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return !Blue(At(p, chip.x, chip.y)) &&
               std::abs(Stats(p, previewX0, previewY0, previewX1, previewY1).luma - before.luma) < 1.0;
    });
    ASSERT_TRUE(undone) << "Ctrl+Z did not restore the values before Auto";

    // Dragging the exposure thumb to the right brightens the preview.
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(exposure.x, exposure.y));
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(exposure.x, exposure.y));
    for (int dx = 10; dx <= S(40); dx += 10)
        PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(exposure.x + dx, exposure.y));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(exposure.x + S(40), exposure.y));
    std::optional<ClientPixels> brighter = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        const std::vector<Point> now = Thumbs(p, cl, cr, S(140));
        return now.size() >= 2 && now[1].x > exposure.x + S(30) &&
               Stats(p, previewX0, previewY0, previewX1, previewY1).luma > before.luma + 10;
    });
    ASSERT_TRUE(brighter) << "the exposure drag did not brighten the preview";
    SaveShot(*brighter, "2_exposure_dragged");

    // The filters tab: ten preset tiles; scrolled down, the mono tile turns the preview grey.
    const std::vector<std::pair<int, int>> runs = RunsLeftOf(*brighter, DoneLeft(*brighter));
    ASSERT_GE(runs.size(), 3u) << "expected Revert, More and the tab strip left of Done";
    Press(hwnd, 'F');
    std::optional<ClientPixels> tiles = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return TabSelected(p, 1) && Stats(p, cl, S(56 + 14), cr, S(56 + 14 + 118)).spread > 8;
    });
    ASSERT_TRUE(tiles) << "the filter tiles show no photo";
    SaveShot(*tiles, "4a_filters_tab");
    PostWheel(hwnd, panelMid, H / 2, -10);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kWindowTimeoutMs));
    const int monoTop = S(56 + 14 + 7 * 158 - 600);
    Click(hwnd, panelMid, monoTop + S(59));
    std::optional<ClientPixels> mono = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return Blue(At(p, panelMid, monoTop - S(1.5))) &&
               Stats(p, previewX0, previewY0, previewX1, previewY1).chroma < 3;
    });
    ASSERT_TRUE(mono) << "the mono tile was not chosen";
    SaveShot(*mono, "4b_mono_chosen");

    // More, then "存为滤镜…": the card's field takes the name, Enter saves it.
    Click(hwnd, (runs[1].first + runs[1].second) / 2, S(28));
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kWindowTimeoutMs));
    Press(hwnd, VK_DOWN);
    Press(hwnd, VK_RETURN);
    HWND field = nullptr;
    for (ULONGLONG end = GetTickCount64() + kWindowTimeoutMs; !field && GetTickCount64() < end; Sleep(50))  // paced
        field = FindWindowExW(hwnd, nullptr, L"Edit", nullptr);
    ASSERT_NE(field, nullptr) << "the save-as card has no text field";
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Mine"));
    Press(hwnd, VK_RETURN);
    const std::wstring filters = box_.dataDir() + L"\\filters.txt";
    ASSERT_TRUE(WaitForFile(filters, kWindowTimeoutMs, [](const std::string& bytes) {
        return bytes.find("\tF\tMine\t") != std::string::npos && bytes.find("filter=mono") != std::string::npos;
    })) << "the look was not saved as a filter";

    // "导入 LUT…" at the bottom of the scrolled-down tab, answered with the cube file.
    ASSERT_TRUE(WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return Stats(p, W - S(13), S(100), W - S(8), H - S(30)).luma > 30 && DoneLeft(p) > 0;
    })) << "the save-as card did not close";
    // The card swallows all input while it fades out, and its scrim is nearly
    // gone well before then: the wheel is given until the button shows at the end.
    auto toTheEnd = [&] { PostWheel(hwnd, panelMid, H / 2, -30); };
    ASSERT_TRUE(RepeatUntilScreen(hwnd, toTheEnd, importButtonAtTheEnd)) << "the tab did not scroll to its end";
    Click(hwnd, panelMid, H - S(35));
    ASSERT_TRUE(AnswerOpenDialog(pid, cube)) << "no file-open dialog";
    ASSERT_TRUE(WaitForFile(filters, kWindowTimeoutMs, [](const std::string& bytes) {
        return bytes.find("\tL\tFilm\t") != std::string::npos;
    })) << "the LUT was not imported";

    // The LUT's tile is the last: chosen, it is outlined and its strength row shows 100 %.
    ASSERT_TRUE(RepeatUntilScreen(hwnd, toTheEnd, importButtonAtTheEnd)) << "the tab did not scroll to its end";
    const int lutTop = H - S(50 + 40 + 118);
    Click(hwnd, panelMid, lutTop + S(59));
    std::optional<ClientPixels> lut = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return Blue(At(p, panelMid, lutTop - S(1.5))) && Thumbs(p, cl, cr, H - S(92)).size() == 1;
    });
    ASSERT_TRUE(lut) << "the LUT tile was not chosen with its strength row";
    SaveShot(*lut, "5_lut_chosen");

    // The saved filter brings exposure and mono back; Done writes them.
    Click(hwnd, panelMid, lutTop - S(158) + S(59));
    ASSERT_TRUE(WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return Blue(At(p, panelMid, lutTop - S(158) - S(1.5)));
    })) << "the saved filter's tile was not chosen";
    Press(hwnd, VK_RETURN);
    const std::wstring edits = box_.dataDir() + L"\\edits.txt";
    const std::optional<std::string> stored = WaitForFile(edits, kWindowTimeoutMs, [](const std::string& bytes) {
        return bytes.find("filter=mono") != std::string::npos;
    });
    ASSERT_TRUE(stored) << "Done did not write the recipe";
    EXPECT_NE(stored->find("\texp="), std::string::npos) << *stored;
    EXPECT_EQ(stored->find("lut="), std::string::npos) << *stored;

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.WaitForExit(kWindowTimeoutMs).exited);
}

}  // namespace
