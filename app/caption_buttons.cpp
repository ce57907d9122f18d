/*
 * Lays out, hit-tests, animates and draws the window's three caption buttons and the draggable
 * band across the top of a frameless client area. Geometry comes from the display scale and client
 * width alone, and CaptionButtonAt and InCaptionBandAt feed ChromeHitTestCode. A CaptionState is
 * changed by the hover, band, press and tick functions; StepCaptionFades then moves its fades
 * toward their targets, and DrawCaptionButtonsOn paints from the result. Nothing here reads the
 * window or the clock itself: every input arrives as an argument.
 */
#include "app/caption_buttons.h"

#include <wrl/client.h>

#include <algorithm>
#include <cmath>

#include "ui/draw.h"
#include "base/easing.h"

using Microsoft::WRL::ComPtr;

namespace {

// Sizes in DIP are turned into pixels through WholePixels; the band and corner sizes are scaled
// but not rounded.
constexpr float kButtonWidthDip = 46;
constexpr float kButtonHeightDip = 32;
constexpr float kCaptionBandDip = 40;
constexpr float kResizeCornerDip = 16;
constexpr double kEdgeFadeMs = 250;
constexpr double kHoverFadeMs = 150;
constexpr double kEdgeLingerMs = 1000;

// Moves value toward target by at most step; true when it moved.
bool Approach(double& value, double target, double step) {
    // Exact equality ends the approach: the min and max clamps land on the target exactly, so a
    // finished fade reports no change.
    if (value == target) return false;
    value = value < target ? std::min(target, value + step) : std::max(target, value - step);
    return true;
}

}  // namespace

// std::round sends halves away from zero, so 46 DIP at 1.25 gives 57.5 and then 58.
float WholePixels(float dip, float scale) { return std::round(dip * scale); }

CaptionButtonSize CaptionButtonSizeAt(float scale) {
    return {WholePixels(kButtonWidthDip, scale), WholePixels(kButtonHeightDip, scale)};
}

D2D1_RECT_F CaptionButtonRect(int button, float clientWidth, float scale) {
    // The index arithmetic below only holds for 1..3, so any other value gets an empty rectangle.
    if (button < kCaptionMinimize || button > kCaptionClose) return {0, 0, 0, 0};
    CaptionButtonSize size = CaptionButtonSizeAt(scale);
    // Buttons count from the right edge. At scale 1.5 a button is 69 by 48, so in a 1000 pixel
    // wide client minimise spans 793..862, maximise 862..931 and close 931..1000.
    return {clientWidth - static_cast<float>(4 - button) * size.width, 0,
            clientWidth - static_cast<float>(3 - button) * size.width, size.height};
}

int CaptionButtonAt(POINT client, float clientWidth, float scale) {
    // The rectangles do not overlap, so at most one can contain the point; the first found is
    // returned.
    for (int button = kCaptionMinimize; button <= kCaptionClose; ++button) {
        D2D1_RECT_F r = CaptionButtonRect(button, clientWidth, scale);
        if (RectContains(r.left, r.top, r.right, r.bottom, client.x, client.y)) return button;
    }
    return kCaptionNone;
}

bool InCaptionBandAt(POINT client, float clientWidth, float scale) {
    // The band is 40 DIP times the scale without rounding, and it spans the full width, buttons
    // included.
    return RectContains(0, 0, clientWidth, kCaptionBandDip * scale, client.x, client.y);
}

bool WindowedWithCaptionStyle(bool hasWindow, bool fullscreen, LONG_PTR style) {
    // Both WS_CAPTION bits (border and title bar) must be set; one alone fails the test.
    return hasWindow && !fullscreen && (style & WS_CAPTION) == WS_CAPTION;
}

LRESULT ChromeHitTestCode(const ChromeHitInput& in) {
    // The side and bottom borders keep the system's answers.
    if (in.defaultCode != HTCLIENT) return in.defaultCode;
    // The checks below run in order of precedence: top resize edge, then buttons, then the caption
    // band.
    const POINT p = in.client;
    // A maximised window reaches past the monitor, so its top pixels are caption, not a resize edge.
    if (!in.maximised && p.y >= 0 && p.y < in.frameThickness) {
        // Each corner zone is 16 DIP wide; at scale 2 the first and last 32 pixels of the top
        // strip give the diagonal resize codes.
        if (p.x < kResizeCornerDip * in.scale) return HTTOPLEFT;
        if (p.x >= in.clientWidth - kResizeCornerDip * in.scale) return HTTOPRIGHT;
        return HTTOP;
    }
    switch (CaptionButtonAt(p, in.clientWidth, in.scale)) {
    case kCaptionMinimize: return HTMINBUTTON;
    case kCaptionMaximize: return HTMAXBUTTON;
    case kCaptionClose: return HTCLOSE;
    default: break;
    }
    if (InCaptionBandAt(p, in.clientWidth, in.scale) && !in.overlayOpen)
        return in.overControl ? HTCLIENT : HTCAPTION;
    return HTCLIENT;
}

