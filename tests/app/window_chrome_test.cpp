/*
 * Tests the custom caption buttons and window chrome: button geometry per display scale, hit-test
 * codes for a caption drawn in the client area, and the hover, press, fade and edge-timer steps on
 * CaptionState. It also covers fills, glyph metrics, and real Direct2D drawing read back from a
 * WIC bitmap. Buttons are numbered 1 minimise, 2 maximise and 3 close, with 0 meaning none, and
 * they are laid out leftward from the client's right edge. HandleChromeMessage and its companions
 * read App() and must stand aside when no window exists.
 */
#include "app/window_chrome.h"

#include <gtest/gtest.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <functional>
#include <optional>

#include "app/caption_buttons.h"
#include "base/scoped_win.h"
#include "viewer/app_state.h"

using Microsoft::WRL::ComPtr;

namespace {

POINT Pt(int x, int y) { return {x, y}; }

}  // namespace

// Each button is 46 × 32 DIP scaled and rounded up, so 32 × 1.25 gives 40. Button n spans from
// client − (4 − n) × width to client − (3 − n) × width, so close ends at the client's right edge.
TEST(CaptionButtons, ButtonRectanglesPerDisplayScale) {
    struct Case {
        float scale;
        float width, height;
    } cases[] = {
        {1.0f, 46, 32},   // 96 DPI: 138 × 32 for the three
        {1.25f, 58, 40},  // 120 DPI: 57.5 rounds up
        {1.5f, 69, 48},   // 144 DPI
        {2.0f, 92, 64},
    };
    const float client = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        CaptionButtonSize size = CaptionButtonSizeAt(c.scale);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        for (int button = 1; button <= 3; ++button) {
            D2D1_RECT_F r = CaptionButtonRect(button, client, c.scale);
            EXPECT_EQ(r.left, client - (4 - button) * c.width);
            EXPECT_EQ(r.right, client - (3 - button) * c.width);
            EXPECT_EQ(r.top, 0);
            EXPECT_EQ(r.bottom, c.height);
        }
    }
    // Button 0 gets a zero-width rectangle.
    D2D1_RECT_F none = CaptionButtonRect(0, client, 1);
    EXPECT_EQ(none.right - none.left, 0);
}

