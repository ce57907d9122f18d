// Local masks and the lens and style stages as the viewer shows them: a photo
// with an edits.txt line is drawn edited, compared pixel for pixel with a copy
// of the same photo without the line, shown just before in the same window.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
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

int Luma(uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return (299 * r + 587 * g + 114 * b) / 1000;
}

uint32_t Pixel(const ClientPixels& p, int x, int y) { return p.argb[static_cast<size_t>(y) * p.width + x]; }

// The photo's rectangle: the outermost pixels that differ from the background
// beside the left edge, along the centre row, then along a column just inside
// the photo's left side, clear of the chrome's centred strip below the photo.
RECT PhotoRect(const ClientPixels& p) {
    const int cy = p.height / 2;
    const int background = Luma(Pixel(p, 2, cy));
    auto photo = [&](int x, int y) { return std::abs(Luma(Pixel(p, x, y)) - background) > 6; };
    RECT r{p.width, p.height, 0, 0};
    for (int x = 0; x < p.width; ++x)
        if (photo(x, cy)) r.left = std::min<LONG>(r.left, x), r.right = x + 1;
    if (r.right <= r.left) return {};
    const int column = r.left + 8;
    for (int y = 0; y < p.height; ++y)
        if (photo(column, y)) r.top = std::min<LONG>(r.top, y), r.bottom = y + 1;
    return r;
}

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
        const std::wstring samples = SamplePhotosFolder();
        if (samples.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set: no photo to edit";
        folder_ = box_.root().MakeSubfolder(L"Photos");
        ASSERT_FALSE(folder_.empty());
        // The same 600 x 450 landscape photo twice: A without edits, B with the recipe.
        for (const wchar_t* name : {L"\\A.jpg", L"\\B.jpg"})
            ASSERT_TRUE(CopyFileW((samples + L"orientation\\landscape_1.jpg").c_str(), (folder_ + name).c_str(), FALSE));
        ASSERT_TRUE(WriteFileBytes(box_.SettingsPath(), "[view]\r\nfullscreen=0\r\nmaximized=0\r\nleft=0\r\ntop=0\r\n"
                                                        "right=1024\r\nbottom=700\r\n"));
    }

    struct Looks {
        ClientPixels plain, edited;
        RECT photo{};
    };

    // Shows A, then B with the recipe; each look taken when the photo shows and two looks in a row agree.
    std::optional<Looks> Show(const std::string& recipe) {
        const std::wstring edits = box_.dataDir() + L"\\edits.txt";
        if (!WriteFileBytes(edits, kBom + EditStoreKey(folder_ + L"\\B.jpg") + "\t" + recipe + "\r\n")) return {};
        ChildProcess viewer;
        std::wstring error;
        if (!viewer.Start(box_.Viewer({folder_ + L"\\A.jpg"}, {{L"QUILLMERE_LANG", L"zh"}}), &error)) {
            ADD_FAILURE() << Narrow(error);
            return {};
        }
        std::optional<Looks> looks = Looks{};
        HWND hwnd = WaitForWindow(viewer, kViewerClass, kWindowTimeoutMs, &error);
        if (!hwnd) {
            ADD_FAILURE() << "expected qe.exe to show its main window: " << Narrow(error);
            looks.reset();
        } else if (!ShowsPhoto(hwnd, L"A.jpg", [](const ClientPixels& shot) {
                       const RECT r = PhotoRect(shot);
                       return std::abs(Width(r) - 600) <= 3 && std::abs(Height(r) - 450) <= 3;
                   }, &looks->plain)) {
            std::optional<ClientPixels> shot = CaptureClient(hwnd);
            ADD_FAILURE() << "photo A never showed at 600 x 450: "
                          << (shot ? Narrow(RectText(PhotoRect(*shot))) : std::string("no look"));
            looks.reset();
        } else {
            looks->photo = PhotoRect(looks->plain);
            PostMessageW(hwnd, WM_KEYDOWN, VK_RIGHT, 1);
            PostMessageW(hwnd, WM_KEYUP, VK_RIGHT, 0xC0000001);
            const ClientPixels& plain = looks->plain;
            const RECT photo = looks->photo;
            if (!ShowsPhoto(hwnd, L"B.jpg", [&](const ClientPixels& shot) {
                    return shot.width == plain.width && shot.height == plain.height &&
                           MeanDifference(shot, plain, photo) > 1.0;
                }, &looks->edited)) {
                ADD_FAILURE() << "photo B never showed edited";
                looks.reset();
            }
        }
        if (hwnd) PostMessageW(hwnd, WM_CLOSE, 0, 0);
        if (!viewer.WaitForExit(kExitTimeoutMs).exited) viewer.Kill();
        return looks;
    }

    // Waits for the title, then for a look at the client that passes the check
    // and has stayed the same for longer than the position toast after a page
    // stays unchanged (900 ms before it fades): a look taken under the toast
    // would count the toast as part of the photo.
    template <typename Check>
    static bool ShowsPhoto(HWND hwnd, const std::wstring& name, Check check, ClientPixels* look) {
        constexpr ULONGLONG kStillMs = 1200;
        const std::wstring title = name + L" - Quillmere";
        if (WaitForTitle(hwnd, title, 5000) != title || !WaitUntilPostedMessagesHandled(hwnd, kWindowTimeoutMs))
            return false;
        const ULONGLONG deadline = GetTickCount64() + kShowTimeoutMs;
        std::optional<ClientPixels> first;  // the first look of the current still run
        ULONGLONG firstAt = 0;
        for (;;) {
            std::optional<ClientPixels> shot = CaptureClient(hwnd);
            const ULONGLONG now = GetTickCount64();
            if (shot && shot->width > 64 && shot->height > 64 && check(*shot)) {
                if (!first || first->argb != shot->argb) {
                    first = shot;
                    firstAt = now;
                } else if (now - firstAt >= kStillMs) {
                    *look = *shot;
                    SaveShot(*shot, Narrow(name).c_str());
                    return true;
                }
            } else {
                first.reset();
            }
            if (now >= deadline) return false;
            Sleep(100);  // paces the looks; the deadline and the still run decide
        }
    }

    QeSandbox box_;
    std::wstring folder_;
};

