// The ICC description reader over any bytes.
#include "photo/icc_profile.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring name = ParseIccDescription(data, size);
    FUZZ_CHECK(name.size() <= size);
    IsSrgbProfileName(name);
    return 0;
}
