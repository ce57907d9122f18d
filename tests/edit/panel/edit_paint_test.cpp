// The edit-mode frame painted off screen on a Direct2D target over a WIC bitmap:
// the regions the edit bar registers, the Revert button only with edits, and
// the edited badge of library tiles.
#include <gtest/gtest.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <optional>
#include <vector>

#include "app/ui/draw.h"
#include "base/clock.h"
#include "base/scoped_win.h"
#include "edit/engine/recipe_text.h"
#include "edit/panel/edit_panel.h"
#include "support/scoped_ui_language.h"
#include "viewer/app_state.h"

namespace {

using Microsoft::WRL::ComPtr;

class EditPaint : public testing::Test {
protected:
    static constexpr UINT kWidth = 1200, kHeight = 700;

    // One device for the suite: creating one costs about a second under Wine.
    static void SetUpTestSuite() {
        com_.emplace(COINIT_APARTMENTTHREADED);
        ComPtr<IWICImagingFactory> wic;
        ComPtr<ID2D1Factory1> factory;
        D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
            D2D1_RENDER_TARGET_TYPE_DEFAULT,
            D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic))) ||
            FAILED(wic->CreateBitmap(kWidth, kHeight, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnDemand,
                                     &bitmap_)) ||
            FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, factory.GetAddressOf())) ||
            FAILED(factory->CreateWicBitmapRenderTarget(bitmap_.Get(), props, &target_))) {
            target_.Reset();
            return;
        }
        target_->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), &uiBrush_);
        target_->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), &whiteBrush_);
    }
    static void TearDownTestSuite() {
        uiBrush_.Reset();
        whiteBrush_.Reset();
        target_.Reset();
        bitmap_.Reset();
        com_.reset();
    }

    void SetUp() override {
        if (!target_) GTEST_SKIP() << "no Direct2D target (needs a display under Wine)";
        UiSurface surface;
        surface.target = target_.Get();
        surface.uiBrush = uiBrush_.Get();
        surface.whiteBrush = whiteBrush_.Get();
        surface.clientWidth = kWidth;
        surface.clientHeight = kHeight;
        RedirectUiSurface(&surface);
        savedPhotos_ = App().list.photos;
        savedCurrent_ = App().list.current;
        PhotoEntry photo;
        photo.path = L"C:\\Photos\\A.jpg";
        App().list.photos = {photo};
        App().list.current = 0;
        EditSession& s = TheEditSession();
        s = EditSession{};
        s.editing = true;
        s.path = photo.path;
        s.animStart = NowMs() - 10000;  // fully open
    }
    void TearDown() override {
        RedirectUiSurface(nullptr);
        TheEditSession() = EditSession{};
        App().list.photos = savedPhotos_;
        App().list.current = savedCurrent_;
    }

    static bool Render() {
        target_->BeginDraw();
        target_->SetTransform(D2D1::Matrix3x2F::Identity());
        target_->Clear(D2D1::ColorF(0, 0, 0, 1));
        DrawEditPanel(kWidth, kHeight);
        return SUCCEEDED(target_->EndDraw());
    }
    static bool RenderBadge(const D2D1_RECT_F& tile) {
        target_->BeginDraw();
        target_->Clear(D2D1::ColorF(0.5f, 0.5f, 0.5f, 1));
        DrawEditedBadge(tile, 1);
        return SUCCEEDED(target_->EndDraw());
    }
    static int Red(UINT x, UINT y) {
        WICRect rect{0, 0, static_cast<INT>(kWidth), static_cast<INT>(kHeight)};
        ComPtr<IWICBitmapLock> lock;
        if (FAILED(bitmap_->Lock(&rect, WICBitmapLockRead, &lock))) return -1;
        UINT stride = 0, size = 0;
        BYTE* data = nullptr;
        lock->GetStride(&stride);
        lock->GetDataPointer(&size, &data);
        return data[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4 + 2];
    }
    static std::vector<int> Codes() {
        std::vector<int> codes;
        for (const HitRegion& region : TheEditSession().regions) codes.push_back(region.code);
        return codes;
    }
    static HitRegion RegionOf(int code) {
        for (const HitRegion& region : TheEditSession().regions)
            if (region.code == code) return region;
        return {};
    }

    ScopedUiLanguage language_{kUiSimplified};
    std::vector<PhotoEntry> savedPhotos_;
    int savedCurrent_ = -1;
    static inline std::optional<ScopedComInit> com_;
    static inline ComPtr<IWICBitmap> bitmap_;
    static inline ComPtr<ID2D1RenderTarget> target_;
    static inline ComPtr<ID2D1SolidColorBrush> uiBrush_, whiteBrush_;
};

