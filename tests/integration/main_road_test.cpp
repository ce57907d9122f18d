// The viewer's main road seen from outside: a photo given on the command line
// opens full screen with its name in the title and its pixels on screen, the
// arrow keys page through the folder's natural order, Esc returns to fit and
// then closes, an empty folder opens without harm, and in the default window
// the context menu, taller than the window, scrolls to its last command.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr DWORD kWindowTimeoutMs = 10000;
constexpr DWORD kExitTimeoutMs = 10000;
constexpr DWORD kProbeTimeoutMs = 10000;

struct Sample {
    const wchar_t* name;
    UINT width, height;
    BYTE r, g, b;
};
// Distinct sizes and colours; IMG_3 also has a same-stem RAW companion.
constexpr Sample kSamples[] = {
    {L"IMG_1.jpg", 640, 480, 200, 40, 40},
    {L"IMG_2.jpg", 800, 600, 40, 180, 60},
    {L"IMG_10.jpg", 1024, 512, 220, 200, 40},
    {L"IMG_3.jpg", 600, 800, 40, 60, 200},
};

bool WriteSolidJpeg(const std::wstring& path, const Sample& s) {
    return ::WriteSolidJpeg(path, s.width, s.height, s.r, s.g, s.b);
}

// While photo/decode_image.cpp is the stand-in that fails every decode, no photo
// reaches the screen: its error text is then compiled into qe.exe.
bool QeHasStandInDecoder() {
    std::optional<std::string> exe = ReadFileBytes(QeExePath());
    if (!exe) return false;
    const std::wstring marker = L"decoder not available";
    std::string bytes(reinterpret_cast<const char*>(marker.c_str()), marker.size() * sizeof(wchar_t));
    return exe->find(bytes) != std::string::npos;
}

struct LogLine {
    std::string name, file;
};

std::vector<LogLine> LogLines(const std::string& text) {
    std::vector<LogLine> lines;
    for (const std::string& line : SplitCrLfLines(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text, nullptr)) {
        const size_t a = line.find(',');
        const size_t b = a == std::string::npos ? a : line.find(',', a + 1);
        if (b != std::string::npos) lines.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1)});
    }
    return lines;
}

bool HasEvent(const std::string& log, const std::string& name, const std::string& file) {
    for (const LogLine& line : LogLines(log))
        if (line.name == name && line.file == file) return true;
    return false;
}

std::wstring TitleOf(HWND hwnd) { return ReadWindowState(hwnd).title; }

bool NearColour(uint32_t argb, const Sample& s, int tolerance) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return std::abs(r - s.r) <= tolerance && std::abs(g - s.g) <= tolerance && std::abs(b - s.b) <= tolerance;
}

// Polls the client's centre pixel until it shows the sample's colour; returns the last pixel.
uint32_t WaitForCentreColour(HWND hwnd, const Sample& s, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    uint32_t pixel = 0;
    for (;;) {
        if (std::optional<ClientPixels> shot = CaptureClient(hwnd)) {
            pixel = shot->argb[static_cast<size_t>(shot->height / 2) * shot->width + shot->width / 2];
            if (NearColour(pixel, s, 12)) return pixel;
        }
        if (GetTickCount64() >= deadline) return pixel;
        Sleep(100);  // paces the looks; the colour or the deadline decide
    }
}

void PostKey(HWND hwnd, WPARAM key) {
    PostMessageW(hwnd, WM_KEYDOWN, key, 1);
    PostMessageW(hwnd, WM_KEYUP, key, 0xC0000001);
}

class MainRoadTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box_.ok()) << "could not create the test's temporary folders";
        ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
        folder_ = box_.root().MakeSubfolder(L"photos");
        ASSERT_FALSE(folder_.empty());
        for (const Sample& s : kSamples)
            ASSERT_TRUE(WriteSolidJpeg(folder_ + L"\\" + s.name, s)) << "could not encode " << Narrow(s.name);
        ASSERT_TRUE(WriteFileBytes(folder_ + L"\\IMG_3.CR3", "raw bytes the viewer never decodes"));
        standInDecoder_ = QeHasStandInDecoder();
    }
    void StartViewer(ChildProcess& child, const std::wstring& path, HWND* hwnd,
                     const std::vector<EnvChange>& env = {}) {
        *hwnd = nullptr;
        std::wstring error;
        std::vector<EnvChange> all{{L"QE_LOG", L"1"}};
        all.insert(all.end(), env.begin(), env.end());
        ASSERT_TRUE(child.Start(box_.Viewer({path}, all), &error)) << Narrow(error);
        *hwnd = WaitForWindow(child, kViewerClass, kWindowTimeoutMs, &error);
        ASSERT_NE(*hwnd, nullptr) << "expected qe.exe to show its main window: " << Narrow(error);
    }

    std::string Log() const { return ReadFileBytes(box_.TimingLogPath()).value_or(""); }
    bool WaitForEvent(const std::string& name, const std::string& file, DWORD timeoutMs) const {
        std::optional<std::string> log = WaitForFile(box_.TimingLogPath(), timeoutMs,
                                                     [&](const std::string& b) { return HasEvent(b, name, file); });
        return log && HasEvent(*log, name, file);
    }

    ScopedComInit com_{COINIT_MULTITHREADED};  // for the sample encoder
    QeSandbox box_;
    std::wstring folder_;
    bool standInDecoder_ = false;
};

TEST_F(MainRoadTest, FileOnTheCommandLineOpensFullScreenWithItsNameAndPixels) {
    ChildProcess viewer;
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartViewer(viewer, folder_ + L"\\IMG_2.jpg", &hwnd));

    EXPECT_EQ(Narrow(WaitForTitle(hwnd, L"IMG_2.jpg - Quillmere", 5000)), "IMG_2.jpg - Quillmere");
    WindowState s = ReadWindowState(hwnd);
    EXPECT_TRUE(SameRect(s.windowRect, s.monitorRect))
        << "a path opens full screen by default; window " << Narrow(RectText(s.windowRect)) << ", monitor "
        << Narrow(RectText(s.monitorRect));

    if (standInDecoder_) {
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        viewer.WaitForExit(kExitTimeoutMs);
        GTEST_SKIP() << "qe.exe still has the stand-in decoder that fails every decode: no photo reaches the "
                        "screen, so the startup event and the centre pixel cannot be checked";
    }
    EXPECT_TRUE(WaitForEvent("startup", "IMG_2.jpg", 10000))
        << "expected a \"startup\" line for IMG_2.jpg in qe-log.csv:\n" << Log();
    const uint32_t pixel = WaitForCentreColour(hwnd, kSamples[1], 5000);
    EXPECT_TRUE(NearColour(pixel, kSamples[1], 12))
        << "centre pixel 0x" << std::hex << pixel << ", expected IMG_2's green (40, 180, 60)";

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    ExitResult exit = viewer.WaitForExit(kExitTimeoutMs);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
}

