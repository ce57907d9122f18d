// One photo's non-destructive edit as a plain value: slider values, switched-off
// sections, a built-in preset or a 3D LUT, geometry, four tone curves and local
// gradient masks. The default recipe changes nothing. Recipes are copied,
// compared and stored by value everywhere; nothing in them points elsewhere.
#pragma once

#include <array>
#include <string>
#include <vector>

constexpr int kSliderCount = 35;
constexpr int kSectionCount = 10;
constexpr int kCurveCount = 4;        // master (RGB), red, green, blue
constexpr int kMaxCurvePoints = 16;
constexpr size_t kMaxMasksRead = 32;  // masks read from text; later ones are dropped

// A tone curve: control points in 0..1. The identity is (0, 0), (1, 1); slots
// beyond count are zero in a default curve and carry no meaning.
struct ToneCurve {
    int count = 2;
    std::array<float, kMaxCurvePoints> x{0.0f, 1.0f};
    std::array<float, kMaxCurvePoints> y{0.0f, 1.0f};

    // Inserts a point into a normalised curve; false (curve unchanged) when it
    // is full, the point lies at either end or within 0.02 of a neighbour.
    bool AddPoint(float px, float py);
    // Any point list into the normalised form: 2 to 16 finite points in 0..1,
    // x ascending at least 0.01 apart, starting at x 0 and ending at x 1.
    void Normalize();
    // The Fritsch-Carlson tangent at each point; needs count >= 2.
    void Slopes(float* tangents) const;
    // The monotone cubic Hermite value at x with tangents from Slopes.
    float Interpolate(const float* tangents, float at) const;
    float Eval(float at) const;
    // n values at evenly spaced inputs from 0 to 1.
    void Sample(float* table, int n) const;
    // Every point within 0.002 of the diagonal, whatever their number.
    bool IsIdentity() const;
};

// Sets n curves to the identity curve.
void InitToneCurves(ToneCurve* curves, int n);

// A local gradient adjustment. kind 0 is an empty slot (never written, rendered
// or counted), 1 linear (start x, start y, end x, end y, two unused values),
// 2 radial (centre x, centre y, radius x, radius y, angle in degrees, feather).
// Amounts: exposure, contrast, highlights, shadows, temperature, tint,
// saturation in -1..1, sharpen in 0..1.
struct LocalMask {
    int kind = 0;
    std::array<float, 6> geom{};
    bool invert = false;
    std::array<float, 8> amount{};

    bool SameAs(const LocalMask& other) const;

    // The mask's weight, 0..1, at (u, v) given as fractions of an image of
    // width x height pixels (0 left and top, 1 right and bottom).
    static float WeightAt(const LocalMask& mask, float width, float height, float u, float v);
};

struct Recipe {
    std::array<float, kSliderCount> sliders{};   // row i of the slider table
    std::array<bool, kSectionCount> sectionOff{};  // row i of the section table
    int filter = 0;       // built-in preset row, 0 none
    std::wstring lut;     // ".cube" file name in the luts folder; empty = none
    float lutamt = 1.0f;  // LUT strength 0..1
    int rot = 0;          // quarter turns counter-clockwise, 0..3
    bool flip = false;    // mirror left to right, before the turns
    float straight = 0.0f;  // degrees, -45..45, positive turns clockwise
    std::array<float, 4> crop{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height of the turned photo
    int aspect = 0;       // crop tool preset: 0 free, 1 photo, 2 square, 3 16:9, 4 4:3, 5 3:2
    bool portrait = false;  // the preset's ratio applied upright
    std::array<ToneCurve, kCurveCount> curves{};
    std::vector<LocalMask> masks;

    Recipe() = default;
    Recipe(const Recipe&) = default;
    Recipe& operator=(const Recipe&) = default;
    // A move takes the LUT name and the masks and leaves the source with none;
    // every other field is copied.
    Recipe(Recipe&& other) noexcept;
    Recipe& operator=(Recipe&& other) noexcept;

    // Equal within the tolerances the panel and the stores work with.
    bool SameAs(const Recipe& other) const;
    // Changes nothing: section switches, lutamt and the aspect choice alone
    // do not count.
    bool IsIdentity() const;

    // Quarter turns, flip, straightening or a crop smaller than the photo.
    bool HasGeometry() const;
    // Back to no turn, flip, straightening, crop or aspect choice; nothing else changes.
    void ResetGeometry();
};
