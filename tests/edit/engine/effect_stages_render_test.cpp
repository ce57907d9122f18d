// The lens, colour, mask, blur and style stages drawn by the software renderer:
// recipes built by the effect graph and realized to pixels, checked against what
// each stage is meant to do to a photo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "edit/engine/effect_graph.h"
#include "edit/engine/lens_style_numbers.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/software_effect_backend.h"
#include "tests/edit/engine/cpu_image_fixture.h"

namespace {

// Renders recipes of one photo through the graph on a software backend without a device.
class Renderer {
public:
    explicit Renderer(std::shared_ptr<CpuImage> photo) : photo_(std::move(photo)) {}
    CpuImage Render(const std::wstring& recipe) {
        EffectImageRef source;
        EXPECT_EQ(backend_.SourcePixels(photo_, &source), S_OK);
        EffectGraphResult result;
        const bool built = BuildEffectGraph(backend_, source, static_cast<float>(photo_->width),
                                            static_cast<float>(photo_->height), ParseRecipe(recipe), cache_, result, 0,
                                            true, true, 1);
        EXPECT_TRUE(built) << std::string(recipe.begin(), recipe.end());
        std::shared_ptr<const CpuImage> out;
        if (built) {
            EXPECT_EQ(backend_.RealizePixels(result.image, &out), S_OK);
        }
        return out ? *out : CpuImage{};
    }

private:
    std::shared_ptr<CpuImage> photo_;
    SoftwareEffectBackend backend_{nullptr};
    EffectCache cache_;
};

// Channel c (0 blue, 1 green, 2 red, 3 alpha) of pixel (x, y).
int At(const CpuImage& image, int x, int y, int c) { return image.bgra[(size_t(y) * image.width + x) * 4 + c]; }

// Red rises from left to right, green from top to bottom, blue fixed: every pixel tells where it came from.
std::shared_ptr<CpuImage> Ramps(int w, int h) {
    return MakeCpuImage(w, h, [w, h](int x, int y, uint8_t* p) {
        p[0] = 90;
        p[1] = static_cast<uint8_t>(std::lround(255.0 * y / (h - 1)));
        p[2] = static_cast<uint8_t>(std::lround(255.0 * x / (w - 1)));
        p[3] = 255;
    });
}

TEST(EffectStagesRendered, InvertInvertsAndHalfInvertIsEvenGrey) {
    auto photo = Ramps(64, 48);
    Renderer r(photo);
    CpuImage full = r.Render(L"invert=1");
    CpuImage half = r.Render(L"invert=0.5");
    ASSERT_EQ(full.width, 64);
    ASSERT_EQ(half.height, 48);
    for (int y = 0; y < 48; y += 3)
        for (int x = 0; x < 64; x += 3) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_NEAR(At(full, x, y, c), 255 - At(*photo, x, y, c), 1) << x << "," << y;
                ASSERT_NEAR(At(half, x, y, c), 127.5, 0.6) << x << "," << y;
            }
            ASSERT_EQ(At(full, x, y, 3), 255);
        }
}

TEST(EffectStagesRendered, MasksChangePixelsOnlyWhereTheyWeigh) {
    const int w = 200, h = 150;
    auto photo = MakeCpuImage(w, h, [](int x, int y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(60 + x / 2), p[1] = 128, p[2] = static_cast<uint8_t>(80 + y / 2), p[3] = 255;
    });
    // Darker at the top, fading out from 0.2 to 0.4 of the height; brighter and more saturated in a
    // circle at the lower right.
    const std::wstring linear = L"mask=lin,0.5,0.2,0.5,0.4,0,0,0,-1,0,0,0,0,0,0,0";
    const std::wstring radial = L"mask=rad,0.75,0.75,0.1,0.1333,0,0.5,0,1,0,0,0,0,0,0.5,0";
    Renderer r(photo);
    CpuImage out = r.Render(linear + L";" + radial);
    ASSERT_EQ(out.width, w);
    LocalMask lin, rad;
    ASSERT_TRUE(ParseMask(linear.substr(5), lin));
    ASSERT_TRUE(ParseMask(radial.substr(5), rad));
    // The weight within two pixels of (x, y): the bitmap is stretched with linear filtering.
    auto weightNear = [&](const LocalMask& m, int x, int y, float (*pick)(float, float)) {
        float v = LocalMask::WeightAt(m, w, h, (x + 0.5f) / w, (y + 0.5f) / h);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                v = pick(v, LocalMask::WeightAt(m, w, h, (x + dx + 0.5f) / w, (y + dy + 0.5f) / h));
        return v;
    };
    auto maxOf = [](float a, float b) { return std::max(a, b); };
    auto minOf = [](float a, float b) { return std::min(a, b); };
    int untouched = 0, darker = 0, brighter = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float linMax = weightNear(lin, x, y, maxOf), radMax = weightNear(rad, x, y, maxOf);
            if (linMax == 0 && radMax == 0) {
                for (int c = 0; c < 4; ++c) ASSERT_EQ(At(out, x, y, c), At(*photo, x, y, c)) << x << "," << y;
                ++untouched;
            } else if (weightNear(lin, x, y, minOf) == 1) {
                ASSERT_LT(At(out, x, y, 1), 128 - 40) << x << "," << y;
                ++darker;
            } else if (weightNear(rad, x, y, minOf) == 1) {
                ASSERT_GT(At(out, x, y, 1), 128 + 40) << x << "," << y;
                ++brighter;
            }
        }
    EXPECT_GT(untouched, w * h / 2);
    EXPECT_GT(darker, 0);
    EXPECT_GT(brighter, 0);
}

