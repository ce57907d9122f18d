// The UI kit's drawing primitives: text in a slot, buttons, check indicators,
// panels, hover highlights, the frosted backdrop, the card backdrop with its
// fade and the centred two-part message. They draw on the main window's render
// target between BeginDraw and EndDraw and keep no state between calls. Sizes
// are pixels (DIPs already through Dp); colours are straight (r, g, b, a).
// The geometry behind them is in pure functions below, testable without a device.
// The kit knows the window, its scale and its surface only as it is given them
// (UiHost, UiSurface), never from the screens that use it.
#pragma once

#include <windows.h>
#include <d2d1_1.h>
#include <dwrite.h>

#include <array>
#include <cstdint>
#include <string>

// The main window as the kit is given it, asked afresh on every use so a DPI
// change or a new factory needs no notice.
struct UiHost {
    HWND window = nullptr;
    IDWriteFactory* dwriteFactory = nullptr;
    float scale = 1;             // pixels per DIP
    bool reducedMotion = false;  // fades complete at once
};
UiHost CurrentUiHost();

// DIPs to pixels at the host's scale.
float Dp(float dip);
// Asks the main window for a repaint; nothing without a window.
void InvalidateMain();
// Client size of the main window in pixels, each side at least 1.
SIZE ClientSize();
// Left and top edges inside, right and bottom edges outside.
bool RectContains(float left, float top, float right, float bottom, int x, int y);

// Where the primitives draw: the main window's render target, device context
// and the two shared brushes, unless drawing was redirected (tests draw on an
// off-screen target this way).
struct UiSurface {
    ID2D1RenderTarget* target = nullptr;
    ID2D1DeviceContext* context = nullptr;
    ID2D1SolidColorBrush* uiBrush = nullptr;
    ID2D1SolidColorBrush* whiteBrush = nullptr;
    bool softwareRender = false;
    float clientWidth = 0;  // 0: the main window's client size
    float clientHeight = 0;
    uint32_t deviceGeneration = 0;  // changes whenever the device resources were dropped
    // The target whose device the resources kept between frames belong to,
    // when drawing goes to an off-screen target made from it; null: target.
    ID2D1RenderTarget* resourceOwner = nullptr;
};
UiSurface CurrentUiSurface();
// Redirects drawing to the surface until called with null. The surface is copied.
void RedirectUiSurface(const UiSurface* surface);
// Redirects drawing for its lifetime, then puts back whatever was in place
// before (the window, or an earlier redirection).
class ScopedUiSurface {
public:
    explicit ScopedUiSurface(const UiSurface& surface);
    ~ScopedUiSurface();
    ScopedUiSurface(const ScopedUiSurface&) = delete;
    ScopedUiSurface& operator=(const ScopedUiSurface&) = delete;

private:
    bool hadRedirect_ = false;
    UiSurface previous_;
};

// Draws text in the format through the brush, clipped to the rectangle. The
// rectangle is also pushed as an axis-aligned clip: some Direct2D
// implementations ignore the draw-text clip option and the trimming of
// one-line formats, and a long file name must never spill over its neighbours.
void DrawClippedText(const std::wstring& text, IDWriteTextFormat* format, const D2D1_RECT_F& rect,
                     ID2D1Brush* brush);
void DrawTextInRect(const std::wstring& text, int slot, const D2D1_RECT_F& rect, float opacity,
                    const D2D1_COLOR_F& color);
// One text in the format through the shared white brush, clipped to the
// rectangle; nothing for a null format.
void DrawTextLine(const std::wstring& text, IDWriteTextFormat* format, const D2D1_RECT_F& rect, float opacity,
                  const D2D1_COLOR_F& color);
// The text in the format with word wrapping on, in lines laid out wrapWidth
// wide and centred on the rectangle (each line aligned as the format says),
// through the shared white brush, clipped to the rectangle. The format itself
// is left as it is: the wrapping is set on a layout of its own.
void DrawWrappedTextLine(const std::wstring& text, IDWriteTextFormat* format, const D2D1_RECT_F& rect,
                         float wrapWidth, float opacity, const D2D1_COLOR_F& color);
void ResetTransform();
// Eased progress of a 250 ms fade begun at startMs (NowMs); reversed when closing.
float FadeProgress(double startMs, bool closing);
// Dims the window and draws the card background scaled in by the progress;
// leaves the card's scale transform set for the caller's content.
void DrawCardBackdrop(double width, double height, const D2D1_RECT_F& card, float progress);
void DrawButton(const D2D1_RECT_F& rect, const std::wstring& label, bool primary, bool hovered, float opacity,
                bool enabled);
void DrawCheckIndicator(const D2D1_RECT_F& rect, bool checked, float opacity, bool circle);
void DrawPanel(const D2D1_RECT_F& rect, float radius, float opacity);
void DrawHoverHighlight(const D2D1_RECT_F& rect, float opacity);
// Blurs and tints what is already drawn behind the rounded rectangle; a plain
// rounded fill of the tint at the given opacity where blurring is not possible.
void DrawFrostedBackdrop(const D2D1_RECT_F& rect, float radius, const D2D1_COLOR_F& tint, float sigma,
                         float opacity);
// The text up to its first line feed as a title line, the rest as a wrapped
// body, centred in the rectangle as one block.
void DrawCenteredMessage(const D2D1_RECT_F& rect, const std::wstring& text, float opacity);

// --- Pure geometry and colours ---

constexpr D2D1_COLOR_F kAccentBlue{0.04f, 0.52f, 1.0f, 1.0f};
constexpr D2D1_COLOR_F kPanelDark{0.16f, 0.16f, 0.17f, 1.0f};
constexpr D2D1_COLOR_F kDestructiveRed{0.92f, 0.26f, 0.23f, 1.0f};
constexpr D2D1_COLOR_F White(float alpha) { return {1, 1, 1, alpha}; }

float FadeProgressAt(double nowMs, double startMs, bool closing, bool reducedMotion);
// Scale of the card about its centre for the given progress.
D2D1_MATRIX_3X2_F CardScaleTransform(const D2D1_RECT_F& card, float progress);
D2D1_COLOR_F ButtonFillColor(bool primary, bool hovered, float opacity, bool enabled);

struct CheckMarkGeometry {
    float radius;                           // corner radius of the indicator
    std::array<D2D1_POINT_2F, 3> points;    // the two strokes of the check mark
    float strokeWidth;
};
CheckMarkGeometry CheckIndicatorGeometry(const D2D1_RECT_F& rect, bool circle, float scale);

// Whole-pixel region copied for the frosted backdrop: the rectangle grown by
// three blur radii, clamped to the client area.
struct PixelRegion {
    int left, top, right, bottom;
    bool Empty() const { return right <= left || bottom <= top; }
};
PixelRegion FrostedSourceRegion(const D2D1_RECT_F& rect, float sigma, float clientWidth, float clientHeight);

struct MessageParts {
    std::wstring title;
    std::wstring body;
};
MessageParts SplitMessage(const std::wstring& text);
struct CenteredMessageLayout {
    D2D1_RECT_F title;
    D2D1_RECT_F body;  // empty when there is no body
};
CenteredMessageLayout LayoutCenteredMessage(const D2D1_RECT_F& rect, bool hasBody, float bodyHeight, float scale);
