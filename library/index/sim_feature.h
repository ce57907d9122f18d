// A photo's look fingerprint for finding bursts and near-duplicates: aspect,
// 16 x 16 brightness, 4 x 4 colour and a sharpness number, and the distances
// that compare two of them. Pure computation, plain C++.
//
// Which steps run in 32-bit and which in 64-bit floats is part of the result:
// cached fingerprints and the thresholds must agree from run to run and from
// build to build, so every float step below keeps its stated width.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

struct Feature {
    bool valid = false;  // an invalid fingerprint never matches anything
    float aspect = 1.0f;  // width / height of the decoded photo
    std::array<uint8_t, 256> gray{};  // mean luma, 16 x 16 cells, row by row
    std::array<uint8_t, 48> color{};  // mean colour, 4 x 4 cells, blue, green, red per cell
    float sharpness = 0.0f;

    friend bool operator==(const Feature&, const Feature&) = default;
};

}  // namespace sim

// The thresholds of the comparison and the grouping; every caller uses these values.
struct SimParams {
    double maxGap = 120.0;  // seconds between neighbours of a burst
    int32_t lookBack = 4;  // earlier photos a newcomer is compared with
    float gray = 0.45f;
    float color = 0.12f;
    float combined = 0.52f;
    float rootScale = 1.15f;  // looser test against the first photo of a set
    float aspectTolerance = 0.03f;
    float duplicateGray = 0.08f;  // same-size files: nearly identical content
    float duplicateColor = 0.02f;
};

// From 32-bit BGRA pixels (alpha ignored). The default fingerprint when there are
// no pixels, a side is below 8, or a row stride cannot hold a row. The aspect is
// the override when that is above 0, else width / height.
sim::Feature ComputeFeatureFromPixels(const uint8_t* pixels, int32_t width, int32_t height, int64_t stride,
                                      float aspectOverride);

struct GrayStatsResult {
    double mean = 0;
    double spread = 0;  // standard deviation + 4, so never below 4
};
GrayStatsResult GrayStats(const std::array<uint8_t, 256>& gray);

// Mean difference of the two brightness patterns, each normalised by its own mean
// and spread: exposure or contrast alone leave it near 0.
float GrayDistance(const sim::Feature& a, const sim::Feature& b);
// Mean absolute colour byte difference, in 0..1.
float ColorDistance(const sim::Feature& a, const sim::Feature& b);
// Both valid, aspects within tolerance (a's over b's), and the distances within
// the thresholds widened by `scale`.
bool FeaturesAlike(const sim::Feature& a, const sim::Feature& b, const SimParams& p, float scale);
