// What the local tab lays over the preview: the selected mask's red weight
// tint, its lines or ellipses, its handles, and a marker for every other mask
// that selects it when pressed.
#include <windows.h>
#include <d2d1_1.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/draw.h"
#include "edit/panel/edit_session.h"
#include "edit/panel/edit_tools.h"
#include "edit/panel/mask_geometry.h"
#include "edit/panel/mask_tool.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr double kTintBlueGreen = 0.18;  // the tint is (1, 0.18, 0.18)

D2D1_POINT_2F ToScreen(const Matrix3x2& t, double width, double height, float u, float v) {
    D2D1_POINT_2F p{};
    MapPoint(t, static_cast<float>(u * width), static_cast<float>(v * height), p.x, p.y);
    return p;
}

// Copies the fields in the same order; the translation is dx, dy in both types.
D2D1_MATRIX_3X2_F ToD2D(const Matrix3x2& m) { return D2D1::Matrix3x2F(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy); }

void FillDisc(const UiSurface& ui, D2D1_POINT_2F c, float radius, const D2D1_COLOR_F& color) {
    ui.uiBrush->SetColor(color);
    ui.target->FillEllipse(D2D1::Ellipse(c, radius, radius), ui.uiBrush);
}

// A dark disc 1.5 dp larger and 0.8 dp lower as a shadow, the white disc over it, and for the move
// handle a blue centre 2 dp smaller.
void DrawMaskHandle(const UiSurface& ui, D2D1_POINT_2F p, float radius, bool isMove, float o) {
    FillDisc(ui, D2D1::Point2F(p.x, p.y + Dp(0.8f)), radius + Dp(1.5f), D2D1::ColorF(0, 0, 0, 0.45f * o));
    FillDisc(ui, p, radius, White(o));
    if (isMove) FillDisc(ui, p, radius - Dp(2), D2D1::ColorF(0.04f, 0.52f, 1.0f, o));
}

// The tint bitmap for the mask, rebuilt only when its shape, the tint size
// or the device changed.
ID2D1Bitmap* MaskTintBitmap(EditSession& s, const UiSurface& ui, const LocalMask& mask, double width,
                            double height) {
    const MaskBitmapSize size = MaskTintSize(width, height);
    const std::wstring key = MaskTintKey(mask, size, ui.deviceGeneration);
    // The cached bitmap is reused while the key matches; amount changes alone do not rebuild it.
    if (s.maskTint && key == s.maskTintKey) return s.maskTint.Get();
    // Cleared first, so a failed creation below leaves no bitmap that an old key could match.
    s.maskTint.Reset();
    s.maskTintKey.clear();
    // The weight (the same byte in every channel) becomes the tint's red,
    // premultiplied: the bitmap is drawn as it is, with the tint's opacity,
    // since an opacity mask is not drawn by every Direct2D (Wine draws none).
    std::vector<uint8_t> pixels = MaskWeightPixels(mask, static_cast<float>(width), static_cast<float>(height), size);
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        // For a weight of 200, blue and green become lround(36.0) = 36, giving premultiplied (1,
        // 0.18, 0.18) at alpha 200/255.
        const uint8_t blueGreen = static_cast<uint8_t>(std::lround(pixels[i] * kTintBlueGreen));
        pixels[i] = pixels[i + 1] = blueGreen;  // B, G; R and A keep the weight
    }
    const D2D1_BITMAP_PROPERTIES props =
        D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
    // The row stride is four bytes per pixel and the bitmap is at 96 DPI, so one bitmap pixel is
    // one unit before the transform set below.
    if (FAILED(ui.target->CreateBitmap(D2D1::SizeU(size.width, size.height), pixels.data(), size.width * 4, props,
                                       s.maskTint.ReleaseAndGetAddressOf()))) {
        s.maskTint.Reset();
        return nullptr;
    }
    s.maskTintKey = key;
    return s.maskTint.Get();
}

