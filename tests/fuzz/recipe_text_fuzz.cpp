// The recipe text form: any text reads without failing into a recipe whose
// values lie in their ranges; what it writes reads back whole, with the same
// switches, preset, LUT, turns and masks; and after one round through the text
// a recipe survives further rounds unchanged. (The first round may round
// numbers to four digits and drop what is never written, such as a LUT
// strength without a LUT.) An input starting with the byte 0xFF is read as
// UTF-16LE, any other byte by byte as code units 0 to 255.
#include "edit/engine/recipe_text.h"
#include "edit/engine/slider_catalogue.h"
#include "tests/fuzz/fuzz_check.h"

#include <cmath>

namespace {

std::wstring WideInput(const uint8_t* data, size_t size) {
    std::wstring text;
    if (size > 0 && data[0] == 0xFF) {
        for (size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    } else {
        for (size_t i = 0; i < size; ++i) text.push_back(static_cast<wchar_t>(data[i]));
    }
    return text;
}

void CheckInRange(const Recipe& r) {
    for (int i = 0; i < kSliderCount; ++i) {
        const SliderSpec& entry = SliderSpecAt(i);
        FUZZ_CHECK(r.sliders[i] >= entry.min && r.sliders[i] <= entry.max);
    }
    FUZZ_CHECK(r.filter >= 0 && r.filter <= 9);
    FUZZ_CHECK(r.lut.empty() || r.filter == 0);
    FUZZ_CHECK(r.lutamt >= 0 && r.lutamt <= 1);
    FUZZ_CHECK(r.rot >= 0 && r.rot <= 3);
    FUZZ_CHECK(r.straight >= -45 && r.straight <= 45);
    FUZZ_CHECK(r.crop[2] >= 0.01f && r.crop[2] <= 1 && r.crop[3] >= 0.01f && r.crop[3] <= 1);
    FUZZ_CHECK(r.crop[0] >= 0 && r.crop[0] + r.crop[2] <= 1.0001f);
    FUZZ_CHECK(r.crop[1] >= 0 && r.crop[1] + r.crop[3] <= 1.0001f);
    FUZZ_CHECK(r.aspect >= 0 && r.aspect <= 5);
    for (const ToneCurve& c : r.curves) {
        FUZZ_CHECK(c.count >= 2 && c.count <= kMaxCurvePoints);
        FUZZ_CHECK(c.x[0] == 0 && c.x[c.count - 1] == 1);
        for (int i = 0; i < c.count; ++i) {
            FUZZ_CHECK(c.y[i] >= 0 && c.y[i] <= 1);
            if (i > 0) FUZZ_CHECK(c.x[i] > c.x[i - 1]);
        }
    }
    FUZZ_CHECK(r.masks.size() <= kMaxMasksRead);
    for (const LocalMask& m : r.masks) {
        FUZZ_CHECK(m.kind == 1 || m.kind == 2);
        for (int i = 0; i < 6; ++i) FUZZ_CHECK(std::fabs(m.geom[i]) <= (i == 4 ? 360 : 10));
        if (m.kind == 2) FUZZ_CHECK(m.geom[5] >= 0 && m.geom[5] <= 1);
        for (int i = 0; i < 8; ++i) FUZZ_CHECK(m.amount[i] >= (i == 7 ? 0 : -1) && m.amount[i] <= 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Recipe first = ParseRecipe(WideInput(data, size));
    CheckInRange(first);
    const std::wstring written = RecipeToString(first);
    const ParsedRecipe reread = ParseRecipeText(written);
    FUZZ_CHECK(!reread.droppedText);
    const Recipe& second = reread.recipe;
    CheckInRange(second);
    FUZZ_CHECK(second.sectionOff == first.sectionOff);
    FUZZ_CHECK(second.filter == first.filter && second.lut == first.lut);
    FUZZ_CHECK(second.rot == first.rot && second.flip == first.flip && second.aspect == first.aspect);
    FUZZ_CHECK(second.portrait == (first.portrait && first.aspect != 0));
    FUZZ_CHECK(second.masks.size() == first.masks.size());
    for (size_t i = 0; i < first.masks.size(); ++i) {
        FUZZ_CHECK(second.masks[i].kind == first.masks[i].kind && second.masks[i].invert == first.masks[i].invert);
    }
    FUZZ_CHECK(!written.empty() || first.IsIdentity());

    const std::wstring rewritten = RecipeToString(second);
    const Recipe third = ParseRecipe(rewritten);
    FUZZ_CHECK(third.SameAs(second));
    FUZZ_CHECK(RecipeToString(third) == rewritten);
    return 0;
}
