// The local tab as a new user meets it: "＋ 线性渐变", a drag down from the
// top of the photo, 曝光 at -1 darkens the sky, a radial gradient added by a
// click, a wheel notch over the panel scrolls it, and Done writes both masks
// to edits.txt. With QE_SHOT_DIR set the steps are left there as screenshots.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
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

void Post(HWND hwnd, UINT msg, WPARAM wParam, int x, int y) { PostMessageW(hwnd, msg, wParam, MAKELPARAM(x, y)); }

void DragOnce(HWND hwnd, int x0, int y0, int x1, int y1) {
    Post(hwnd, WM_MOUSEMOVE, 0, x0, y0);
    Post(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, x0, y0);
    Post(hwnd, WM_MOUSEMOVE, MK_LBUTTON, (x0 + x1) / 2, (y0 + y1) / 2);
    Post(hwnd, WM_MOUSEMOVE, MK_LBUTTON, x1, y1);
    Post(hwnd, WM_LBUTTONUP, 0, x1, y1);
}

// Where the panel draws at one pixel per DIP: its content column and the
// photo, a 4:3 picture fitted into the preview area and never enlarged.
struct EditLayout {
    int contentLeft = 0, contentRight = 0;
    RECT photo{};
};
EditLayout LayoutFor(const ClientPixels& p, double photoWidth, double photoHeight) {
    EditLayout l;
    l.contentLeft = p.width - 280 + 18;
    l.contentRight = p.width - 18;
    const double left = 24, top = 56 + 16, right = p.width - 280 - 24, bottom = p.height - 24;
    const double scale = std::min({(right - left) / photoWidth, (bottom - top) / photoHeight, 1.0});
    const double w = photoWidth * scale, h = photoHeight * scale;
    l.photo.left = static_cast<LONG>(left + (right - left - w) / 2);
    l.photo.top = static_cast<LONG>(top + (bottom - top - h) / 2);
    l.photo.right = static_cast<LONG>(l.photo.left + w);
    l.photo.bottom = static_cast<LONG>(l.photo.top + h);
    return l;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// Mean absolute difference of the red channels of two shots over a rectangle.
double MeanDifference(const ClientPixels& a, const ClientPixels& b, const RECT& r) {
    double sum = 0;
    int n = 0;
    for (int y = r.top; y < r.bottom; y += 2)
        for (int x = r.left; x < r.right; x += 2, ++n) sum += std::abs(Channel(At(a, x, y), 16) - Channel(At(b, x, y), 16));
    return n ? sum / n : 0;
}

using EditMasksTest = EditWindowTest;

TEST_F(EditMasksTest, ALinearGradientFromTheTopDarkensTheSkyAndDoneWritesIt) {
    if (SamplePhotosFolder().empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set: no photos to edit";
    // A low window: the local tab's rows with a radial gradient are taller than the panel.
    const std::wstring photo = PrepareLandscape(1100, 440);
    ASSERT_FALSE(photo.empty());

    ChildProcess viewer;
    HWND hwnd = StartViewerOn(viewer, photo);
    ASSERT_NE(hwnd, nullptr);

    Press(hwnd, 'E');
    std::optional<ClientPixels> open = WaitForScreen(hwnd, PanelOpen);
    ASSERT_TRUE(open) << "E did not open the panel";
    const std::vector<std::pair<int, int>> runs = RunsLeftOf(*open, DoneLeft(*open));
    ASSERT_GE(runs.size(), 3u) << "expected Revert, More and the tab strip left of Done";
    const int stripLeft = runs[2].first, tabWidth = (runs[2].second - runs[2].first) / 4;
    Click(hwnd, stripLeft + 3 * tabWidth + tabWidth / 2, 28);
    std::optional<ClientPixels> local = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return Channel(At(p, stripLeft + 3 * tabWidth + 6, 28), 16) > 70;
    });
    ASSERT_TRUE(local) << "the local tab was not selected";
    SaveShot(*local, "masks_1_local_tab");
    const EditLayout l = LayoutFor(*local, 600, 450);
    const int photoWidth = l.photo.right - l.photo.left, photoHeight = l.photo.bottom - l.photo.top;
    const int cx = (l.photo.left + l.photo.right) / 2;
    // The sky: the top band of the photo's middle, clear of the lines the gradient draws.
    const RECT sky{l.photo.left + photoWidth * 3 / 10, l.photo.top + photoHeight * 6 / 100,
                   l.photo.left + photoWidth * 7 / 10, l.photo.top + photoHeight * 18 / 100};
    const double skyBefore = Stats(*local, sky.left, sky.top, sky.right, sky.bottom).luma;
    ASSERT_GT(skyBefore, 120) << "the sample's sky should be bright";

    // "＋ 线性渐变" arms the tool; a drag from the top draws the gradient.
    const int half = (l.contentRight - l.contentLeft - 8) / 2;
    Click(hwnd, l.contentLeft + half / 2, 56 + 14 + 16);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs));
    if (std::optional<ClientPixels> armed = CaptureClientOnScreen(hwnd)) SaveShot(*armed, "masks_2_armed");
    DragOnce(hwnd, cx, l.photo.top + 3, cx, l.photo.top + photoHeight / 2);
    // The list row appears under the add buttons (a lighter selected row).
    const int exposureY = 56 + 14 + 42 + 28 + 12 + 10 + 12;
    std::optional<ClientPixels> created = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return Stats(p, l.contentLeft, 56 + 14 + 44, l.contentRight, 56 + 14 + 68).luma >
               Stats(*local, l.contentLeft, 56 + 14 + 44, l.contentRight, 56 + 14 + 68).luma + 3;
    });
    ASSERT_TRUE(created) << "no gradient in the list after the drag";
    SaveShot(*created, "masks_3_linear_created");
    // A mask that changes nothing yet shows where it acts as a red tint.
    auto redness = [&](const ClientPixels& p) {
        double sum = 0;
        int n = 0;
        for (int y = sky.top; y < sky.bottom; y += 2)
            for (int x = sky.left; x < sky.right; x += 2, ++n)
                sum += Channel(At(p, x, y), 16) - Channel(At(p, x, y), 8);
        return n ? sum / n : 0;
    };
    EXPECT_GT(redness(*created), redness(*local) + 20) << "no red tint over the sky";

    // 曝光 pressed left of its track: -1.
    Click(hwnd, l.contentLeft + 4, exposureY);
    std::optional<ClientPixels> darker = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return Stats(p, sky.left, sky.top, sky.right, sky.bottom).luma < skyBefore - 20;
    });
    ASSERT_TRUE(darker) << "曝光 -1 on the gradient did not darken the sky";
    SaveShot(*darker, "masks_4_darkened_sky");
    // The bottom of the photo, below the gradient's end, keeps its brightness.
    const RECT ground{l.photo.left + photoWidth / 4, l.photo.top + photoHeight * 8 / 10, l.photo.left + photoWidth * 3 / 4,
                      l.photo.bottom - 4};
    EXPECT_NEAR(Stats(*darker, ground.left, ground.top, ground.right, ground.bottom).luma,
                Stats(*local, ground.left, ground.top, ground.right, ground.bottom).luma, 4);

    // "＋ 径向渐变" and a click: a circle, selected, with the line shown by its marker.
    Click(hwnd, l.contentRight - half / 2, 56 + 14 + 16);
    Click(hwnd, cx, l.photo.top + photoHeight * 6 / 10);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs));
    std::optional<ClientPixels> radial = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        // The second list row is now the selected one.
        return Stats(p, l.contentLeft, 56 + 14 + 42 + 30 + 4, l.contentRight, 56 + 14 + 42 + 30 + 24).luma >
               Stats(*darker, l.contentLeft, 56 + 14 + 42 + 30 + 4, l.contentRight, 56 + 14 + 42 + 30 + 24).luma + 3;
    });
    ASSERT_TRUE(radial) << "no radial gradient after the click";
    SaveShot(*radial, "masks_5_radial_selected");

    // A wheel notch over the panel scrolls it and leaves the photo alone.
    PostWheel(hwnd, l.contentLeft + 100, 300, -1);
    std::optional<ClientPixels> scrolled = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return MeanDifference(p, *radial, RECT{l.contentLeft, 60, l.contentRight, p.height}) > 2;
    });
    ASSERT_TRUE(scrolled) << "the wheel did not scroll the panel";
    SaveShot(*scrolled, "masks_6_panel_scrolled");
    EXPECT_NEAR(Stats(*scrolled, l.photo.left, l.photo.top, l.photo.right, l.photo.bottom).luma,
                Stats(*radial, l.photo.left, l.photo.top, l.photo.right, l.photo.bottom).luma, 1);

    // Done writes both masks; the line's exposure is -1.
    Press(hwnd, VK_RETURN);
    const std::wstring edits = box_.dataDir() + L"\\edits.txt";
    const std::optional<std::string> saved = WaitForFile(edits, 10000, [](const std::string& bytes) {
        return bytes.find("mask=rad,") != std::string::npos;
    });
    ASSERT_TRUE(saved) << "Done did not write the masks";
    const size_t line = saved->find("mask=lin,");
    ASSERT_NE(line, std::string::npos) << *saved;
    const std::string value = saved->substr(line + 5, saved->find_first_of(";\r\n", line) - line - 5);
    const std::vector<std::string> fields = Split(value, ',');
    ASSERT_EQ(fields.size(), 16u) << value;
    EXPECT_EQ(fields[8], "-1") << value;
    EXPECT_LT(std::stod(fields[2]), 0.05) << "the gradient starts at the top: " << value;

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.WaitForExit(kWindowTimeoutMs).exited);
}

}  // namespace
