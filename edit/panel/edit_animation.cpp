// The panel's share of the animation timer: the end of the close, and the eased
// values that follow discrete states (sections, the Alt grid, hover
// highlights). Painting reads these values; only the tick moves them.
#include <windows.h>

#include <algorithm>

#include "base/clock.h"
#include "edit/panel/edit_panel.h"
#include "viewer/app_state.h"
#include "viewer/hud_services.h"

namespace {

constexpr double kSectionMs = 250;
constexpr double kFadeMs = 150;

bool SystemKeyHeld(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

bool (*keyHeld)(int key) = SystemKeyHeld;

// Moves value towards target by step, never past it; true when it moved.
bool Approach(double& value, double target, double step) {
    if (value == target) return false;
    value = value < target ? std::min(value + step, target) : std::max(value - step, target);
    return true;
}

void EndClose(EditSession& s) {
    s.editing = false;
    s.closing = false;
    s.previewSource.Reset();
    s.previewCache = EffectCache{};
    ReleaseFilterPreviews(s);
    s.histogram = HistogramResult{};
    s.histogramShown = false;
    ShowChrome();
}

}  // namespace

void SetKeyHeldForTesting(bool (*held)(int key)) { keyHeld = held ? held : SystemKeyHeld; }

bool EditPanelAnimTick(double dt) {
    EditSession& s = TheEditSession();
    if (!s.editing) return false;
    const double now = NowMs();
    const bool reduced = Viewer().reducedMotion;
    bool moving = false;
    if (!reduced && now - s.animStart < kOpenCloseMs) {
        moving = true;
    } else if (s.closing) {
        EndClose(s);
        return true;
    }
    if (s.refitStart >= 0) moving = true;
    if (s.cropAnimStart >= 0) {
        if (reduced || now - s.cropAnimStart >= kFadeMs) s.cropAnimStart = -1;
        else moving = true;
    }
    if (s.histFadeStart >= 0 && !reduced && now - s.histFadeStart < kFadeMs) moving = true;
    // The original shows while M is held. A key-up the window never got (the
    // input dropped on the way) must not leave it showing, so while it shows
    // each tick asks the keyboard itself, not the window's view of it.
    if (s.beforeKey) {
        s.beforeKey = keyHeld('M');
        moving = true;
    }

    const double fadeStep = reduced ? 1.0 : dt / kFadeMs;
    const double gridTarget = (s.tab == 2 && !s.closing && s.focused && s.altHeld) ? 1.0 : 0.0;
    moving |= Approach(s.gridFade, gridTarget, fadeStep);
    const double sectionStep = reduced ? 1.0 : dt / kSectionMs;
    for (int i = 0; i < kSectionCount; ++i)
        moving |= Approach(s.sectionOpen[i], s.sectionExpanded[i] ? 1.0 : 0.0, sectionStep);
    s.hoverFade.try_emplace(s.hoverCode, 0.0);
    for (auto& [code, value] : s.hoverFade) moving |= Approach(value, code == s.hoverCode ? 1.0 : 0.0, fadeStep);
    return moving;
}

bool IsOverEditControl(int x, int y) {
    const EditSession& s = TheEditSession();
    if (s.closing) return true;
    // The topmost region decides: a code-0 region hides a control beneath it.
    return HitTestEditPanel(x, y) != 0;
}