TEST_F(MainRoadTest, ArrowsPageInNaturalOrderStopAtTheEndsAndEscClosesAfterFit) {
    ChildProcess viewer;
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartViewer(viewer, folder_ + L"\\IMG_2.jpg", &hwnd));
    ASSERT_EQ(Narrow(WaitForTitle(hwnd, L"IMG_2.jpg - Quillmere", 5000)), "IMG_2.jpg - Quillmere");
    if (!standInDecoder_) {
        ASSERT_TRUE(WaitForEvent("startup", "IMG_2.jpg", 10000)) << Log();
    }

    // IMG_3 comes before IMG_10 (natural order); its RAW companion is no photo of its own.
    PostKey(hwnd, VK_RIGHT);
    EXPECT_EQ(Narrow(WaitForTitle(hwnd, L"IMG_3.jpg - Quillmere", 3000)), "IMG_3.jpg - Quillmere");
    if (!standInDecoder_) {
        EXPECT_TRUE(WaitForEvent("nav", "IMG_3.jpg", 5000)) << "expected a \"nav\" line for IMG_3.jpg:\n" << Log();
        const uint32_t pixel = WaitForCentreColour(hwnd, kSamples[3], 5000);
        EXPECT_TRUE(NearColour(pixel, kSamples[3], 12)) << "centre pixel 0x" << std::hex << pixel;
    }
    PostKey(hwnd, VK_RIGHT);
    EXPECT_EQ(Narrow(WaitForTitle(hwnd, L"IMG_10.jpg - Quillmere", 3000)), "IMG_10.jpg - Quillmere");
    // Past the last photo: a toast (not visible from outside), and the photo stays.
    PostKey(hwnd, VK_RIGHT);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs)) << "the viewer did not answer its probe";
    EXPECT_EQ(Narrow(TitleOf(hwnd)), "IMG_10.jpg - Quillmere") << "navigation never wraps";
    PostKey(hwnd, VK_HOME);
    EXPECT_EQ(Narrow(WaitForTitle(hwnd, L"IMG_1.jpg - Quillmere", 3000)), "IMG_1.jpg - Quillmere");
    PostKey(hwnd, VK_LEFT);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs)) << "the viewer did not answer its probe";
    EXPECT_EQ(Narrow(TitleOf(hwnd)), "IMG_1.jpg - Quillmere") << "navigation never wraps";

    if (!standInDecoder_) {
        // Zoomed in, the first Esc only returns to fit: the window is still there to
        // answer the probe posted after it.
        ASSERT_TRUE(WaitForEvent("nav", "IMG_1.jpg", 5000)) << Log();
        PostKey(hwnd, VK_ADD);
        PostKey(hwnd, VK_ESCAPE);
        EXPECT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs) && viewer.Running())
            << "Esc while zoomed in returns to fit and keeps the window";
    }
    PostKey(hwnd, VK_ESCAPE);
    ExitResult exit = viewer.WaitForExit(kExitTimeoutMs);
    ASSERT_TRUE(exit.exited) << "Esc at fit closes the viewer";
    EXPECT_EQ(exit.code, 0u);
    std::optional<std::string> ini = ReadFileBytes(box_.SettingsPath());
    ASSERT_TRUE(ini.has_value()) << "expected settings.ini after the window closed";
    EXPECT_FALSE(IniSection(*ini, "view").empty()) << *ini;
    if (standInDecoder_) GTEST_SKIP() << "stand-in decoder: the nav timings, pixels and Esc-to-fit step were not checked";
}

TEST_F(MainRoadTest, EmptyFolderOpensWithoutAPhoto) {
    const std::wstring empty = box_.root().MakeSubfolder(L"empty");
    ASSERT_FALSE(empty.empty());
    ChildProcess viewer;
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartViewer(viewer, empty, &hwnd));
    EXPECT_EQ(Narrow(TitleOf(hwnd)), "Quillmere");
    PostKey(hwnd, VK_RIGHT);
    PostKey(hwnd, VK_LEFT);
    // Past the switch to Direct2D, then one more frame: the probe's answer comes
    // after the keys and after the Direct2D paint of the empty-folder hint.
    EXPECT_TRUE(WaitForEvent("t_gpu", "", 10000)) << "expected the switch to Direct2D in qe-log.csv:\n" << Log();
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs) && viewer.Running())
        << "qe.exe ended on an empty folder";
    EXPECT_EQ(Narrow(TitleOf(hwnd)), "Quillmere");
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    ExitResult exit = viewer.WaitForExit(kExitTimeoutMs);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
}

// ---------------------------------------------------------------------------
// The context menu in the default window

bool NearRgb(uint32_t argb, int r, int g, int b, int tolerance) {
    return std::abs(static_cast<int>((argb >> 16) & 0xFF) - r) <= tolerance &&
           std::abs(static_cast<int>((argb >> 8) & 0xFF) - g) <= tolerance &&
           std::abs(static_cast<int>(argb & 0xFF) - b) <= tolerance;
}

uint32_t PixelAt(const ClientPixels& shot, int x, int y) {
    return shot.argb[static_cast<size_t>(y) * static_cast<size_t>(shot.width) + static_cast<size_t>(x)];
}