bool SetCaptionHover(CaptionState& s, int button) {
    if (s.hover == button) return false;
    s.hover = button;
    return true;
}

bool NoteCaptionBand(CaptionState& s, double nowMs) {
    // The time is stamped on every call, which keeps the 1000 ms linger in EdgeFadeTick running
    // from the latest sighting.
    s.lastInBandMs = nowMs;
    if (s.edgeWanted) return false;
    s.edgeWanted = true;
    return true;
}

void ResetCaptionState(CaptionState& s) {
    s.edgeWanted = false;
    s.edgeFade = 0;
    s.hover = 0;
    s.pressed = 0;
    // lastInBandMs and edgeTimerArmed are left as they were.
    s.hoverFade = {};
}

EdgeTickResult EdgeFadeTick(CaptionState& s, const EdgeTickInput& in) {
    EdgeTickResult r;
    int hover = 0;
    // Outside the window, hover falls to 0, so leaving the window clears the hover.
    if (in.overWindow) {
        if (in.inBand) s.lastInBandMs = in.nowMs;
        hover = in.buttonUnder;
    }
    r.animate |= SetCaptionHover(s, hover);
    // A pressed button keeps the buttons shown however long the pointer has been out of the band.
    if (s.edgeWanted && s.pressed == 0 && in.nowMs - s.lastInBandMs > kEdgeLingerMs) {
        s.edgeWanted = false;
        r.animate = true;
    }
    // The edge timer may stop only when the buttons are not wanted, the edge fade has reached 0
    // and nothing hovers. hoverFade is not looked at, because the animation timer finishes those
    // fades.
    if (!s.edgeWanted && s.edgeFade <= 0 && s.hover == 0) {
        s.edgeTimerArmed = false;
        r.stopTimer = true;
    }
    return r;
}

int ReleaseCaptionPress(CaptionState& s, int buttonUnder) {
    int pressed = s.pressed;
    s.pressed = 0;
    // The press is cleared either way. The action runs only when the release lands on the same
    // button that was pressed.
    return buttonUnder == pressed ? pressed : kCaptionNone;
}

bool StepCaptionFades(CaptionState& s, double elapsedMs, bool windowed, bool reducedMotion) {
    // Under reduced motion the durations shrink a thousandfold: 250 ms becomes 0.25 ms, so a step
    // of 0.25 ms or longer jumps straight to the target.
    const double k = reducedMotion ? 0.001 : 1.0;
    // With a normal 16 ms step the edge fade moves 0.064, from 0 to 1 in about 16 steps. Outside
    // windowed mode its target is 0 even while wanted.
    bool changed = Approach(s.edgeFade, s.edgeWanted && windowed ? 1.0 : 0.0, elapsedMs / (k * kEdgeFadeMs));
    for (int button = kCaptionMinimize; button <= kCaptionClose; ++button)
        changed |= Approach(s.hoverFade[static_cast<size_t>(button)], s.hover == button ? 1.0 : 0.0,
                            elapsedMs / (k * kHoverFadeMs));
    return changed;
}

double CaptionVisibility(double edgeFade, double chromeAlpha, bool plainViewerWithPhotos) {
    // The fades are linear, and the easing is applied only here and when drawing.
    double v = EaseInOutCubic(edgeFade);
    // The larger of the two visibilities wins, so the viewer's chrome can show the buttons without
    // any edge approach.
    if (plainViewerWithPhotos) v = std::max(v, EaseInOutCubic(chromeAlpha));
    return v;
}

CaptionFill CaptionButtonFill(int button, double h, bool pressedLook, double v) {
    CaptionFill fill;
    // Hover at or below 0.01 draws no fill at all.
    if (h <= 0.01) return fill;
    fill.draw = true;
    if (button == kCaptionClose) {
        // The close button gets an opaque red tint scaled by hover and visibility; pressing drops
        // it to 80 percent.
        float a = static_cast<float>((pressedLook ? 0.8 : 1.0) * h * v);
        fill.color = {196 / 255.0f, 43 / 255.0f, 28 / 255.0f, a};
    } else {
        // Other buttons get a faint white wash, 11 percent at full hover, falling to 7 percent
        // when pressed.
        fill.color = {1, 1, 1, static_cast<float>((pressedLook ? 0.07 : 0.11) * h * v)};
    }
    return fill;
}

CaptionGlyphMetrics CaptionGlyphMetricsAt(float cx, float cy, float scale) {
    CaptionGlyphMetrics m{};
    // The stroke is at least one pixel: at scale 1.25 it rounds to 1, at 2 it is 2.
    m.stroke = std::max(WholePixels(1, scale), 1.0f);
    m.half = WholePixels(5, scale);
    // Odd stroke widths sit on pixel centres so the lines stay crisp.
    float o = std::fmod(m.stroke, 2.0f) > 0.5f ? 0.5f : 0.0f;
    m.x0 = std::round(cx) + o;
    m.y0 = std::round(cy) + o;
    // The corner radius is left fractional, since rounded corners are antialiased anyway.
    m.corner = 1.5f * scale;
    m.offset = WholePixels(2, scale);
    return m;
}

