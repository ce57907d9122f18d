// Compare mode's geometry as plain values: the two panes and the gap, and how
// the left photo follows the right pane's zoom and relative position.
#pragma once

struct PaneRect {
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct ComparePanes {
    double paneWidth = 1;  // max((width - gap) / 2, 1)
    PaneRect left, right, gap;
};
ComparePanes ComparePaneGeometry(double clientWidth, double clientHeight, double gap);

// What the right pane shows, relative to its photo: the view centre as a
// fraction of the displayed size (u, t) and the zoom over its fit scale (v).
struct RelativeView {
    double u = 0.5, t = 0.5, v = 1.0;
};

struct LeftPanePlacement {
    double scale = 0;  // screen pixels per photo pixel, never below the left photo's fit
    double left = 0, top = 0, width = 0, height = 0;
};
// The left photo of n x f (displayed pixels) in a pane of p x h showing the same
// relative detail as the right pane; an axis that fits is centred.
LeftPanePlacement CompareLeftPlacement(double n, double f, double p, double h, const RelativeView& view);

// The side under a client x: 0 left of half the width, else 1.
inline int CompareSideAt(double x, double clientWidth) { return x < clientWidth / 2 ? 0 : 1; }
