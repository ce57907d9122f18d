// The window's render target and UI brush as the panel's painters use them:
// fills in one colour each. Valid for the current paint only.
#pragma once

#include <d2d1_1.h>

#include "ui/draw.h"

struct PanelPainter {
    ID2D1RenderTarget* target = nullptr;
    ID2D1SolidColorBrush* brush = nullptr;

    bool Ok() const { return target && brush; }
    void Fill(const D2D1_RECT_F& r, const D2D1_COLOR_F& c) const {
        brush->SetColor(c);
        target->FillRectangle(r, brush);
    }
    void FillRounded(const D2D1_RECT_F& r, float radius, const D2D1_COLOR_F& c) const {
        brush->SetColor(c);
        target->FillRoundedRectangle(D2D1::RoundedRect(r, radius, radius), brush);
    }
    void FillCircle(float x, float y, float radius, const D2D1_COLOR_F& c) const {
        brush->SetColor(c);
        target->FillEllipse(D2D1::Ellipse(D2D1::Point2F(x, y), radius, radius), brush);
    }
};

inline PanelPainter CurrentPanelPainter() {
    const UiSurface s = CurrentUiSurface();
    return PanelPainter{s.target, s.uiBrush};
}
