// Drawing the viewer's photo through its stored edits.
#pragma once

#include <d2d1_1.h>

#include <chrono>
#include <cstdint>

struct EffectCache;
struct Recipe;

// Renders recipe on bitmap (bitmapWidth x bitmapHeight pixels) through the effect
// graph and draws the result into destination on context, with the frame
// painter's opacity and interpolation. deviceGeneration keys the viewer's one
// effect cache, so a device reset rebuilds it. True when the photo was handled
// (drawn, or a crop without area left nothing to draw); false when the caller
// must draw the plain bitmap: no context, bitmap or recipe, a recipe that
// changes nothing, or a build or drawing that failed.
bool DrawEditedPhoto(ID2D1DeviceContext* context, ID2D1Bitmap* bitmap, uint32_t bitmapWidth, uint32_t bitmapHeight,
                     const Recipe* recipe, uint32_t deviceGeneration, const D2D1_RECT_F& destination, float opacity,
                     D2D1_INTERPOLATION_MODE interpolation);
// The same through a cache of the caller's: the outgoing photo of a crossfade
// is drawn beside the current one and keeps its own effects.
bool DrawEditedPhotoWith(EffectCache& cache, ID2D1DeviceContext* context, ID2D1Bitmap* bitmap, uint32_t bitmapWidth,
                         uint32_t bitmapHeight, const Recipe* recipe, uint32_t deviceGeneration,
                         const D2D1_RECT_F& destination, float opacity, D2D1_INTERPOLATION_MODE interpolation);

// Starts deciding the effect backend on a worker thread, once per process: the
// decision creates a graphics device, which under a software rasterizer takes
// seconds the interface thread should not wait at the first edited frame.
// False when no thread could be started: the first edited frame decides then.
bool PrepareEditedPhotoDrawing();
// Shutdown: waits until deadline at most for that decision so that exit does
// not tear down what it writes. True when it ended (or never started); false
// when it was still running and has been let go.
bool FinishEditedPhotoPreparation(std::chrono::steady_clock::time_point deadline);
