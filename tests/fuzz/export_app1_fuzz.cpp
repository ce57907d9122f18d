// The export's own metadata splice over any source bytes: whatever the source
// holds, what gets spliced reads back upright, without a thumbnail and, when
// the location is left out, without any GPS directory or value in EXIF or
// in any XMP packet (as the cleaner and as a lenient reader see it); splicing
// into the source itself never breaks its header walk, and without the
// location leaves no packet of the source's behind; the check of a copy
// passes the source's own bytes only when none of its packets has a position.
#include <cstring>

#include "edit/engine/export_app1.h"
#include "edit/engine/export_xmp.h"
#include "photo/exif_reader.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/lenient_xmp_reader.h"

namespace {

// Whether a lenient reader finds a position in any standard XMP packet of the bytes.
bool AnyPacketFindsPosition(const std::vector<uint8_t>& jpeg) {
    static const char kXmp[] = "http://ns.adobe.com/xap/1.0/";
    std::vector<JpegSegmentSpan> spans;
    size_t scan = 0;
    ListJpegSegments(jpeg.data(), jpeg.size(), spans, scan);
    for (const JpegSegmentSpan& s : spans) {
        const char* p = reinterpret_cast<const char*>(jpeg.data() + s.payloadOffset);
        if (s.marker != 0xE1 || s.payloadLength < sizeof kXmp || std::memcmp(p, kXmp, sizeof kXmp) != 0) continue;
        if (lenient_xmp::FindsPosition(std::string_view(p + sizeof kXmp, s.payloadLength - sizeof kXmp))) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool keep : {false, true}) {
        const std::vector<uint8_t> segments = ExportApp1Segments(data, size, keep);
        if (segments.empty()) continue;
        std::vector<uint8_t> out = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9};
        FUZZ_CHECK(SpliceApp1Segments(out, segments));
        const JpegMetadata m = ParseJpegMetadata(out.data(), out.size());
        FUZZ_CHECK(m.hasExif && m.exif.valid);
        FUZZ_CHECK(m.exif.orientation <= 1 && m.thumbnailLength == 0);
        if (!keep) {
            FUZZ_CHECK(!m.exif.gpsLatitude && !m.exif.gpsLongitude && !XmpHoldsLocation(m.xmp));
            FUZZ_CHECK(!ExifHasItem(out.data(), out.size(), "/app1/ifd/gps"));
            FUZZ_CHECK(!AnyPacketFindsPosition(out));
        }
        const ExportedMetadata verdict = InspectExportedMetadata(data, size, out.data(), out.size(), keep);
        FUZZ_CHECK(verdict.hasExif && verdict.faultless);

        std::vector<uint8_t> source(data, data + size);
        if (SpliceApp1Segments(source, segments)) {
            std::vector<JpegSegmentSpan> spans;
            size_t scan = 0;
            FUZZ_CHECK(ListJpegSegments(source.data(), source.size(), spans, scan));
            if (!keep) FUZZ_CHECK(!AnyPacketFindsPosition(source));
        }
    }
    // The source taken for a block copy of itself passes the check only when no packet holds a position.
    const std::vector<uint8_t> whole(data, data + size);
    if (InspectExportedMetadata(data, size, data, size, false).faultless) FUZZ_CHECK(!AnyPacketFindsPosition(whole));
    for (const char* query : {"/app1/ifd", "/app1/ifd/gps", "/app1/ifd/gps/{ushort=2}", "/app1/ifd/exif/{ushort=36867}"})
        ExifHasItem(data, size, query);
    return 0;
}
