/*
 * Turns a decoded preview into a slide bitmap, replacing it with a rendering of the photo's stored
 * edits when that rendering succeeds, and draws slides with their pan and zoom. PrepareSlide
 * builds the frame, RenderSlideEdits draws the edit graph offscreen, SlideFrame::Draw maps the
 * bitmap onto the placement from KenBurnsPlacement, and CaptureComposite adds two frames into one
 * window-sized bitmap. Both offscreen drawings borrow the app's shared device context and give
 * back its target and transform before returning.
 */
#include "viewer/slide_frames.h"

#include <cmath>

#include "edit/engine/edit_store.h"
#include "edit/engine/effect_graph.h"
#include "edit/engine/recipe.h"
#include "edit/engine/recipe_geometry.h"
#include "photo/image_bitmap.h"
#include "viewer/app_state.h"
#include "viewer/slide_motion.h"

namespace {

// Renders the photo's stored edits into a bitmap of the edited size, through a
// cache of its own that is dropped afterwards; width and height become the
// edited photo's size.
EditedSlide RenderSlideEdits(int index, const ComPtr<ID2D1Bitmap1>& plain, ComPtr<ID2D1Bitmap1>& out, double& width,
                             double& height) {
    AppState& app = App();
    const Recipe* stored = CurrentPhotoRecipe(app.list.photos, index, true);
    if (!stored) return EditedSlide::NoEdits;
    // A copy, so the effect graph and the crop size below are both computed from the same recipe.
    const Recipe recipe = *stored;
    ID2D1DeviceContext* context = app.deviceContext.Get();
    if (!context || !plain) return EditedSlide::Failed;
    const D2D1_SIZE_U pixels = plain->GetPixelSize();
    // A local cache, released with its effects when the function returns.
    EffectCache cache;
    EffectGraphResult result;
    if (!BuildEffectGraph(context, plain.Get(), static_cast<float>(pixels.width), static_cast<float>(pixels.height),
                          recipe, cache, result, static_cast<int32_t>(Viewer().deviceGeneration), true, true, 1.0f)) {
        return EditedSlide::Failed;
    }
    // The graph reports the edited size in pixels, so 3999.6 × 2250.4 becomes a 4000 × 2250
    // target; a size that rounds to zero fails rather than creating an empty bitmap.
    const UINT32 w = static_cast<UINT32>(std::lround(result.width));
    const UINT32 h = static_cast<UINT32>(std::lround(result.height));
    ComPtr<ID2D1Image> output;
    if (w == 0 || h == 0 || !result.backend || FAILED(result.backend->ChainOutput(result.image, &output))) {
        return EditedSlide::Failed;
    }
    // At 96 DPI one DIP is one pixel, so the GetSize that Draw reads from this bitmap equals its
    // pixel size.
    const D2D1_BITMAP_PROPERTIES1 props = D2D1::BitmapProperties1(
        D2D1_BITMAP_OPTIONS_TARGET, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96,
        96);
    ComPtr<ID2D1Bitmap1> target;
    if (FAILED(context->CreateBitmap(D2D1::SizeU(w, h), nullptr, 0, &props, target.GetAddressOf()))) {
        return EditedSlide::Failed;
    }
    // The context's target and transform are saved so they can be put back after drawing;
    // otherwise later drawing on the context would land in this slide bitmap.
    ComPtr<ID2D1Image> oldTarget;
    context->GetTarget(oldTarget.GetAddressOf());
    D2D1_MATRIX_3X2_F oldTransform;
    context->GetTransform(&oldTransform);
    // Slides are prepared between frames, so the context is free for a drawing of its own.
    context->SetTarget(target.Get());
    context->BeginDraw();
    context->SetTransform(D2D1::Matrix3x2F::Identity());
    // Cleared to transparent, so any area the edited image doesn't cover stays empty.
    context->Clear(D2D1::ColorF(0, 0, 0, 0));
    context->DrawImage(output.Get(), nullptr, nullptr, D2D1_INTERPOLATION_MODE_LINEAR,
                       D2D1_COMPOSITE_MODE_SOURCE_OVER);
    const HRESULT hr = context->EndDraw();
    // Restored before the result is checked, so a failed EndDraw also leaves the context as it
    // was.
    context->SetTarget(oldTarget.Get());
    context->SetTransform(oldTransform);
    if (FAILED(hr)) return EditedSlide::Failed;
    out = target;
    // width and height come in as the plain slide size and leave as the size after the recipe's
    // orientation and crop.
    OrientedCropSize(width, height, recipe, width, height, true);
    return EditedSlide::Rendered;
}

}  // namespace

