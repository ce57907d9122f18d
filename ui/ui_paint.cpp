/*
 * Shape helpers that each fetch the current UI surface, recolour its one shared UI brush and draw
 * a single primitive, doing nothing when the target or brush is missing. ScopedClip pairs a push
 * and a pop of an aliased clip on the target that was current when it was made.
 */
#include "ui/ui_paint.h"

#include "ui/draw.h"

namespace {

// The surface's target with the UI brush set to the colour, or null.
ID2D1RenderTarget* Prepare(const D2D1_COLOR_F& color, ID2D1SolidColorBrush*& brush) {
    UiSurface s = CurrentUiSurface();
    if (!s.target || !s.uiBrush) return nullptr;
    // The brush is shared by every helper, so its colour is set again before each draw and no
    // colour carries over from one call to the next.
    s.uiBrush->SetColor(color);
    brush = s.uiBrush;
    return s.target;
}

}  // namespace

void FillRounded(const D2D1_RECT_F& rect, float radius, const D2D1_COLOR_F& color) {
    ID2D1SolidColorBrush* brush = nullptr;
    if (ID2D1RenderTarget* t = Prepare(color, brush)) t->FillRoundedRectangle({rect, radius, radius}, brush);
}

void StrokeRounded(const D2D1_RECT_F& rect, float radius, const D2D1_COLOR_F& color, float width) {
    ID2D1SolidColorBrush* brush = nullptr;
    if (ID2D1RenderTarget* t = Prepare(color, brush)) t->DrawRoundedRectangle({rect, radius, radius}, brush, width);
}

void FillRect(const D2D1_RECT_F& rect, const D2D1_COLOR_F& color) {
    ID2D1SolidColorBrush* brush = nullptr;
    if (ID2D1RenderTarget* t = Prepare(color, brush)) t->FillRectangle(rect, brush);
}

void StrokeLine(D2D1_POINT_2F from, D2D1_POINT_2F to, const D2D1_COLOR_F& color, float width) {
    ID2D1SolidColorBrush* brush = nullptr;
    if (ID2D1RenderTarget* t = Prepare(color, brush)) t->DrawLine(from, to, brush, width);
}

void FillCircle(D2D1_POINT_2F centre, float radius, const D2D1_COLOR_F& color) {
    ID2D1SolidColorBrush* brush = nullptr;
    if (ID2D1RenderTarget* t = Prepare(color, brush)) t->FillEllipse(D2D1::Ellipse(centre, radius, radius), brush);
}

void StrokeCircle(D2D1_POINT_2F centre, float radius, const D2D1_COLOR_F& color, float width) {
    ID2D1SolidColorBrush* brush = nullptr;
    if (ID2D1RenderTarget* t = Prepare(color, brush))
        t->DrawEllipse(D2D1::Ellipse(centre, radius, radius), brush, width);
}

// The target is captured once, so the destructor pops from the same target it pushed on even if
// the current surface changes in between; nested clips end in reverse order because scopes nest.
ScopedClip::ScopedClip(const D2D1_RECT_F& rect) : target_(CurrentUiSurface().target) {
    if (target_) target_->PushAxisAlignedClip(rect, D2D1_ANTIALIAS_MODE_ALIASED);
}

ScopedClip::~ScopedClip() {
    if (target_) target_->PopAxisAlignedClip();
}