WPARAM CaptionSysCommand(int button, bool maximised) {
    if (button == kCaptionMinimize) return SC_MINIMIZE;
    if (button == kCaptionMaximize) return maximised ? SC_RESTORE : SC_MAXIMIZE;
    // Every value other than 1 and 2, including 0, maps to SC_CLOSE.
    return SC_CLOSE;
}

bool AutoHideDueAt(bool fullscreen, double chromeTarget, double chromeAlpha, bool dragging, double msSinceMove) {
    // All five conditions must hold: full screen, chrome fully faded with a target of 0, no drag,
    // and over 1900 ms since the last move.
    return fullscreen && chromeTarget == 0 && chromeAlpha == 0 && !dragging && msSinceMove > 1900;
}

void DrawCaptionGlyphOn(ID2D1RenderTarget* target, ID2D1Factory* factory, int button, float cx, float cy,
                        ID2D1Brush* brush, float scale, bool maximised) {
    if (!target || !brush) return;
    const CaptionGlyphMetrics m = CaptionGlyphMetricsAt(cx, cy, scale);
    const float x0 = m.x0, y0 = m.y0, r = m.half, k = m.corner, s = m.stroke;
    if (button == kCaptionMinimize) {
        target->DrawLine({x0 - r, y0}, {x0 + r, y0}, brush, s);
    } else if (button == kCaptionMaximize && !maximised) {
        // While not maximised, the maximise glyph is a single rounded square 2 times half wide.
        target->DrawRoundedRectangle({{x0 - r, y0 - r, x0 + r, y0 + r}, k, k}, brush, s);
    } else if (button == kCaptionMaximize) {
        const float t = m.offset;
        // Restore glyph: the front square is moved down by the offset and narrowed by it on the
        // right.
        target->DrawRoundedRectangle({{x0 - r, y0 - r + t, x0 + r - t, y0 + r}, k, k}, brush, s);
        ComPtr<ID2D1PathGeometry> path;
        ComPtr<ID2D1GeometrySink> sink;
        // When the path cannot be built, only the front square of the restore glyph is drawn.
        if (!factory || FAILED(factory->CreatePathGeometry(&path)) || FAILED(path->Open(&sink))) return;
        const D2D1_SIZE_F radius{k, k};
        // The back outline starts on the front square's top edge, rises, runs round the top right
        // corner with two arcs, and ends on the front square's right edge; it is left open so it
        // never crosses the front square.
        sink->BeginFigure({x0 - r + t, y0 - r + t}, D2D1_FIGURE_BEGIN_HOLLOW);
        sink->AddLine({x0 - r + t, y0 - r + k});
        sink->AddArc({{x0 - r + t + k, y0 - r}, radius, 0, D2D1_SWEEP_DIRECTION_CLOCKWISE, D2D1_ARC_SIZE_SMALL});
        sink->AddLine({x0 + r - k, y0 - r});
        sink->AddArc({{x0 + r, y0 - r + k}, radius, 0, D2D1_SWEEP_DIRECTION_CLOCKWISE, D2D1_ARC_SIZE_SMALL});
        sink->AddLine({x0 + r, y0 + r - t});
        sink->AddLine({x0 + r - t, y0 + r - t});
        sink->EndFigure(D2D1_FIGURE_END_OPEN);
        if (FAILED(sink->Close())) return;
        target->DrawGeometry(path.Get(), brush, s);
    } else {
        // The close glyph is an X spanning the full square from corner to corner.
        target->DrawLine({x0 - r, y0 - r}, {x0 + r, y0 + r}, brush, s);
        target->DrawLine({x0 - r, y0 + r}, {x0 + r, y0 - r}, brush, s);
    }
}

void DrawCaptionButtonsOn(ID2D1RenderTarget* target, ID2D1Factory* factory, ID2D1SolidColorBrush* brush,
                          const CaptionState& s, float clientWidth, float scale, bool maximised, double v) {
    // Below 1 percent visibility nothing is drawn, fills and glyphs alike.
    if (!target || !brush || v < 0.01) return;
    for (int button = kCaptionMinimize; button <= kCaptionClose; ++button) {
        const D2D1_RECT_F rect = CaptionButtonRect(button, clientWidth, scale);
        // Hover fades are eased here, so CaptionButtonFill receives the eased value as h.
        const double h = EaseInOutCubic(s.hoverFade[static_cast<size_t>(button)]);
        // The pressed look needs the pointer still over the pressed button, which matches
        // ReleaseCaptionPress acting only on that button.
        const bool pressedLook = s.pressed == button && s.hover == button;
        CaptionFill fill = CaptionButtonFill(button, h, pressedLook, v);
        if (fill.draw) {
            brush->SetColor(fill.color);
            target->FillRectangle(rect, brush);
        }
        // Glyphs are white at the buttons' visibility whatever the hover state, so the fill from
        // the lines above is replaced on the shared brush.
        brush->SetColor(D2D1::ColorF(1, 1, 1, static_cast<float>(v)));
        DrawCaptionGlyphOn(target, factory, button, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, brush,
                           scale, maximised);
    }
}
