/*
 * Tests the viewer's overlay: the toolbar's layout and button content, the hit test that maps a
 * pointer position to an overlay zone, which zones count as hot, and the top bar's text and marks.
 * The layout functions get fixed sizes. The HudPaint fixture draws the real overlay onto an
 * offscreen Direct2D target and reads pixels back. It swaps the global App() state in before each
 * test and restores it afterwards.
 */
#include "app/hud.h"

#include <gtest/gtest.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <optional>

#include "ui/draw.h"
#include "base/scoped_win.h"
#include "photo/photo_list.h"
#include "support/offscreen_target.h"
#include "support/scoped_ui_language.h"
#include "viewer/app_state.h"

using Microsoft::WRL::ComPtr;

namespace {

TEST(Hud, ToolbarRunsFromTheRightPastTheCaptionButtons) {
    // 1000 px wide, scale 1.5, caption buttons 138 px, "编辑" 30 px wide.
    std::vector<ZoneRect> r = LayoutToolbar(1000, 1.5f, 138, 30);
    // Four square buttons in right-to-left order, then the edit button.
    ASSERT_EQ(r.size(), 5u);
    const OverlayZone ids[] = {OverlayZone::CloseButton, OverlayZone::FullscreenButton, OverlayZone::ZoomButton,
                               OverlayZone::InfoButton};
    // The rightmost button's left edge is 1000 - 24 - 60 - 138 = 778. Each next button sits 66 px
    // further left: 60 for the button and 6 for the gap.
    float left = 1000 - 24 - 60 - 138;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<OverlayZone>(r[i].id), ids[i]);
        EXPECT_FLOAT_EQ(r[i].left, left - 66.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(r[i].right - r[i].left, 60);
        EXPECT_FLOAT_EQ(r[i].top, 12);
        EXPECT_FLOAT_EQ(r[i].bottom, 72);
    }
    EXPECT_EQ(static_cast<OverlayZone>(r[4].id), OverlayZone::EditButton);
    EXPECT_FLOAT_EQ(r[4].right, r[3].left - 6);
    // The edit button is as wide as its text plus 42 px, and shorter than the others: rows 18..66
    // against 12..72.
    EXPECT_FLOAT_EQ(r[4].right - r[4].left, 30 + 42);
    EXPECT_FLOAT_EQ(r[4].top, 18);
    EXPECT_FLOAT_EQ(r[4].bottom, 66);
    // Full screen has no caption buttons: the whole bar moves right by their width.
    EXPECT_FLOAT_EQ(LayoutToolbar(1000, 1.5f, 0, 30)[0].left, r[0].left + 138);
}

TEST(Hud, ButtonContentWithAndWithoutTheIconFont) {
    // Pins the UI language for this test, so the fallback labels are the simplified-Chinese ones.
    ScopedUiLanguage simplified(kUiSimplified);
    constexpr OverlayZone kInfo = OverlayZone::InfoButton, kZoom = OverlayZone::ZoomButton,
                          kFull = OverlayZone::FullscreenButton, kClose = OverlayZone::CloseButton;
    constexpr OverlayZone kPrevious = OverlayZone::PreviousArrow, kNext = OverlayZone::NextArrow;
    struct Case {
        OverlayZone zone;
        bool fit, fullscreen, icons;
        const wchar_t* text;
        bool icon;
    } cases[] = {
        {kInfo, true, false, true, L"\xE946", true},   {kZoom, true, false, true, L"1:1", false},
        {kZoom, false, false, true, L"\xE9A6", true},  {kFull, true, false, true, L"\xE740", true},
        {kFull, true, true, true, L"\xE73F", true},    {kClose, true, false, true, L"\xE8BB", true},
        {kInfo, true, false, false, L"i", false},      {kZoom, true, false, false, L"1:1", false},
        {kZoom, false, false, false, L"适", false},    {kFull, true, true, false, L"全", false},
        {kClose, true, false, false, L"×", false},
    };
    // With the icon font every button but the fitted zoom shows a glyph flagged as an icon. The
    // fitted zoom button shows the text "1:1" whether or not the font is present.
    for (const Case& c : cases) {
        ToolbarContent got = ToolbarButtonContent(c.zone, c.fit, c.fullscreen, c.icons);
        EXPECT_EQ(got.text, c.text) << static_cast<int>(c.zone) << c.fit << c.icons;
        EXPECT_EQ(got.icon, c.icon) << static_cast<int>(c.zone) << c.fit << c.icons;
    }
    EXPECT_EQ(NavArrowText(kPrevious, true), L"\xE76B");
    EXPECT_EQ(NavArrowText(kNext, true), L"\xE76C");
    EXPECT_EQ(NavArrowText(kPrevious, false), L"‹");
    EXPECT_EQ(NavArrowText(kNext, false), L"›");
    // The edit button has no glyph, only its text.
    EXPECT_EQ(ToolbarGlyphFor(OverlayZone::EditButton, true, false), L"");
    // The arrows sit 48 px in from their edge at scale 2: 800 - 96 = 704 on the right and 96 on
    // the left, at half the height.
    D2D1_POINT_2F right = NavArrowCentre(kNext, 800, 600, 2);
    EXPECT_FLOAT_EQ(right.x, 704);
    EXPECT_FLOAT_EQ(right.y, 300);
    EXPECT_FLOAT_EQ(NavArrowCentre(kPrevious, 800, 600, 2).x, 96);
}

