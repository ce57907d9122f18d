/*
 * Keeps compare mode's state in one file-local record: the pinned left photo's index and path, its
 * decoded image and GPU bitmap, and which pane is selected. The right pane is simply the current
 * photo. Entering, swapping or promoting moves the current photo into the left slot, borrowing the
 * right pane's bitmap when it already shows that photo, and then navigates the right pane to
 * another photo. Decode notifications reach CompareOnImageReady, which upgrades the left picture
 * from a preview to the full compare decode. PaintCompare re-finds the left photo, places it to
 * mirror the right pane's relative zoom and centre, then draws the gap, the selection outlines and
 * the captions.
 */
#include "viewer/compare.h"

#include <algorithm>

#include "i18n/translate.h"
#include "ui/draw.h"
#include "ui/hud_draw.h"
#include "ui/text_formats.h"
#include "base/clock.h"
#include "base/easing.h"
#include "base/messages.h"
#include "base/path.h"
#include "photo/catalog.h"
#include "photo/image_bitmap.h"
#include "photo/photo_list.h"
#include "viewer/app_state.h"
#include "viewer/compare_layout.h"
#include "viewer/hud_services.h"
#include "viewer/navigation.h"
#include "viewer/slideshow.h"
#include "viewer/view_transform.h"

namespace {

// leftPath is kept next to leftIndex because indices shift when the list changes; FindLeftPhoto
// trusts the index only while the path at it still matches. selectedSide is 0 for the left pane
// and 1 for the right.
struct CompareState {
    bool active = false;
    std::wstring leftPath;
    int leftIndex = -1;
    int selectedSide = 0;
    // The NowMs time of the last selection change; PaintCompare fades the outlines over the 150 ms
    // after it.
    double selectTime = 0;
    ImagePtr leftImage;
    ComPtr<ID2D1Bitmap> leftBitmap;
    uint32_t leftBitmapWidth = 0, leftBitmapHeight = 0;
    // Set once leftImage is the full compare decode; later previews are then ignored.
    bool leftIsFull = false;
    // Set when the full decode arrived but its upload failed, so PaintCompare stops asking for it
    // again.
    bool leftFullFailed = false;
};

// ExitCompare resets this record wholesale to its defaults.
CompareState g_compare;

bool ValidIndex(int index) { return index >= 0 && index < static_cast<int>(App().list.photos.size()); }

bool Decoded(const ImagePtr& image) { return image && image->ok; }

// The bitmap and its size are cleared first, so any early return leaves leftBitmap empty with a
// zero size; CompareOnImageReady tests leftBitmap afterwards to detect a failed upload.
void UploadCompareLeftBitmap() {
    CompareState& c = g_compare;
    c.leftBitmap.Reset();
    c.leftBitmapWidth = c.leftBitmapHeight = 0;
    ID2D1DeviceContext* context = App().deviceContext.Get();
    if (!Decoded(c.leftImage) || !context || c.leftImage->width == 0 || c.leftImage->height == 0) return;
    const Image& image = *c.leftImage;
    ComPtr<ID2D1Bitmap1> bitmap;
    if (FAILED(CreateImageBitmap(context, image, bitmap))) return;
    c.leftBitmap = bitmap;
    c.leftBitmapWidth = image.width;
    c.leftBitmapHeight = image.height;
}

// The right pane can hand its picture over: shown, not a placeholder, decoded.
bool RightPaneUsable() {
    const AppState& app = App();
    // shownIndex must equal the current index, so the bitmap handed over belongs to the photo
    // being pinned and not to a stale one still on screen.
    return app.shown.bitmap && app.shown.shownIndex == app.list.current && !Viewer().placeholderShown &&
           Decoded(app.shown.image);
}

// The left pane takes the right pane's picture, or the preview of index.
void TakeLeftPicture(int index, bool fromRightPane) {
    CompareState& c = g_compare;
    AppState& app = App();
    if (fromRightPane) {
        c.leftImage = app.shown.image;
        c.leftIsFull = app.shown.shownIsFull;
        // Copying the ComPtr shares the right pane's bitmap, so no second upload is needed; its
        // size is copied with it.
        c.leftBitmap = app.shown.bitmap;
        c.leftBitmapWidth = app.shown.bitmapWidth;
        c.leftBitmapHeight = app.shown.bitmapHeight;
    } else {
        // A preview only, so leftIsFull stays false and a later full decode may still replace it.
        c.leftImage = app.decodePool.GetPreview(index);
        c.leftIsFull = false;
        UploadCompareLeftBitmap();
    }
}

void ExitCompare(bool goToLeft) {
    CompareState& c = g_compare;
    AppState& app = App();
    // Read before the reset below, which wipes both fields.
    const int left = c.leftIndex;
    const int side = c.selectedSide;
    c = CompareState{};
    app.decodePool.SetCompare(-1);
    app.view.fit = true;
    StopZoomAnimation();
    // The photo is opened only when leaving with the left pane selected, and only when it still
    // exists and is not already current.
    if (goToLeft && side == 0 && ValidIndex(left) && left != app.list.current) GoTo(left);
    InvalidateMain();
}

// Compare mode ends without navigating, since the left photo no longer exists.
void LeftPhotoGone() {
    ExitCompare(false);
    ShowToast(Tr(L"左边那张不在列表里了，已退出对比"));
}

// Re-finds the left photo after the list changed; false when it is gone (compare mode then ended).
bool FindLeftPhoto() {
    CompareState& c = g_compare;
    AppState& app = App();
    // For example, deleting a photo ahead of the left one leaves leftIndex 5 pointing at another
    // path, so the path lookup finds the left photo at 4 instead.
    if (!ValidIndex(c.leftIndex) || app.list.photos[c.leftIndex].path != c.leftPath) {
        const int found = IndexOfPath(app.list.photos, c.leftPath);
        if (found < 0) {
            LeftPhotoGone();
            return false;
        }
        c.leftIndex = found;
    }
    // The decode pool gets the possibly new index on every successful call.
    app.decodePool.SetCompare(c.leftIndex);
    return true;
}

void DrawPaneOutline(const PaneRect& pane, float opacity) {
    // Near-invisible outlines are skipped; the 1 dp inset keeps the 2 dp stroke inside the pane.
    if (opacity <= 0.01f) return;
    UiSurface s = CurrentUiSurface();
    if (!s.target || !s.uiBrush) return;
    const float inset = Dp(1);
    s.uiBrush->SetColor(White(0.75f * opacity));
    s.target->DrawRectangle(D2D1::RectF(static_cast<float>(pane.left) + inset, static_cast<float>(pane.top) + inset,
                                        static_cast<float>(pane.right) - inset,
                                        static_cast<float>(pane.bottom) - inset),
                            s.uiBrush, Dp(2));
}

// The pill's width is the text width plus 32 dp of padding plus a 98 dp star area, capped at the
// pane width minus 24 dp; for example, 200 dp of text with a rating of 3 gives min(paneWidth - 24,
// 330).
void DrawComparePaneCaption(const PaneRect& pane, const wchar_t* caption, int index, float opacity,
                            float filmstripHeight) {
    const AppState& app = App();
    if (!ValidIndex(index)) return;
    const PhotoEntry& entry = app.list.photos[index];
    std::wstring text = std::wstring(Tr(caption)) + L"  " + FileNameOf(entry.path);
    if (entry.rating < 0) text += std::wstring(L"  ") + Tr(L"已拒绝");
    if (TheCatalog().IsFavorite(entry.path)) text += L"  \u2764";
    const float stars = entry.rating > 0 ? Dp(98) : 0;
    const float paneWidth = static_cast<float>(pane.right - pane.left);
    const float width = std::min(paneWidth - Dp(24), MeasureSlotTextWidth(text, 2) + Dp(32) + stars);
    const float centre = static_cast<float>(pane.left + pane.right) / 2;
    // The pill sits 50 dp above the filmstrip band and is 34 dp tall.
    const float top = static_cast<float>(pane.bottom) - filmstripHeight - Dp(50);
    const D2D1_RECT_F pill = D2D1::RectF(centre - width / 2, top, centre + width / 2, top + Dp(34));
    DrawPanel(pill, Dp(10), opacity);
    // The text rectangle stops short of the star area on the right.
    DrawTextInRect(text, 2, D2D1::RectF(pill.left + Dp(16), pill.top, pill.right - Dp(16) - stars, pill.bottom),
                   opacity, White(1));
    if (entry.rating > 0) {
        const float cy = (pill.top + pill.bottom) / 2 + Dp(0.7f);
        for (int k = 0; k < 5; ++k) {
            // Star centres run from pill.right - 98 dp for the first to pill.right - 26 dp for the
            // fifth, 18 dp apart.
            const float cx = pill.right - Dp(16) - Dp(90) + Dp(18.0f * k + 8);
            // Stars up to the rating are filled; the rest are drawn hollow at 45% of the opacity.
            const bool filled = k < entry.rating;
            DrawStar(cx, cy, Dp(6.5f), D2D1::ColorF(1.0f, 0.82f, 0.3f, filled ? opacity : 0.45f * opacity), filled);
        }
    }
}

}  // namespace

