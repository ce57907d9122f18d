// The window's own caption buttons (minimise, maximise or restore, close) and
// the top of the frameless client area: button geometry at a display scale,
// the non-client hit-test decision, hover and press tracking, the fades and
// the drawing. Everything here takes its inputs as arguments; window_chrome.cpp
// feeds it from the window and the clock.
#pragma once

#include <windows.h>
#include <d2d1_1.h>

#include <array>

enum CaptionButton : int { kCaptionNone = 0, kCaptionMinimize = 1, kCaptionMaximize = 2, kCaptionClose = 3 };

// A DIP value in whole pixels at the scale, halves away from zero.
float WholePixels(float dip, float scale);

struct CaptionButtonSize {
    float width;
    float height;
};
// One button: whole(46) × whole(32).
CaptionButtonSize CaptionButtonSizeAt(float scale);
// Button 1..3, flush with the top right corner; an empty rectangle for others.
D2D1_RECT_F CaptionButtonRect(int button, float clientWidth, float scale);
// The button containing a client point (edges: left and top inside), else 0.
int CaptionButtonAt(POINT client, float clientWidth, float scale);
// The top 40 DIP of the client area.
bool InCaptionBandAt(POINT client, float clientWidth, float scale);
// Every chrome behaviour needs a window that is not full screen and whose
// style holds both bits of WS_CAPTION.
bool WindowedWithCaptionStyle(bool hasWindow, bool fullscreen, LONG_PTR style);

struct ChromeHitInput {
    LRESULT defaultCode = HTCLIENT;  // what DefWindowProcW answered
    POINT client{};
    float clientWidth = 0;
    float scale = 1;
    int frameThickness = 0;  // top resize band in pixels
    bool maximised = false;
    bool overlayOpen = false;  // a card, card menu or the shortcuts overlay
    bool overControl = false;  // an interactive control of the screen lies under the point
};
// The WM_NCHITTEST answer of a windowed, not minimised window.
LRESULT ChromeHitTestCode(const ChromeHitInput& in);

// Hover, press and fades of the buttons (UI thread, process lifetime).
struct CaptionState {
    int hover = 0;
    int pressed = 0;
    std::array<double, 4> hoverFade{};  // indexed by button 1..3
    bool edgeWanted = false;            // the pointer near the top calls the buttons
    double edgeFade = 0;
    double lastInBandMs = -1000000000.0;
    bool edgeTimerArmed = false;
};

// Sets the hover button; true when it changed.
bool SetCaptionHover(CaptionState& s, int button);
// Notes the pointer in the caption band; true when the buttons were not yet called.
bool NoteCaptionBand(CaptionState& s, double nowMs);
// Minimising forgets hover, press and every fade.
void ResetCaptionState(CaptionState& s);

struct EdgeTickInput {
    bool overWindow = false;  // windowed with caption and the cursor is over the main window
    bool inBand = false;
    int buttonUnder = 0;
    double nowMs = 0;
};
struct EdgeTickResult {
    bool animate = false;    // something changed: run the animation timer
    bool stopTimer = false;  // the edge timer has nothing left to watch
};
// One tick of the 50 ms edge timer: follow the pointer, let the buttons go
// 1000 ms after it left the band, stop once they have faded and nothing hovers.
EdgeTickResult EdgeFadeTick(CaptionState& s, const EdgeTickInput& in);

// Release of the left button while a caption button is pressed: clears the
// press and returns the button to carry out, or 0 when the pointer left it.
int ReleaseCaptionPress(CaptionState& s, int buttonUnder);

// One animation step: the edge fade over 250 ms, hover fades over 150 ms, both
// in one step with reduced motion. True when a value changed.
bool StepCaptionFades(CaptionState& s, double elapsedMs, bool windowed, bool reducedMotion);

// Visibility of the buttons: their own fade, or the viewer's overlay chrome
// while a photo is shown in the plain viewer.
double CaptionVisibility(double edgeFade, double chromeAlpha, bool plainViewerWithPhotos);

struct CaptionFill {
    bool draw = false;
    D2D1_COLOR_F color{};
};
// Background of a button for its eased hover h, press look and visibility v.
CaptionFill CaptionButtonFill(int button, double h, bool pressedLook, double v);

// Pixel-snapped measures of a glyph centred at (cx, cy).
struct CaptionGlyphMetrics {
    float stroke;  // max(whole(1), 1)
    float half;    // whole(5)
    float x0, y0;  // centre, on pixel centres for odd strokes
    float corner;  // 1.5 DIP, not snapped
    float offset;  // whole(2): the restore glyph's back square
};
CaptionGlyphMetrics CaptionGlyphMetricsAt(float cx, float cy, float scale);

// WM_SYSCOMMAND code of a click: minimise, restore or maximise, close.
WPARAM CaptionSysCommand(int button, bool maximised);

// Whether the cursor may be hidden over a quiet full-screen photo.
bool AutoHideDueAt(bool fullscreen, double chromeTarget, double chromeAlpha, bool dragging, double msSinceMove);

// Draws the glyph with the brush; the restore glyph's back outline needs the factory.
void DrawCaptionGlyphOn(ID2D1RenderTarget* target, ID2D1Factory* factory, int button, float cx, float cy,
                        ID2D1Brush* brush, float scale, bool maximised);
// Draws the three buttons at visibility v; the brush's colour is changed.
void DrawCaptionButtonsOn(ID2D1RenderTarget* target, ID2D1Factory* factory, ID2D1SolidColorBrush* brush,
                          const CaptionState& s, float clientWidth, float scale, bool maximised, double v);