TEST(Hud, HitTestZones) {
    // 1000 x 800 at scale 1; one toolbar button and one thumbnail as given.
    auto toolbar = [] {
        return std::vector<ZoneRect>{{static_cast<int32_t>(OverlayZone::CloseButton), 900, 8, 940, 48}};
    };
    auto strip = [] { return std::vector<ZoneRect>{{7, 470, 734, 530, 794}}; };
    constexpr OverlayZone kPhoto = OverlayZone::Photo, kTopBar = OverlayZone::TopBar, kPanel = OverlayZone::InfoPanel;
    struct Case {
        const char* what;
        int x, y;
        double chrome, panelT;
        bool fit;
        int current;
        OverlayZone zone;
    } cases[] = {
        {"button", 900, 8, 1, 0, true, 3, OverlayZone::CloseButton},
        {"button right edge excluded", 940, 20, 1, 0, true, 3, kTopBar},
        {"hidden chrome: buttons dead", 910, 20, 0.05, 0, true, 3, kPhoto},
        {"hidden chrome: panel still catches", 700, 400, 0, 0.6, true, 3, kPanel},
        {"panel only past half open", 700, 400, 1, 0.5, true, 3, kPhoto},
        {"top bar", 300, 55, 1, 0, true, 3, kTopBar},
        {"left edge", 109, 300, 1, 0, true, 3, OverlayZone::PreviousArrow},
        {"left edge on the first photo", 50, 300, 1, 0, true, 0, kPhoto},
        {"right edge", 891, 300, 1, 0, true, 3, OverlayZone::NextArrow},
        {"right edge on the last photo", 950, 300, 1, 0, true, 4, kPhoto},
        {"zoomed: edges pan", 50, 300, 1, 0, false, 3, kPhoto},
        {"middle", 500, 300, 1, 0, true, 3, kPhoto},
        {"thumbnail", 480, 740, 1, 0, true, 3, StripPhotoZone(7)},
        {"band", 100, 740, 1, 0, true, 3, OverlayZone::FilmstripBand},
    };
    for (const Case& c : cases) {
        OverlayHitState s;
        s.width = 1000;
        s.height = 800;
        s.chromeAlpha = c.chrome;
        s.infoPanelT = c.panelT;
        s.fit = c.fit;
        s.current = c.current;
        s.count = 5;
        // The case's name is shown when it fails.
        EXPECT_EQ(HitTestOverlayWith(c.x, c.y, s, toolbar, strip), c.zone) << c.what;
    }
    // With the panel more than half open its whole width is zone 8, even under
    // the chrome's top bar and filmstrip band.
    OverlayHitState s;
    s.width = 1000;
    s.height = 800;
    s.infoPanelT = 0.6;
    s.current = 1;
    s.count = 5;
    // The panel wins over the top bar at y 20 and the filmstrip band at y 760.
    EXPECT_EQ(HitTestOverlayWith(950, 300, s, toolbar, strip), kPanel);
    EXPECT_EQ(HitTestOverlayWith(950, 20, s, toolbar, strip), kPanel);
    EXPECT_EQ(HitTestOverlayWith(950, 760, s, toolbar, strip), kPanel);
}

