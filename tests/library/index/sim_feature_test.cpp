#include "library/index/sim_feature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Bgra {
    uint8_t b, g, r;
};

// A w x h BGRA picture of one colour, with a row stride of exactly w x 4.
std::vector<uint8_t> Flat(int w, int h, Bgra c) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.b;
        px[i + 1] = c.g;
        px[i + 2] = c.r;
        px[i + 3] = 255;
    }
    return px;
}

void Put(std::vector<uint8_t>& px, int w, int x, int y, uint8_t v) {
    uint8_t* p = px.data() + (size_t(y) * w + x) * 4;
    p[0] = p[1] = p[2] = v;
}

sim::Feature FromPixels(const std::vector<uint8_t>& px, int w, int h) {
    return ComputeFeatureFromPixels(px.data(), w, h, int64_t{w} * 4, 0.0f);
}

// A valid fingerprint with the given gray grid, a flat colour grid and aspect 1.
sim::Feature WithGray(const std::array<uint8_t, 256>& gray) {
    sim::Feature f;
    f.valid = true;
    f.gray = gray;
    return f;
}

}  // namespace

TEST(SimFeature, TooSmallMissingOrShortRowsGiveTheDefaultFingerprint) {
    struct Case {
        const char* name;
        int w, h;
        int64_t strideLess;  // bytes short of a full row
        bool noPixels;
    };
    const Case cases[] = {
        {"7 wide", 7, 100, 0, false},
        {"7 high", 100, 7, 0, false},
        {"no pixels", 64, 64, 0, true},
        {"stride below a row", 64, 64, 4, false},
    };
    const sim::Feature none;
    for (const Case& c : cases) {
        std::vector<uint8_t> px = Flat(c.w, c.h, {90, 120, 200});
        sim::Feature f = ComputeFeatureFromPixels(c.noPixels ? nullptr : px.data(), c.w, c.h,
                                                  int64_t{c.w} * 4 - c.strideLess, 0.0f);
        EXPECT_EQ(f, none) << c.name;
        EXPECT_FALSE(f.valid) << c.name;
        EXPECT_EQ(f.aspect, 1.0f) << c.name;
    }
}

TEST(SimFeature, EightByEightIsValidAndItsEmptyCellsHoldZero) {
    std::vector<uint8_t> px = Flat(8, 8, {100, 100, 100});
    sim::Feature f = FromPixels(px, 8, 8);
    ASSERT_TRUE(f.valid);
    EXPECT_EQ(f.aspect, 1.0f);
    // Eight rows over sixteen cell rows: every even cell row and column covers nothing.
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            const bool covered = (r % 2 == 1) && (c % 2 == 1);
            EXPECT_EQ(f.gray[r * 16 + c], covered ? 100 : 0) << r << "," << c;
        }
    }
    for (uint8_t v : f.color) EXPECT_EQ(v, 100);
    EXPECT_EQ(f.sharpness, 0.0f);
}

TEST(SimFeature, GridsFollowCellsRowByRowAndColourIsBlueGreenRed) {
    // Left half one colour, right half another, on a 32 x 16 picture with a
    // stride padded beyond the row; the aspect comes from the override.
    const int w = 32, h = 16;
    const int64_t stride = w * 4 + 12;
    std::vector<uint8_t> px(size_t(stride) * h, 0xEE);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px.data() + y * stride + x * 4;
            const Bgra c = x < w / 2 ? Bgra{10, 20, 30} : Bgra{200, 150, 100};
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    }
    sim::Feature f = ComputeFeatureFromPixels(px.data(), w, h, stride, 1.75f);
    ASSERT_TRUE(f.valid);
    EXPECT_EQ(f.aspect, 1.75f);
    // Luma: G 0.587 + B 0.114 + R 0.299, rounded half up.
    const int leftLuma = int(20 * 0.587 + 10 * 0.114 + 30 * 0.299 + 0.5);
    const int rightLuma = int(150 * 0.587 + 200 * 0.114 + 100 * 0.299 + 0.5);
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) EXPECT_EQ(f.gray[r * 16 + c], c < 8 ? leftLuma : rightLuma);
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const uint8_t* cell = f.color.data() + (r * 4 + c) * 3;
            const Bgra want = c < 2 ? Bgra{10, 20, 30} : Bgra{200, 150, 100};
            EXPECT_EQ(cell[0], want.b);
            EXPECT_EQ(cell[1], want.g);
            EXPECT_EQ(cell[2], want.r);
        }
    }
    EXPECT_EQ(ComputeFeatureFromPixels(px.data(), w, h, stride, 0.0f).aspect, 2.0f);
}

TEST(SimFeature, SharpnessIsTheRootOfTheStrongestQuarterOfCellEnergies) {
    // One bright pixel at (10, 10) of a 24 x 24 black picture. Its cell (2 x 2
    // pixels) holds 400^2 and two neighbours' 100^2: 45000; the neighbours to the
    // left and above fall into cells of their own: 2500 each. 144 cells, top 36.
    std::vector<uint8_t> px = Flat(24, 24, {0, 0, 0});
    Put(px, 24, 10, 10, 100);
    EXPECT_NEAR(FromPixels(px, 24, 24).sharpness, std::sqrt(50000.0 / 36.0), 1e-3);
}