bool IsCompareActive() { return g_compare.active; }
int CompareSelectedSide() { return g_compare.selectedSide; }

int CompareLeftIndex() {
    const CompareState& c = g_compare;
    // Returns -1 when compare mode is off or the stored index falls outside the list.
    return c.active && ValidIndex(c.leftIndex) ? c.leftIndex : -1;
}

int CompareTargetIndex() {
    const CompareState& c = g_compare;
    // When the left index has fallen outside the list, the current photo is used even with the
    // left pane selected.
    if (c.active && c.selectedSide == 0 && ValidIndex(c.leftIndex)) return c.leftIndex;
    return App().list.current;
}

void SelectSide(bool right) {
    CompareState& c = g_compare;
    const int side = right ? 1 : 0;
    // Ignored when inactive or already selected, so the outline fade restarts only on a real
    // change; the animation timer drives that fade in PaintCompare.
    if (!c.active || c.selectedSide == side) return;
    c.selectedSide = side;
    c.selectTime = NowMs();
    StartAnimationTimer();
    UpdateWindowTitle();
    InvalidateMain();
}

void ToggleCompare() {
    CompareState& c = g_compare;
    AppState& app = App();
    if (c.active) {
        ExitCompare(true);
        ShowToast(Tr(L"已退出对比"));
        return;
    }
    // At least two photos and a valid current index are needed.
    if (app.list.photos.size() < 2 || !ValidIndex(app.list.current)) {
        ShowToast(Tr(L"只有一张照片，没法对比"));
        return;
    }
    StopSlideshow();
    c.active = true;
    c.leftIndex = app.list.current;
    c.leftPath = app.list.photos[app.list.current].path;
    // Compare mode starts with the right pane, the one about to receive the neighbour, selected.
    c.selectedSide = 1;
    c.leftIsFull = c.leftFullFailed = false;
    // RightPaneUsable is evaluated before GoTo, while the right pane still shows the photo being
    // pinned.
    TakeLeftPicture(app.list.current, RightPaneUsable());
    app.decodePool.SetCompare(app.list.current);
    if (!app.view.fit) ClampPan();  // the view just became half as wide
    // The right pane moves to the next photo, or to the previous one when the current photo is
    // last; with 3 photos and the current at 2, the left pins 2 and the right goes to 1.
    GoTo(ValidIndex(app.list.current + 1) ? app.list.current + 1 : app.list.current - 1);
    ShowToast(Tr(L"对比：左边固定，←→ 换右边，点一下选中一边，C 退出"));
}

