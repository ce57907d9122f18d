// Reading the edit panel off the screen of a running viewer: pixel access,
// area statistics, the panel's Done button and tab strip.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "tests/integration/qe_window.h"

inline int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }
inline uint32_t At(const ClientPixels& p, int x, int y) { return p.argb[static_cast<size_t>(y) * p.width + x]; }

// Mean luma, mean saturation (max - min of the channels) and the luma's
// standard deviation over a rectangle, every second pixel.
struct AreaStats {
    double luma = 0, chroma = 0, spread = 0;
};
AreaStats Stats(const ClientPixels& p, int left, int top, int right, int bottom);

// The leftmost column of the primary (blue) button on the edit bar's centre line, -1 none.
int DoneLeft(const ClientPixels& p);
// The panel is open: a uniform dark column right of the preview, and Done on the edit bar.
bool PanelOpen(const ClientPixels& p);
// The runs on the bar's centre line left of Done that differ from the bar: Revert, More, the tab strip.
std::vector<std::pair<int, int>> RunsLeftOf(const ClientPixels& p, int from);
