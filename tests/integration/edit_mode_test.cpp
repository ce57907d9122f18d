// Edit mode seen from outside, as a new user would: E opens the panel on an
// edited photo, Revert clears edits.txt at once, Ctrl+Z brings the edit back
// into the panel, Esc then asks before dropping it, Enter saves it; while the
// panel is open no viewer key acts. With QE_SHOT_DIR set the test leaves
// screenshots of each step there (BMP files) for a person to look at. The crop
// tab: a corner drag, the Alt grid, a wheel notch, and Done showing the crop.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <initializer_list>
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
constexpr DWORD kProbeTimeoutMs = 10000;

const std::string kBom = "\xEF\xBB\xBF";

using EditModeTest = EditWindowTest;

TEST_F(EditModeTest, RevertUndoCancelQuestionAndDoneAsAUserSeesThem) {
    const std::wstring photos = SamplePhotosFolder();
    if (photos.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set: no photos to edit";
    const std::wstring samples = photos + L"orientation\\";
    const std::wstring folder = box_.root().MakeSubfolder(L"Photos");
    ASSERT_FALSE(folder.empty());
    const std::wstring first = folder + L"\\A.jpg", second = folder + L"\\B.jpg";
    ASSERT_TRUE(CopyFileW((samples + L"landscape_1.jpg").c_str(), first.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((samples + L"landscape_2.jpg").c_str(), second.c_str(), FALSE));
    const std::wstring edits = box_.dataDir() + L"\\edits.txt";
    const std::string edited = kBom + EditStoreKey(first) + "\texp=1;sat=-1\r\n";
    ASSERT_TRUE(WriteFileBytes(edits, edited));
    ASSERT_TRUE(WriteFileBytes(box_.SettingsPath(), "[view]\r\nfullscreen=0\r\nmaximized=0\r\nleft=0\r\ntop=0\r\n"
                                                    "right=1100\r\nbottom=720\r\n"));

    ChildProcess viewer;
    HWND hwnd = StartViewerOn(viewer, first);
    ASSERT_NE(hwnd, nullptr);

    // E opens the panel beside the edited photo.
    Press(hwnd, 'E');
    std::optional<ClientPixels> open = WaitForScreen(hwnd, PanelOpen);
    ASSERT_TRUE(open) << "the panel did not open";
    SaveShot(*open, "1_panel_open");
    const int doneLeft = DoneLeft(*open);
    ASSERT_GT(doneLeft, 0) << "no Done button on the edit bar";
    const std::vector<std::pair<int, int>> runs = RunsLeftOf(*open, doneLeft);
    ASSERT_GE(runs.size(), 3u) << "expected Revert, More and the tab strip left of Done";
    const int previewX0 = 60, previewX1 = open->width - 340, previewY0 = 120, previewY1 = open->height - 60;
    const AreaStats editedStats = Stats(*open, previewX0, previewY0, previewX1, previewY1);

    // No viewer key acts while the panel is open.
    Press(hwnd, VK_RIGHT);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs));
    EXPECT_EQ(Narrow(WaitForTitle(hwnd, L"A.jpg - Quillmere", 500)), "A.jpg - Quillmere");

    // Each tab, by key and by a click on "局部": the current tab's cell is the lighter one.
    const int stripLeft = runs[2].first, tabWidth = (runs[2].second - runs[2].first) / 4;
    const struct {
        WORD key;
        int tab;
        const char* shot;
    } steps[] = {{'F', 1, "2_filters"}, {'C', 2, "3_crop"}, {0, 3, "4_local"}, {'A', 0, "4_adjust"}};
    for (const auto& step : steps) {
        if (step.key) Press(hwnd, step.key);
        else Click(hwnd, stripLeft + 3 * tabWidth + tabWidth / 2, 28);
        std::optional<ClientPixels> shot =
            WaitForScreen(hwnd, [&](const ClientPixels& p) { return TabSelected(p, step.tab); });
        ASSERT_TRUE(shot) << "tab " << step.tab << " was not selected";
        SaveShot(*shot, step.shot);
    }
    // M held: the original with its badge.
    BringToFront(hwnd);
    SendKeys({{'M', true}});
    std::optional<ClientPixels> original = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return Stats(p, previewX0, previewY0, previewX1, previewY1).chroma > editedStats.chroma + 3;
    });
    SendKeys({{'M', false}});
    ASSERT_TRUE(original) << "holding M did not show the unedited (more colourful) photo";
    SaveShot(*original, "5_original_held");
    const AreaStats originalStats = Stats(*original, previewX0, previewY0, previewX1, previewY1);
    // Releasing M shows the edit again.
    std::optional<ClientPixels> released = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return Stats(p, previewX0, previewY0, previewX1, previewY1).chroma < originalStats.chroma - 3;
    });
    ASSERT_TRUE(released) << "releasing M did not show the edit again";
    EXPECT_GT(editedStats.luma, originalStats.luma) << "the edit should be brighter";

    // Revert asks, and its confirmation clears the store at once.
    const int revertX = (runs[0].first + runs[0].second) / 2;
    Click(hwnd, revertX, 28);
    std::optional<ClientPixels> question = WaitForScreen(hwnd, CardSettled());
    ASSERT_TRUE(question) << "no Revert question";
    SaveShot(*question, "6_revert_question");
    const POINT confirm = *RedButton(*question);
    Click(hwnd, confirm.x, confirm.y);
    auto withoutEdit = [](const std::string& bytes) { return bytes.find("exp=") == std::string::npos; };
    EXPECT_TRUE(WaitForFile(edits, kScreenWaitMs, withoutEdit)) << "Revert left the edits.txt line";
    // A closing card still takes the keys: wait until it is gone.
    auto cardGone = [](const ClientPixels& p) { return !RedButton(p) && PanelOpen(p); };
    ASSERT_TRUE(WaitForScreen(hwnd, cardGone));

    // Ctrl+Z brings the edit back into the panel (the store keeps the default); Esc now asks.
    // Typed input reaches the window only once it has the focus again after the
    // card: wait until the preview is grey again, typing again if it was lost.
    auto editBack = [&](const ClientPixels& p) {
        return PanelOpen(p) && Stats(p, previewX0, previewY0, previewX1, previewY1).chroma < originalStats.chroma - 3;
    };
    std::optional<ClientPixels> undone;
    for (int attempt = 0; attempt < 3 && !undone; ++attempt) {
        BringToFront(hwnd);
        SendKeys({{VK_CONTROL, true}, {'Z', true}, {'Z', false}, {VK_CONTROL, false}});
        undone = WaitForScreen(hwnd, editBack);
    }
    ASSERT_TRUE(undone) << "Ctrl+Z did not bring the edit back";
    std::optional<ClientPixels> cancel;
    for (int attempt = 0; attempt < 2 && !cancel; ++attempt) {
        Press(hwnd, VK_ESCAPE);
        cancel = WaitForScreen(hwnd, CardSettled());
    }
    ASSERT_TRUE(cancel) << "Esc after a change did not ask";
    SaveShot(*cancel, "7_cancel_question");
    EXPECT_TRUE(withoutEdit(ReadFileBytes(edits).value_or("")));
    // Esc on the card is "继续编辑": the panel stays.
    Press(hwnd, VK_ESCAPE);
    ASSERT_TRUE(WaitForScreen(hwnd, cardGone));

    // The More menu.
    const int moreX = (runs[1].first + runs[1].second) / 2;
    // The menu opens under the button, over the preview's dark margin. A card
    // still fading out swallows a click, so a click that opened nothing is
    // given again.
    auto menuShown = [&](const ClientPixels& p) {
        return Stats(p, moreX, 70, moreX + 120, 90).luma > Stats(*open, moreX, 70, moreX + 120, 90).luma + 10;
    };
    std::optional<ClientPixels> menu;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
        Click(hwnd, moreX, 28);
        menu = WaitForScreen(hwnd, menuShown, kScreenWaitMs / 2);
    }
    ASSERT_TRUE(menu) << "the More menu did not open";
    SaveShot(*menu, "8_more_menu");
    Press(hwnd, VK_ESCAPE);
    ASSERT_TRUE(WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return Stats(p, moreX, 70, moreX + 120, 90).luma < Stats(*open, moreX, 70, moreX + 120, 90).luma + 3;
    }));

    // Enter saves the working recipe, which is the edit again.
    Press(hwnd, VK_RETURN);
    auto withEdit = [&](const std::string& bytes) { return bytes == edited; };
    EXPECT_EQ(WaitForFile(edits, kScreenWaitMs, withEdit).value_or("(not saved)"), edited);
    // Closed: the viewer's keys act again.
    ASSERT_TRUE(WaitForScreen(hwnd, [](const ClientPixels& p) { return !PanelOpen(p); }));
    // The panel keeps the keys while it slides out: a Right pressed then is given again.
    std::string title;
    for (int attempt = 0; attempt < 3 && title != "B.jpg - Quillmere"; ++attempt) {
        Press(hwnd, VK_RIGHT);
        title = Narrow(WaitForTitle(hwnd, L"B.jpg - Quillmere", 3000));
    }
    EXPECT_EQ(title, "B.jpg - Quillmere");

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    ExitResult exit = viewer.WaitForExit(kWindowTimeoutMs);
    EXPECT_TRUE(exit.exited);
}


