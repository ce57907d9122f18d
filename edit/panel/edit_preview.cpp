#include "edit/panel/edit_preview.h"

#include <cmath>

#include "ui/draw.h"
#include "edit/engine/effect_graph.h"
#include "edit/panel/edit_panel.h"
#include "photo/image_bitmap.h"
#include "viewer/app_state.h"

namespace {

// The kept screen-size image, else the shown one (a photo that never needed a
// full-resolution decode); null when neither decoded.
const Image* PreviewImage() {
    const AppState& app = App();
    if (app.shown.screenImage && app.shown.screenImage->ok && !app.shown.screenImage->pixels.empty())
        return app.shown.screenImage.get();
    if (app.shown.image && app.shown.image->ok && !app.shown.image->pixels.empty()) return app.shown.image.get();
    return nullptr;
}

}  // namespace

ID2D1Bitmap1* PreviewSource(EditSession& s) {
    UiSurface surface = CurrentUiSurface();
    if (!surface.context) return nullptr;
    if (s.previewSource && s.previewSourceGeneration == surface.deviceGeneration) return s.previewSource.Get();
    s.previewSource.Reset();
    const Image* image = PreviewImage();
    if (!image) return nullptr;
    if (FAILED(CreateImageBitmap(surface.context, *image, s.previewSource))) {
        s.previewSource.Reset();
        return nullptr;
    }
    s.previewSourceGeneration = surface.deviceGeneration;
    return s.previewSource.Get();
}

void DrawPreviewSource(EditSession& s, const D2D1_RECT_F& target) {
    ID2D1Bitmap1* source = PreviewSource(s);
    ID2D1DeviceContext* context = CurrentUiSurface().context;
    if (!source || !context) return;
    const D2D1_SIZE_U size = source->GetPixelSize();
    context->DrawBitmap(source, &target, 1.0f, ChooseInterpolation(target.right - target.left, size.width), nullptr);
}

bool DrawEditedPreview(EditSession& s, const Recipe& recipe, const D2D1_RECT_F& target, bool crop) {
    ID2D1Bitmap1* source = PreviewSource(s);
    UiSurface surface = CurrentUiSurface();
    if (!source || !surface.context) return false;
    if (recipe.IsIdentity()) {
        // Nothing to apply (a photo not edited yet): the source as it is. The
        // software renderer would read it back and draw it again, seconds on
        // the first frame, and the panel would open that much later.
        DrawPreviewSource(s, target);
        return true;
    }
    const D2D1_SIZE_U size = source->GetPixelSize();
    EffectGraphResult result;
    if (!BuildEffectGraph(surface.context, source, static_cast<float>(size.width), static_cast<float>(size.height),
                          recipe, s.previewCache, result, static_cast<int32_t>(surface.deviceGeneration), true, crop,
                          1.0f)) {
        return false;
    }
    return DrawEffectResult(surface.context, result, target,
                            ChooseInterpolation(target.right - target.left, result.width));
}