TEST(Hud, HotZonesKeepTheChromeExceptPhotoAndArrows) {
    // Only the photo and the two arrows are not hot; every button, the panel, both bars and any
    // strip thumbnail are.
    for (OverlayZone zone : {OverlayZone::Photo, OverlayZone::PreviousArrow, OverlayZone::NextArrow}) {
        EXPECT_FALSE(IsHotZone(zone)) << static_cast<int>(zone);
    }
    for (OverlayZone zone : {OverlayZone::InfoButton, OverlayZone::EditButton, OverlayZone::InfoPanel,
                             OverlayZone::TopBar, OverlayZone::FilmstripBand, StripPhotoZone(0), StripPhotoZone(42)}) {
        EXPECT_TRUE(IsHotZone(zone)) << static_cast<int>(zone);
    }
}

TEST(Hud, PositionTextAndMarks) {
    ScopedUiLanguage simplified(kUiSimplified);
    // The index is shown one-based, and filter 0 adds no filter label.
    PositionText plain = TopBarPositionText(1, 4, 0);
    EXPECT_EQ(plain.text, L"2 / 4");
    EXPECT_FALSE(plain.filtered);
    PositionText filtered = TopBarPositionText(0, 9, 3);
    EXPECT_EQ(filtered.text, L"1 / 9 · 筛选：" + FilterLabel(3));
    EXPECT_TRUE(filtered.filtered);

    // Heart, dot and a rating of 7 (five stars), at scale 2.
    TopBarMarks m = LayoutTopBarMarks(100, 50, true, true, 7, 2);
    EXPECT_TRUE(m.heart);
    EXPECT_FLOAT_EQ(m.heartRect.left, 182);
    EXPECT_FLOAT_EQ(m.heartRect.right, 230);
    EXPECT_TRUE(m.dot);
    EXPECT_FLOAT_EQ(m.dotCentre.x, 236);
    EXPECT_FLOAT_EQ(m.dotCentre.y, 56);
    EXPECT_EQ(m.stars, 5);
    EXPECT_FLOAT_EQ(m.starCentres[0].x, 276);
    EXPECT_FLOAT_EQ(m.starCentres[4].x, 276 + 128);
    EXPECT_FLOAT_EQ(m.starCentres[0].y, 57.4f);
    EXPECT_FALSE(m.rejected);

    // Rejected, no heart, no colour: the badge right after the name.
    TopBarMarks r = LayoutTopBarMarks(100, 50, false, false, -1, 1);
    EXPECT_FALSE(r.heart);
    EXPECT_FALSE(r.dot);
    EXPECT_EQ(r.stars, 0);
    EXPECT_TRUE(r.rejected);
    EXPECT_FLOAT_EQ(r.rejectRect.left, 166);
    EXPECT_FLOAT_EQ(r.rejectRect.right, 366);
}

// The overlay drawn on a real Direct2D target (a WIC bitmap) and read back.
class HudPaint : public testing::Test {
protected:
    static constexpr UINT kWidth = 640, kHeight = 400;

    // One device for the suite: creating one costs about a second under Wine.
    static void SetUpTestSuite() {
        com_.emplace(COINIT_APARTMENTTHREADED);
        screen_.Create(kWidth, kHeight);
    }
    static void TearDownTestSuite() {
        // The target is released before COM is uninitialised.
        screen_.Reset();
        com_.reset();
    }