// The crop frame on screen, found from outside in along the preview's centre
// lines: the white handle bars sit 3 pixels outside the frame's edges.
std::optional<RECT> CropFrame(const ClientPixels& p) {
    auto white = [&](int x, int y) {
        const uint32_t c = At(p, x, y);
        return Channel(c, 16) > 200 && Channel(c, 8) > 200 && Channel(c, 0) > 200;
    };
    const int x0 = 24, x1 = p.width - 280 - 24, y0 = 72, y1 = p.height - 24;
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    RECT r{-1, -1, -1, -1};
    for (int x = x0; x < cx && r.left < 0; ++x)
        if (white(x, cy)) r.left = x + 3;
    for (int x = x1; x > cx && r.right < 0; --x)
        if (white(x, cy)) r.right = x - 2;
    for (int y = y0; y < cy && r.top < 0; ++y)
        if (white(cx, y)) r.top = y + 3;
    for (int y = y1; y > cy && r.bottom < 0; --y)
        if (white(cx, y)) r.bottom = y - 2;
    if (r.left < 0 || r.right < 0 || r.top < 0 || r.bottom < 0) return std::nullopt;
    return r;
}

// The frame found twice in a row at the same place: its glide has ended.
std::function<bool(const ClientPixels&)> FrameSettled(std::optional<RECT>* found) {
    auto previous = std::make_shared<std::optional<RECT>>();
    return [previous, found](const ClientPixels& p) {
        const std::optional<RECT> now = CropFrame(p);
        const bool settled = now && *previous && EqualRect(&**previous, &*now);
        *previous = now;
        if (settled) *found = now;
        return settled;
    };
}

