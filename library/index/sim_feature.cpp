/*
 * Turns a BGRA pixel buffer into a fingerprint and compares two fingerprints.
 * ComputeFeatureFromPixels builds one luma plane and then reads it twice: GridMeans averages it
 * into the 16 x 16 brightness grid, and Sharpness measures Laplacian energy. GridMeans is also run
 * once per colour channel, straight over the pixels, to fill the interleaved 4 x 4 colour grid.
 * FeaturesAlike rejects pairs whose aspects differ first, then checks GrayDistance and
 * ColorDistance against the thresholds, both alone and combined.
 */
#include "library/index/sim_feature.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The mean of each cell of an n x n grid over a plane of w x h values, where
// value(x, y) reads one sample; an empty cell gives 0.
template <int N, typename Value>
void GridMeans(int32_t w, int32_t h, Value value, uint8_t* out, int outStep) {
    for (int r = 0; r < N; ++r) {
        // Cell edges use 64-bit integer division, so the cell widths add up exactly to w; for
        // example, with w = 8 and N = 16, cell 0 spans columns 0..0 and is empty (mean 0), and
        // cell 1 spans column 0 only.
        const int64_t y0 = int64_t{h} * r / N, y1 = int64_t{h} * (r + 1) / N;
        for (int c = 0; c < N; ++c) {
            const int64_t x0 = int64_t{w} * c / N, x1 = int64_t{w} * (c + 1) / N;
            double sum = 0;
            for (int64_t y = y0; y < y1; ++y) {
                for (int64_t x = x0; x < x1; ++x) sum += value(x, y);
            }
            const int64_t count = (y1 - y0) * (x1 - x0);
            uint8_t mean = 0;
            // Adding 0.5 before the cast rounds to the nearest value; the clamp keeps the result
            // within a byte.
            if (count > 0) mean = static_cast<uint8_t>(std::clamp(sum / double(count) + 0.5, 0.0, 255.0));
            // outStep interleaves several grids in one array: with step 3 and a base offset k,
            // cell i of channel k lands at i*3 + k.
            out[(r * N + c) * outStep] = mean;
        }
    }
}

// Root of the mean of the strongest quarter of the 12 x 12 cells' Laplacian
// energies. The outer ring is never a centre, so every centre has its four
// neighbours inside the plane.
float Sharpness(const std::vector<float>& luma, int32_t w, int32_t h) {
    std::vector<double> energies;
    energies.reserve(144);
    // Keeping cells at least one sample away from every edge makes x-1, x+1, y-w and y+w valid;
    // for example, with h = 120, row 0 spans 1..9 and row 11 spans 110..118.
    auto start = [](int64_t side, int i) { return std::max<int64_t>(1, side * i / 12); };
    auto end = [](int64_t side, int i) { return std::min<int64_t>(side * (i + 1) / 12, side - 1); };
    for (int r = 0; r < 12; ++r) {
        const int64_t y0 = start(h, r), y1 = end(h, r);
        for (int c = 0; c < 12; ++c) {
            const int64_t x0 = start(w, c), x1 = end(w, c);
            // On small planes a clipped cell can be empty and is then left out instead of giving
            // 0.
            if (y1 <= y0 || x1 <= x0) continue;
            double sum = 0;
            for (int64_t y = y0; y < y1; ++y) {
                const float* row = luma.data() + y * w;
                for (int64_t x = x0; x < x1; ++x) {
                    const float lap = 4.0f * row[x] - row[x - 1] - row[x + 1] - row[x - w] - row[x + w];
                    sum += double(lap) * double(lap);
                }
            }
            energies.push_back(sum / double((y1 - y0) * (x1 - x0)));
        }
    }
    if (energies.empty()) return 0.0f;
    std::sort(energies.begin(), energies.end(), std::greater<double>());
    // The strongest quarter, at least one cell: with all 144 cells present, k = 36.
    const size_t k = std::min(energies.size(), std::max<size_t>(1, energies.size() / 4));
    double sum = 0;
    for (size_t i = 0; i < k; ++i) sum += energies[i];
    return static_cast<float>(std::sqrt(sum / double(k)));
}

}  // namespace

