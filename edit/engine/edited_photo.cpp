#include "edit/engine/edited_photo.h"

#include "base/probe_thread.h"
#include "edit/engine/effect_backend.h"
#include "edit/engine/effect_graph.h"
#include "edit/engine/recipe.h"

namespace {

// One cache for the main window, kept for the whole run: its effects survive
// photo changes and are only re-wired. Never destroyed, so no device object is
// released after the device and the renderer's workers are gone at exit.
EffectCache& ViewerEffectCache() {
    static EffectCache* cache = new EffectCache;
    return *cache;
}

// The probe writes only the backend choice and the effect-event queue, both
// kept until the process ends, so one let go by a shutdown that stopped
// waiting for it can finish (or be ended with the process) harmlessly.
ProbeThread& BackendProbe() {
    static ProbeThread probe;
    return probe;
}

}  // namespace

bool DrawEditedPhotoWith(EffectCache& cache, ID2D1DeviceContext* context, ID2D1Bitmap* bitmap, uint32_t bitmapWidth,
                         uint32_t bitmapHeight, const Recipe* recipe, uint32_t deviceGeneration,
                         const D2D1_RECT_F& destination, float opacity, D2D1_INTERPOLATION_MODE interpolation) {
    if (!context || !bitmap || !recipe || recipe->IsIdentity() || bitmapWidth == 0 || bitmapHeight == 0) return false;
    EffectGraphResult result;
    if (!BuildEffectGraph(context, bitmap, static_cast<float>(bitmapWidth), static_cast<float>(bitmapHeight), *recipe,
                          cache, result, static_cast<int32_t>(deviceGeneration), true, true, opacity)) {
        return false;
    }
    return DrawEffectResult(context, result, destination, interpolation);
}

bool DrawEditedPhoto(ID2D1DeviceContext* context, ID2D1Bitmap* bitmap, uint32_t bitmapWidth, uint32_t bitmapHeight,
                     const Recipe* recipe, uint32_t deviceGeneration, const D2D1_RECT_F& destination, float opacity,
                     D2D1_INTERPOLATION_MODE interpolation) {
    return DrawEditedPhotoWith(ViewerEffectCache(), context, bitmap, bitmapWidth, bitmapHeight, recipe,
                               deviceGeneration, destination, opacity, interpolation);
}

bool PrepareEditedPhotoDrawing() {
    return BackendProbe().Start([] { ChosenEffectBackend(); });
}

bool FinishEditedPhotoPreparation(std::chrono::steady_clock::time_point deadline) {
    return BackendProbe().Finish(deadline);
}