void DrawMaskWeightTint(EditSession& s, const UiSurface& ui, const LocalMask& mask, const Matrix3x2& t,
                        double width, double height, float o) {
    ID2D1Bitmap* tint = MaskTintBitmap(s, ui, mask, width, height);
    if (!tint) return;
    const MaskBitmapSize size = MaskTintSize(width, height);
    Matrix3x2 toSource;
    // Tint pixels to source pixels: 4000×3000 with a 256×192 tint scales by 15.625 on both axes.
    toSource.m11 = static_cast<float>(width / size.width);
    toSource.m22 = static_cast<float>(height / size.height);
    D2D1_MATRIX_3X2_F saved{};
    ui.target->GetTransform(&saved);
    // Pushed while the saved transform still applies, so the clip is the preview rect in the
    // surface's own space; the tint's transform is set only afterwards and restored before the
    // pop.
    ui.target->PushAxisAlignedClip(s.previewRect, D2D1_ANTIALIAS_MODE_ALIASED);
    ui.target->SetTransform(ToD2D(Multiply(toSource, t)) * saved);
    const D2D1_RECT_F area = D2D1::RectF(0, 0, static_cast<float>(size.width), static_cast<float>(size.height));
    ui.target->DrawBitmap(tint, area, 0.45f * o, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, area);
    ui.target->SetTransform(saved);
    ui.target->PopAxisAlignedClip();
}

void StrokeLine(const UiSurface& ui, D2D1_POINT_2F a, D2D1_POINT_2F b, float width, const D2D1_COLOR_F& color) {
    ui.uiBrush->SetColor(color);
    ui.target->DrawLine(a, b, ui.uiBrush, width);
}

void DrawLinearLines(const UiSurface& ui, D2D1_POINT_2F start, D2D1_POINT_2F end, float o) {
    // The length is floored at 1 so a line whose end sits on its start gives zero-length lines
    // rather than a division by zero.
    const float dx = end.x - start.x, dy = end.y - start.y;
    const float length = std::max(std::hypot(dx, dy), 1.0f);
    // Long enough to cross the whole preview whatever the angle.
    const float nx = -dy / length * 4000, ny = dx / length * 4000;
    struct Line {
        D2D1_POINT_2F at;
        float k, w;
    };
    // Three lines across the gradient, at the start, the midpoint and the end; the midpoint's is
    // fainter and thinner. Each gets a dark copy 1 dp lower and 1 dp wider.
    const Line lines[] = {{start, 0.9f, 1.5f}, {D2D1::Point2F(start.x + dx / 2, start.y + dy / 2), 0.5f, 1.0f},
                          {end, 0.9f, 1.5f}};
    for (const Line& line : lines) {
        const D2D1_POINT_2F a{line.at.x - nx, line.at.y - ny}, b{line.at.x + nx, line.at.y + ny};
        StrokeLine(ui, D2D1::Point2F(a.x, a.y + Dp(1)), D2D1::Point2F(b.x, b.y + Dp(1)), Dp(line.w + 1),
                   D2D1::ColorF(0, 0, 0, 0.35f * line.k * o));
        StrokeLine(ui, a, b, Dp(line.w), White(line.k * o));
    }
}

ComPtr<ID2D1PathGeometry> EllipsePath(const UiSurface& ui, const LocalMask& mask, const Matrix3x2& t, double width,
                                      double height, double scale) {
    ComPtr<ID2D1Factory> factory;
    ui.target->GetFactory(factory.GetAddressOf());
    ComPtr<ID2D1PathGeometry> path;
    ComPtr<ID2D1GeometrySink> sink;
    if (!factory || FAILED(factory->CreatePathGeometry(path.GetAddressOf())) || FAILED(path->Open(sink.GetAddressOf())))
        return nullptr;
    // 73 points over a full turn, the last on the first, drawn as a closed hollow figure.
    for (int j = 0; j <= 72; ++j) {
        float u = 0, v = 0;
        MaskEllipsePoint(mask, width, height, j * 2 * std::numbers::pi / 72, scale, u, v);
        const D2D1_POINT_2F p = ToScreen(t, width, height, u, v);
        if (j == 0) sink->BeginFigure(p, D2D1_FIGURE_BEGIN_HOLLOW);
        else sink->AddLine(p);
    }
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
    if (FAILED(sink->Close())) return nullptr;
    return path;
}

