// Edit mode seen from outside, as a new user would: E opens the panel on an
// edited photo, Revert clears edits.txt at once, Ctrl+Z brings the edit back
// into the panel, Esc then asks before dropping it, Enter saves it; while the
// panel is open no viewer key acts. With QE_SHOT_DIR set the test leaves
// screenshots of each step there (BMP files) for a person to look at.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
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

class EditModeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box_.ok()) << "could not create the test's temporary folders";
        ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
    }
    QeSandbox box_;
};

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
    std::wstring error;
    ASSERT_TRUE(viewer.Start(box_.Viewer({first}, {{L"QUILLMERE_LANG", L"zh"}}), &error)) << Narrow(error);
    HWND hwnd = WaitForWindow(viewer, kViewerClass, kWindowTimeoutMs, &error);
    ASSERT_NE(hwnd, nullptr) << Narrow(error);
    ASSERT_EQ(Narrow(WaitForTitle(hwnd, L"A.jpg - Quillmere", 5000)), "A.jpg - Quillmere");
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs));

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
    auto tabShown = [&](int tab) {
        return [=](const ClientPixels& p) {
            return PanelOpen(p) && Channel(At(p, stripLeft + tab * tabWidth + 6, 28), 16) > 70;
        };
    };
    const struct {
        WORD key;
        int tab;
        const char* shot;
    } steps[] = {{'F', 1, "2_filters"}, {'C', 2, "3_crop"}, {0, 3, "4_local"}, {'A', 0, "4_adjust"}};
    for (const auto& step : steps) {
        if (step.key) Press(hwnd, step.key);
        else Click(hwnd, stripLeft + 3 * tabWidth + tabWidth / 2, 28);
        std::optional<ClientPixels> shot = WaitForScreen(hwnd, tabShown(step.tab));
        ASSERT_TRUE(shot) << "tab " << step.tab << " was not selected";
        SaveShot(*shot, step.shot);
    }
    // M held: the original with its badge.
    SetForegroundWindow(hwnd);
    SendKeys({{'M', true}});
    std::optional<ClientPixels> original = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return Stats(p, previewX0, previewY0, previewX1, previewY1).chroma > editedStats.chroma + 3;
    });
    SendKeys({{'M', false}});
    ASSERT_TRUE(original) << "holding M did not show the unedited (more colourful) photo";
    SaveShot(*original, "5_original_held");
    const AreaStats originalStats = Stats(*original, previewX0, previewY0, previewX1, previewY1);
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
        SetForegroundWindow(hwnd);
        SendKeys({{VK_CONTROL, true}, {'Z', true}, {'Z', false}, {VK_CONTROL, false}});
        undone = WaitForScreen(hwnd, editBack, kScreenWaitMs / 2);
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

}  // namespace
