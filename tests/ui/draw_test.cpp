#include "ui/draw.h"

#include <gtest/gtest.h>
#include <wincodec.h>
#include <dwrite.h>
#include <wrl/client.h>

#include <functional>
#include <optional>

#include "ui/cached_layer.h"
#include "ui/hud_draw.h"
#include "ui/text_formats.h"
#include "base/scoped_win.h"
#include "base/state_key.h"
#include "support/offscreen_target.h"
#include "support/scoped_ui_host.h"
#include "support/scoped_ui_language.h"

using Microsoft::WRL::ComPtr;

TEST(UiDraw, FadeProgressEasesOverQuarterSecond) {
    EXPECT_FLOAT_EQ(FadeProgressAt(1000, 1000, false, false), 0);
    EXPECT_FLOAT_EQ(FadeProgressAt(1125, 1000, false, false), 0.5f);
    EXPECT_FLOAT_EQ(FadeProgressAt(1050, 1000, false, false), 0.032f);
    EXPECT_FLOAT_EQ(FadeProgressAt(1050, 1000, true, false), 1 - 0.032f);
    EXPECT_FLOAT_EQ(FadeProgressAt(5000, 1000, true, false), 0);
    EXPECT_FLOAT_EQ(FadeProgressAt(900, 1000, false, false), 0);  // a start in the future has not begun
    // Reduced motion: already at the end on the first frame.
    EXPECT_FLOAT_EQ(FadeProgressAt(1000, 1000, false, true), 1);
    EXPECT_FLOAT_EQ(FadeProgressAt(1000, 1000, true, true), 0);
}