// How much brighter the thirds line a third into the frame is than the photo beside it.
double ThirdsLineContrast(const ClientPixels& p, const RECT& f) {
    auto column = [&](int x) { return Stats(p, x, f.top + 10, x + 1, f.bottom - 10).luma; };
    const int x = f.left + (f.right - f.left) / 3;
    const double line = std::max({column(x - 1), column(x), column(x + 1)});
    return line - (column(x - 5) + column(x + 5)) / 2;
}

// The photo's extent along the client's centre lines: the run of pixels that
// differ from the background around the centre, ended by 20 background pixels
// in a row (the filmstrip below is not the photo).
double ShownAspect(const ClientPixels& p) {
    const uint32_t bg = At(p, 2, p.height / 2);
    auto differs = [&](int x, int y) {
        const uint32_t c = At(p, x, y);
        return std::abs(Channel(c, 16) - Channel(bg, 16)) + std::abs(Channel(c, 8) - Channel(bg, 8)) +
                   std::abs(Channel(c, 0) - Channel(bg, 0)) > 24;
    };
    auto reach = [&](int from, int step, int end, const std::function<bool(int)>& on) {
        int last = from, gap = 0;
        for (int i = from; i != end && gap < 20; i += step) {
            if (on(i)) {
                last = i;
                gap = 0;
            } else {
                ++gap;
            }
        }
        return last;
    };
    const int cx = p.width / 2, cy = p.height / 2;
    auto row = [&](int x) { return differs(x, cy); };
    auto column = [&](int y) { return differs(cx, y); };
    const int left = reach(cx, -1, -1, row), right = reach(cx, 1, p.width, row);
    const int top = reach(cy, -1, 60, column), bottom = reach(cy, 1, p.height, column);
    return double(right - left + 1) / (bottom - top + 1);
}

// The four numbers after "crop=" in a store line.
std::vector<double> CropNumbers(const std::string& bytes) {
    std::vector<double> numbers;
    const size_t at = bytes.find("crop=");
    if (at == std::string::npos) return numbers;
    const char* text = bytes.c_str() + at + 5;
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        numbers.push_back(std::strtod(text, &end));
        if (end == text) return {};
        text = *end == ',' ? end + 1 : end;
    }
    return numbers;
}

