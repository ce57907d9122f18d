// What the tab painting tests share: one paint of a tab's content on the
// off-screen target over the panel's grey, with the session's regions
// registered anew, and a look-up of a registered region.
#pragma once

#include <optional>

#include "edit/panel/edit_session.h"
#include "support/offscreen_target.h"

// Draws the content through draw(), which returns the content height.
template <class Draw>
float PaintTabContent(OffscreenTarget& screen, Draw draw) {
    TheEditSession().regions.clear();
    screen.target->BeginDraw();
    screen.target->SetTransform(D2D1::Matrix3x2F::Identity());
    screen.target->Clear(D2D1::ColorF(0.16f, 0.16f, 0.17f, 1));
    const float height = draw();
    const bool drawn = SUCCEEDED(screen.target->EndDraw());
    return drawn ? height : -1;
}

inline std::optional<HitRegion> PanelRegionOf(int code) {
    for (const HitRegion& region : TheEditSession().regions)
        if (region.code == code) return region;
    return std::nullopt;
}
