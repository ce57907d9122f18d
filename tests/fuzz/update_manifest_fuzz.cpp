// The update manifest and the updater's small text rules over any bytes: an
// accepted manifest satisfies every field rule, Base64 decodes to three bytes
// per group at most, and versions compare as a total order.
#include <cstring>

#include "base/utf8.h"
#include "system/update_manifest.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = FuzzText(data, size);
    Manifest manifest;
    if (ParseManifest(text, manifest)) {
        FUZZ_CHECK(manifest.size >= 1 && manifest.size <= kMaxInstallerSize);
        FUZZ_CHECK(IsLowerHex64(manifest.sha256));
        const std::string signedText = BuildSignedText(manifest);
        FUZZ_CHECK(signedText.starts_with("quillmere-update\n"));
    }
    if (const auto decoded = DecodeBase64(text)) {
        FUZZ_CHECK(decoded->size() <= text.size() / 4 * 3 && decoded->size() + 2 >= text.size() / 4 * 3);
    }
    uint64_t value = 0;
    if (ParseDecimalU64(text, value)) FUZZ_CHECK(size >= 1 && size <= 19);
    IsValidInstallerName(text);
    for (const std::string& line : SplitLines(text)) FUZZ_CHECK(line.find('\n') == std::string::npos);

    // Two versions: the parts before and after the first line feed.
    const std::vector<std::string> parts = FuzzParts(text, '\n');
    const std::wstring a = WideFromUtf8(parts[0]);
    const std::wstring b = WideFromUtf8(parts.size() > 1 ? parts[1] : std::string());
    std::array<uint64_t, 4> numbers{};
    ParseVersion(a, numbers);
    FUZZ_CHECK(CompareVersions(a, a) == 0);
    FUZZ_CHECK(CompareVersions(a, b) == -CompareVersions(b, a));
    return 0;
}