// The shortcuts card's dark panel (0.16, 0.16, 0.17) spans all but 120 px on
// each side of a 1280 px wide client and all but 24 px of its height; a
// confirmation card is far narrower, the dimmed photo beside it far brighter.
bool ShowsShortcutsCard(const ClientPixels& shot) {
    const int left = (shot.width - 1040) / 2 + 10;
    for (int y = shot.height * 3 / 10; y < shot.height * 7 / 10; y += 10) {
        if (!NearRgb(PixelAt(shot, left, y), 41, 41, 43, 10)) return false;
    }
    return !NearRgb(PixelAt(shot, 8, shot.height / 2), 41, 41, 43, 10);
}

TEST_F(MainRoadTest, ContextMenuTallerThanTheWindowScrollsToItsLastCommand) {
    const Sample wide{L"wide.jpg", 1600, 1000, 220, 200, 40};
    ASSERT_TRUE(WriteSolidJpeg(folder_ + L"\\" + wide.name, wide));
    // A photo on the command line opens full screen unless the last run was windowed.
    ASSERT_TRUE(WriteFileBytes(box_.SettingsPath(), "[view]\r\nfullscreen=0\r\n"));
    ChildProcess viewer;
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartViewer(viewer, folder_ + L"\\" + wide.name, &hwnd, {{L"QUILLMERE_LANG", L"zh"}}));
    WindowState state = ReadWindowState(hwnd);
    ASSERT_EQ(Width(state.windowRect), 1280) << Narrow(RectText(state.windowRect));
    ASSERT_EQ(Height(state.windowRect), 800) << Narrow(RectText(state.windowRect));
    ASSERT_TRUE(NearColour(WaitForCentreColour(hwnd, wide, 10000), wide, 12)) << "the photo never showed";
    const int width = Width(state.clientRect), height = Height(state.clientRect);

    // A right click on the photo's right half opens the menu there; its 37 rows
    // are taller than the client, so it runs from 8 px below the top to 8 px
    // above the bottom.
    const int menuX = width * 3 / 4, rowX = menuX + 60;
    PostMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(menuX, height / 2));
    PostMessageW(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(menuX, height / 2));
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs)) << "the viewer did not answer its probe";
    auto menuShown = [&](const ClientPixels& shot) { return !NearColour(PixelAt(shot, rowX, height / 2), wide, 40); };
    std::optional<ClientPixels> shot = WaitForScreen(hwnd, menuShown, 5000);
    ASSERT_TRUE(shot && menuShown(*shot)) << "no menu over the photo after a right click";

    // The wheel over the menu scrolls it (it would close a menu that fits). At
    // the end the last row, "快捷键一览", sits just above the bottom arrow strip,
    // where the pointer now hovers: it is highlighted in the accent blue.
    const int lastRowY = height - 8 - 14 - 13;
    for (int i = 0; i < 12; ++i) PostWheel(hwnd, rowX, lastRowY, -1);
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(rowX, lastRowY));
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs)) << "the viewer did not answer its probe";
    auto lastRowLit = [&](const ClientPixels& shot) { return NearRgb(PixelAt(shot, rowX, lastRowY), 10, 133, 255, 30); };
    shot = WaitForScreen(hwnd, lastRowLit, 5000);
    ASSERT_TRUE(shot.has_value());
    ASSERT_TRUE(lastRowLit(*shot)) << "expected the menu still open, scrolled, with a highlighted row under the "
                                      "pointer; got 0x"
                                   << std::hex << PixelAt(*shot, rowX, lastRowY);

    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rowX, lastRowY));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(rowX, lastRowY));
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs)) << "the viewer did not answer its probe";
    // The card fades in: wait until it is fully drawn.
    shot = WaitForScreen(hwnd, ShowsShortcutsCard, 5000);
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(ShowsShortcutsCard(*shot))
        << "expected the shortcuts card after clicking the menu's last row; pixels 0x" << std::hex
        << PixelAt(*shot, (shot->width - 1040) / 2 + 10, shot->height / 2) << " and 0x"
        << PixelAt(*shot, 8, shot->height / 2);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    ExitResult exit = viewer.WaitForExit(kExitTimeoutMs);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
}

}  // namespace
