// library.txt from any bytes: loading never faults, and what was loaded saves and
// loads again to the same records (labels as the save normalises them).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "library/index/library_file.h"
#include "photo/xmp_sidecar_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<LibraryRecord> loaded = ParseLibraryText(bytes);
    std::vector<LibraryRecord> reloaded = ParseLibraryText(FormatLibraryText(loaded));
    if (reloaded.size() != loaded.size()) abort();
    for (size_t i = 0; i < loaded.size(); ++i) {
        LibraryRecord expected = loaded[i];
        expected.label = NormalizeColorLabel(expected.label);
        if (!(reloaded[i] == expected)) abort();
    }
    return 0;
}
