/*
 * Computes the grid's scroll geometry and the similar groups' buttons in client pixels from a
 * LibraryView and a scale. Each full form depends only on its arguments. Each short form fills in
 * TheLibraryView(), the UI host's scale, the client size or the clock. The visible track runs from
 * the bottom of the kTopBarHeight top bar to the client bottom, and contentHeight, scrollY and
 * group tops are in the same pixels. ScrollToTileRow moves only scrollTarget and leaves the glide
 * to the animation timer. ScrollbarDragTo sets scrollY and scrollTarget together, so the grid
 * jumps.
 */
#include "library/window/library_grid.h"

#include <algorithm>

#include "i18n/message_format.h"
#include "ui/draw.h"
#include "ui/text_formats.h"
#include "base/clock.h"
#include "library/window/library_layout.h"
#include "library/window/library_metrics.h"
#include "viewer/hud_services.h"

namespace {

// Metrics in DIPs.
constexpr float kMinThumb = 40;
constexpr float kGap = 2;
constexpr float kRightMargin = 20;
constexpr float kButtonPadding = 28;
constexpr float kButtonHeight = 28;
constexpr float kBottomSlack = 8;

// Thumb size in pixels for a visible track of the given height.
double ThumbSize(const LibraryView& view, double visible, float scale) {
    // The thumb's share of the track equals the visible share of the content, but never less than
    // 40 DIP. For example, 800 visible of 3200 gives 200 px, while 800 of 40000 gives 16 px,
    // raised to 40 DIP.
    return std::max(visible * visible / view.contentHeight, static_cast<double>(kMinThumb * scale));
}

}  // namespace

bool ScrollbarThumbRect(const LibraryView& view, double height, float scale, float& top, float& size) {
    const double visible = height - kTopBarHeight * scale;
    // No thumb when the content fits, or when the window is no taller than the top bar. This check
    // also keeps the division below from using a zero or negative range.
    if (view.contentHeight <= visible || visible <= 0) return false;
    const double thumb = ThumbSize(view, visible, scale);
    size = static_cast<float>(thumb);
    // Maps scrollY over its range [0, content − visible] onto [0, visible − thumb]. For example,
    // with 800 visible, 3200 content, a 200 px thumb and scrollY 1200, the top is 1200 / 2400 ×
    // 600 = 300 px below the top bar.
    top = static_cast<float>(kTopBarHeight * scale + view.scrollY / (view.contentHeight - visible) * (visible - thumb));
    return true;
}

bool ScrollbarThumbRect(double height, float& top, float& size) {
    return ScrollbarThumbRect(TheLibraryView(), height, CurrentUiHost().scale, top, size);
}

// The button's count excludes the group's kept photo.
std::wstring GroupButtonText(const TileGroup& group) { return TrN(L"删除其余 {0} 张", group.count - 1); }

TileRect GroupButtonLayout(const LibraryView& view, const TileGroup& group, double width, float scale,
                           float textWidth) {
    TileRect rect;
    rect.right = static_cast<float>(width - kRightMargin * scale);
    rect.left = rect.right - (textWidth + kButtonPadding * scale);
    // The group's content-space top becomes client space (plus the top bar, minus scrollY), 2 DIP
    // below the group's start.
    rect.top = static_cast<float>(kTopBarHeight * scale + group.top + kGap * scale - view.scrollY);
    rect.bottom = rect.top + kButtonHeight * scale;
    return rect;
}

TileRect GroupButtonLayout(const TileGroup& group, double width) {
    return GroupButtonLayout(TheLibraryView(), group, width, CurrentUiHost().scale,
                             MeasureSlotTextWidth(GroupButtonText(group), 6));
}

bool ScrollToTileRow(LibraryView& view, int32_t index, double clientHeight, float scale) {
    const auto holder = std::find_if(view.groups.begin(), view.groups.end(), [&](const TileGroup& group) {
        return group.first <= index && index < group.first + group.count;
    });
    // No group holding the index, or no columns yet, leaves scrollTarget unchanged and avoids
    // dividing by zero.
    if (holder == view.groups.end() || view.columns <= 0) return false;
    const double header = GroupHeaderHeight(view, scale);
    const int32_t row = (index - holder->first) / view.columns;
    // Top of the tile's row in content pixels: the group's top, its header, then whole rows of
    // tile plus gap.
    const double rowTop = holder->top + header + row * (view.tileSize + kGap * scale);
    // A first row also brings its group header into view.
    const double lead = row == 0 ? header : 0;
    const double visible = clientHeight - kTopBarHeight * scale;
    // A row above the view is aligned to the top. A row below it is brought up until its bottom
    // sits 8 DIP above the client bottom. A row already visible leaves the target alone.
    if (view.scrollTarget > rowTop - lead) {
        view.scrollTarget = rowTop - lead;
    } else if (view.scrollTarget + visible < rowTop + view.tileSize) {
        view.scrollTarget = rowTop + view.tileSize - visible + kBottomSlack * scale;
    }
    view.scrollTarget = std::clamp(view.scrollTarget, 0.0, std::max(0.0, view.contentHeight - visible));
    return true;
}

void ScrollToTileRow(int32_t index) {
    if (ScrollToTileRow(TheLibraryView(), index, ClientSize().cy, CurrentUiHost().scale)) StartAnimationTimer();
}

void ScrollbarDragTo(LibraryView& view, int32_t y, double clientHeight, float scale, double nowMs) {
    const double visible = clientHeight - kTopBarHeight * scale;
    if (view.contentHeight <= 0 || visible <= 0) return;
    const double track = visible - ThumbSize(view, visible, scale);
    // The grab offset keeps the point where the thumb was grabbed under the pointer. For example,
    // a thumb grabbed 50 px below its top with the pointer 350 px below the top bar and a 600 px
    // track gives t = 0.5. A track of zero length gives t = 0.
    const double t = track > 0 ? (y - view.scrollbarGrabOffset - kTopBarHeight * scale) / track : 0;
    view.scrollY = view.scrollTarget = std::max(0.0, view.contentHeight - visible) * std::clamp(t, 0.0, 1.0);
    // scrollbarShownAt is restamped with nowMs on every drag step.
    view.scrollbarShownAt = nowMs;
}

void ScrollbarDragTo(int32_t y, double clientHeight) {
    ScrollbarDragTo(TheLibraryView(), y, clientHeight, CurrentUiHost().scale, NowMs());
    // The drag does not run the animation timer, so the window is invalidated here to show the new
    // position.
    InvalidateMain();
}