TEST_F(EditModeTest, CropTabCornerDragAltGridWheelAndDoneAsAUserSeesThem) {
    if (SamplePhotosFolder().empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set: no photos to edit";
    const std::wstring photo = PrepareLandscape(1100, 720);  // 600 x 450
    ASSERT_FALSE(photo.empty());
    const std::wstring edits = box_.dataDir() + L"\\edits.txt";
    ChildProcess viewer;
    HWND hwnd = StartViewerOn(viewer, photo);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(WaitForScreen(hwnd, [](const ClientPixels& p) { return std::abs(ShownAspect(p) - 600.0 / 450) < 0.05; }))
        << "the viewer did not show the whole photo";

    // E, then C: the whole photo in the crop frame.
    Press(hwnd, 'E');
    std::optional<ClientPixels> open = WaitForScreen(hwnd, PanelOpen);
    ASSERT_TRUE(open) << "the panel did not open";
    Press(hwnd, 'C');
    // The frame is looked for only once the crop tab is on screen: the white
    // labels of the photo on the adjust tab look like one too.
    std::optional<RECT> whole;
    auto wholeSettled = FrameSettled(&whole);
    std::optional<ClientPixels> cropTab =
        WaitForScreen(hwnd, [&](const ClientPixels& p) { return TabSelected(p, 2) && wholeSettled(p); });
    ASSERT_TRUE(cropTab && whole) << "no crop frame";
    SaveShot(*cropTab, "crop_1_tab");
    EXPECT_NEAR(double(whole->right - whole->left) / (whole->bottom - whole->top), 600.0 / 450, 0.03);

    // The bottom-right corner dragged to the middle: half the width stays, and
    // the narrower frame glides into the centre.
    const int midX = (whole->left + whole->right) / 2;
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(whole->right, whole->bottom));
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(whole->right, whole->bottom));
    for (int step = 1; step <= 4; ++step) {
        const int x = whole->right + (midX - whole->right) * step / 4;
        PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, whole->bottom));
    }
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(midX, whole->bottom));
    std::optional<RECT> half;
    auto settled = FrameSettled(&half);
    std::optional<ClientPixels> dragged = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return settled(p) && half->right - half->left < (whole->right - whole->left) * 3 / 4;
    });
    ASSERT_TRUE(dragged && half) << "the frame did not settle narrower after the drag";
    SaveShot(*dragged, "crop_2_corner_drag");
    EXPECT_NEAR(double(half->right - half->left) / (half->bottom - half->top), 300.0 / 450, 0.03);

    // Alt held: the thirds grid fades in; released, it goes again.
    BringToFront(hwnd);
    SendKeys({{VK_MENU, true}});
    std::optional<ClientPixels> grid =
        WaitForScreen(hwnd, [&](const ClientPixels& p) { return ThirdsLineContrast(p, *half) > 25; });
    SendKeys({{VK_MENU, false}});
    ASSERT_TRUE(grid) << "Alt did not show the thirds grid";
    SaveShot(*grid, "crop_3_alt_grid");
    EXPECT_TRUE(WaitForScreen(hwnd, [&](const ClientPixels& p) { return ThirdsLineContrast(p, *half) < 12; }))
        << "the grid stayed after Alt was released";

    // One wheel notch over the frame's centre zooms the crop about it.
    const int cx = (half->left + half->right) / 2, cy = (half->top + half->bottom) / 2;
    PostWheel(hwnd, cx, cy, 1);
    std::optional<RECT> zoomed;
    std::optional<ClientPixels> wheel = WaitForScreen(hwnd, FrameSettled(&zoomed));
    ASSERT_TRUE(wheel);
    SaveShot(*wheel, "crop_4_wheel_notch");

    // Done stores the crop, and the viewer shows the photo cropped.
    Press(hwnd, VK_RETURN);
    auto withCrop = [](const std::string& bytes) { return bytes.find("crop=") != std::string::npos; };
    const std::string stored = WaitForFile(edits, kScreenWaitMs, withCrop).value_or("");
    const std::vector<double> crop = CropNumbers(stored);
    ASSERT_EQ(crop.size(), 4u) << stored;
    EXPECT_NEAR(crop[2], 0.5 / 1.1, 0.003) << stored;
    EXPECT_NEAR(crop[3], 1 / 1.1, 0.003) << stored;
    EXPECT_NEAR(crop[0], 0.25 - 0.25 / 1.1, 0.01) << stored;
    EXPECT_NEAR(crop[1], 0.5 - 0.5 / 1.1, 0.01) << stored;
    const double expected = crop[2] * 600 / (crop[3] * 450);
    std::optional<ClientPixels> shown = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return !PanelOpen(p) && std::abs(ShownAspect(p) - expected) < 0.05;
    });
    ASSERT_TRUE(shown) << "the viewer does not show the cropped photo";
    SaveShot(*shown, "crop_5_viewer_cropped");

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.WaitForExit(kWindowTimeoutMs).exited);
}

}  // namespace