TEST(EffectStagesRendered, BlursSpreadEdgesAlongTheirDirection) {
    // A bright square in the middle of a dark photo.
    const int w = 160, h = 120;
    auto photo = MakeCpuImage(w, h, [](int x, int y, uint8_t* p) {
        const uint8_t v = x >= 60 && x < 100 && y >= 40 && y < 80 ? 240 : 20;
        p[0] = p[1] = p[2] = v, p[3] = 255;
    });
    Renderer r(photo);
    // S = 0.1: blur 1 is a deviation of 2 pixels, motion 1 one of 3.2 pixels.
    CpuImage blur = r.Render(L"blur=1");
    CpuImage motion = r.Render(L"motion=1;motionangle=0");
    auto grey = [](const CpuImage& i, int x, int y) { return At(i, x, y, 1); };
    EXPECT_EQ(grey(blur, 10, 10), 20);    // flat areas stay
    EXPECT_EQ(grey(blur, 80, 60), 240);
    EXPECT_GT(grey(blur, 58, 60), 40);    // the left edge spreads outwards...
    EXPECT_GT(grey(blur, 80, 38), 40);    // ...and so does the top edge
    EXPECT_GT(grey(motion, 57, 60), 40);  // a horizontal blur spreads the left edge
    EXPECT_EQ(grey(motion, 80, 37), 20);  // but not the top edge
    EXPECT_EQ(grey(motion, 80, 60), 240);
}

TEST(EffectStagesRendered, SepiaWarmsAGrey) {
    auto photo = MakeCpuImage(16, 16, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 128, p[3] = 255; });
    Renderer r(photo);
    CpuImage out = r.Render(L"sepia=1");
    EXPECT_GT(At(out, 8, 8, 2), At(out, 8, 8, 1) + 5);  // red above green
    EXPECT_GT(At(out, 8, 8, 1), At(out, 8, 8, 0) + 5);  // green above blue
    EXPECT_EQ(At(out, 8, 8, 3), 255);
}

TEST(EffectStagesRendered, LensDistortionSamplesWhereTheMapSays) {
    const int w = 256, h = 192;
    auto photo = Ramps(w, h);
    Renderer r(photo);
    CpuImage out = r.Render(L"lensdist=1");
    ASSERT_EQ(out.width, w);
    // Pixel p shows the photo at c + (p - c) * f / s.
    const double a = 0.25, s = LensZoom(a), r2 = (double(w) * w + double(h) * h) / 4;
    const double cx = w / 2.0, cy = h / 2.0;
    for (int y = 2; y < h - 2; y += 9)
        for (int x = 2; x < w - 2; x += 7) {
            const double px = x + 0.5, py = y + 0.5;
            const double nx = (px - cx) / s, ny = (py - cy) / s;
            const double f = 1 + a * (nx * nx + ny * ny) / r2;
            const double sx = std::clamp(cx + f * nx - 0.5, 0.0, w - 1.0), sy = std::clamp(cy + f * ny - 0.5, 0.0, h - 1.0);
            ASSERT_NEAR(At(out, x, y, 2), 255.0 * sx / (w - 1), 2.5) << x << "," << y;
            ASSERT_NEAR(At(out, x, y, 1), 255.0 * sy / (h - 1), 2.5) << x << "," << y;
        }
    // The middle is enlarged and the corners stay in place.
    EXPECT_NEAR(At(out, w / 4, h / 2, 2), 255.0 * (cx + (w / 4 + 0.5 - cx) / s - 0.5) / (w - 1), 3);
    EXPECT_LE(At(out, 0, 0, 2), 3);
    EXPECT_LE(At(out, 0, 0, 1), 3);
    EXPECT_GE(At(out, w - 1, h - 1, 2), 252);
    EXPECT_GE(At(out, w - 1, h - 1, 1), 252);
}

}  // namespace