void DrawEllipses(const UiSurface& ui, const LocalMask& mask, const Matrix3x2& t, double width, double height,
                  float o) {
    struct Ring {
        double scale;
        float opacity, w;
    };
    // The outer ring at the full radii and a fainter one at radii scaled by 1 − feather, never
    // below 0.02; a feather of 0.5 draws it at half size.
    const Ring rings[] = {{1.0, 0.9f, 1.5f}, {std::max(1.0 - mask.geom[5], 0.02), 0.45f, 1.0f}};
    for (const Ring& ring : rings) {
        ComPtr<ID2D1PathGeometry> path = EllipsePath(ui, mask, t, width, height, ring.scale);
        if (!path) continue;
        // A dark 2.5 dp stroke under each white stroke keeps the ring visible on light photos.
        ui.uiBrush->SetColor(D2D1::ColorF(0, 0, 0, 0.35f * o));
        ui.target->DrawGeometry(path.Get(), ui.uiBrush, Dp(2.5f));
        ui.uiBrush->SetColor(White(ring.opacity * o));
        ui.target->DrawGeometry(path.Get(), ui.uiBrush, Dp(ring.w));
    }
}

}  // namespace

void DrawMaskOverlays(float o) {
    EditSession& s = TheEditSession();
    const UiSurface ui = CurrentUiSurface();
    Matrix3x2 t;
    double width = 0, height = 0;
    if (!ui.target || !ui.uiBrush || !MaskScreenTransform(t) || !MaskSourceSize(width, height)) return;
    const int count = static_cast<int>(s.working.masks.size());
    // Pulls the selection back into range when masks were removed; with no masks it becomes −1 and
    // nothing is drawn as selected.
    s.selectedMask = std::min(s.selectedMask, count - 1);
    if (s.selectedMask >= 0) {
        const LocalMask& mask = s.working.masks[s.selectedMask];
        // A drag of this mask shows the tint even when the mask already has amounts.
        const bool dragged = s.dragCode == kDragMasks + s.selectedMask;
        if (MaskTintShown(mask, dragged)) DrawMaskWeightTint(s, ui, mask, t, width, height, o);
        ui.target->PushAxisAlignedClip(s.previewRect, D2D1_ANTIALIAS_MODE_ALIASED);
        if (mask.kind == 1) {
            DrawLinearLines(ui, ToScreen(t, width, height, mask.geom[0], mask.geom[1]),
                            ToScreen(t, width, height, mask.geom[2], mask.geom[3]), o);
        } else if (mask.kind == 2) {
            DrawEllipses(ui, mask, t, width, height, o);
        }
        // The handles are drawn after the clip is popped, so handles outside the preview remain
        // visible and grabbable.
        ui.target->PopAxisAlignedClip();
        const int move = MoveHandleId(mask);
        for (const MaskHandle& handle : MaskHandles(mask, t, width, height)) {
            DrawMaskHandle(ui, D2D1::Point2F(handle.x, handle.y), Dp(handle.id == move ? 7.0f : 5.0f),
                           handle.id == move, o);
        }
    }
    const float reach = Dp(10);
    // Unselected masks show only their move handle as a plain white disc, with a 10 dp hit region
    // whose code is kDragMasks plus the mask's index.
    for (int i = 0; i < count; ++i) {
        if (i == s.selectedMask) continue;
        const LocalMask& mask = s.working.masks[i];
        const int move = MoveHandleId(mask);
        for (const MaskHandle& handle : MaskHandles(mask, t, width, height)) {
            if (handle.id != move) continue;
            FillDisc(ui, D2D1::Point2F(handle.x, handle.y + Dp(0.8f)), Dp(6.5f), D2D1::ColorF(0, 0, 0, 0.45f * o));
            FillDisc(ui, D2D1::Point2F(handle.x, handle.y), Dp(5), White(o));
            RegisterHitRegion(kDragMasks + i,
                              D2D1::RectF(handle.x - reach, handle.y - reach, handle.x + reach, handle.y + reach),
                              false);
        }
    }
}