TEST(CaptionButtons, ContainmentIsHalfOpen) {
    // At 96 DPI in a 1000 px client: minimise 862..908, maximise 908..954, close 954..1000, height 32.
    struct Case {
        POINT p;
        int button;
    } cases[] = {
        {Pt(999, 0), 3},  {Pt(954, 31), 3}, {Pt(953, 31), 2}, {Pt(908, 5), 2}, {Pt(907, 5), 1},
        {Pt(862, 5), 1},  {Pt(861, 5), 0},  {Pt(999, 32), 0}, {Pt(1000, 5), 0}, {Pt(990, -1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(CaptionButtonAt(c.p, 1000, 1), c.button);
    }
    // The caption band is 40 DIP high: y 39 is inside and y 40 is not. At scale 1.5 the band is 60
    // px, so y 59 is inside. x 1000 is outside the client.
    EXPECT_TRUE(InCaptionBandAt(Pt(0, 39), 1000, 1));
    EXPECT_FALSE(InCaptionBandAt(Pt(0, 40), 1000, 1));
    EXPECT_FALSE(InCaptionBandAt(Pt(1000, 0), 1000, 1));
    EXPECT_TRUE(InCaptionBandAt(Pt(10, 59), 1000, 1.5f));
}

TEST(CaptionButtons, HitTestDecisionTable) {
    // 1000 px client at 96 DPI, top resize band 8 px, corners 16 px.
    struct Case {
        const char* name;
        POINT p;
        bool maximised;
        bool overlayOpen;
        bool overControl;
        LRESULT defaultCode;
        LRESULT expected;
    } cases[] = {
        {"side border keeps the system answer", Pt(-3, 300), false, false, false, HTLEFT, HTLEFT},
        {"bottom corner keeps the system answer", Pt(999, 700), false, false, false, HTBOTTOMRIGHT, HTBOTTOMRIGHT},
        {"top left corner", Pt(15, 0), false, false, false, HTCLIENT, HTTOPLEFT},
        {"top edge after the corner", Pt(16, 7), false, false, false, HTCLIENT, HTTOP},
        {"top edge before the right corner", Pt(983, 2), false, false, false, HTCLIENT, HTTOP},
        {"top right corner wins over close", Pt(984, 2), false, false, false, HTCLIENT, HTTOPRIGHT},
        {"top edge wins over minimise", Pt(880, 2), false, false, false, HTCLIENT, HTTOP},
        {"below the resize band: minimise", Pt(880, 8), false, false, false, HTCLIENT, HTMINBUTTON},
        {"maximise", Pt(930, 20), false, false, false, HTCLIENT, HTMAXBUTTON},
        {"close", Pt(999, 31), false, false, false, HTCLIENT, HTCLOSE},
        {"maximised: no top edge, close at the very top", Pt(990, 0), true, false, false, HTCLIENT, HTCLOSE},
        {"maximised: top left is caption", Pt(5, 0), true, false, false, HTCLIENT, HTCAPTION},
        {"empty band drags", Pt(500, 20), false, false, false, HTCLIENT, HTCAPTION},
        {"band's last row", Pt(500, 39), false, false, false, HTCLIENT, HTCAPTION},
        {"below the band", Pt(500, 40), false, false, false, HTCLIENT, HTCLIENT},
        {"below the buttons but in the band", Pt(990, 35), false, false, false, HTCLIENT, HTCAPTION},
        {"a control in the band", Pt(500, 20), false, false, true, HTCLIENT, HTCLIENT},
        {"an open overlay takes the band", Pt(500, 20), false, true, false, HTCLIENT, HTCLIENT},
        {"an open overlay leaves the buttons", Pt(990, 20), false, true, false, HTCLIENT, HTCLOSE},
        {"an open overlay leaves the resize edge", Pt(500, 3), false, true, false, HTCLIENT, HTTOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChromeHitInput in;
        in.defaultCode = c.defaultCode;
        in.client = c.p;
        in.clientWidth = 1000;
        in.scale = 1;
        in.frameThickness = 8;
        in.maximised = c.maximised;
        in.overlayOpen = c.overlayOpen;
        in.overControl = c.overControl;
        EXPECT_EQ(ChromeHitTestCode(in), c.expected);
    }
}

TEST(CaptionButtons, ResizeCornersScaleWithTheDisplay) {
    // With frameThickness 11 the resize rows end at y 10. The corners are 16 × 1.5 = 24 px, so x
    // 23 and x 976 are corners, and y 11 falls into the caption band.
    ChromeHitInput in;
    in.clientWidth = 1000;
    in.scale = 1.5f;  // corners 24 px
    in.frameThickness = 11;
    in.client = Pt(23, 10);
    EXPECT_EQ(ChromeHitTestCode(in), HTTOPLEFT);
    in.client = Pt(24, 10);
    EXPECT_EQ(ChromeHitTestCode(in), HTTOP);
    in.client = Pt(976, 10);
    EXPECT_EQ(ChromeHitTestCode(in), HTTOPRIGHT);
    in.client = Pt(500, 11);
    EXPECT_EQ(ChromeHitTestCode(in), HTCAPTION);
}

TEST(CaptionButtons, ChromeAppliesOnlyToAWindowedCaptionStyle) {
    // The style must hold all of WS_CAPTION. The first flag being false, or full screen, refuses
    // it too.
    EXPECT_TRUE(WindowedWithCaptionStyle(true, false, WS_OVERLAPPEDWINDOW));
    EXPECT_FALSE(WindowedWithCaptionStyle(false, false, WS_OVERLAPPEDWINDOW));
    EXPECT_FALSE(WindowedWithCaptionStyle(true, true, WS_OVERLAPPEDWINDOW));  // full screen
    EXPECT_FALSE(WindowedWithCaptionStyle(true, false, WS_POPUP | WS_VISIBLE));
    EXPECT_FALSE(WindowedWithCaptionStyle(true, false, WS_BORDER | WS_THICKFRAME));  // half of WS_CAPTION
}

TEST(CaptionButtons, ClickNeedsPressAndReleaseOnTheSameButton) {
    // SetCaptionHover returns whether hover changed. ReleaseCaptionPress returns the pressed
    // button only when the release lands on it, and it clears pressed in both checked cases.
    CaptionState s;
    // Press on close, move off, release: nothing.
    s.pressed = 3;
    EXPECT_TRUE(SetCaptionHover(s, 3));
    EXPECT_TRUE(SetCaptionHover(s, 0));
    EXPECT_EQ(ReleaseCaptionPress(s, 0), 0);
    EXPECT_EQ(s.pressed, 0);
    // Press on close, move off and back, release: close.
    s.pressed = 3;
    EXPECT_EQ(ReleaseCaptionPress(s, 3), 3);
    EXPECT_EQ(s.pressed, 0);
    // Press on minimise, release on close: nothing.
    s.pressed = 1;
    EXPECT_EQ(ReleaseCaptionPress(s, 3), 0);
    // Setting hover to its current value reports no change.
    EXPECT_FALSE(SetCaptionHover(s, s.hover));
}

TEST(CaptionButtons, ClicksBecomeSystemCommands) {
    // Maximise becomes restore when the window is already maximised.
    EXPECT_EQ(CaptionSysCommand(1, false), static_cast<WPARAM>(SC_MINIMIZE));
    EXPECT_EQ(CaptionSysCommand(2, false), static_cast<WPARAM>(SC_MAXIMIZE));
    EXPECT_EQ(CaptionSysCommand(2, true), static_cast<WPARAM>(SC_RESTORE));
    EXPECT_EQ(CaptionSysCommand(3, true), static_cast<WPARAM>(SC_CLOSE));
}

TEST(CaptionButtons, FadesStepTowardTheirTargetsWithoutPassingThem) {
    CaptionState s;
    s.edgeWanted = true;
    s.hover = 2;
    // Each fade moves by the elapsed time over its duration and clamps at its target. 125 of 250
    // ms gives 0.5, and another 200 ms would overshoot, so both fades stop at 1. The return value
    // says whether anything moved.
    EXPECT_TRUE(StepCaptionFades(s, 125, true, false));
    EXPECT_DOUBLE_EQ(s.edgeFade, 0.5);         // 250 ms for the edge fade
    EXPECT_NEAR(s.hoverFade[2], 125.0 / 150, 1e-12);  // 150 ms for a hover fade
    EXPECT_DOUBLE_EQ(s.hoverFade[1], 0);
    EXPECT_TRUE(StepCaptionFades(s, 200, true, false));
    EXPECT_DOUBLE_EQ(s.edgeFade, 1);
    EXPECT_DOUBLE_EQ(s.hoverFade[2], 1);
    EXPECT_FALSE(StepCaptionFades(s, 16, true, false));  // at rest: the timer may stop

    // Full screen pulls the edge fade down even while the pointer wants it.
    EXPECT_TRUE(StepCaptionFades(s, 50, false, false));
    EXPECT_DOUBLE_EQ(s.edgeFade, 0.8);

    // Reduced motion (a remote session): the whole fade in one step.
    CaptionState r;
    r.edgeWanted = true;
    r.hover = 3;
    r.hoverFade[1] = 0.6;
    EXPECT_TRUE(StepCaptionFades(r, 16, true, true));
    EXPECT_DOUBLE_EQ(r.edgeFade, 1);
    EXPECT_DOUBLE_EQ(r.hoverFade[3], 1);
    // Reduced motion also sends an unhovered fade straight down to 0.
    EXPECT_DOUBLE_EQ(r.hoverFade[1], 0);
}

TEST(CaptionButtons, EdgeTimerKeepsButtonsWhileThePointerRestsAndLetsGoASecondAfter) {
    CaptionState s;
    s.edgeTimerArmed = true;
    // Only the first call returns true.
    EXPECT_TRUE(NoteCaptionBand(s, 1000));
    EXPECT_FALSE(NoteCaptionBand(s, 1010));  // already called
    s.edgeFade = 1;

    // The tick at 5000 refreshes the band time, so the buttons stay wanted until more than 1000 ms
    // after it. At 6000 nothing changes, at 6001 the fade-out starts, and the timer stops only
    // once the fade has reached 0.
    EdgeTickInput resting{true, true, 0, 5000};
    EXPECT_FALSE(EdgeFadeTick(s, resting).stopTimer);
    EXPECT_TRUE(s.edgeWanted);  // resting in the band refreshes the time

    EdgeTickInput below{true, false, 0, 6000};
    EXPECT_FALSE(EdgeFadeTick(s, below).animate);
    EXPECT_TRUE(s.edgeWanted);  // exactly 1000 ms: not yet
    below.nowMs = 6001;
    EdgeTickResult r = EdgeFadeTick(s, below);
    EXPECT_TRUE(r.animate);
    EXPECT_FALSE(s.edgeWanted);
    EXPECT_FALSE(r.stopTimer);  // still fading out
    s.edgeFade = 0;
    r = EdgeFadeTick(s, below);
    EXPECT_TRUE(r.stopTimer);
    EXPECT_FALSE(s.edgeTimerArmed);
}

TEST(CaptionButtons, EdgeTimerFollowsHoverAndAPressHoldsTheButtons) {
    // A held press keeps edgeWanted even after the pointer leaves the window, and any hover keeps
    // the timer running. The tick stops the timer only when there is no press, no hover and no
    // fade left.
    CaptionState s;
    NoteCaptionBand(s, 0);
    s.edgeFade = 1;
    s.pressed = 3;
    EdgeTickResult r = EdgeFadeTick(s, {true, false, 3, 5000});
    EXPECT_TRUE(r.animate);
    EXPECT_EQ(s.hover, 3);
    EXPECT_TRUE(s.edgeWanted);  // a held press keeps them
    // The cursor left the window: hover goes, the press still holds.
    r = EdgeFadeTick(s, {false, false, 3, 6000});
    EXPECT_EQ(s.hover, 0);
    EXPECT_TRUE(r.animate);
    EXPECT_FALSE(r.stopTimer);
    // Hover alone keeps the timer even after the buttons faded out.
    s.pressed = 0;
    s.edgeWanted = false;
    s.edgeFade = 0;
    EXPECT_FALSE(EdgeFadeTick(s, {true, false, 1, 7000}).stopTimer);
    EXPECT_TRUE(EdgeFadeTick(s, {true, false, 0, 7050}).stopTimer);
}

TEST(CaptionButtons, MinimisingForgetsHoverPressAndFades) {
    CaptionState s;
    s.hover = s.pressed = 2;
    s.hoverFade = {0, 0.3, 1, 0.5};
    s.edgeWanted = true;
    s.edgeFade = 0.7;
    ResetCaptionState(s);
    EXPECT_EQ(s.hover, 0);
    EXPECT_EQ(s.pressed, 0);
    EXPECT_FALSE(s.edgeWanted);
    EXPECT_EQ(s.edgeFade, 0);
    for (double f : s.hoverFade) EXPECT_EQ(f, 0);
}

TEST(CaptionButtons, VisibilityFollowsTheOverlayChromeOnlyInThePlainViewer) {
    // In the plain viewer the buttons take the second argument's value. Otherwise they take the
    // first. With the flag true, a first argument of 0.2 and a second of 0 yield 0.032, so that
    // path is not a plain copy of either argument.
    EXPECT_DOUBLE_EQ(CaptionVisibility(0, 1, true), 1);
    EXPECT_DOUBLE_EQ(CaptionVisibility(0, 1, false), 0);  // library, edit panel or no photos
    EXPECT_DOUBLE_EQ(CaptionVisibility(1, 0, false), 1);
    EXPECT_NEAR(CaptionVisibility(0.2, 0, true), 0.032, 1e-12);
}

TEST(CaptionButtons, FillsOfHoverAndPress) {
    struct Case {
        int button;
        double h;
        bool pressed;
        bool draw;
        float r, g, b, a;
    } cases[] = {
        {3, 1, false, true, 196 / 255.0f, 43 / 255.0f, 28 / 255.0f, 1.0f},
        {3, 1, true, true, 196 / 255.0f, 43 / 255.0f, 28 / 255.0f, 0.8f},
        {3, 0.5, false, true, 196 / 255.0f, 43 / 255.0f, 28 / 255.0f, 0.5f},
        {1, 1, false, true, 1, 1, 1, 0.11f},
        {2, 1, true, true, 1, 1, 1, 0.07f},
        {3, 0.01, false, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " h=" << c.h << " pressed=" << c.pressed);
        CaptionFill fill = CaptionButtonFill(c.button, c.h, c.pressed, 1.0);
        EXPECT_EQ(fill.draw, c.draw);
        if (!c.draw) continue;
        EXPECT_FLOAT_EQ(fill.color.r, c.r);
        EXPECT_FLOAT_EQ(fill.color.g, c.g);
        EXPECT_FLOAT_EQ(fill.color.b, c.b);
        EXPECT_FLOAT_EQ(fill.color.a, c.a);
    }
    EXPECT_FLOAT_EQ(CaptionButtonFill(3, 1, false, 0.5).color.a, 0.5f);
}

TEST(CaptionButtons, GlyphsSitOnPixelCentresForOddStrokes) {
    // The cases fit these rules: stroke is whole(scale) with a floor of 1, half is whole(5 ×
    // scale) and offset is whole(2 × scale), rounding halves up. The centre is rounded to a whole
    // pixel, then moved by 0.5 for an odd stroke. So 977.4 gives 977.5 for an odd stroke and 977
    // for an even one, and 15.6 gives 16.5 or 16.
    struct Case {
        float scale;
        float stroke, half, x0, y0, offset;
    } cases[] = {
        {1.0f, 1, 5, 977.5f, 16.5f, 2},
        {1.25f, 1, 6, 977.5f, 16.5f, 3},  // whole(1.25) = 1, whole(6.25) = 6, whole(2.5) = 3
        {1.5f, 2, 8, 977, 16, 3},         // even stroke: on pixel edges
        {0.5f, 1, 3, 977.5f, 16.5f, 1},   // the stroke never drops below 1 pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        CaptionGlyphMetrics m = CaptionGlyphMetricsAt(977.4f, 15.6f, c.scale);
        EXPECT_EQ(m.stroke, c.stroke);
        EXPECT_EQ(m.half, c.half);
        EXPECT_EQ(m.x0, c.x0);
        EXPECT_EQ(m.y0, c.y0);
        EXPECT_EQ(m.offset, c.offset);
        EXPECT_FLOAT_EQ(m.corner, 1.5f * c.scale);
    }
}

// The cases show auto-hide is due only in full screen with both target and alpha at 0, no drag,
// and more than 1900 ms since the last move. Each case breaks exactly one of these conditions.
TEST(CaptionButtons, AutoHideRule) {
    struct Case {
        bool fullscreen;
        double target, alpha;
        bool dragging;
        double sinceMove;
        bool due;
    } cases[] = {
        {true, 0, 0, false, 1901, true},   {true, 0, 0, false, 1900, false}, {false, 0, 0, false, 5000, false},
        {true, 1, 0, false, 5000, false},  {true, 0, 0.001, false, 5000, false},
        {true, 0, 0, true, 5000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoHideDueAt(c.fullscreen, c.target, c.alpha, c.dragging, c.sinceMove), c.due)
            << c.fullscreen << c.target << c.alpha << c.dragging << c.sinceMove;
}

// With no window handle, both messages are declined and result keeps its 7. The button width is 0,
// and a fade step reports no motion.
TEST(WindowChrome, StandsAsideWithoutAWindow) {
    AppState& app = App();
    HWND saved = app.hwnd;
    app.hwnd = nullptr;
    LRESULT result = 7;
    EXPECT_FALSE(HandleChromeMessage(nullptr, WM_NCHITTEST, 0, 0, result));
    EXPECT_FALSE(HandleChromeMessage(nullptr, WM_TIMER, 12, 0, result));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(CaptionButtonsWidth(), 0);
    EXPECT_FALSE(AdvanceCaptionFade(16));
    app.hwnd = saved;
}

// The buttons drawn on an off-screen target, read back pixel by pixel.
class CaptionButtonsDevice : public ::testing::Test {
protected:
    // 200 × 40 px holds all three buttons at scale 1, with an empty strip to their left.
    static constexpr UINT kWidth = 200, kHeight = 40;

    // Built once per suite. Any failing step returns early with target_ unset, and SetUp then
    // skips each test instead of failing it.
    static void SetUpTestSuite() {
        // COM stays initialised through the optional holder, which TearDownTestSuite resets only
        // after every COM object is released.
        com_.emplace(COINIT_APARTMENTTHREADED);
        ComPtr<IWICImagingFactory> wic;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic))))
            return;
        if (FAILED(wic->CreateBitmap(kWidth, kHeight, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnDemand,
                                     &bitmap_)))
            return;
        if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, factory_.GetAddressOf()))) return;
        D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
            D2D1_RENDER_TARGET_TYPE_DEFAULT,
            D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
        if (FAILED(factory_->CreateWicBitmapRenderTarget(bitmap_.Get(), props, &target_))) return;
        target_->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), &brush_);
    }
    static void TearDownTestSuite() {
        brush_.Reset();
        target_.Reset();
        factory_.Reset();
        bitmap_.Reset();
        com_.reset();
    }
    void SetUp() override {
        if (!target_) GTEST_SKIP() << "no Direct2D target (needs a display under Wine)";
    }

    // Clears to opaque black so any lit pixel comes from the buttons. Returns whether EndDraw
    // succeeded.
    static bool Render(const CaptionState& s, bool maximised, double v) {
        target_->BeginDraw();
        target_->Clear(D2D1::ColorF(0, 0, 0, 1));
        DrawCaptionButtonsOn(target_.Get(), factory_.Get(), brush_.Get(), s, kWidth, 1, maximised, v);
        return SUCCEEDED(target_->EndDraw());
    }
    struct Bgra {
        int b, g, r;
    };
    // Locks the whole bitmap for every read and gives −1 channels if the lock fails. Bytes are in
    // B, G, R order.
    static Bgra Pixel(UINT x, UINT y) {
        WICRect rect{0, 0, static_cast<INT>(kWidth), static_cast<INT>(kHeight)};
        ComPtr<IWICBitmapLock> lock;
        if (FAILED(bitmap_->Lock(&rect, WICBitmapLockRead, &lock))) return {-1, -1, -1};
        UINT stride = 0, size = 0;
        BYTE* data = nullptr;
        lock->GetStride(&stride);
        lock->GetDataPointer(&size, &data);
        const BYTE* p = data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
        return {p[0], p[1], p[2]};
    }
    // Counts pixels in the half-open box whose green is above 128. White glyphs pass, while the
    // black background and the close fill, with green near 43, do not.
    static int Lit(UINT x0, UINT x1, UINT y0, UINT y1) {
        int lit = 0;
        for (UINT y = y0; y < y1; ++y)
            for (UINT x = x0; x < x1; ++x) lit += Pixel(x, y).g > 128;
        return lit;
    }

    static inline ComPtr<IWICBitmap> bitmap_;
    static inline ComPtr<ID2D1Factory1> factory_;
    static inline ComPtr<ID2D1RenderTarget> target_;
    static inline ComPtr<ID2D1SolidColorBrush> brush_;
    static inline std::optional<ScopedComInit> com_;
};