    void SetUp() override {
        // Without a target every paint test is skipped rather than failed.
        if (!screen_.target) GTEST_SKIP() << "no Direct2D target (needs a display under Wine)";
        const UiSurface surface = screen_.Surface();
        // Points the overlay's drawing at the offscreen surface until TearDown passes nullptr
        // back.
        RedirectUiSurface(&surface);

        AppState& app = App();
        // App() is shared state, so each field the test overrides is saved here and put back in
        // TearDown.
        saved_.photos = app.list.photos;
        saved_.current = app.list.current;
        saved_.chromeAlpha = app.animation.chromeAlpha;
        saved_.infoPanelT = app.animation.infoPanelT;
        saved_.dpiScale = app.dpiScale;
        PhotoEntry a, b;
        a.path = L"C:\\p\\a.jpg";
        b.path = L"C:\\p\\b.jpg";
        // The second photo is rejected, so the strip shows its veil and red cross.
        b.rating = -1;
        app.list.photos = {a, b};
        app.list.current = 0;
        app.animation.chromeAlpha = 1;
        app.animation.infoPanelT = 0;
        app.dpiScale = 1;
    }
    void TearDown() override {
        RedirectUiSurface(nullptr);
        AppState& app = App();
        app.list.photos = saved_.photos;
        app.list.current = saved_.current;
        app.animation.chromeAlpha = saved_.chromeAlpha;
        app.animation.infoPanelT = saved_.infoPanelT;
        app.dpiScale = saved_.dpiScale;
        // Drops the strip bitmaps cached during this test, so none are carried into the next test.
        app.stripBitmaps.clear();
    }
    static bool Render() {
        screen_.target->BeginDraw();
        screen_.target->SetTransform(D2D1::Matrix3x2F::Identity());
        // Opaque black first, so any lit pixel comes from the overlay, and EndDraw's result
        // decides success.
        screen_.target->Clear(D2D1::ColorF(0, 0, 0, 1));
        PaintOverlays(kWidth, kHeight);
        return SUCCEEDED(screen_.target->EndDraw());
    }
    // Red and green channels of a pixel.
    static std::pair<int, int> RedGreen(UINT x, UINT y) {
        const OffscreenPixel p = screen_.Pixel(x, y);
        return {p.r, p.g};
    }

    struct Saved {
        std::vector<PhotoEntry> photos;
        int current = -1;
        double chromeAlpha = 1, infoPanelT = 0;
        float dpiScale = 1;
    } saved_;
    // Kept in an optional so COM can be started in SetUpTestSuite and ended after the target is
    // reset.
    static inline std::optional<ScopedComInit> com_;
    static inline OffscreenTarget screen_;
};

TEST_F(HudPaint, FilmstripFramesTheCurrentPhotoAndVeilsTheRejectedOne) {
    ASSERT_TRUE(Render());
    // Current photo: an undecoded placeholder 90 px wide centred at x 320,
    // rows 324..384, framed 3 px outside.
    EXPECT_GT(RedGreen(275 - 3, 354).first, 200);
    // Inside the placeholder the red channel is dim but not black.
    EXPECT_GT(RedGreen(320, 354).first, 5);
    EXPECT_LT(RedGreen(320, 354).first, 60);
    // The rejected photo to its right: the red X through its centre (416, 354).
    std::pair<int, int> cross = RedGreen(416, 354);
    EXPECT_GT(cross.first, 150);
    EXPECT_LT(cross.second, cross.first);
    // x 380 lies in the rejected placeholder, compared with the current one at 320.
    EXPECT_LT(RedGreen(380, 330).first, RedGreen(320, 330).first);  // veiled placeholder is darker
    // Nothing but the two photos.
    EXPECT_LT(RedGreen(40, 354).first, 30);
}

TEST_F(HudPaint, InfoPanelCoversTheRightEdgeEvenWithoutChrome) {
    // Chrome fully hidden with the info panel fully open.
    App().animation.chromeAlpha = 0;
    App().animation.infoPanelT = 1;
    ASSERT_TRUE(Render());
    EXPECT_NEAR(RedGreen(600, 200).first, 40, 6);  // the dark panel
    EXPECT_LT(RedGreen(200, 354).first, 3);        // no filmstrip
}

}  // namespace
