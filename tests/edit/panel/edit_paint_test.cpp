// The edit-mode frame painted off screen on a Direct2D target over a WIC bitmap:
// the regions the edit bar registers, the Revert button only with edits, the
// edited badge of library tiles and the crop tab's controls.
#include <gtest/gtest.h>
#include <dwrite.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "ui/draw.h"
#include "ui/text_formats.h"
#include "base/clock.h"
#include "base/scoped_win.h"
#include "edit/engine/recipe_text.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_panel_hooks.h"
#include "edit/panel/edit_tools.h"
#include "support/offscreen_target.h"
#include "support/scoped_ui_host.h"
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
        screen_.Create(kWidth, kHeight);
    }
    static void TearDownTestSuite() {
        screen_.Reset();
        com_.reset();
    }

    void SetUp() override {
        if (!screen_.target) GTEST_SKIP() << "no Direct2D target (needs a display under Wine)";
        const UiSurface surface = screen_.Surface();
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
        screen_.target->BeginDraw();
        screen_.target->SetTransform(D2D1::Matrix3x2F::Identity());
        screen_.target->Clear(D2D1::ColorF(0, 0, 0, 1));
        DrawEditPanel(kWidth, kHeight);
        return SUCCEEDED(screen_.target->EndDraw());
    }
    static bool RenderBadge(const D2D1_RECT_F& tile) {
        screen_.target->BeginDraw();
        screen_.target->Clear(D2D1::ColorF(0.5f, 0.5f, 0.5f, 1));
        DrawEditedBadge(tile, 1);
        return SUCCEEDED(screen_.target->EndDraw());
    }
    static int Red(UINT x, UINT y) { return screen_.Pixel(x, y).r; }
    // The edit bar's codes (the tab's content registers 100 and above).
    // The registered codes in [from, to): the bar's are below 100, a tab's above.
    static std::vector<int> Codes(int from = 0, int to = 100) {
        std::vector<int> codes;
        for (const HitRegion& region : TheEditSession().regions)
            if (region.code >= from && region.code < to) codes.push_back(region.code);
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
    static inline OffscreenTarget screen_;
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
    for (const HitRegion& region : TheEditSession().regions) {
        if (region.code < 100) {
            EXPECT_FALSE(region.clipped) << region.code;
        }
    }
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

// Half a 1366-pixel screen beside the caption buttons: Revert leaves the bar
// for the More menu, the rest stays and no two registered controls meet.
TEST_F(EditPaint, AtHalfScreenWidthRevertMovesIntoMoreAndNothingOverlaps) {
    // Text measured and drawn by DirectWrite, as on screen.
    ComPtr<IDWriteFactory> dwrite;
    DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                        reinterpret_cast<IUnknown**>(dwrite.GetAddressOf()));
    ASSERT_NE(dwrite, nullptr);
    ScopedUiHost host(CurrentUiHost());
    host.host().dwriteFactory = dwrite.Get();
    const auto savedCaption = TheEditPanelHooks().captionButtonsWidth;
    TheEditPanelHooks().captionButtonsWidth = [] { return 3 * Dp(46); };
    TheEditSession().storedRecipe = ParseRecipe(L"exp=1");
    for (const int language : {kUiSimplified, kUiEnglish}) {
        ScopedUiLanguage ui(language);
        ReleaseTextFormats();  // built again in this language's face
        for (const int width : {683, 640}) {
            TheEditSession().regions.clear();
            screen_.target->BeginDraw();
            screen_.target->Clear(D2D1::ColorF(0, 0, 0, 1));
            DrawEditTopBar(Dp(width), 1);
            ASSERT_TRUE(SUCCEEDED(screen_.target->EndDraw()));
            ASSERT_GT(MeasureEditBarTexts().revert, 0);
            const std::vector<int> codes = Codes();
            const bool revertOnBar = std::find(codes.begin(), codes.end(), 6) != codes.end();
            EXPECT_EQ(TheEditSession().revertInMore, !revertOnBar) << language << " at " << width;
            for (const int code : {1, 2, 3, 4, 8, 5, 7})
                EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code << " at " << width;
            const std::vector<HitRegion>& regions = TheEditSession().regions;
            for (size_t i = 0; i < regions.size(); ++i) {
                EXPECT_LE(regions[i].rect.right, Dp(width) - 3 * Dp(46)) << regions[i].code;
                for (size_t j = i + 1; j < regions.size(); ++j) {
                    const D2D1_RECT_F &a = regions[i].rect, &b = regions[j].rect;
                    // Neighbouring tabs share an edge; nothing else meets.
                    EXPECT_TRUE(a.right <= b.left || b.right <= a.left)
                        << regions[i].code << " and " << regions[j].code << " at " << width;
                }
            }
        }
    }
    // English at 683 has no room for "Revert to Original": More carries it.
    {
        ScopedUiLanguage ui(kUiEnglish);
        ReleaseTextFormats();
        ASSERT_TRUE(Render());  // the frame is 1200 wide: Revert is on the bar
        EXPECT_FALSE(TheEditSession().revertInMore);
        screen_.target->BeginDraw();
        DrawEditTopBar(Dp(683), 1);
        ASSERT_TRUE(SUCCEEDED(screen_.target->EndDraw()));
        EXPECT_TRUE(TheEditSession().revertInMore);
    }
    ReleaseTextFormats();
    TheEditPanelHooks().captionButtonsWidth = savedCaption;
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

TEST_F(EditPaint, TheCropTabNeedsARatioForOrientationAndGeometryForReset) {
    const auto paintTab = [] {
        TheEditSession().regions.clear();
        screen_.target->BeginDraw();
        const float used = DrawCropTab(18, 262, 10, 1);
        EXPECT_TRUE(SUCCEEDED(screen_.target->EndDraw()));
        for (const HitRegion& region : TheEditSession().regions) EXPECT_TRUE(region.clipped) << region.code;
        return used;
    };
    EXPECT_FLOAT_EQ(paintTab(), 408);
    EXPECT_EQ(Codes(400, 500), (std::vector<int>{400, 401, 402, 403, 404, 405, 430, 431, 432}));
    EditSession& s = TheEditSession();
    s.working.aspect = 4;
    s.working.straight = 0.5f;
    paintTab();
    EXPECT_EQ(Codes(400, 500), (std::vector<int>{400, 401, 402, 403, 404, 405, 420, 421, 430, 431, 432, 433}));
    s.working.aspect = 2;
    s.working.straight = 0;
    paintTab();
    EXPECT_EQ(Codes(400, 500), (std::vector<int>{400, 401, 402, 403, 404, 405, 430, 431, 432}));
}

}  // namespace
