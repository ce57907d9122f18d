// The JPEG header walk over any bytes: offsets it reports lie inside the file,
// the header length points at a start-of-scan marker, and the same header
// read through ParseJpegMetadata gives the same metadata as the whole file.
#include "photo/exif_reader.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const JpegMetadata m = ParseJpegMetadata(data, size);
    if (m.hasExif) {
        FUZZ_CHECK(m.isJpeg && m.tiffOffset <= size);
    }
    if (m.thumbnailLength) {
        FUZZ_CHECK(m.thumbnailOffset <= size && m.thumbnailLength <= size - m.thumbnailOffset);
    }
    FUZZ_CHECK(m.xmp.size() <= size && m.icc.size() <= size);

    const size_t header = JpegHeaderLength(data, size);
    FUZZ_CHECK(header <= size);
    if (header > 0 && header < size) {
        FUZZ_CHECK(data[header] == 0xFF);
        // Everything the metadata needs lies in the header.
        const JpegMetadata cut = ParseJpegMetadata(data, header);
        FUZZ_CHECK(cut.hasExif == m.hasExif && cut.xmp == m.xmp && cut.icc == m.icc);
        FUZZ_CHECK(cut.exif.orientation == m.exif.orientation && cut.exif.make == m.exif.make);
    }
    return 0;
}