sim::Feature ComputeFeatureFromPixels(const uint8_t* pixels, int32_t width, int32_t height, int64_t stride,
                                      float aspectOverride) {
    sim::Feature f;
    // Returns the default fingerprint, with valid false, which FeaturesAlike never matches.
    if (!pixels || width < 8 || height < 8 || stride < int64_t{width} * 4) return f;
    f.valid = true;
    f.aspect = aspectOverride > 0 ? aspectOverride : float(width) / float(height);

    std::vector<float> luma(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = pixels + y * stride;
        float* out = luma.data() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x, p += 4) {
            // Bytes are in BGRA order, so p[2] is red and p[0] is blue.
            out[x] = float(p[1]) * 0.587f + float(p[0]) * 0.114f + float(p[2]) * 0.299f;
        }
    }
    GridMeans<16>(
        width, height, [&](int64_t x, int64_t y) { return double(luma[size_t(y) * size_t(width) + size_t(x)]); },
        f.gray.data(), 1);
    // Channels 0, 1, 2 are blue, green and red, each written with step 3 into its own slot of
    // every cell.
    for (int k = 0; k < 3; ++k) {
        GridMeans<4>(
            width, height, [&](int64_t x, int64_t y) { return double(pixels[y * stride + x * 4 + k]); },
            f.color.data() + k, 3);
    }
    f.sharpness = Sharpness(luma, width, height);
    return f;
}

GrayStatsResult GrayStats(const std::array<uint8_t, 256>& gray) {
    double sum = 0;
    for (uint8_t v : gray) sum += v;
    GrayStatsResult s;
    s.mean = sum / 256.0;
    double squares = 0;
    for (uint8_t v : gray) squares += (v - s.mean) * (v - s.mean);
    // The +4 keeps a flat pattern from dividing by zero: if every cell is 128, the mean is 128,
    // the spread is 4 and every normalised value is 0.
    s.spread = std::sqrt(squares / 256.0) + 4.0;
    return s;
}

float GrayDistance(const sim::Feature& a, const sim::Feature& b) {
    const GrayStatsResult sa = GrayStats(a.gray), sb = GrayStats(b.gray);
    double sum = 0;
    for (size_t i = 0; i < 256; ++i) {
        sum += std::fabs((a.gray[i] - sa.mean) / sa.spread - (b.gray[i] - sb.mean) / sb.spread);
    }
    return static_cast<float>(sum / 256.0);
}

float ColorDistance(const sim::Feature& a, const sim::Feature& b) {
    double sum = 0;
    for (size_t i = 0; i < 48; ++i) sum += std::abs(int(a.color[i]) - int(b.color[i]));
    // Dividing by 48 cells and by 255 maps the result to 0..1; if every byte differs by 255, the
    // result is 1.
    return static_cast<float>(sum / 48.0 / 255.0);
}

bool FeaturesAlike(const sim::Feature& a, const sim::Feature& b, const SimParams& p, float scale) {
    if (!a.valid || !b.valid) return false;
    // Written as "not within" so that a damaged aspect (0 or NaN from a cache
    // file) fails the test instead of slipping through a NaN comparison.
    const float aspectOff = std::fabs(a.aspect / b.aspect - 1.0f);
    // For example, aspects 1.5 and 1.52 give |1.5/1.52 - 1| ≈ 0.013, which is within the default
    // tolerance of 0.03.
    if (!(aspectOff <= p.aspectTolerance)) return false;
    const float g = GrayDistance(a, b), c = ColorDistance(a, b);
    // Colour counts twice in the combined test: with scale 1, g = 0.3 and c = 0.1 give 0.5 ≤ 0.52
    // and pass, while g = 0.3 and c = 0.12 give 0.54 and fail, although each distance is within
    // its own limit.
    return scale * p.gray >= g && scale * p.color >= c && scale * p.combined >= 2.0f * c + g;
}