void LeaveCompareIfActive() {
    // Leaves without opening the left photo, whichever pane is selected.
    if (g_compare.active) ExitCompare(false);
}

void CompareCheckList() {
    if (g_compare.active) FindLeftPhoto();
}

// The current photo replaces the left one, which is dropped, and the right pane advances; the
// selected side is unchanged. Nothing happens when the current photo already is the left one.
void CompareRightToLeft() {
    CompareState& c = g_compare;
    AppState& app = App();
    if (!c.active || !ValidIndex(app.list.current) || app.list.current == c.leftIndex) return;
    c.leftIndex = app.list.current;
    c.leftPath = app.list.photos[app.list.current].path;
    c.leftFullFailed = false;
    TakeLeftPicture(app.list.current, RightPaneUsable());
    app.decodePool.SetCompare(app.list.current);
    const int current = app.list.current;
    // Next falls back to the previous photo at the list's end; with 4 photos and the current at 3,
    // the right pane moves to 2.
    const int next = current + 1 < static_cast<int>(app.list.photos.size()) ? current + 1 : current - 1;
    if (ValidIndex(next) && next != app.list.current) GoTo(next);
    ShowToast(Tr(L"右边这张换到了左边"));
}

// The current photo is pinned left and the old left photo becomes current, so the two trade panes.
void CompareSwapSides() {
    CompareState& c = g_compare;
    AppState& app = App();
    if (!c.active || !ValidIndex(app.list.current) || app.list.current == c.leftIndex) return;
    const int oldLeft = c.leftIndex;
    c.leftIndex = app.list.current;
    c.leftPath = app.list.photos[app.list.current].path;
    c.leftFullFailed = false;
    TakeLeftPicture(app.list.current, RightPaneUsable());
    app.decodePool.SetCompare(c.leftIndex);
    if (ValidIndex(oldLeft)) GoTo(oldLeft);
    c.selectedSide = 1 - c.selectedSide;  // the selection follows its photo
    // Restarts the outline fade, since the highlight has moved to the other pane.
    c.selectTime = NowMs();
    ShowToast(Tr(L"左右已互换"));
}

