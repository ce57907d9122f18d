// The library's animation step and thumbnail arrival, as pure steps on a view
// with everything they read from the window passed in, so the glide, the edge
// scrolling of the rubber band, the hover fades and the arrival bookkeeping run
// in tests with an injected clock and fake bitmaps. LibraryAnimTick and the
// WM_LIBRARY_THUMB_READY branch of LibraryHandleMessage call them.
#pragma once

#include <d2d1.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <string>

#include "library/window/library_view.h"
#include "photo/image.h"

struct LibraryAnimInputs {
    double dt = 16;          // milliseconds since the previous tick
    double now = 0;          // NowMs
    bool reducedMotion = false;
    double clientHeight = 0; // pixels
    float scale = 1;         // pixels per DIP
    double mouseY = 0;       // client y of the last mouse point
    bool importCardAnimating = false;
    // Recomputes the selection after the rubber band scrolled; may be empty.
    std::function<void()> updateRubberBand;
};

// One tick of LibraryAnimTick on the view; true while frames are still needed.
bool StepLibraryAnimation(LibraryView& view, const LibraryAnimInputs& in);

// What arrival needs from the index and the device.
struct ThumbArrivalSources {
    // The finished thumbnail of the path, or null when not ready yet.
    std::function<ImagePtr(const std::wstring& path)> take;
    // A device bitmap of a good image; null when it could not be created.
    std::function<Microsoft::WRL::ComPtr<ID2D1Bitmap>(const Image& image)> makeBitmap;
};
// Takes every wanted thumbnail without an entry yet. A failed decode becomes an
// entry without bitmap; a bitmap that could not be made leaves no entry and
// empties wantedThumbs so the next paint asks again. True when anything arrived.
bool TakeArrivedThumbs(LibraryView& view, const ThumbArrivalSources& sources, double now);
// After arrivals while shown: true when the burst's repaint timer must be armed
// now (it is not armed yet); marks it armed.
bool ArmTileFadeTimer(LibraryView& view);

// Releases every device bitmap and forgets the wanted list, so every tile is
// asked for again (device loss).
void DropTileBitmaps(LibraryView& view);
