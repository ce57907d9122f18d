// The LUT stage of the effect graph: the recipe's ".cube" table between a
// colour matrix that maps the file's domain to 0..1 and a blend with the
// stage's input by the recipe's amount.
#include "edit/engine/cube_lut.h"
#include "edit/engine/d2d_declarations.h"
#include "edit/engine/effect_graph_properties.h"
#include "edit/engine/effect_graph_stages.h"
#include "edit/engine/recipe.h"

bool AppendLutStage(EffectGraphBuild& b, const LoadedLut& loaded) {
    if (b.recipe.lut.empty() || !(b.recipe.lutamt > 0)) return true;
    // A deleted or damaged file renders as if the recipe named no LUT.
    if (!loaded.lut || loaded.lut->size < kMinCubeSize) return true;
    const CubeLut& lut = *loaded.lut;
    EffectBackend& be = b.backend;
    EffectCache& cache = b.cache;
    if (!cache.lutTable || cache.lutKey != loaded.key) {
        if (!be.HasLookupTables()) return false;
        cache.lutTable.reset();
        cache.lutKey.clear();
        const uint32_t n = static_cast<uint32_t>(lut.size);
        const uint32_t extents[3] = {n, n, n};
        const uint32_t strides[2] = {n * 16, n * n * 16};
        EffectTableRef made;
        if (FAILED(be.CreateLookupTable3D(D2D1_BUFFER_PRECISION_32BPC_FLOAT, extents, lut.table.data(),
                                          static_cast<uint32_t>(lut.table.size() * sizeof(float)), strides, &made)) ||
            !made) {
            return false;
        }
        cache.lutTable = std::move(made);
        cache.lutKey = loaded.key;
    }
    const EffectRef matrix = b.Cached(cache.chain[kSlotLutMatrix], CLSID_D2D1ColorMatrix);
    const EffectRef table = b.Cached(cache.chain[kSlotLutTable], d2dx::CLSID_D2D1LookupTable3D);
    const EffectRef blend = b.Cached(cache.chain[kSlotLutBlend], CLSID_D2D1ArithmeticComposite);
    if (!matrix || !table || !blend) return false;

    // The file's domain onto the table's 0..1, clamped.
    float m[20] = {};
    for (int c = 0; c < 3; ++c) {
        const float span = lut.domainMax[c] - lut.domainMin[c];
        m[c * 4 + c] = 1 / span;
        m[16 + c] = -lut.domainMin[c] / span;
    }
    m[15] = 1;
    if (FAILED(be.SetInput(matrix, 0, b.current)) ||
        FAILED(SetMatrixProperty(be, matrix, D2D1_COLORMATRIX_PROP_COLOR_MATRIX, D2D1_PROPERTY_TYPE_MATRIX_5X4, m,
                                 20)) ||
        FAILED(SetBoolProperty(be, matrix, D2D1_COLORMATRIX_PROP_CLAMP_OUTPUT, true))) {
        return false;
    }
    if (FAILED(be.SetInput(table, 0, be.Output(matrix))) ||
        FAILED(be.SetLookupTable(table, d2dx::kLookupTable3DLut, cache.lutTable))) {
        return false;
    }
    // a x LUT(colour) + (1 - a) x colour, at every amount.
    const float a = b.recipe.lutamt;
    if (FAILED(be.SetInput(blend, 0, be.Output(table))) || FAILED(be.SetInput(blend, 1, b.current)) ||
        FAILED(SetVector4Property(be, blend, D2D1_ARITHMETICCOMPOSITE_PROP_COEFFICIENTS, 0, a, 1 - a, 0))) {
        return false;
    }
    TakeEffectOutput(be, blend, b.current);
    AppendStageName(b.effectNames, L"Custom(LookupTable3D)");
    return true;
}

bool AppendLutEffect(EffectGraphBuild& build) {
    if (build.recipe.lut.empty() || !(build.recipe.lutamt > 0)) return true;
    return AppendLutStage(build, LoadCubeLutCached(build.recipe.lut));
}
