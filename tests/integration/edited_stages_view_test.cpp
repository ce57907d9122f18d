// Local masks and the lens and style stages as the viewer shows them: a photo
// with an edits.txt line is drawn edited, compared pixel for pixel with the
// same photo shown without the line in an identical window.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 10000;
constexpr DWORD kExitTimeoutMs = 10000;
constexpr DWORD kShowTimeoutMs = 15000;

const std::string kBom = "\xEF\xBB\xBF";

std::wstring OrientationSamples() {
    wchar_t dir[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableW(L"QE_TEST_PHOTOS", dir, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return L"";
    return std::wstring(dir, length) + L"\\orientation\\";
}

// The edit store's key of a path: only A-Z lowered.
std::string StoreKey(const std::wstring& path) {
    std::wstring key = path;
    for (wchar_t& c : key)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return Narrow(key);
}

int Luma(uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return (299 * r + 587 * g + 114 * b) / 1000;
}

uint32_t Pixel(const ClientPixels& p, int x, int y) { return p.argb[static_cast<size_t>(y) * p.width + x]; }

// Mean luma over a rectangle.
double MeanLumaOf(const ClientPixels& p, const RECT& r) {
    double sum = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) sum += Luma(Pixel(p, x, y));
    return sum / std::max<LONG>(1, (r.right - r.left) * (r.bottom - r.top));
}

// Mean absolute luma difference of two shots over a rectangle.
double MeanDifference(const ClientPixels& a, const ClientPixels& b, const RECT& r) {
    double sum = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) sum += std::abs(Luma(Pixel(a, x, y)) - Luma(Pixel(b, x, y)));
    return sum / std::max<LONG>(1, (r.right - r.left) * (r.bottom - r.top));
}

class EditedStagesViewTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box_.ok()) << "could not create the test's temporary folders";
        ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
        const std::wstring samples = OrientationSamples();
        if (samples.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set: no photo to edit";
        const std::wstring folder = box_.root().MakeSubfolder(L"Photos");
        ASSERT_FALSE(folder.empty());
        photo_ = folder + L"\\A.jpg";
        ASSERT_TRUE(CopyFileW((samples + L"landscape_1.jpg").c_str(), photo_.c_str(), FALSE));
        ASSERT_TRUE(WriteFileBytes(box_.SettingsPath(), "[view]\r\nfullscreen=0\r\nmaximized=0\r\nleft=0\r\ntop=0\r\n"
                                                        "right=1024\r\nbottom=700\r\n"));
    }

    // Shows the photo with this recipe (none when empty) and returns the client
    // area once two looks in a row agree.
    std::optional<ClientPixels> Show(const std::string& recipe) {
        const std::wstring edits = box_.dataDir() + L"\\edits.txt";
        DeleteFileW(edits.c_str());
        if (!recipe.empty() && !WriteFileBytes(edits, kBom + StoreKey(photo_) + "\t" + recipe + "\r\n")) return {};
        ChildProcess viewer;
        std::wstring error;
        if (!viewer.Start(box_.Viewer({photo_}, {{L"QUILLMERE_LANG", L"zh"}}), &error)) {
            ADD_FAILURE() << Narrow(error);
            return {};
        }
        HWND hwnd = WaitForWindow(viewer, kViewerClass, kWindowTimeoutMs, &error);
        std::optional<ClientPixels> shot;
        if (!hwnd) {
            ADD_FAILURE() << "expected qe.exe to show its main window: " << Narrow(error);
        } else if (Narrow(WaitForTitle(hwnd, L"A.jpg - Quillmere", 5000)) != "A.jpg - Quillmere" ||
                   !WaitUntilPostedMessagesHandled(hwnd, kWindowTimeoutMs)) {
            ADD_FAILURE() << "the viewer did not show A.jpg";
        } else {
            // The screen shows a Direct2D frame a moment after it was painted.
            const ULONGLONG deadline = GetTickCount64() + kShowTimeoutMs;
            std::optional<ClientPixels> last;
            for (;;) {
                shot = CaptureClientOnScreen(hwnd);
                if (shot && last && shot->argb == last->argb && MeanLuma(*shot) > 5) break;
                if (GetTickCount64() >= deadline) break;
                last = shot;
                Sleep(200);
            }
        }
        if (hwnd) PostMessageW(hwnd, WM_CLOSE, 0, 0);
        viewer.WaitForExit(kExitTimeoutMs);
        return shot;
    }

    QeSandbox box_;
    std::wstring photo_;
};

