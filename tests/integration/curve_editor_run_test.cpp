// The adjust tab's histogram and the curve editor used as a new user would:
// the histogram arrives once the panel opens, a click on the middle of the
// master curve adds a point that follows the pointer up, Ctrl+Z takes the
// whole drag back in one step, and Done writes the curve. With QE_SHOT_DIR set
// the steps are left there as screenshots (BMP files).
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "tests/integration/edit_screen.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 10000;

bool Whitish(uint32_t c) { return Channel(c, 16) > 200 && Channel(c, 8) > 200 && Channel(c, 0) > 200; }

// The curve (2 DIP) or a point at (x, y), give or take the rounding of the graph's rows.
bool WhiteNear(const ClientPixels& p, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
        if (Whitish(At(p, x, y + dy))) return true;
    return false;
}

double Luma(uint32_t c) { return 0.299 * Channel(c, 16) + 0.587 * Channel(c, 8) + 0.114 * Channel(c, 0); }

// The rows of the longest run of the graph's dark background down column x;
// the histogram box above it is the only other such run, and a quarter as tall.
// The run's end can stop at the shadow of the curve's black point; its start
// is the graph's top edge.
std::optional<std::pair<int, int>> GraphRows(const ClientPixels& p, int x, int top) {
    int start = -1, bestStart = -1, bestEnd = -1;
    for (int y = top; y <= p.height; ++y) {
        const bool dark = y < p.height && Luma(At(p, x, y)) > 18 && Luma(At(p, x, y)) < 36;
        if (dark && start < 0) start = y;
        if (!dark && start >= 0) {
            if (y - start > bestEnd - bestStart) {
                bestStart = start;
                bestEnd = y - 1;
            }
            start = -1;
        }
    }
    if (bestStart < 0) return std::nullopt;
    return std::make_pair(bestStart, bestEnd);
}

using CurveEditorRunTest = EditWindowTest;

TEST_F(CurveEditorRunTest, HistogramFadesInAndAPointDraggedUpIsOneStepThatDoneWrites) {
    if (SamplePhotosFolder().empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set: no photos to edit";
    // Only the curve section expanded (bit 4).
    const std::wstring photo = PrepareLandscape(1280, 900, "editExpanded=16\r\n");
    ASSERT_FALSE(photo.empty());

    ChildProcess viewer;
    HWND hwnd = StartViewerOn(viewer, photo);
    ASSERT_NE(hwnd, nullptr);

    const double scale = GetDpiForWindow(hwnd) / 96.0;
    auto S = [scale](double dip) { return static_cast<int>(dip * scale + 0.5); };
    RECT client{};
    GetClientRect(hwnd, &client);
    const int W = client.right;
    const int cl = W - S(262), cr = W - S(18);

    // E: the panel opens; the worker's first result shows as the before-curve
    // histogram filling the lower part of the graph (a square as wide as the
    // section under the channel row). The box at the head of the tab draws
    // with additive blending, which Wine does not carry out, so it is only
    // looked at on the screenshot.
    Press(hwnd, 'E');
    std::optional<std::pair<int, int>> rows;
    std::optional<ClientPixels> graph = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        if (!PanelOpen(p)) return false;
        rows = GraphRows(p, cl + S(5), S(140));
        if (!rows || rows->second - rows->first < (cr - cl) * 4 / 5) return false;
        const int bottom = rows->first - 1 + (cr - cl) - S(8);
        return Stats(p, cl + S(12), bottom - S(20), cr - S(12), bottom - S(2)).luma > 36;
    });
    ASSERT_TRUE(graph) << "the curve graph with its histogram is not on screen";
    SaveShot(*graph, "1_histogram_and_graph");
    const int midY = rows->first - 1 + (cr - cl) / 2, midX = (cl + cr) / 2;
    const int areaHeight = cr - cl - S(16);
    EXPECT_TRUE(WhiteNear(*graph, midX, midY)) << "the master curve does not cross the graph's centre";

    // Press on the curve's middle, drag up by an eighth of the graph, release.
    const int lift = areaHeight / 8;
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(midX, midY));
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(midX, midY));
    for (int dy = 5; dy <= lift; dy += 5) PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(midX, midY - dy));
    PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(midX, midY - lift));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(midX, midY - lift));
    std::optional<ClientPixels> dragged = WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return WhiteNear(p, midX, midY - lift) && !WhiteNear(p, midX, midY);
    });
    ASSERT_TRUE(dragged) << "no point followed the drag";
    SaveShot(*dragged, "3_curve_point_dragged");

    // Ctrl+Z: the straight curve again; Ctrl+Y brings the point back.
    PressChords(hwnd, {{VK_CONTROL, 'Z'}});
    ASSERT_TRUE(WaitForScreen(hwnd, [&](const ClientPixels& p) {
        return WhiteNear(p, midX, midY) && !WhiteNear(p, midX, midY - lift);
    })) << "Ctrl+Z did not take the whole drag back";
    PressChords(hwnd, {{VK_CONTROL, 'Y'}});
    ASSERT_TRUE(WaitForScreen(hwnd, [&](const ClientPixels& p) { return WhiteNear(p, midX, midY - lift); }));

    Press(hwnd, VK_RETURN);
    const std::wstring edits = box_.dataDir() + L"\\edits.txt";
    const std::optional<std::string> stored = WaitForFile(edits, kWindowTimeoutMs, [](const std::string& bytes) {
        return bytes.find("curve_rgb=") != std::string::npos;
    });
    ASSERT_TRUE(stored) << "Done did not write the curve";

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.WaitForExit(kWindowTimeoutMs).exited);
}

}  // namespace