TEST(UiDraw, RectContainsIncludesLeftTopOnly) {
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{10, 20, true}, {29, 39, true}, {30, 25, false}, {15, 40, false}, {9, 25, false}, {15, 19, false}};
    for (const Case& c : cases) EXPECT_EQ(RectContains(10, 20, 30, 40, c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(UiDraw, CardScalesInAboutItsCentre) {
    D2D1_RECT_F card = D2D1::RectF(100, 50, 300, 250);
    D2D1_MATRIX_3X2_F start = CardScaleTransform(card, 0);
    EXPECT_FLOAT_EQ(start._11, 0.96f);
    EXPECT_FLOAT_EQ(start._22, 0.96f);
    // The centre stays where it is; a corner moves 4 % toward it.
    EXPECT_FLOAT_EQ(200 * start._11 + start._31, 200);
    EXPECT_FLOAT_EQ(150 * start._22 + start._32, 150);
    EXPECT_NEAR(100 * start._11 + start._31, 104, 1e-4);
    D2D1_MATRIX_3X2_F end = CardScaleTransform(card, 1);
    EXPECT_FLOAT_EQ(end._11, 1);
    EXPECT_FLOAT_EQ(end._31, 0);
}

TEST(UiDraw, ButtonColours) {
    struct Case {
        bool primary, hovered, enabled;
        D2D1_COLOR_F expected;
    } cases[] = {
        {true, false, true, {0.04f, 0.52f, 1.0f, 0.5f}},
        {true, true, true, {0.10f, 0.58f, 1.0f, 0.5f}},
        {true, true, false, {0.04f, 0.52f, 1.0f, 0.2f}},  // no lift when disabled
        {false, false, true, {1, 1, 1, 0.05f}},
        {false, true, true, {1, 1, 1, 0.08f}},
        {false, false, false, {1, 1, 1, 0.02f}},
    };
    for (const Case& c : cases) {
        D2D1_COLOR_F got = ButtonFillColor(c.primary, c.hovered, 0.5f, c.enabled);
        EXPECT_NEAR(got.r, c.expected.r, 1e-6);
        EXPECT_NEAR(got.g, c.expected.g, 1e-6);
        EXPECT_NEAR(got.b, c.expected.b, 1e-6);
        EXPECT_NEAR(got.a, c.expected.a, 1e-6);
    }
}

TEST(UiDraw, CheckMarkFollowsTheTwentyUnitDesign) {
    // 30 px indicator at scale 1.5: the design box is exactly the indicator.
    CheckMarkGeometry g = CheckIndicatorGeometry(D2D1::RectF(10, 100, 40, 130), false, 1.5f);
    EXPECT_FLOAT_EQ(g.radius, 7.5f);  // min(30 x 0.28, 5 DIP)
    EXPECT_FLOAT_EQ(g.points[0].x, 17.5f);
    EXPECT_FLOAT_EQ(g.points[0].y, 115);
    EXPECT_FLOAT_EQ(g.points[1].x, 23.5f);
    EXPECT_FLOAT_EQ(g.points[1].y, 121);
    EXPECT_FLOAT_EQ(g.points[2].x, 33.25f);
    EXPECT_FLOAT_EQ(g.points[2].y, 108.25f);
    EXPECT_FLOAT_EQ(g.strokeWidth, 3);
    // A small indicator keeps at least 0.8 of the stroke; a circle is round.
    CheckMarkGeometry small = CheckIndicatorGeometry(D2D1::RectF(0, 0, 10, 10), true, 1);
    EXPECT_FLOAT_EQ(small.radius, 5);
    EXPECT_FLOAT_EQ(small.strokeWidth, 1.6f);
    EXPECT_FLOAT_EQ(CheckIndicatorGeometry(D2D1::RectF(0, 0, 10, 10), false, 1).radius, 2.8f);
}

TEST(UiDraw, FrostedRegionGrowsByThreeSigmaInsideTheWindow) {
    struct Case {
        D2D1_RECT_F rect;
        float sigma;
        PixelRegion expected;
        bool empty;
    } cases[] = {
        {{100, 100, 200, 150}, 10, {70, 70, 230, 180}, false},
        {{10.7f, 5, 390, 295}, 10, {0, 0, 400, 300}, false},  // clamped to the 400 x 300 client
        {{100.9f, 100.2f, 150.6f, 140.5f}, 0, {100, 100, 150, 140}, false},  // truncated to whole pixels
        {{500, 100, 600, 200}, 5, {485, 85, 400, 215}, true},  // outside the window
    };
    for (const Case& c : cases) {
        PixelRegion r = FrostedSourceRegion(c.rect, c.sigma, 400, 300);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        EXPECT_EQ(r.Empty(), c.empty);
    }
}

TEST(UiDraw, CenteredMessageSplitsAtTheFirstLineFeed) {
    EXPECT_EQ(SplitMessage(L"Title").title, L"Title");
    EXPECT_EQ(SplitMessage(L"Title").body, L"");
    EXPECT_EQ(SplitMessage(L"A\nB\nC").body, L"B\nC");
    EXPECT_EQ(SplitMessage(L"\nBody").title, L"");
    EXPECT_EQ(SplitMessage(L"\nBody").body, L"Body");

    D2D1_RECT_F rect = D2D1::RectF(0, 0, 400, 300);
    CenteredMessageLayout titleOnly = LayoutCenteredMessage(rect, false, 0, 1);
    EXPECT_FLOAT_EQ(titleOnly.title.top, 136);
    EXPECT_FLOAT_EQ(titleOnly.title.bottom, 164);
    // Title and a 40 px body at scale 2: the block (56 + 16 + 40) is centred.
    CenteredMessageLayout both = LayoutCenteredMessage(rect, true, 40, 2);
    EXPECT_FLOAT_EQ(both.title.top, 150 - 56);
    EXPECT_FLOAT_EQ(both.body.top, 150 - 56 + 72);
    EXPECT_FLOAT_EQ(both.body.bottom, 150 - 56 + 72 + 48);
    EXPECT_FLOAT_EQ(both.body.left, 48);
    EXPECT_FLOAT_EQ(both.body.right, 352);
}

// Drawing on a real Direct2D target: a WIC bitmap, read back pixel by pixel.
// One target for the whole suite, since a device costs about half a second.
class UiDrawDevice : public ::testing::Test {
protected:
    static constexpr UINT kWidth = 320, kHeight = 200;

    static void SetUpTestSuite() {
        com_.emplace(COINIT_APARTMENTTHREADED);
        if (!screen_.Create(kWidth, kHeight)) return;
        DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                            reinterpret_cast<IUnknown**>(dwrite_.GetAddressOf()));
    }

    static void TearDownTestSuite() {
        RedirectUiSurface(nullptr);
        ReleaseTextFormats();
        dwrite_.Reset();
        screen_.Reset();
        com_.reset();
    }

    void SetUp() override {
        if (!screen_.target) GTEST_SKIP() << "no Direct2D target (needs a display under Wine)";
        const UiSurface surface = screen_.Surface();
        RedirectUiSurface(&surface);
        host_.host().dwriteFactory = dwrite_.Get();
        host_.host().scale = 1;
    }

    void TearDown() override { RedirectUiSurface(nullptr); }

    // One frame on a cleared target; true when EndDraw succeeded.
    static bool Render(const D2D1_COLOR_F& background, const std::function<void()>& draw) {
        screen_.target->BeginDraw();
        screen_.target->SetTransform(D2D1::Matrix3x2F::Identity());
        screen_.target->Clear(background);
        draw();
        return SUCCEEDED(screen_.target->EndDraw());
    }

    using Bgra = OffscreenPixel;
    static Bgra Pixel(UINT x, UINT y) { return screen_.Pixel(x, y); }
    // Pixels in the column range whose red channel exceeds 40.
    static int LitPixels(UINT x0, UINT x1, UINT y0, UINT y1) {
        int lit = 0;
        for (UINT y = y0; y < y1; ++y)
            for (UINT x = x0; x < x1; ++x) lit += Pixel(x, y).r > 40;
        return lit;
    }

    // The pixels of the rectangle, row by row.
    static std::vector<Bgra> Grab(UINT x0, UINT y0, UINT x1, UINT y1) {
        std::vector<Bgra> pixels;
        for (UINT y = y0; y < y1; ++y)
            for (UINT x = x0; x < x1; ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    }
    static int LargestDifference(const std::vector<Bgra>& a, const std::vector<Bgra>& b) {
        int most = 0;
        for (size_t i = 0; i < a.size(); ++i)
            most = std::max({most, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b)});
        return most;
    }

    static inline OffscreenTarget screen_;
    static inline std::optional<ScopedComInit> com_;
    static inline ComPtr<IDWriteFactory> dwrite_;
    ScopedUiHost host_;
};

TEST_F(UiDrawDevice, PanelFillsTheRoundedRectangleOnly) {
    ASSERT_TRUE(Render(D2D1::ColorF(0, 0, 0, 1), [] { DrawPanel(D2D1::RectF(20, 20, 120, 80), 8, 1); }));
    Bgra inside = Pixel(70, 50);
    EXPECT_NEAR(inside.r, 38, 3);  // 0.16 x 0.94 over black
    EXPECT_NEAR(inside.b, 41, 3);
    EXPECT_LT(Pixel(20, 20).r, 8);   // cut off by the 8 px corner
    EXPECT_LT(Pixel(140, 50).r, 3);  // outside
}

TEST_F(UiDrawDevice, StarFilledAndOutlined) {
    ASSERT_TRUE(Render(D2D1::ColorF(0, 0, 0, 1), [] {
        DrawStar(80, 100, 40, D2D1::ColorF(1, 1, 1, 1), true);
        DrawStar(220, 100, 40, D2D1::ColorF(1, 1, 1, 1), false);
    }));
    EXPECT_GT(Pixel(80, 100).r, 250);  // centre
    EXPECT_GT(Pixel(80, 68).r, 250);   // inside the top point
    EXPECT_LT(Pixel(99, 74).r, 10);    // between two points
    EXPECT_LT(Pixel(220, 100).r, 10);  // an outlined star is hollow
    EXPECT_GT(LitPixels(175, 265, 55, 145), 100);
}

TEST_F(UiDrawDevice, FrostedBackdropCoversTheRoundedRectangleWithTheTint) {
    // An opaque tint over a plain background looks the same blurred or not, so
    // this holds with or without the blur effect.
    ASSERT_TRUE(Render(D2D1::ColorF(0, 0, 0, 1), [] {
        DrawFrostedBackdrop(D2D1::RectF(40, 40, 200, 120), 16, D2D1::ColorF(1, 0, 0, 1), 12, 0.5f);
    }));
    EXPECT_NEAR(Pixel(120, 80).r, 128, 4);
    EXPECT_LT(Pixel(120, 80).g, 4);
    EXPECT_LT(Pixel(41, 41).r, 10);  // the rounded corner stays clear
    EXPECT_LT(Pixel(220, 80).r, 4);
}

TEST_F(UiDrawDevice, CardBackdropDimsTheWindowAndDrawsTheCard) {
    ASSERT_TRUE(Render(D2D1::ColorF(1, 1, 1, 1), [] {
        DrawCardBackdrop(kWidth, kHeight, D2D1::RectF(60, 40, 260, 160), 1);
        ResetTransform();
    }));
    EXPECT_NEAR(Pixel(5, 5).r, 128, 3);
    EXPECT_NEAR(Pixel(160, 100).r, 41, 3);
    EXPECT_NEAR(Pixel(160, 100).b, 43, 3);
}

TEST_F(UiDrawDevice, CheckIndicators) {
    ASSERT_TRUE(Render(D2D1::ColorF(0, 0, 0, 1), [] {
        DrawCheckIndicator(D2D1::RectF(20, 20, 40, 40), true, 1, true);
        DrawCheckIndicator(D2D1::RectF(60, 20, 80, 40), false, 1, false);
    }));
    EXPECT_GT(Pixel(30, 30).r, 240);  // the radio dot
    EXPECT_LT(Pixel(23, 30).r, 40);   // accent blue around it
    EXPECT_GT(Pixel(23, 30).b, 200);
    EXPECT_LT(Pixel(70, 30).r, 3);  // unchecked: outline only
    EXPECT_GT(LitPixels(58, 82, 18, 42), 20);
}

TEST_F(UiDrawDevice, VerticalFadeRunsFromTopToBottomAlpha) {
    ASSERT_TRUE(Render(D2D1::ColorF(1, 1, 1, 1), [] {
        FillVerticalFade(D2D1::RectF(0, 0, 100, 100), 1, 0);
        FillVerticalFade(D2D1::RectF(100, 0, 200, 100), 0, 0.5f);
    }));
    EXPECT_LT(Pixel(50, 1).r, 12);
    EXPECT_GT(Pixel(50, 98).r, 240);
    EXPECT_LT(Pixel(50, 30).r, Pixel(50, 70).r);
    EXPECT_GT(Pixel(150, 1).r, 240);
    EXPECT_NEAR(Pixel(150, 99).r, 128, 6);
    EXPECT_GT(Pixel(50, 150).r, 250);  // below the rectangle
}

TEST_F(UiDrawDevice, TextIsClippedToItsRectangleAndEmptyTextLeavesTheBrush) {
    ScopedUiLanguage english(kUiEnglish);
    ReleaseTextFormats();
    ASSERT_NE(GetTextFormat(0), nullptr);
    EXPECT_GT(MeasureSlotTextWidth(L"Hello, wide world", 0), 100);
    ASSERT_TRUE(Render(D2D1::ColorF(0, 0, 0, 1), [] {
        DrawTextInRect(L"Hello, wide world", 0, D2D1::RectF(10, 10, 90, 60), 1, D2D1::ColorF(1, 1, 1, 1));
        screen_.uiBrush->SetColor(D2D1::ColorF(0.25f, 0.5f, 0.75f, 1));
        DrawTextInRect(L"", 0, D2D1::RectF(10, 100, 90, 150), 1, D2D1::ColorF(1, 0, 0, 1));
    }));
    EXPECT_GT(LitPixels(10, 90, 10, 60), 50);
    EXPECT_EQ(LitPixels(92, kWidth, 0, kHeight), 0);
    EXPECT_FLOAT_EQ(screen_.uiBrush->GetColor().r, 0.25f);
    EXPECT_EQ(LitPixels(0, 92, 90, kHeight), 0);
}

// Lines are drawn from sprites made once: the pixels must be the plain draw's,
// at a fractional position and in a translucent colour, the first time and
// from the cache; a translation moves the line with it.
TEST_F(UiDrawDevice, TextFromItsSpriteLooksLikeThePlainDraw) {
    ScopedUiLanguage english(kUiEnglish);
    ReleaseTextFormats();
    IDWriteTextFormat* format = GetTextFormat(0);
    ASSERT_NE(format, nullptr);
    const std::wstring text = L"Sprite 12,345";
    const D2D1_RECT_F rect = D2D1::RectF(10.25f, 20.5f, 200.75f, 60);
    const D2D1_COLOR_F ink = D2D1::ColorF(0.3f, 0.7f, 1, 0.6f);
    const D2D1_COLOR_F grey = D2D1::ColorF(0.15f, 0.15f, 0.15f, 1);
    auto grab = [] { return Grab(0, 0, 220, 80); };
    ASSERT_TRUE(Render(grey, [&] {
        screen_.target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
        screen_.whiteBrush->SetColor(ink);
        screen_.target->DrawText(text.c_str(), static_cast<UINT32>(text.size()), format, rect, screen_.whiteBrush.Get(),
                                 D2D1_DRAW_TEXT_OPTIONS_CLIP, DWRITE_MEASURING_MODE_NATURAL);
    }));
    const std::vector<Bgra> plain = grab();
    ASSERT_GT(LitPixels(10, 200, 20, 60), 30);
    for (int pass = 0; pass < 2; ++pass) {  // made, then taken from the cache
        ASSERT_TRUE(Render(grey, [&] {
            screen_.target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
            DrawTextLine(text, format, rect, 1, ink);
        }));
        EXPECT_LE(LargestDifference(plain, grab()), 24) << "pass " << pass;
    }
    ASSERT_TRUE(Render(grey, [&] {
        screen_.target->SetTransform(D2D1::Matrix3x2F::Translation(0, 100));
        DrawTextLine(text, format, rect, 1, ink);
    }));
    EXPECT_EQ(LitPixels(0, kWidth, 0, 100), 0);
    EXPECT_GT(LitPixels(10, 200, 120, 160), 30);
}

TEST_F(UiDrawDevice, CachedLayerRepaintsOnlyWhenItsKeyChanges) {
    ScopedUiLanguage english(kUiEnglish);
    ReleaseTextFormats();
    IDWriteTextFormat* format = GetTextFormat(0);
    ASSERT_NE(format, nullptr);
    const D2D1_COLOR_F grey = D2D1::ColorF(0.11f, 0.11f, 0.11f, 1);
    const D2D1_RECT_F rect = D2D1::RectF(40, 30, 240, 130);
    D2D1_COLOR_F ink = D2D1::ColorF(1, 0.4f, 0.2f, 1);
    // Drawn in client pixels, as it would be straight on the window.
    auto paint = [&] {
        DrawPanel(D2D1::RectF(50, 40, 230, 120), 8, 1);
        DrawTextLine(L"Layer 42", format, D2D1::RectF(60.5f, 50.25f, 220, 90), 1, ink);
    };
    auto grab = [&] { return Grab(40, 30, 240, 130); };
    ASSERT_TRUE(Render(grey, paint));
    const std::vector<Bgra> direct = grab();
    ASSERT_GT(LitPixels(60, 220, 50, 90), 30);

    CachedLayer layer;
    StateKey key;
    key.Add(1);
    ASSERT_TRUE(Render(grey, [&] { EXPECT_TRUE(layer.Draw(key, rect, grey, paint)); }));
    EXPECT_EQ(layer.Paints(), 1u);
    EXPECT_LE(LargestDifference(direct, grab()), 2);
    EXPECT_LT(Pixel(20, 20).r, 40);  // nothing outside the layer's rectangle

    // The same key: the old picture, though the painter would now draw blue.
    ink = D2D1::ColorF(0.2f, 0.4f, 1, 1);
    ASSERT_TRUE(Render(grey, [&] { EXPECT_TRUE(layer.Draw(key, rect, grey, paint)); }));
    EXPECT_EQ(layer.Paints(), 1u);
    EXPECT_LE(LargestDifference(direct, grab()), 2);

    key.Add(2);
    ASSERT_TRUE(Render(grey, [&] { EXPECT_TRUE(layer.Draw(key, rect, grey, paint)); }));
    EXPECT_EQ(layer.Paints(), 2u);
    EXPECT_GT(LargestDifference(direct, grab()), 100);
    const std::vector<Bgra> blue = grab();

    layer.Drop();  // the device's resources went: painted anew, the same picture
    ASSERT_TRUE(Render(grey, [&] { EXPECT_TRUE(layer.Draw(key, rect, grey, paint)); }));
    EXPECT_EQ(layer.Paints(), 3u);
    EXPECT_LE(LargestDifference(blue, grab()), 2);
}
