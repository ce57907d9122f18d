#pragma once
// The numbers of the lens, colour, blur and style stages of the effect graph,
// read straight from the recipe's sliders: pure functions the stages set as
// effect properties. Sizes that act over pixels grow with the photo
// (S = max(width, height) / 1600), so a reduced preview and the full-size
// export look alike.
#include <array>
#include <cstdint>
#include <vector>

struct Recipe;

// An amount within this of neutral leaves its stage out.
inline constexpr float kStageThreshold = 5e-4f;

// The slider of this text key, 0 when its section is switched off.
float StageAmount(const Recipe& recipe, const wchar_t* key);
// The slider as stored, whatever its section's switch (angles and the tint hue).
float StoredSlider(const Recipe& recipe, const wchar_t* key);

// Lens distortion of amount lensdist: the zoom s that keeps the frame's corners
// on the photo's corners (1 for barrel correction, which needs none).
double LensZoom(double a);
// The photo point an output point (x, y) of a width x height photo samples
// under lens distortion lensdist (-1..1): about the centre, through the zoom
// s, the radius scaled by 1 + k r² / R² with k = lensdist / 4 and R half the diagonal.
void LensSourcePoint(double width, double height, double lensdist, double x, double y, double& sourceX,
                     double& sourceY);
inline constexpr int kLensMapSide = 256;
inline constexpr uint32_t kLensMapPitch = kLensMapSide * 4 * sizeof(float);
// 256 x 256 entries of four floats, row by row: the displacement towards the
// sampled point over the diagonal, plus 0.5, in red (x) and green (y); alpha 1.
std::vector<float> BuildLensMap(float width, float height, float lensdist);

// Perspective: the 4 x 4 row-vector matrix that keeps the photo's centre in place.
bool HasPerspective(float persph, float perspv);
std::array<float, 16> PerspectiveMatrix(float width, float height, float persph, float perspv);

float GammaExponent(float gamma);  // 2^(-gamma), the same for red, green and blue
float HueAngle(float hue);         // degrees in 0..360
// The Tint effect's colour: white blended towards the pure colour of the hue.
std::array<float, 4> TintColor(float amount, float hueDegrees);

struct BlurStyleNumbers {
    float blurDeviation = 0;    // GaussianBlur
    float motionDeviation = 0;  // DirectionalBlur
    float embossHeight = 0;
    float edgeBlurRadius = 0;
    uint32_t posterLevels = 16;
};
BlurStyleNumbers BlurStyleNumbersFor(float width, float height, float blur, float motion, float poster);
