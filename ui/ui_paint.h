// Small shape helpers shared by the card, the card menus and the shortcuts
// overlay: rounded fills and outlines, lines and circles in one straight colour,
// drawn through the UI brush on the current UI surface. Nothing is drawn when
// there is no surface.
#pragma once

#include <d2d1_1.h>

void FillRounded(const D2D1_RECT_F& rect, float radius, const D2D1_COLOR_F& color);
void StrokeRounded(const D2D1_RECT_F& rect, float radius, const D2D1_COLOR_F& color, float width);
void FillRect(const D2D1_RECT_F& rect, const D2D1_COLOR_F& color);
void StrokeLine(D2D1_POINT_2F from, D2D1_POINT_2F to, const D2D1_COLOR_F& color, float width);
void FillCircle(D2D1_POINT_2F centre, float radius, const D2D1_COLOR_F& color);
void StrokeCircle(D2D1_POINT_2F centre, float radius, const D2D1_COLOR_F& color, float width);
// Pushes an aliased axis-aligned clip for the scope. Layers are not used:
// some Direct2D implementations ignore their clip.
class ScopedClip {
public:
    explicit ScopedClip(const D2D1_RECT_F& rect);
    ~ScopedClip();
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

private:
    ID2D1RenderTarget* target_;
};
