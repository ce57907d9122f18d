#include "viewer/compare_layout.h"

#include <algorithm>

ComparePanes ComparePaneGeometry(double w, double h, double gap) {
    ComparePanes out;
    out.paneWidth = std::max((w - gap) * 0.5, 1.0);
    out.left = {0, 0, out.paneWidth, h};
    out.right = {w - out.paneWidth, 0, w, h};
    out.gap = {out.paneWidth, 0, out.right.left, h};
    return out;
}

namespace {

// The centre along one axis: the middle when the photo fits, else the right
// pane's relative centre kept inside the photo.
double CentreOnAxis(double rel, double size, double visible) {
    if (size <= visible) return size / 2;
    return std::clamp(rel * size, visible / 2, size - visible / 2);
}

}  // namespace

LeftPanePlacement CompareLeftPlacement(double n, double f, double p, double h, const RelativeView& view) {
    LeftPanePlacement out;
    if (!(n > 0) || !(f > 0) || !(p > 0) || !(h > 0)) return out;
    const double fit = std::min({p / n, h / f, 1.0});
    const double m = std::max(fit * view.v, fit);
    const double cx = CentreOnAxis(view.u, n, p / m);
    const double cy = CentreOnAxis(view.t, f, h / m);
    out.scale = m;
    out.left = p / 2 - cx * m;
    out.top = h / 2 - cy * m;
    out.width = m * n;
    out.height = m * f;
    return out;
}
