// catalog.txt's lines: whatever loads can be saved, and the saved lines load
// to the same catalog (saving is stable after one round).
#include "photo/catalog_lines.h"
#include "photo/text_store_bytes.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Albums are compared pair by pair at the same index, so the same albums in another order count as
// different content.
bool SameContent(const CatalogContent& a, const CatalogContent& b) {
    if (a.favorites != b.favorites || a.hidden != b.hidden || a.excluded != b.excluded ||
        a.setupDone != b.setupDone || a.importRoot != b.importRoot || a.folders != b.folders ||
        a.albums.size() != b.albums.size()) {
        return false;
    }
    for (size_t i = 0; i < a.albums.size(); ++i) {
        if (a.albums[i].name != b.albums[i].name || a.albums[i].members != b.albums[i].members) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes that do not read as text lines are skipped, so the round trip is only checked on input
    // that loads.
    const auto lines = ParseTextBytes(FuzzText(data, size));
    if (!lines) return 0;
    const CatalogContent loaded = CatalogFromLines(*lines);
    const std::vector<std::wstring> saved = CatalogLines(loaded);
    const auto bytes = FormatTextBytes(saved);
    // Whatever the catalog saves must always format back into bytes.
    FUZZ_CHECK(bytes.has_value());
    const auto reread = ParseTextBytes(*bytes);
    FUZZ_CHECK(reread.has_value());
    const CatalogContent again = CatalogFromLines(*reread);
    FUZZ_CHECK(SameContent(again, loaded));
    // Saving the reloaded catalog must give exactly the lines saved the first time, which makes
    // saving stable after one round.
    FUZZ_CHECK(CatalogLines(again) == saved);
    return 0;
}