TEST_F(EditedStagesViewTest, MaskDarkensTheTopBandAndLensWithInvertTurnsAndEnlargesTheMiddle) {
    std::optional<ClientPixels> plain = Show("");
    ASSERT_TRUE(plain) << "no look at the unedited photo";
    std::optional<ClientPixels> masked = Show("mask=lin,0.5,0,0.5,0.5,0,0,0,-1,0,0,0,0,0,0,0");
    ASSERT_TRUE(masked);
    std::optional<ClientPixels> lens = Show("lensdist=1;invert=1");
    ASSERT_TRUE(lens);
    ASSERT_EQ(plain->width, lens->width);
    ASSERT_EQ(plain->height, lens->height);

    // The photo is where inverting changed the pixels.
    RECT photo{plain->width, plain->height, 0, 0};
    for (int y = 0; y < plain->height; ++y)
        for (int x = 0; x < plain->width; ++x)
            if (std::abs(Luma(Pixel(*plain, x, y)) - Luma(Pixel(*lens, x, y))) > 60) {
                photo.left = std::min<LONG>(photo.left, x), photo.right = std::max<LONG>(photo.right, x + 1);
                photo.top = std::min<LONG>(photo.top, y), photo.bottom = std::max<LONG>(photo.bottom, y + 1);
            }
    const int w = photo.right - photo.left, h = photo.bottom - photo.top;
    ASSERT_GT(w, plain->width / 4) << Narrow(RectText(photo));
    EXPECT_NEAR(static_cast<double>(w) / h, 4.0 / 3.0, 0.05) << Narrow(RectText(photo));

    // Exposure -1 fading out from the top edge to the middle.
    const RECT topBand{photo.left, photo.top, photo.right, photo.top + h / 8};
    const RECT lowerHalf{photo.left, photo.top + h / 2 + 2, photo.right, photo.bottom};
    EXPECT_LT(MeanLumaOf(*masked, topBand), MeanLumaOf(*plain, topBand) - 10);
    EXPECT_LT(MeanDifference(*masked, *plain, lowerHalf), 2.0);

    // Inverted; the middle enlarged about the centre, the corners in place.
    const double s = 1.17965;
    const int cx = photo.left + w / 2, cy = photo.top + h / 2;
    auto expectInvertedAt = [&](int x, int y, int fromX, int fromY) {
        // Means over 5 x 5 pixels, so a pixel's rounding does not decide.
        double edited = 0, source = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                edited += Luma(Pixel(*lens, x + dx, y + dy));
                source += Luma(Pixel(*plain, fromX + dx, fromY + dy));
            }
        EXPECT_NEAR(edited / 25, 255 - source / 25, 24) << "at " << x << "," << y << " from " << fromX << "," << fromY;
    };
    expectInvertedAt(cx, cy, cx, cy);
    for (int k : {-1, 1}) {
        // Pixel c + d shows the photo at c + d * f / s, f = 1 + a * |d / s|^2 / (half the diagonal)^2.
        const double dx = k * w / 8.0, dy = k * h / 8.0;
        const double f = 1 + 0.25 * (dx * dx + dy * dy) / (s * s) / ((double(w) * w + double(h) * h) / 4);
        expectInvertedAt(cx + static_cast<int>(dx), cy + static_cast<int>(dy),
                         cx + static_cast<int>(std::lround(static_cast<int>(dx) * f / s)),
                         cy + static_cast<int>(std::lround(static_cast<int>(dy) * f / s)));
    }
    expectInvertedAt(photo.left + 3, photo.top + 3, photo.left + 3, photo.top + 3);
    expectInvertedAt(photo.right - 4, photo.bottom - 4, photo.right - 4, photo.bottom - 4);
}

}  // namespace
