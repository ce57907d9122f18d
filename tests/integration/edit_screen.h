// What the edit-mode integration tests read off the screen and do to the
// window: pixel statistics of an area, the edit bar's Done, Revert and More
// buttons, an open panel, a settled destructive card, and plain clicks and
// key presses posted or typed as a user would.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

int Channel(uint32_t argb, int shift);
uint32_t At(const ClientPixels& p, int x, int y);

// Mean luma, mean saturation (max - min of the channels) and the spread of the luma of a rectangle.
struct AreaStats {
    double luma = 0, chroma = 0, spread = 0;
};
AreaStats Stats(const ClientPixels& p, int left, int top, int right, int bottom);

// A card whose destructive button stands still: its opening scale has ended.
std::function<bool(const ClientPixels&)> CardSettled();
// The leftmost column of the primary (blue) button on the edit bar's centre line.
int DoneLeft(const ClientPixels& p);
// The panel is open: its dark grey margin right of the tab content, and Done on the edit bar.
bool PanelOpen(const ClientPixels& p);
// A point on the card's destructive (red) button.
std::optional<POINT> RedButton(const ClientPixels& p);
// The runs on the bar's centre line left of Done that differ from the bar: Revert, then More.
std::vector<std::pair<int, int>> RunsLeftOf(const ClientPixels& p, int from);
// The panel is open with `tab` (0 adjust, 1 filters, 2 crop, 3 local) the
// lighter cell of the tab strip, the third run left of Done: the tab's own
// view is on screen, drawn in the same frame.
bool TabSelected(const ClientPixels& p, int tab);

// The window brought to the front (see BringToFront), then the key pressed and released.
void Press(HWND hwnd, WORD key);
// Move, press and release of the left button at a client point, posted.
void Click(HWND hwnd, int x, int y);

// An edit-mode test: its own sandbox (checked) and no other viewer running.
class EditWindowTest : public testing::Test {
protected:
    void SetUp() override;
    // Starts the viewer in Chinese on the photo and waits for its window, the
    // photo's title and the probe; nullptr (with the failure recorded) otherwise.
    HWND StartViewerOn(ChildProcess& viewer, const std::wstring& photo);
    // The 600 x 450 sample (a waterfall under a bright sky) copied as
    // Photos\A.jpg in the sandbox, and a window of the given size at the
    // screen's top-left with `extraSettings` lines added to [view]; the
    // photo's path, or empty with the failure recorded.
    std::wstring PrepareLandscape(int right, int bottom, const std::string& extraSettings = "");
    QeSandbox box_;
};