TEST_F(CaptionButtonsDevice, HoveredCloseIsRedAndGlyphsAreWhite) {
    // 200 px client: minimise 62..108, maximise 108..154, close 154..200; glyph centres at y 16.5.
    CaptionState s;
    s.hover = 3;
    s.hoverFade[3] = 1;
    ASSERT_TRUE(Render(s, false, 1.0));
    // The close fill is sampled well below the glyph centre, so the white cross cannot touch the
    // sample.
    Bgra fill = Pixel(158, 28);
    EXPECT_NEAR(fill.r, 196, 2);
    EXPECT_NEAR(fill.g, 43, 2);
    EXPECT_NEAR(fill.b, 28, 2);
    EXPECT_EQ(Pixel(66, 28).g, 0);       // minimise not hovered: no fill
    EXPECT_GT(Lit(80, 91, 16, 17), 8);   // the minimise line through the centre
    EXPECT_GT(Lit(126, 137, 11, 12), 6); // the maximise square's top edge
    EXPECT_GT(Lit(172, 183, 11, 22), 8); // the close cross
    EXPECT_EQ(Lit(0, 60, 0, 40), 0);     // nothing left of the buttons
}

TEST_F(CaptionButtonsDevice, MaximisedShowsTwoSquaresAndInvisibleDrawsNothing) {
    // Maximise glyph around (131.5, 16.5), r 5: one square from 126.5 to 136.5.
    CaptionState s;
    ASSERT_TRUE(Render(s, false, 1.0));
    EXPECT_GT(Lit(127, 136, 11, 12), 6);  // its top edge
    EXPECT_EQ(Lit(127, 134, 13, 14), 0);  // hollow inside
    // Restore glyph (t 2): the front square's top runs at 13.5, the back
    // outline above it. (Arcs are only approximated by some Direct2D
    // implementations, so the back outline is checked loosely.)
    ASSERT_TRUE(Render(s, true, 1.0));
    EXPECT_GT(Lit(127, 134, 13, 14), 4);
    EXPECT_GT(Lit(128, 138, 10, 13), 2);
    EXPECT_EQ(Lit(127, 134, 15, 20), 0);  // the front square is hollow too
    // At a visibility of 0.009 nothing is drawn, not even faint glyphs.
    ASSERT_TRUE(Render(s, false, 0.009));
    EXPECT_EQ(Lit(0, kWidth, 0, kHeight), 0);
}
