// Photos with stored edits, seen from outside: the viewer shows them edited
// (toned, turned and cropped at their edited size), a recipe naming a LUT file
// that is not there shows the photo as without it, and the slideshow shows the
// edited photo edited too. Pixels are read back from the window.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 10000;
constexpr DWORD kShowTimeoutMs = 15000;
constexpr DWORD kFirstShowTimeoutMs = 60000;
constexpr DWORD kProbeTimeoutMs = 10000;

const std::string kBom = "\xEF\xBB\xBF";

int Red(uint32_t p) { return (p >> 16) & 0xFF; }
int Green(uint32_t p) { return (p >> 8) & 0xFF; }
int Blue(uint32_t p) { return p & 0xFF; }

uint32_t PixelAt(const ClientPixels& shot, int x, int y) {
    x = std::clamp(x, 0, std::max(shot.width - 1, 0));
    y = std::clamp(y, 0, std::max(shot.height - 1, 0));
    return shot.argb.empty() ? 0 : shot.argb[static_cast<size_t>(y) * shot.width + x];
}

bool NearPixel(uint32_t a, uint32_t b, int tolerance) {
    return std::abs(Red(a) - Red(b)) <= tolerance && std::abs(Green(a) - Green(b)) <= tolerance &&
           std::abs(Blue(a) - Blue(b)) <= tolerance;
}

// The photo's rectangle on screen: along the centre row and column, the
// outermost pixels that differ from the background beside the window's left edge.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
Box PhotoBox(const ClientPixels& shot) {
    const int cx = shot.width / 2, cy = shot.height / 2;
    const uint32_t background = PixelAt(shot, 2, cy);
    Box box;
    box.left = cx;
    box.right = cx;
    box.top = cy;
    box.bottom = cy;
    for (int x = 0; x < shot.width; ++x) {
        if (!NearPixel(PixelAt(shot, x, cy), background, 6)) {
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x + 1);
        }
    }
    for (int y = 0; y < shot.height; ++y) {
        if (!NearPixel(PixelAt(shot, cx, y), background, 6)) {
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box;
}

// A square of the client around its centre.
struct Patch {
    double luma = 0;
    int maxChannelSpread = 0;  // largest max - min of R, G, B over the pixels
    std::vector<uint32_t> pixels;
};
Patch CentrePatch(const ClientPixels& shot, int half) {
    Patch p;
    const int cx = shot.width / 2, cy = shot.height / 2;
    for (int y = cy - half; y < cy + half; ++y) {
        for (int x = cx - half; x < cx + half; ++x) {
            const uint32_t px = PixelAt(shot, x, y);
            p.pixels.push_back(px);
            p.luma += 0.299 * Red(px) + 0.587 * Green(px) + 0.114 * Blue(px);
            const int hi = std::max({Red(px), Green(px), Blue(px)}), lo = std::min({Red(px), Green(px), Blue(px)});
            p.maxChannelSpread = std::max(p.maxChannelSpread, hi - lo);
        }
    }
    p.luma /= static_cast<double>(p.pixels.size());
    return p;
}

double MeanDifference(const Patch& a, const Patch& b) {
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        sum += std::abs(Red(a.pixels[i]) - Red(b.pixels[i])) + std::abs(Green(a.pixels[i]) - Green(b.pixels[i])) +
               std::abs(Blue(a.pixels[i]) - Blue(b.pixels[i]));
    }
    return sum / (3.0 * static_cast<double>(std::max<size_t>(a.pixels.size(), 1)));
}

// Polls the client (on screen when asked) until check passes; returns the last look.
template <typename Check>
std::optional<ClientPixels> WaitForShot(HWND hwnd, bool onScreen, Check check, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        std::optional<ClientPixels> shot = onScreen ? CaptureClientOnScreen(hwnd) : CaptureClient(hwnd);
        const bool seen = shot && shot->width > 64 && shot->height > 64 && check(*shot);
        if (seen || GetTickCount64() >= deadline) return shot;
        Sleep(50);
    }
}

void PostKey(HWND hwnd, WPARAM key) {
    PostMessageW(hwnd, WM_KEYDOWN, key, 1);
    PostMessageW(hwnd, WM_KEYUP, key, 0xC0000001);
}

// Ctrl+Enter through the system's input queue: the viewer reads Ctrl from the keyboard state.
bool PressCtrlEnter(HWND hwnd) { return PressChords(hwnd, {{VK_CONTROL, VK_RETURN}}); }

class EditedPhotoViewTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box_.ok()) << "could not create the test's temporary folders";
        ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
    }

    QeSandbox box_;
};