TEST_F(EditPaint, TheEditBarRegistersItsControlsAndRevertOnlyWithEdits) {
    ASSERT_TRUE(Render());
    EXPECT_EQ(Codes(), (std::vector<int>{1, 2, 3, 4, 8, 7, 5}));
    const float c = Dp(56) / 2;
    const HitRegion before = RegionOf(1);
    EXPECT_FLOAT_EQ(before.rect.left, Dp(16));
    EXPECT_FLOAT_EQ(before.rect.top, c - Dp(16));
    EXPECT_FLOAT_EQ(before.rect.right, Dp(56));
    EXPECT_FLOAT_EQ(before.rect.bottom, c + Dp(16));
    const HitRegion done = RegionOf(7);
    EXPECT_FLOAT_EQ(done.rect.right, kWidth - Dp(16) - EditCaptionButtonsWidth());
    EXPECT_FLOAT_EQ(done.rect.top, c - Dp(15));
    EXPECT_FLOAT_EQ(done.rect.bottom, c + Dp(15));
    for (const HitRegion& region : TheEditSession().regions) EXPECT_FALSE(region.clipped) << region.code;
    // The bar and the panel are dark grey over the black frame; the photo area stays black.
    EXPECT_NEAR(Red(600, 5), 41, 4);
    EXPECT_NEAR(Red(kWidth - 100, 400), 40, 4);
    EXPECT_LT(Red(300, 400), 5);

    TheEditSession().storedRecipe = ParseRecipe(L"exp=1");
    ASSERT_TRUE(Render());
    EXPECT_EQ(Codes(), (std::vector<int>{1, 2, 3, 4, 8, 7, 6, 5}));
    const HitRegion revert = RegionOf(6), more = RegionOf(5);
    EXPECT_FLOAT_EQ(revert.rect.right, done.rect.left - Dp(10));
    EXPECT_FLOAT_EQ(more.rect.right, revert.rect.left - Dp(10));
    EXPECT_FLOAT_EQ(more.rect.right - more.rect.left, Dp(30));
}

TEST_F(EditPaint, AClosedPanelDrawsNoBarAndAChangedPhotoClosesWithoutSaving) {
    EditSession& s = TheEditSession();
    s.working = ParseRecipe(L"exp=1");
    App().list.photos[0].path = L"C:\\Photos\\B.jpg";
    ASSERT_TRUE(Render());
    EXPECT_TRUE(s.closing);
    EXPECT_TRUE(s.closingRecipe.IsIdentity());
}

TEST_F(EditPaint, TheEditedBadgeNeedsATileOfAtLeast40Dip) {
    const float d = Dp(20);
    // The disc's centre for a tile ending at (200, 200).
    const UINT cx = static_cast<UINT>(200 - Dp(6) - d / 2 + 4), cy = static_cast<UINT>(200 - Dp(6) - d / 2 - 6);
    ASSERT_TRUE(RenderBadge(D2D1::RectF(200 - 2 * d + 1, 100, 200, 200)));
    EXPECT_NEAR(Red(cx, cy), 128, 1);  // too narrow: untouched
    ASSERT_TRUE(RenderBadge(D2D1::RectF(200 - 2 * d, 100, 200, 200)));
    EXPECT_LT(Red(cx, cy), 100);  // the dark disc
}

}  // namespace
