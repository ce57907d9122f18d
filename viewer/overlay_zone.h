// The zones of the viewer's overlay: what the heads-up display's hit test names
// under a point, what the pointer hovers (a fade per button) and what a click on
// the viewer acts on. A filmstrip photo's zone carries its list index.
#pragma once

#include <cstdint>

enum class OverlayZone : int32_t {
    Photo = 0,  // no control: the photo, or anywhere while the chrome is hidden
    InfoButton = 1,
    ZoomButton = 2,
    FullscreenButton = 3,
    CloseButton = 4,
    EditButton = 5,
    PreviousArrow = 6,
    NextArrow = 7,
    InfoPanel = 8,
    TopBar = 9,
    FilmstripBand = 10,
    FirstStripPhoto = 1000,  // filmstrip photo i is FirstStripPhoto + i
};

// The hover fades run for the buttons and the two arrows.
inline constexpr OverlayZone kFadingZones[] = {
    OverlayZone::InfoButton, OverlayZone::ZoomButton,    OverlayZone::FullscreenButton, OverlayZone::CloseButton,
    OverlayZone::EditButton, OverlayZone::PreviousArrow, OverlayZone::NextArrow,
};

constexpr OverlayZone StripPhotoZone(int32_t index) {
    return static_cast<OverlayZone>(static_cast<int32_t>(OverlayZone::FirstStripPhoto) + index);
}
constexpr bool IsStripPhoto(OverlayZone zone) { return zone >= OverlayZone::FirstStripPhoto; }
constexpr int32_t StripPhotoIndex(OverlayZone zone) {
    return static_cast<int32_t>(zone) - static_cast<int32_t>(OverlayZone::FirstStripPhoto);
}
// The five buttons of the top bar.
constexpr bool IsToolbarButton(OverlayZone zone) {
    return zone >= OverlayZone::InfoButton && zone <= OverlayZone::EditButton;
}
// A click acts here: the buttons, the two arrows and the filmstrip photos (the hand cursor).
constexpr bool IsClickableZone(OverlayZone zone) {
    return (zone >= OverlayZone::InfoButton && zone <= OverlayZone::NextArrow) || IsStripPhoto(zone);
}
