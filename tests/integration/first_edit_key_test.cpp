// The first E after a click into a freshly opened photo opens the panel: the
// click is a real one (the system's pointer, so the window is activated by
// it as a user's click would), and E follows at once, while the photo may
// still be decoding and the window may not draw with Direct2D yet. The E is
// pressed once only: the panel must come from that one. Its screen is left in
// QE_SHOT_DIR when that is set.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/integration/edit_screen.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

// The system pointer moved to the client point, pressed and released there,
// then the key typed: one batch, so nothing in the window runs in between.
bool ClickThenType(HWND hwnd, int x, int y, WORD key) {
    POINT pt{x, y};
    if (!ClientToScreen(hwnd, &pt)) return false;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (width <= 1 || height <= 1) return false;
    std::vector<INPUT> inputs(5);
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dx = static_cast<LONG>(MulDiv(pt.x, 65535, width - 1));
    inputs[0].mi.dy = static_cast<LONG>(MulDiv(pt.y, 65535, height - 1));
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[2].type = INPUT_MOUSE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    inputs[3].type = INPUT_KEYBOARD;
    inputs[3].ki.wVk = key;
    inputs[4].type = INPUT_KEYBOARD;
    inputs[4].ki.wVk = key;
    inputs[4].ki.dwFlags = KEYEVENTF_KEYUP;
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

// The pointer is the display's, shared by every later test: it goes back to
// where it was, since a viewer opened under it shows its chrome and the
// screens those tests measure would differ.
class PointerRestored {
public:
    PointerRestored() : ok_(GetCursorPos(&saved_) != 0) {}
    ~PointerRestored() {
        if (ok_) SetCursorPos(saved_.x, saved_.y);
    }
    PointerRestored(const PointerRestored&) = delete;
    PointerRestored& operator=(const PointerRestored&) = delete;

private:
    POINT saved_{};
    bool ok_;
};

using FirstEditKeyTest = EditWindowTest;

TEST_F(FirstEditKeyTest, TheFirstEAfterAClickIntoTheNewPhotoOpensThePanel) {
    if (SamplePhotosFolder().empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set: no photos to edit";
    const std::wstring photo = PrepareLandscape(1100, 720);
    ASSERT_FALSE(photo.empty());
    ChildProcess viewer;
    std::wstring error;
    ASSERT_TRUE(viewer.Start(box_.Viewer({photo}, {{L"QUILLMERE_LANG", L"zh"}}), &error)) << Narrow(error);
    HWND hwnd = WaitForWindow(viewer, kViewerClass, 10000, &error);
    ASSERT_NE(hwnd, nullptr) << Narrow(error);
    // Only the window is waited for: the photo may still be decoding, and the
    // click comes from outside, the way a user's pointer reaches a new window.
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    const PointerRestored pointer;
    ASSERT_TRUE(ClickThenType(hwnd, client.right / 2, client.bottom / 2, 'E'));
    const std::optional<ClientPixels> open = WaitForScreen(hwnd, PanelOpen);
    ASSERT_TRUE(open) << "the first E after the click did not open the panel";
    SaveShot(*open, "first_e_panel_open");
}

}  // namespace