void CompareOnImageReady(int index, DecodedKind kind) {
    CompareState& c = g_compare;
    AppState& app = App();
    // Only decodes of the pinned left photo matter here.
    if (!c.active || index != c.leftIndex) return;
    if (kind == DecodedKind::Compare) {
        // Without a device context the full decode is not taken over, because it could not be
        // uploaded.
        if (app.deviceContext) {
            ImagePtr full = app.decodePool.GetCompare();
            if (Decoded(full)) {
                // The previous picture is kept so a failed upload can be rolled back to it.
                ImagePtr previous = c.leftImage;
                c.leftImage = full;
                UploadCompareLeftBitmap();
                if (c.leftBitmap) {
                    c.leftIsFull = true;
                } else {
                    c.leftImage = previous;
                    UploadCompareLeftBitmap();
                    c.leftFullFailed = true;
                }
            }
            InvalidateMain();
        }
        RequestSharpIfZoomed();
        return;
    }
    // Once the full decode is shown, previews are ignored.
    if (c.leftIsFull) return;
    ImagePtr preview = app.decodePool.GetPreview(index);
    if (!Decoded(preview)) return;
    // A preview replaces the left picture only when that picture is missing, undecoded, flagged
    // needsSharp, or narrower than the preview.
    if (!c.leftImage || !c.leftImage->ok || c.leftImage->needsSharp || c.leftImage->width < preview->width) {
        c.leftImage = preview;
        UploadCompareLeftBitmap();
        InvalidateMain();
    }
}

// Only the GPU bitmap is dropped; leftImage stays, and PaintCompare uploads it again on the next
// paint.
void ReleaseCompareLeftBitmap() {
    g_compare.leftBitmap.Reset();
    g_compare.leftBitmapWidth = g_compare.leftBitmapHeight = 0;
}