TEST_F(EditedPhotoViewTest, StoredEditsShowInTheViewerAndTheSlideshow) {
    const std::wstring photos = SamplePhotosFolder();
    const std::wstring samples = photos + L"orientation\\";
    if (photos.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set: no photos to show";
    const std::wstring folder = box_.root().MakeSubfolder(L"Photos");
    ASSERT_FALSE(folder.empty());
    // One 600 x 450 landscape photo four times: toned, turned and cropped,
    // naming a LUT file that does not exist, and plain.
    const wchar_t* const names[] = {L"A.jpg", L"B.jpg", L"C.jpg", L"D.jpg"};
    for (const wchar_t* name : names)
        ASSERT_TRUE(CopyFileW((samples + L"landscape_1.jpg").c_str(), (folder + L"\\" + name).c_str(), FALSE));
    const std::string edits = kBom + EditStoreKey(folder + L"\\A.jpg") + "\texp=1;sat=-1\r\n" +
                              EditStoreKey(folder + L"\\B.jpg") + "\trot=1;crop=0.1,0.1,0.5,0.5\r\n" +
                              EditStoreKey(folder + L"\\C.jpg") + "\tlut=missing.cube\r\n";
    ASSERT_TRUE(WriteFileBytes(box_.dataDir() + L"\\edits.txt", edits));
    ASSERT_TRUE(WriteFileBytes(box_.SettingsPath(), "[view]\r\nfullscreen=0\r\nmaximized=0\r\nleft=0\r\ntop=0\r\n"
                                                    "right=1024\r\nbottom=700\r\n"));

    ChildProcess viewer;
    std::wstring error;
    ASSERT_TRUE(viewer.Start(box_.Viewer({folder + L"\\A.jpg"}, {{L"QUILLMERE_LANG", L"zh"}}), &error))
        << Narrow(error);
    HWND hwnd = WaitForWindow(viewer, kViewerClass, kWindowTimeoutMs, &error);
    ASSERT_NE(hwnd, nullptr) << "expected qe.exe to show its main window: " << Narrow(error);
    ASSERT_EQ(Narrow(WaitForTitle(hwnd, L"A.jpg - Quillmere", 5000)), "A.jpg - Quillmere");
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs)) << "the viewer did not answer its probe";

    // The photo's own size: shown 1:1 in the window, the edited one as well.
    auto shows = [](int w, int h) {
        return [w, h](const ClientPixels& shot) {
            const Box b = PhotoBox(shot);
            return std::abs(b.Width() - w) <= 3 && std::abs(b.Height() - h) <= 3;
        };
    };
    // Direct2D may take a while to start under a software rasterizer; the
    // photo is never drawn without its edits meanwhile.
    auto showsGrey = [&](const ClientPixels& s) {
        return shows(600, 450)(s) && CentrePatch(s, 40).maxChannelSpread <= 2;
    };
    std::optional<ClientPixels> shot = WaitForShot(hwnd, false, showsGrey, kFirstShowTimeoutMs);
    ASSERT_TRUE(shot);
    Box box = PhotoBox(*shot);
    ASSERT_TRUE(shows(600, 450)(*shot)) << "photo A never showed at 600 x 450: " << box.Width() << " x "
                                        << box.Height();
    const Patch toned = CentrePatch(*shot, 40);

    PostKey(hwnd, VK_RIGHT);
    ASSERT_EQ(Narrow(WaitForTitle(hwnd, L"B.jpg - Quillmere", 5000)), "B.jpg - Quillmere");
    // Turned a quarter and cut to half of each side of the turned photo: 225 x 300.
    shot = WaitForShot(hwnd, false, shows(225, 300), kShowTimeoutMs);
    ASSERT_TRUE(shot);
    box = PhotoBox(*shot);
    EXPECT_NEAR(box.Width(), 225, 3);
    EXPECT_NEAR(box.Height(), 300, 3);
    EXPECT_NEAR(static_cast<double>(box.Width()) / box.Height(), 0.75, 0.02);

    PostKey(hwnd, VK_RIGHT);
    ASSERT_EQ(Narrow(WaitForTitle(hwnd, L"C.jpg - Quillmere", 5000)), "C.jpg - Quillmere");
    shot = WaitForShot(hwnd, false, shows(600, 450), kShowTimeoutMs);
    ASSERT_TRUE(shot && shows(600, 450)(*shot)) << "photo C never showed at 600 x 450";
    const Patch missingLut = CentrePatch(*shot, 150);

    PostKey(hwnd, VK_RIGHT);
    ASSERT_EQ(Narrow(WaitForTitle(hwnd, L"D.jpg - Quillmere", 5000)), "D.jpg - Quillmere");
    shot = WaitForShot(hwnd, false, shows(600, 450), kShowTimeoutMs);
    ASSERT_TRUE(shot && shows(600, 450)(*shot)) << "photo D never showed at 600 x 450";
    const Patch plain = CentrePatch(*shot, 40);
    const Patch plainWide = CentrePatch(*shot, 150);

    // exp=1;sat=-1: grey and brighter than the photo without edits.
    EXPECT_LE(toned.maxChannelSpread, 2);
    EXPECT_GT(plain.maxChannelSpread, 4);  // the plain centre is not grey: the check above means something
    EXPECT_GT(toned.luma, plain.luma + 10) << "edited " << toned.luma << ", plain " << plain.luma;
    // A LUT that cannot be read is left out: the photo looks as without edits.
    EXPECT_LT(MeanDifference(missingLut, plainWide), 1.5);

    // The slideshow from photo A shows A toned, not as decoded.
    PostKey(hwnd, VK_HOME);
    ASSERT_EQ(Narrow(WaitForTitle(hwnd, L"A.jpg - Quillmere", 5000)), "A.jpg - Quillmere");
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs));
    ASSERT_TRUE(PressCtrlEnter(hwnd));
    auto greyCentre = [](const ClientPixels& s) {
        const Patch p = CentrePatch(s, 10);
        return p.luma > 60 && p.maxChannelSpread <= 2;
    };
    shot = WaitForShot(hwnd, true, greyCentre, kShowTimeoutMs);
    ASSERT_TRUE(shot);
    const Patch slide = CentrePatch(*shot, 10);
    EXPECT_LE(slide.maxChannelSpread, 2) << "the slide's centre is not grey";
    EXPECT_GT(slide.luma, 60);

    viewer.Kill();
}

}  // namespace
