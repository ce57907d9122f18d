// Slides of the slideshow: a Direct2D bitmap of a photo (its stored edits
// rendered in when they can be), its size, its motion clock and seed; a
// frozen full-window composite of an interrupted crossfade; and their drawing
// with the pan and zoom of slide_motion. UI thread only, on the main device context.
#pragma once

#include <d2d1_1.h>
#include <wrl/client.h>

#include <cstdint>

#include "photo/image.h"

struct SlideFrame {
    Microsoft::WRL::ComPtr<ID2D1Bitmap1> bitmap;
    ImagePtr image;  // what the bitmap was made from; null for a composite
    double width = 0, height = 0;  // the slide's size in photo pixels
    double clockMs = 0;
    uint32_t seed = 0;
    bool composite = false;

    bool HasBitmap() const { return bitmap != nullptr; }
    void Release() { *this = SlideFrame{}; }
    // Draws with the pan and zoom at this clock; nothing at opacity <= 0.
    void Draw(ID2D1DeviceContext* context, float viewWidth, float viewHeight, float opacity) const;
};

// Makes the slide of the photo at index from the decoder's preview image;
// false while that is not decoded, or without a device. seedState advances once
// per prepared slide.
bool PrepareSlide(int index, SlideFrame& frame, uint32_t& seedState);

// Freezes previous at opacity 1 - weight plus current at weight (added up) into
// a new full-window frame; false when the target cannot be made or drawn.
bool CaptureComposite(const SlideFrame& previous, const SlideFrame& current, double weight, float width,
                      float height, SlideFrame& out);

// What a slide shows when the photo has stored edits.
enum class EditedSlide {
    NoEdits,   // no recipe, or one that changes nothing
    Rendered,  // the edits were rendered into a new bitmap
    Failed,    // the effect graph or its rendering failed
};
// True when the rendered bitmap replaces the plain photo. A failed rendering
// shows the plain photo: it fails again on every try, and waiting for it would
// stop the slideshow on this slide for good.
inline bool UseRenderedSlide(EditedSlide outcome) { return outcome == EditedSlide::Rendered; }