void SlideFrame::Draw(ID2D1DeviceContext* context, float w, float h, float opacity) const {
    // Nothing is drawn for a missing bitmap, a missing context or zero opacity, which is how the
    // previous slide stays unseen outside a crossfade.
    if (!bitmap || !context || opacity <= 0) return;
    const D2D1_SIZE_F size = bitmap->GetSize();
    if (size.width <= 0 || size.height <= 0) return;
    // A composite already is a full-window picture, so it is stretched over the view with no
    // motion.
    if (composite) {
        context->SetTransform(D2D1::Matrix3x2F::Identity());
        context->DrawBitmap(bitmap.Get(), D2D1::RectF(0, 0, w, h), opacity, D2D1_INTERPOLATION_MODE_LINEAR);
        return;
    }
    // Clock over motion length gives the progress: 3750 ms is 0.5, and values past 1 are clamped
    // to the end by KenBurnsPlacement.
    const SlidePlacement p = KenBurnsPlacement(width, height, w, h, seed, clockMs / kSlideMotionMs);
    if (p.width <= 0 || p.height <= 0) return;
    // The bitmap's own size is scaled to the placement's size, so a low-resolution preview and a
    // full rendering of the same photo land in the same place.
    context->SetTransform(D2D1::Matrix3x2F::Scale(static_cast<float>(p.width / size.width),
                                                  static_cast<float>(p.height / size.height)) *
                          D2D1::Matrix3x2F::Translation(static_cast<float>(p.left), static_cast<float>(p.top)));
    context->DrawBitmap(bitmap.Get(), D2D1::RectF(0, 0, size.width, size.height), opacity,
                        D2D1_INTERPOLATION_MODE_LINEAR);
}

bool PrepareSlide(int index, SlideFrame& frame, uint32_t& seedState) {
    AppState& app = App();
    ImagePtr image = app.decodePool.GetPreview(index);
    if (!image || !image->ok || image->width == 0 || image->height == 0 || !app.deviceContext) return false;
    SlideFrame made;
    // Any failure here returns before frame is touched.
    if (FAILED(CreateImageBitmap(app.deviceContext.Get(), *image, made.bitmap))) return false;
    made.image = image;
    // The slide is sized in full-image pixels: a 1600 × 1200 preview of a photo 4000 pixels wide
    // gives 4000 × 3000, so a sharper preview later keeps the same placement.
    made.width = image->fullWidth;
    made.height = static_cast<double>(image->height) * image->fullWidth / image->width;

    ComPtr<ID2D1Bitmap1> rendered;
    // w and h start at the plain size; RenderSlideEdits overwrites them only when it renders.
    double w = made.width, h = made.height;
    if (UseRenderedSlide(RenderSlideEdits(index, made.bitmap, rendered, w, h))) {
        made.bitmap = rendered;
        made.width = w;
        made.height = h;
    }
    // The seed advances only once a bitmap exists, so a slide that isn't ready yet uses up no
    // seed.
    seedState = NextSlideSeed(seedState);
    made.seed = seedState;
    // frame is replaced only on success, so a failed call leaves the slide it held.
    frame = std::move(made);
    return true;
}

bool CaptureComposite(const SlideFrame& previous, const SlideFrame& current, double weight, float width,
                      float height, SlideFrame& out) {
    ID2D1DeviceContext* context = App().deviceContext.Get();
    // Below one DIP the target size would truncate to zero pixels.
    if (!context || width < 1 || height < 1) return false;
    const D2D1_BITMAP_PROPERTIES1 props = D2D1::BitmapProperties1(
        D2D1_BITMAP_OPTIONS_TARGET, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96,
        96);
    ComPtr<ID2D1Bitmap1> target;
    if (FAILED(context->CreateBitmap(D2D1::SizeU(static_cast<UINT32>(width), static_cast<UINT32>(height)), nullptr, 0,
                                     &props, target.GetAddressOf())))
        return false;
    ComPtr<ID2D1Image> oldTarget;
    context->GetTarget(oldTarget.GetAddressOf());
    D2D1_MATRIX_3X2_F oldTransform;
    context->GetTransform(&oldTransform);
    const D2D1_PRIMITIVE_BLEND oldBlend = context->GetPrimitiveBlend();
    // Ticks run between frames, so the context is free for a drawing of its own.
    context->SetTarget(target.Get());
    context->BeginDraw();
    // Opaque black under an additive blend: weights 0.3 and 0.7 add up to one full picture,
    // matching what PaintSlideshow shows at that weight.
    context->Clear(D2D1::ColorF(0, 0, 0, 1));
    context->SetPrimitiveBlend(D2D1_PRIMITIVE_BLEND_ADD);
    previous.Draw(context, width, height, static_cast<float>(1 - weight));
    current.Draw(context, width, height, static_cast<float>(weight));
    // Draw leaves its placement transform set, so identity is put back before EndDraw.
    context->SetTransform(D2D1::Matrix3x2F::Identity());
    context->SetPrimitiveBlend(oldBlend);
    const HRESULT hr = context->EndDraw();
    context->SetTarget(oldTarget.Get());
    context->SetTransform(oldTransform);
    if (FAILED(hr)) return false;
    SlideFrame made;
    made.bitmap = target;
    made.width = width;
    made.height = height;
    // Marked composite so Draw stretches it over the view and SetSlideClocks leaves its clock
    // alone.
    made.composite = true;
    out = std::move(made);
    return true;
}