TEST_F(EditedStagesViewTest, MaskDarkensTheTopBandAndLensWithInvertTurnsAndEnlargesTheMiddle) {
    std::optional<Looks> masked = Show("mask=lin,0.5,0,0.5,0.5,0,0,0,-1,0,0,0,0,0,0,0");
    ASSERT_TRUE(masked);
    const RECT& photo = masked->photo;
    const int w = Width(photo), h = Height(photo);
    // Exposure -1 fading out from the top edge to the middle.
    const RECT topBand{photo.left, photo.top, photo.right, photo.top + h / 8};
    const RECT lowerHalf{photo.left, photo.top + h / 2 + 2, photo.right, photo.bottom};
    EXPECT_LT(MeanLumaOf(masked->edited, topBand), MeanLumaOf(masked->plain, topBand) - 10);
    EXPECT_LT(MeanDifference(masked->edited, masked->plain, lowerHalf), 1.0);

    std::optional<Looks> lens = Show("lensdist=1;invert=1");
    ASSERT_TRUE(lens);
    ASSERT_TRUE(SameRect(lens->photo, photo)) << Narrow(RectText(lens->photo));
    const ClientPixels& plain = lens->plain;
    const ClientPixels& edited = lens->edited;
    // Inverted; the middle enlarged about the centre, the corners in place: pixel c + d shows the
    // photo at c + d * f / s, f = 1 + a * |d / s|^2 / (half the diagonal)^2, a = 0.25, s = 1.17965.
    const double s = 1.17965, halfDiagonal2 = (double(w) * w + double(h) * h) / 4;
    const double cx = photo.left + w / 2.0, cy = photo.top + h / 2.0;
    // Mean luma over 5 x 5 pixels around a point, so that a pixel's rounding does not decide.
    auto mean = [](const ClientPixels& p, int x, int y) {
        double sum = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) sum += Luma(Pixel(p, x + dx, y + dy));
        return sum / 25;
    };
    // Each point shows the inverted photo from where the formula says, within two pixels (the
    // edges of the photo and its textures make a pixel's placement uncertain); without the
    // enlargement the points off the centre would be about ten pixels out.
    // The corners are filtered against the edge: a looser bound there.
    const int points[][3] = {{int(cx), int(cy), 6},
                             {int(cx) - w / 8, int(cy) - h / 8, 6},
                             {int(cx) + w / 8, int(cy) + h / 8, 6},
                             {photo.left + 4, photo.top + 4, 24},
                             {photo.right - 5, photo.bottom - 5, 24}};
    for (const auto& p : points) {
        const double dx = (p[0] + 0.5 - cx) / s, dy = (p[1] + 0.5 - cy) / s;
        const double f = 1 + 0.25 * (dx * dx + dy * dy) / halfDiagonal2;
        const int fromX = static_cast<int>(std::floor(cx + dx * f)), fromY = static_cast<int>(std::floor(cy + dy * f));
        const double shown = mean(edited, p[0], p[1]);
        double best = 255;
        for (int sy = -2; sy <= 2; ++sy)
            for (int sx = -2; sx <= 2; ++sx) {
                const int x = std::clamp<int>(fromX + sx, photo.left + 2, photo.right - 3);
                const int y = std::clamp<int>(fromY + sy, photo.top + 2, photo.bottom - 3);
                best = std::min(best, std::abs(shown - (255 - mean(plain, x, y))));
            }
        EXPECT_LT(best, p[2]) << "at " << p[0] << "," << p[1] << " from " << fromX << "," << fromY;
    }
}

}  // namespace
