// The LUT stage of the effect graph with ".cube" files in a scratch data
// folder: its three effects and their values through the recording backend,
// its failure rules, and its pixels through the software renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "edit/engine/cube_lut.h"
#include "edit/engine/d2d_declarations.h"
#include "edit/engine/effect_graph.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/software_effect_backend.h"
#include "support/temp_data_dir.h"
#include "tests/edit/engine/cpu_image_fixture.h"
#include "tests/edit/engine/recording_effect_backend.h"

namespace {

using Rec = RecordingEffectBackend;

// A 2-point cube, rows with red fastest; swap exchanges red and green.
std::string Cube(bool swap, const std::string& header = "") {
    // The header text goes between TITLE and LUT_3D_SIZE, so domain lines can be added; size 2
    // gives 8 rows, blue slowest and red fastest. With swap each row puts the green index in the
    // red column and the red index in the green one, so the row for r=1, g=0, b=0 reads "0 1 0".
    std::string text = "TITLE \"test\"\n" + header + "LUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                text += std::to_string(swap ? g : r) + " " + std::to_string(swap ? r : g) + " " + std::to_string(b) + "\n";
    return text;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

class EffectGraphLut : public ::testing::Test {
protected:
    void Write(const std::wstring& name, const std::string& bytes) {
        ASSERT_TRUE(WriteFileBytes(LutFolderPath() + L"\\" + name, bytes));
    }
    // Builds at 400 by 300 from the backend's own source, with key 0, geometry and crop on and
    // full opacity.
    bool Build(Rec& backend, EffectCache& cache, EffectGraphResult& result, const wchar_t* recipe) {
        return BuildEffectGraph(backend, backend.MakeSource(), 400, 300, ParseRecipe(recipe), cache, result, 0, true,
                                true, 1);
    }

    TempDataDir dir_;
};

TEST_F(EffectGraphLut, StageMapsTheDomainLooksUpAndBlendsByTheAmount) {
    Write(L"look.cube", Cube(false, "DOMAIN_MIN -0.25 0.1 0\nDOMAIN_MAX 1.25 0.9 2\n"));
    Rec backend;
    EffectCache cache;
    EffectGraphResult result;
    ASSERT_TRUE(Build(backend, cache, result, L"exp=0.5;lut=look.cube;lutamt=0.7"));
    EXPECT_EQ(Narrow(result.effectNames), "Exposure,Custom(LookupTable3D)");
    // The stage carries one name but adds three effects after the Crop: a ColorMatrix that maps
    // the domain, the table lookup, and a composite that blends by the amount.
    EXPECT_EQ(Rec::ChainNames(result.image), "Exposure,Crop,ColorMatrix,LookupTable3D,ArithmeticComposite");
    EXPECT_EQ(backend.refusedWrites, 0);

    const std::vector<float> m = Rec::Find(result.image, "ColorMatrix")->Floats(D2D1_COLORMATRIX_PROP_COLOR_MATRIX);
    ASSERT_EQ(m.size(), 20u);
    // Expected scale is 1 / (max - min) and offset is -min / (max - min), mapping the domain onto
    // 0..1: for red, -0.25 maps to 0 and 1.25 to 1. Blue's range of 2 halves its input and needs
    // no offset.
    const float scale[3] = {1 / 1.5f, 1 / 0.8f, 0.5f}, offset[3] = {0.25f / 1.5f, -0.1f / 0.8f, 0};
    // The 20 floats are the 5x4 matrix row by row, so m[c*4+c] is a diagonal entry, m[16+c] is the
    // offset row, and m[15] keeps alpha.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(m[c * 4 + c], scale[c], 1e-6) << c;
        EXPECT_NEAR(m[16 + c], offset[c], 1e-6) << c;
    }
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_EQ(Rec::Find(result.image, "ColorMatrix")->Uint(D2D1_COLORMATRIX_PROP_CLAMP_OUTPUT), 1u);

    auto table = Rec::Find(result.image, "LookupTable3D");
    ASSERT_TRUE(table && table->table);
    LoadedLut loaded = LoadCubeLutCached(L"look.cube");
    ASSERT_TRUE(loaded.lut);
    EXPECT_EQ(std::static_pointer_cast<Rec::Table>(table->table)->data, loaded.lut->table);

    auto blend = Rec::Find(result.image, "ArithmeticComposite");
    // With amount 0.7 the coefficients are 0, 0.7, 0.3, 0. The amount weights one input, 1 -
    // amount weights the other, and there is no product or constant term; the second input is the
    // stage's un-looked-up Crop output.
    const std::vector<float> k = blend->Floats(D2D1_ARITHMETICCOMPOSITE_PROP_COEFFICIENTS);
    ASSERT_EQ(k.size(), 4u);
    EXPECT_FLOAT_EQ(k[0], 0);
    EXPECT_FLOAT_EQ(k[1], 0.7f);
    EXPECT_NEAR(k[2], 0.3f, 1e-6);
    EXPECT_FLOAT_EQ(k[3], 0);
    EXPECT_EQ(blend->inputs.at(1)->label, "Crop");  // the stage's own input

    // Built again: the table and the effects are kept.
    const size_t effects = backend.created.size();
    ASSERT_TRUE(Build(backend, cache, result, L"lut=look.cube;lutamt=1"));
    EXPECT_EQ(backend.tablesCreated, 1);
    EXPECT_EQ(backend.created.size(), effects);
    EXPECT_EQ(Narrow(result.effectNames), "Custom(LookupTable3D)");
}

TEST_F(EffectGraphLut, NoAmountOrNoFileMeansNoStageAndNoTablesFailTheBuild) {
    Write(L"look.cube", Cube(true));
    struct Case {
        const wchar_t* recipe;
        const char* names;
    };
    // lutamt=0 and a missing file both leave the stage out without failing the build. With no
    // lutamt the stage is added, so the default amount is not zero.
    for (const Case& c : {Case{L"exp=1;lut=look.cube;lutamt=0", "Exposure"},
                          Case{L"exp=1;lut=gone.cube", "Exposure"},
                          Case{L"exp=1;lut=look.cube", "Exposure,Custom(LookupTable3D)"}}) {
        Rec backend;
        EffectCache cache;
        EffectGraphResult result;
        ASSERT_TRUE(Build(backend, cache, result, c.recipe)) << Narrow(c.recipe);
        EXPECT_EQ(Narrow(result.effectNames), c.names) << Narrow(c.recipe);
    }
    // Unlike a missing file, a backend without lookup tables fails the whole build and leaves no
    // image. A backend that cannot make the ArithmeticComposite fails too, even with no lutamt
    // given.
    Rec noTables;
    noTables.lookupTables = false;
    EffectCache cache;
    EffectGraphResult result;
    EXPECT_FALSE(Build(noTables, cache, result, L"exp=1;lut=look.cube"));
    EXPECT_FALSE(result.image);
    Rec noBlend;
    noBlend.failingClasses = {CLSID_D2D1ArithmeticComposite};
    EffectCache other;
    EXPECT_FALSE(Build(noBlend, other, result, L"lut=look.cube"));
}

// Rendered: an identity cube keeps the picture, a red-green swap at 0.5 meets
// halfway, a missing file changes nothing.
TEST_F(EffectGraphLut, SoftwareRendererAppliesTheTable) {
    Write(L"identity.cube", Cube(false));
    Write(L"swap.cube", Cube(true));
    auto photo = MakeCpuImage(32, 24, [](int x, int y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(20 + 5 * y);   // blue
        p[1] = static_cast<uint8_t>(200 - 4 * x);  // green
        p[2] = static_cast<uint8_t>(30 + 6 * x);   // red
        p[3] = 255;
    });
    // Each render gets a fresh software backend and cache. Its checks are EXPECTs, so a failed
    // render returns an empty vector, which the size assertions then catch.
    auto render = [&](const wchar_t* text) {
        SoftwareEffectBackend backend(nullptr);
        EffectImageRef source;
        EXPECT_EQ(backend.SourcePixels(photo, &source), S_OK);
        EffectCache cache;
        EffectGraphResult result;
        std::shared_ptr<const CpuImage> out;
        EXPECT_TRUE(BuildEffectGraph(backend, source, 32, 24, ParseRecipe(text), cache, result, 0, true, true, 1));
        EXPECT_EQ(backend.RealizePixels(result.image, &out), S_OK);
        return out ? out->bgra : std::vector<uint8_t>{};
    };
    const std::vector<uint8_t> plain = render(L"");
    const std::vector<uint8_t> identity = render(L"lut=identity.cube");
    const std::vector<uint8_t> swapped = render(L"lut=swap.cube;lutamt=0.5");
    EXPECT_EQ(render(L"lut=gone.cube"), plain);
    ASSERT_EQ(identity.size(), plain.size());
    ASSERT_EQ(swapped.size(), plain.size());
    double drift = 0;
    // The identity table may shift bytes only by rounding, so the mean absolute difference per
    // byte must stay under 1.5. The bytes are promoted to int, so a difference can be negative.
    for (size_t i = 0; i < plain.size(); ++i) drift += std::abs(identity[i] - plain[i]);
    EXPECT_LT(drift / plain.size(), 1.5);
    for (size_t i = 0; i < plain.size(); i += 4) {
        // At amount 0.5 the swap gives 0.5·g + 0.5·r in both channels. At x = 0, green 200 and red
        // 30 both become about 115, while blue stays as it was.
        const double mid = (plain[i + 1] + plain[i + 2]) / 2.0;  // halfway between red and green
        EXPECT_NEAR(swapped[i + 1], mid, 1.5) << i;
        EXPECT_NEAR(swapped[i + 2], mid, 1.5) << i;
        EXPECT_NEAR(swapped[i], plain[i], 1.5) << i;
    }
}

}  // namespace
