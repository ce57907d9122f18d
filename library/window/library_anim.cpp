/*
 * Advances the library view's animations once per frame: eases scrolling towards its target,
 * scrolls while a rubber band sits in an edge zone, and steps folder-expand and hover progress.
 * StepLibraryAnimation returns true while anything still moves or a fade window is open, so the
 * caller keeps its timer running. Arrived thumbnails become tile bitmaps in TakeArrivedThumbs.
 */
#include "library/window/library_anim.h"

#include <algorithm>
#include <cmath>

#include "library/window/library_folder_dialog.h"
#include "library/window/library_metrics.h"

namespace {

constexpr float kEdgeZone = 48;       // rubber band: scrolling zone at each edge, DIPs
constexpr float kMaxEdgeSpeed = 240;  // DIPs per 40 ms
// Milliseconds; scrolling covers about 63% of the remaining distance per 70 ms.
constexpr double kScrollTimeConstant = 70;
constexpr double kFadeMs = 250;
constexpr double kScrollbarLingerMs = 1200;  // shown 800 ms, then faded out over 250 ms
constexpr double kHoverMs = 150;

// Moves every progress towards its goal by dt / 150 without overshoot; true when any moved.
template <class Map, class Goal>
bool StepProgress(Map& progress, double dt, Goal goal) {
    bool moved = false;
    // At dt 16 ms each step is about 0.107, so a full hover or expand takes 150 ms.
    const double step = dt / kHoverMs;
    for (auto& [key, value] : progress) {
        const double target = goal(key) ? 1.0 : 0.0;
        if (value == target) continue;
        value = value < target ? std::min(target, value + step) : std::max(target, value - step);
        moved = true;
    }
    return moved;
}

}  // namespace

bool StepLibraryAnimation(LibraryView& view, const LibraryAnimInputs& in) {
    if (!view.shown) return false;
    bool more = false;
    const double s = in.scale;

    const double d = view.scrollTarget - view.scrollY;
    // Within half a pixel the scroll snaps to its target and stops asking for frames.
    if (std::abs(d) <= 0.5) {
        view.scrollY = view.scrollTarget;
    } else {
        // At dt 16 ms the factor is 1 - e^(-16/70), about 0.20 of the remaining distance; reduced
        // motion jumps at once.
        view.scrollY += in.reducedMotion ? d : d * (1 - std::exp(-in.dt / kScrollTimeConstant));
        more = true;
    }

    // These checks only keep frames coming while a fade is running; they change no state.
    if (in.now - view.contentChangedAt < kFadeMs) more = true;
    if (in.now < view.fadeUntil) more = true;
    if (in.now - view.scrollbarShownAt < kScrollbarLingerMs) more = true;
    if (view.folderDialogOpen && in.now - view.folderDialogAnimStart < kFadeMs) more = true;
    if (in.importCardAnimating) more = true;

    const bool dialogWasOpen = view.folderDialogOpen;
    FolderDialogAnimStep(view, in.now);
    if (dialogWasOpen && !view.folderDialogOpen) more = true;  // one frame without it

    if (view.rubberBand) {
        const double upper = (kTopBarHeight + kEdgeZone) * s;
        const double lower = in.clientHeight - kEdgeZone * s;
        double v = 0;
        if (in.mouseY < upper) v = in.mouseY - upper;
        else if (in.mouseY > lower) v = in.mouseY - lower;
        // Example at scale 1: the mouse 100 DIPs above the upper zone edge gives v = -100, and at
        // dt 20 ms the view scrolls 50 DIPs up.
        v = std::clamp(v, -kMaxEdgeSpeed * s, kMaxEdgeSpeed * s);
        if (v != 0) {
            const double maxScroll = std::max(0.0, view.contentHeight - (in.clientHeight - kTopBarHeight * s));
            view.scrollY = std::clamp(view.scrollY + v * in.dt / 40, 0.0, maxScroll);
            view.scrollTarget = view.scrollY;
            view.scrollbarShownAt = in.now;
            if (in.updateRubberBand) in.updateRubberBand();
        }
        // An active rubber band always asks for another frame, even when the mouse rests outside
        // the edge zones.
        more = true;
    }

    const std::set<std::wstring>& expanded = view.expanded;
    more |= StepProgress(view.folderExpandAnim, in.dt,
                         [&](const std::wstring& path) { return expanded.count(path) != 0; });
    const int32_t hover = view.hoverKey;
    more |= StepProgress(view.hoverAnim, in.dt, [&](int32_t key) { return key == hover; });
    return more;
}

bool TakeArrivedThumbs(LibraryView& view, const ThumbArrivalSources& sources, double now) {
    bool arrived = false;
    bool bitmapFailed = false;
    // Only thumbnails still wanted and not yet turned into tiles are taken.
    for (const std::wstring& path : view.wantedThumbs) {
        if (view.tileBitmaps.count(path)) continue;
        ImagePtr image = sources.take(path);
        if (!image) continue;
        TileBitmap entry;
        entry.arrivedAt = now;
        // A failed image is stored with no bitmap, so its tile counts as arrived and is not taken
        // again.
        if (image->ok) {
            entry.bitmap = sources.makeBitmap(*image);
            if (!entry.bitmap) {
                bitmapFailed = true;
                continue;
            }
        }
        view.tileBitmaps[path] = std::move(entry);
        arrived = true;
    }
    // After a bitmap failure the wanted list is emptied, so no further takes are tried until it is
    // filled again.
    if (bitmapFailed) view.wantedThumbs.clear();
    return arrived;
}

bool ArmTileFadeTimer(LibraryView& view) {
    // Returns true only when it arms the timer, so the caller starts it once while the view is
    // shown.
    if (!view.shown || view.fadeTimerArmed) return false;
    view.fadeTimerArmed = true;
    return true;
}

void DropTileBitmaps(LibraryView& view) {
    view.tileBitmaps.clear();
    view.wantedThumbs.clear();
}
