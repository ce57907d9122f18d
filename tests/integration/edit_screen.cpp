#include "tests/integration/edit_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

AreaStats Stats(const ClientPixels& p, int left, int top, int right, int bottom) {
    AreaStats s;
    double sum = 0, sum2 = 0, chroma = 0;
    int n = 0;
    for (int y = top; y < bottom; y += 2)
        for (int x = left; x < right; x += 2) {
            const uint32_t c = At(p, x, y);
            const int r = Channel(c, 16), g = Channel(c, 8), b = Channel(c, 0);
            const double l = 0.299 * r + 0.587 * g + 0.114 * b;
            sum += l;
            sum2 += l * l;
            chroma += std::max({r, g, b}) - std::min({r, g, b});
            ++n;
        }
    if (n == 0) return s;
    s.luma = sum / n;
    s.chroma = chroma / n;
    s.spread = std::sqrt(std::max(sum2 / n - s.luma * s.luma, 0.0));
    return s;
}

int DoneLeft(const ClientPixels& p) {
    const int y = 28;
    for (int x = p.width / 2; x < p.width; ++x) {
        const uint32_t c = At(p, x, y);
        if (Channel(c, 0) > 180 && Channel(c, 16) < 80) return x;
    }
    return -1;
}

bool PanelOpen(const ClientPixels& p) {
    const AreaStats s = Stats(p, p.width - 250, 200, p.width - 30, p.height - 30);
    return s.luma > 30 && s.luma < 60 && s.spread < 4 && DoneLeft(p) > 0;
}

std::vector<std::pair<int, int>> RunsLeftOf(const ClientPixels& p, int from) {
    std::vector<std::pair<int, int>> runs;
    const int bar = Channel(At(p, 5, 28), 16);
    int end = -1;
    for (int x = from - 1; x > 60; --x) {
        const bool differs = std::abs(Channel(At(p, x, 28), 16) - bar) > 6;
        if (differs && end < 0) end = x;
        if (!differs && end >= 0) {
            if (end - x > 8) runs.emplace_back(x + 1, end);
            end = -1;
        }
    }
    return runs;
}
