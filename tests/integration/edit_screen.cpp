#include "tests/integration/edit_screen.h"

#include "tests/integration/qe_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }
uint32_t At(const ClientPixels& p, int x, int y) { return p.argb[static_cast<size_t>(y) * p.width + x]; }

AreaStats Stats(const ClientPixels& p, int left, int top, int right, int bottom) {
    AreaStats s;
    double sum = 0, sum2 = 0, chroma = 0;
    int n = 0;
    for (int y = top; y < bottom; y += 2)
        for (int x = left; x < right; x += 2) {
            const uint32_t c = At(p, x, y);
            const int r = Channel(c, 16), g = Channel(c, 8), b = Channel(c, 0);
            const double l = 0.299 * r + 0.587 * g + 0.114 * b;
            sum += l;
            sum2 += l * l;
            chroma += std::max({r, g, b}) - std::min({r, g, b});
            ++n;
        }
    if (n == 0) return s;
    s.luma = sum / n;
    s.chroma = chroma / n;
    s.spread = std::sqrt(std::max(sum2 / n - s.luma * s.luma, 0.0));
    return s;
}

// A card whose destructive button stands still: its opening scale has ended.
std::function<bool(const ClientPixels&)> CardSettled() {
    auto previous = std::make_shared<std::optional<POINT>>();
    return [previous](const ClientPixels& p) {
        const std::optional<POINT> now = RedButton(p);
        const bool settled = now && *previous && (*previous)->x == now->x && (*previous)->y == now->y;
        *previous = now;
        return settled;
    };
}

// The leftmost column of the primary (blue) button on the edit bar's centre line.
int DoneLeft(const ClientPixels& p) {
    const int y = 28;
    for (int x = p.width / 2; x < p.width; ++x) {
        const uint32_t c = At(p, x, y);
        if (Channel(c, 0) > 180 && Channel(c, 16) < 80) return x;
    }
    return -1;
}

// The panel is open: a uniform dark column right of the preview, and Done on the edit bar.
bool PanelOpen(const ClientPixels& p) {
    // The strip between the tab content's right edge and the scroll bar stays empty on every tab.
    const AreaStats s = Stats(p, p.width - 16, 200, p.width - 9, p.height - 30);
    return s.luma > 30 && s.luma < 60 && s.spread < 4 && DoneLeft(p) > 0;
}

// A point on the card's destructive (red) button: a row with a long run of its
// one flat colour, which no photo detail has.
std::optional<POINT> RedButton(const ClientPixels& p) {
    // The rows holding such a run, and the run's middle: the button's centre.
    int firstRow = -1, lastRow = -1, middleX = 0;
    for (int y = 60; y < p.height; ++y) {
        int run = 0, longest = 0, end = 0;
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = At(p, x, y);
            const bool red = std::abs(Channel(c, 16) - 235) < 16 && std::abs(Channel(c, 8) - 66) < 20 &&
                             std::abs(Channel(c, 0) - 59) < 20;
            run = red ? run + 1 : 0;
            if (run > longest) {
                longest = run;
                end = x;
            }
        }
        if (longest >= 40) {
            if (firstRow < 0) firstRow = y;
            lastRow = y;
            middleX = end - longest / 2;
        } else if (firstRow >= 0) {
            break;
        }
    }
    if (firstRow < 0) return std::nullopt;
    return POINT{middleX, (firstRow + lastRow) / 2};
}

// The runs on the bar's centre line left of Done that differ from the bar: Revert, then More.
std::vector<std::pair<int, int>> RunsLeftOf(const ClientPixels& p, int from) {
    std::vector<std::pair<int, int>> runs;
    const int bar = Channel(At(p, 5, 28), 16);
    int end = -1;
    for (int x = from - 1; x > 60; --x) {
        const bool differs = std::abs(Channel(At(p, x, 28), 16) - bar) > 6;
        if (differs && end < 0) end = x;
        if (!differs && end >= 0) {
            if (end - x > 8) runs.emplace_back(x + 1, end);
            end = -1;
        }
    }
    return runs;
}

bool TabSelected(const ClientPixels& p, int tab) {
    if (!PanelOpen(p)) return false;
    const std::vector<std::pair<int, int>> runs = RunsLeftOf(p, DoneLeft(p));
    if (runs.size() < 3) return false;
    const int stripLeft = runs[2].first, cellWidth = (runs[2].second - runs[2].first) / 4;
    return Channel(At(p, stripLeft + tab * cellWidth + 6, 28), 16) > 70;
}

void Press(HWND hwnd, WORD key) {
    BringToFront(hwnd);
    SendKeys({{key, true}, {key, false}});
}

void Click(HWND hwnd, int x, int y) {
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

std::wstring EditWindowTest::PrepareLandscape(int right, int bottom, const std::string& extraSettings) {
    const std::wstring folder = box_.root().MakeSubfolder(L"Photos");
    const std::wstring photo = folder + L"\\A.jpg";
    if (folder.empty() || !CopyFileW((SamplePhotosFolder() + L"orientation\\landscape_1.jpg").c_str(), photo.c_str(), FALSE)) {
        ADD_FAILURE() << "could not copy the sample photo";
        return {};
    }
    const std::string settings = "[view]\r\nfullscreen=0\r\nmaximized=0\r\nleft=0\r\ntop=0\r\nright=" +
                                 std::to_string(right) + "\r\nbottom=" + std::to_string(bottom) + "\r\n" + extraSettings;
    if (!WriteFileBytes(box_.SettingsPath(), settings)) {
        ADD_FAILURE() << "could not write settings.ini";
        return {};
    }
    return photo;
}

void EditWindowTest::SetUp() {
    ASSERT_TRUE(box_.ok()) << "could not create the test's temporary folders";
    ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
}

HWND EditWindowTest::StartViewerOn(ChildProcess& viewer, const std::wstring& photo) {
    std::wstring error;
    if (!viewer.Start(box_.Viewer({photo}, {{L"QUILLMERE_LANG", L"zh"}}), &error)) {
        ADD_FAILURE() << Narrow(error);
        return nullptr;
    }
    HWND hwnd = WaitForWindow(viewer, kViewerClass, 10000, &error);
    if (!hwnd) {
        ADD_FAILURE() << Narrow(error);
        return nullptr;
    }
    const std::wstring title = photo.substr(photo.find_last_of(L"\\/") + 1) + L" - Quillmere";
    if (WaitForTitle(hwnd, title.c_str(), 5000) != title) {
        ADD_FAILURE() << "the window never showed the title " << Narrow(title);
        return nullptr;
    }
    if (!WaitUntilPostedMessagesHandled(hwnd, 10000)) {
        ADD_FAILURE() << "the viewer did not answer its probe";
        return nullptr;
    }
    return hwnd;
}
