// ".cube" files as any bytes: either a LUT within the format's limits (a grid
// of 2 to 65 points, one finite entry of R, G, B and alpha 1 per grid point, a
// rising finite domain) or a refusal with one of the two messages and nothing
// left in the LUT.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "edit/engine/cube_lut.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CubeLut lut;
    lut.title = L"left over";
    lut.table.assign(8, 0.5f);
    const CubeParseResult result = ParseCubeBytes(FuzzText(data, size), lut);
    const std::wstring message = CubeParseMessage(result);
    if (result != CubeParseResult::Ok) {
        FUZZ_CHECK(message == L"LUT 文件格式无效" || message == L"不支持 1D LUT，请选择 3D .cube 文件");
        FUZZ_CHECK(lut.size == 0 && lut.table.empty() && lut.title.empty());
        return 0;
    }
    FUZZ_CHECK(message.empty());
    FUZZ_CHECK(lut.size >= kMinCubeSize && lut.size <= kMaxCubeSize);
    const size_t n = static_cast<size_t>(lut.size);
    FUZZ_CHECK(lut.table.size() == n * n * n * 4);
    for (size_t i = 0; i < lut.table.size(); ++i) {
        FUZZ_CHECK(std::isfinite(lut.table[i]));
        if (i % 4 == 3) FUZZ_CHECK(lut.table[i] == 1.0f);
    }
    for (int c = 0; c < 3; ++c) {
        FUZZ_CHECK(lut.domainMax[c] > lut.domainMin[c]);
        FUZZ_CHECK(std::isfinite(lut.domainMax[c] - lut.domainMin[c]));
    }
    FUZZ_CHECK(lut.title.size() <= kMaxCubeLineUnits);
    return 0;
}