TEST(SimFeature, EdgePixelsAreNeighboursButNeverCentres) {
    struct Case {
        const char* name;
        int x, y;
        bool counts;
    };
    const Case cases[] = {
        {"corner", 0, 0, false},
        {"far corner", 31, 31, false},
        {"middle of the top row", 15, 0, true},
        {"middle of the right column", 31, 15, true},
        {"next to the edge", 1, 1, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> px = Flat(32, 32, {50, 50, 50});
        Put(px, 32, c.x, c.y, 250);
        const float s = FromPixels(px, 32, 32).sharpness;
        if (c.counts) {
            EXPECT_GT(s, 0.0f) << c.name;
        } else {
            EXPECT_EQ(s, 0.0f) << c.name;
        }
    }
}

TEST(SimFeature, FlatPicturesDifferOnlyInColour) {
    const std::vector<uint8_t> a = Flat(40, 30, {10, 20, 30});
    const std::vector<uint8_t> b = Flat(40, 30, {40, 20, 0});
    const sim::Feature fa = FromPixels(a, 40, 30), fb = FromPixels(b, 40, 30);
    EXPECT_EQ(GrayStats(fa.gray).spread, 4.0);
    EXPECT_EQ(GrayStats(fb.gray).spread, 4.0);
    EXPECT_EQ(GrayDistance(fa, fb), 0.0f);
    // Differences 30, 0 and 30 per cell: a mean of 20.
    EXPECT_FLOAT_EQ(ColorDistance(fa, fb), float(20.0 / 255.0));
    EXPECT_EQ(ColorDistance(fa, fa), 0.0f);
}

TEST(SimFeature, BrighteningKeepsThePatternAndMovesTheColour) {
    const int w = 48, h = 32;
    std::vector<uint8_t> dark(size_t(w) * h * 4), bright(dark.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t v = uint8_t(20 + x * 2 + y);
            Put(dark, w, x, y, v);
            Put(bright, w, x, y, uint8_t(v + 60));
        }
    }
    const sim::Feature a = FromPixels(dark, w, h), b = FromPixels(bright, w, h);
    EXPECT_LT(GrayDistance(a, b), 0.01f);
    EXPECT_NEAR(ColorDistance(a, b), 60.0 / 255.0, 1e-3);
    EXPECT_FALSE(FeaturesAlike(a, b, SimParams{}, 1.0f));
    EXPECT_NEAR(a.sharpness, b.sharpness, 1e-3);
}

TEST(SimFeature, GrayStatsOfAPattern) {
    std::array<uint8_t, 256> gray{};
    for (size_t i = 128; i < 256; ++i) gray[i] = 100;
    const GrayStatsResult s = GrayStats(gray);
    EXPECT_EQ(s.mean, 50.0);
    EXPECT_EQ(s.spread, 54.0);
}

TEST(SimFeature, AspectTestComparesAOverBInBothDirections) {
    struct Case {
        float a, b;
        bool alike;
    };
    const Case cases[] = {
        {1.5f, 1.45f, false},  // 0.034 over
        {1.45f, 1.5f, false},  // 0.033 over
        {1.5f, 1.46f, true},   // 0.027
        {1.46f, 1.5f, true},
        {1.0f, 0.0f, false},
        {0.0f, 0.0f, false},  // a damaged cache value never passes
        {NAN, 1.0f, false},
    };
    for (const Case& c : cases) {
        sim::Feature a, b;
        a.valid = b.valid = true;
        a.aspect = c.a;
        b.aspect = c.b;
        EXPECT_EQ(FeaturesAlike(a, b, SimParams{}, 1.0f), c.alike) << c.a << " / " << c.b;
    }
}

TEST(SimFeature, ScaleWidensEveryThresholdAndInvalidNeverMatches) {
    // Two halves, 35 cells moved from each half to the other: gray distance 0.506.
    std::array<uint8_t, 256> ga{}, gb{};
    for (size_t i = 128; i < 256; ++i) ga[i] = 100;
    gb = ga;
    for (size_t i = 0; i < 35; ++i) {
        gb[i] = 100;
        gb[128 + i] = 0;
    }
    const sim::Feature a = WithGray(ga), b = WithGray(gb);
    ASSERT_NEAR(GrayDistance(a, b), 0.5064, 1e-4);
    const SimParams p;
    EXPECT_FALSE(FeaturesAlike(a, b, p, 1.0f));
    EXPECT_TRUE(FeaturesAlike(a, b, p, p.rootScale));
    EXPECT_TRUE(FeaturesAlike(a, a, p, 1.0f));

    // Colour alone: 0.12 passes at its edge in single precision, more does not.
    sim::Feature c = a, d = a;
    d.color.fill(31);  // 31 / 255 = 0.1216
    EXPECT_FALSE(FeaturesAlike(c, d, p, 1.0f));
    EXPECT_TRUE(FeaturesAlike(c, d, p, p.rootScale));
    d.color.fill(30);  // 0.1176
    EXPECT_TRUE(FeaturesAlike(c, d, p, 1.0f));

    sim::Feature invalid = a;
    invalid.valid = false;
    EXPECT_FALSE(FeaturesAlike(a, invalid, p, 1.0f));
    EXPECT_FALSE(FeaturesAlike(invalid, a, p, 1.0f));
    EXPECT_FALSE(FeaturesAlike(invalid, invalid, p, 10.0f));
}