void PaintCompare(float width, float height, float filmstripHeight) {
    CompareState& c = g_compare;
    AppState& app = App();
    if (!c.active) return;
    // FindLeftPhoto may end compare mode, in which case nothing is drawn.
    if (!FindLeftPhoto()) return;
    // Re-creates the bitmap after ReleaseCompareLeftBitmap or a failed upload.
    if (c.leftImage && !c.leftBitmap) UploadCompareLeftBitmap();
    UiSurface surface = CurrentUiSurface();
    ID2D1DeviceContext* context = app.deviceContext.Get();
    const ComparePanes panes = ComparePaneGeometry(width, height, Dp(2));
    const double p = panes.paneWidth;

    // n is the photo's full width; f is the height derived from the bitmap's shape, so both
    // describe the same aspect ratio. For example, fullWidth 6000 with a 1500 x 1000 bitmap gives
    // f = 4000. Without a bitmap size, fullHeight is used.
    const double n = c.leftImage ? c.leftImage->fullWidth : 0;
    const double f = !c.leftImage ? 0
                     : c.leftBitmapWidth > 0 ? n * c.leftBitmapHeight / c.leftBitmapWidth
                                             : c.leftImage->fullHeight;
    if (context && c.leftBitmap && n > 0 && f > 0) {
        RelativeView view;
        double w = 0, h = 0;
        // The right pane's view is expressed as its centre over the displayed size and its zoom
        // over the fit scale; when the displayed size is unknown, the defaults centre the photo at
        // fit.
        if (DisplayedImageSize(w, h) && w > 0 && h > 0) {
            const ViewTransform t = AnimatedViewTransform();
            view = {t.centerX / w, t.centerY / h, t.zoom / FitScale()};
        }
        const LeftPanePlacement place = CompareLeftPlacement(n, f, p, height, view);
        // Screen pixels per bitmap pixel: below 0.8 uses cubic filtering unless reduced motion is
        // on, up to 4 uses linear, and beyond that nearest neighbour. For example, a 1500-wide
        // bitmap drawn 3000 wide gives 2, which is linear.
        const double ratio = place.width / c.leftBitmapWidth;
        const D2D1_INTERPOLATION_MODE mode = ratio < 0.8 && !Viewer().reducedMotion
                                                 ? D2D1_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC
                                             : ratio <= 4 ? D2D1_INTERPOLATION_MODE_LINEAR
                                                          : D2D1_INTERPOLATION_MODE_NEAREST_NEIGHBOR;
        // Clipped to the left pane, so a zoomed photo cannot spill into the gap or the right pane.
        context->PushAxisAlignedClip(D2D1::RectF(0, 0, static_cast<float>(p), height), D2D1_ANTIALIAS_MODE_ALIASED);
        context->DrawBitmap(c.leftBitmap.Get(),
                            D2D1::RectF(static_cast<float>(place.left), static_cast<float>(place.top),
                                        static_cast<float>(place.left + place.width),
                                        static_cast<float>(place.top + place.height)),
                            1.0f, mode, nullptr, nullptr);
        context->PopAxisAlignedClip();
        // place.scale counts screen pixels per full-resolution pixel. Once it exceeds the bitmap's
        // own share of that resolution by more than 1%, the preview is being enlarged. For
        // example, n = 6000 with a 1500-wide bitmap gives 0.25, so a scale of 0.3 asks for the
        // full decode. A decode already held is announced through WM_DECODED so that
        // CompareOnImageReady takes it over; when none is held, one is requested.
        if (!c.leftIsFull && !c.leftFullFailed && place.scale > c.leftBitmapWidth / n * 1.01) {
            ImagePtr full = app.decodePool.GetCompare();
            if (Decoded(full)) PostMessageW(app.hwnd, WM_DECODED, static_cast<WPARAM>(c.leftIndex),
                                            DecodedKindParam(DecodedKind::Compare));
            else if (!full) app.decodePool.RequestCompare();
        }
    }
    if (surface.target && surface.uiBrush) {
        // The gap between the panes is filled black.
        surface.uiBrush->SetColor(D2D1::ColorF(0, 0, 0, 1));
        surface.target->FillRectangle(D2D1::RectF(static_cast<float>(panes.gap.left), 0,
                                                  static_cast<float>(panes.gap.right), height),
                                      surface.uiBrush);
    }
    // The fade runs over 150 ms from selectTime, and reduced motion jumps to its end. The new
    // pane's outline fades in as the old one fades out, and the timer keeps running until the fade
    // completes.
    const double s = Viewer().reducedMotion ? 1.0 : std::clamp((NowMs() - c.selectTime) / 150.0, 0.0, 1.0);
    const float e = static_cast<float>(EaseInOutCubic(s));
    DrawPaneOutline(c.selectedSide == 0 ? panes.left : panes.right, e);
    DrawPaneOutline(c.selectedSide == 0 ? panes.right : panes.left, 1 - e);
    if (s < 1) StartAnimationTimer();

    // The captions fade with the chrome's eased alpha and are skipped when the HUD text format is
    // missing.
    const float a = static_cast<float>(EaseInOutCubic(app.animation.chromeAlpha));
    if (a > 0.01f && app.hudTextFormat) {
        DrawComparePaneCaption(panes.left, L"已选", c.leftIndex, a, filmstripHeight);
        DrawComparePaneCaption(panes.right, L"候选", app.list.current, a, filmstripHeight);
    }
}
