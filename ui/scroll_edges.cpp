/*
 * Scroll offset clamping and the hints drawn where the visible part cuts content off.
 * ClampScrollView is pure arithmetic. DrawScrollEdgeHints clips to the visible rectangle and
 * paints a stepped fade into the background plus a chevron at each cut edge.
 */
#include "ui/scroll_edges.h"

#include <algorithm>

#include "ui/draw.h"
#include "ui/ui_paint.h"

namespace {

constexpr double kRounding = 0.5;
constexpr int kFadeSteps = 12;

// Strips of the background, opaque at the edge and clear fade DIP inside it:
// drawn over the rows they make the cut visible without a gradient brush.
void DrawFade(const D2D1_RECT_F& clip, bool atTop, const D2D1_COLOR_F& background, float opacity) {
    // The fade is at most 32 DIP deep and at most a third of the clip, so on a short clip the top
    // and bottom fades cannot meet.
    const float fade = std::min(Dp(32), (clip.bottom - clip.top) / 3);
    const float strip = fade / kFadeSteps;
    for (int i = 0; i < kFadeSteps; ++i) {
        D2D1_COLOR_F c = background;
        // Alpha falls in twelve equal steps from 12/13 at the edge to 1/13 at the innermost strip,
        // all scaled by opacity.
        c.a = background.a * opacity * (kFadeSteps - i) / (kFadeSteps + 1.0f);
        const float inner = i * strip, outer = inner + strip;
        D2D1_RECT_F r = atTop ? D2D1::RectF(clip.left, clip.top + inner, clip.right, clip.top + outer)
                              : D2D1::RectF(clip.left, clip.bottom - outer, clip.right, clip.bottom - inner);
        FillRect(r, c);
    }
    const float x = (clip.left + clip.right) / 2;
    const float y = atTop ? clip.top + Dp(9) : clip.bottom - Dp(9);
    // The chevron sits 9 DIP in from the edge and points away from the content: up at the top,
    // down at the bottom.
    DrawScrollChevron(x, y, Dp(6), !atTop, White(0.75f * opacity));
}

}  // namespace

void DrawScrollChevron(float x, float y, float halfWidth, bool down, const D2D1_COLOR_F& color) {
    // A positive h puts the apex at y + h, below the arms' ends, so the chevron points down; a
    // negative h flips it up.
    const float h = down ? halfWidth / 2 : -halfWidth / 2;
    StrokeLine({x - halfWidth, y - h}, {x, y + h}, color, Dp(1.5f));
    StrokeLine({x, y + h}, {x + halfWidth, y - h}, color, Dp(1.5f));
}

ScrollView ClampScrollView(double offset, double contentHeight, double visibleHeight, double tail) {
    ScrollView view;
    // Example: content 1000, visible 400, tail 8 gives maxOffset 608, so an offset of 700 becomes
    // 608.
    view.maxOffset = std::max(0.0, contentHeight + tail - visibleHeight);
    view.offset = std::clamp(offset, 0.0, view.maxOffset);
    view.cutTop = view.offset > kRounding;
    // With that offset, 1000 - 608 = 392 is not over 400.5, so the bottom counts as not cut; the
    // tail alone never shows a cut.
    view.cutBottom = contentHeight - view.offset > visibleHeight + kRounding;
    return view;
}

void DrawScrollEdgeHints(const D2D1_RECT_F& clip, bool cutTop, bool cutBottom, const D2D1_COLOR_F& background,
                         float opacity) {
    // A transparent hint or an empty clip draws nothing.
    if (opacity <= 0 || clip.bottom - clip.top <= 0) return;
    ScopedClip scoped(clip);
    if (cutTop) DrawFade(clip, true, background, opacity);
    if (cutBottom) DrawFade(clip, false, background, opacity);
}
