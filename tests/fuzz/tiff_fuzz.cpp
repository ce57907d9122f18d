// The TIFF/EXIF reader over any bytes: what it reports lies inside the block.
#include "photo/exif_reader.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ExifData e = ParseTiff(data, size);
    if (!e.valid) {
        // An invalid parse must report no make, model or orientation at all.
        FUZZ_CHECK(e.make.empty() && e.model.empty() && e.orientation == 0);
    }
    // The offset is checked before the subtraction, so size - thumbnailOffset cannot wrap around.
    if (e.thumbnailLength) {
        FUZZ_CHECK(e.thumbnailOffset <= size && e.thumbnailLength <= size - e.thumbnailOffset);
    }
    for (const std::string* text : {&e.make, &e.model, &e.lensModel, &e.dateTime, &e.dateTimeOriginal}) {
        FUZZ_CHECK(text->size() <= size);
        FUZZ_CHECK(text->find('\0') == std::string::npos);
    }
    FUZZ_CHECK(e.iso.size() <= 16);
    return 0;
}
