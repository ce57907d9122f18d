/*
 * Tests ParseTiff and the JPEG metadata functions on blocks built by the fixture. Cases cover a
 * full camera block in both byte orders, non-TIFF input, every truncation, forged and looping
 * offsets, signed types in GPS and orientation entries, and JPEG headers carrying EXIF, XMP and
 * split ICC profiles. Corrupting cases either cut a copy to its exact length or patch a copy of
 * one built block. Any read past the end therefore shows as a sanitizer report, and any offset sum
 * beyond the data as a failed bound. Every case builds its own input, so the tests don't depend on
 * each other.
 */
#include "photo/exif_reader.h"

#include <gtest/gtest.h>

#include "tests/photo/exif_fixture.h"

namespace {

// Shared by the byte-order test and the JPEG test, so the same camera block is checked the same
// way however it is wrapped.
void ExpectCameraFields(const ExifData& e) {
    ASSERT_TRUE(e.valid);
    EXPECT_EQ(e.make, "Canon");
    EXPECT_EQ(e.model, "Canon EOS R5");
    EXPECT_EQ(e.orientation, 6);
    EXPECT_EQ(e.dateTime, "2024:06:02 08:00:00");
    EXPECT_EQ(e.dateTimeOriginal, "2024:05:01 10:20:30");
    EXPECT_EQ(e.lensModel, "RF24-105mm F4 L IS USM");
    ASSERT_TRUE(e.exposureTime && e.fNumber && e.focalLength && e.exposureBias);
    EXPECT_EQ(e.exposureTime->numerator, 1u);
    EXPECT_EQ(e.exposureTime->denominator, 250u);
    EXPECT_EQ(e.fNumber->numerator, 28u);
    // The bias numerator is kept as an unsigned pattern, and casting it back to int32_t recovers
    // -2.
    EXPECT_EQ(int32_t(e.exposureBias->numerator), -2);
    EXPECT_EQ(e.focalLength->numerator, 50u);
    EXPECT_EQ(e.iso, std::vector<uint16_t>{400});
    EXPECT_EQ(e.exposureProgram, 3);
    EXPECT_EQ(e.meteringMode, 5);
    EXPECT_EQ(e.flash, 16);
    EXPECT_EQ(e.whiteBalance, 1);
    EXPECT_EQ(e.colorSpace, 1);
    ASSERT_TRUE(e.gpsLatitude && e.gpsLongitude);
    // 33 degrees 30 minutes with reference S reads as -33.5. The longitude 151 + 12/60 + 36/3600 =
    // 151.21 is compared with a tolerance because it is not exact in binary.
    EXPECT_DOUBLE_EQ(*e.gpsLatitude, -33.5);
    EXPECT_NEAR(*e.gpsLongitude, 151.21, 1e-9);
    EXPECT_EQ(e.thumbnailLength, 4u);
}

}  // namespace

TEST(ExifReader, ReadsBothByteOrders) {
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        TiffBuilder t = CameraTiff(little);
        std::vector<uint8_t> block = t.Build();
        ExifData e = ParseTiff(block.data(), block.size());
        ExpectCameraFields(e);
        // thumbnailOffset is relative to the start of the TIFF block, so it indexes block
        // directly.
        ASSERT_LE(e.thumbnailOffset + 4, block.size());
        EXPECT_EQ(block[e.thumbnailOffset], 0xFF);
        EXPECT_EQ(block[e.thumbnailOffset + 1], 0xD8);
    }
}

TEST(ExifReader, RejectsWhatIsNotTiff) {
    // In order: empty input, a header too short to hold the IFD0 offset, mixed byte-order marks, a
    // magic of 43, an IFD0 offset of 4 that lands inside the header, and a big-endian IFD0 offset
    // far past the 8-byte block.
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {'I', 'I', 42, 0},
        {'I', 'M', 42, 0, 8, 0, 0, 0, 0, 0},
        {'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0},
        {'I', 'I', 42, 0, 4, 0, 0, 0, 0, 0},  // IFD0 inside the header
        {'M', 'M', 0, 42, 0xFF, 0xFF, 0xFF, 0xF0},
    };
    for (const auto& c : cases) EXPECT_FALSE(ParseTiff(c.data(), c.size()).valid);
}

TEST(ExifReader, EveryTruncationIsSafeAndKeepsOnlyWhatFits) {
    for (bool little : {true, false}) {
        std::vector<uint8_t> block = CameraTiff(little).Build();
        // Every prefix length from 0 to the full block is tried, so cuts fall through IFD entries,
        // out-of-line strings and the thumbnail.
        for (size_t n = 0; n <= block.size(); ++n) {
            std::vector<uint8_t> cut(block.begin(), block.begin() + n);  // exact size: overreads stand out
            ExifData e = ParseTiff(cut.data(), cut.size());
            if (e.thumbnailLength) {
                EXPECT_LE(e.thumbnailOffset + e.thumbnailLength, n);
            }
            // A string is either complete or absent; a cut through its bytes must not yield a
            // partial make.
            if (!e.make.empty()) {
                EXPECT_EQ(e.make, "Canon");
            }
        }
    }
}

TEST(ExifReader, LoopingAndForgedOffsetsAreIgnored) {
    TiffBuilder t = CameraTiff(true);
    std::vector<uint8_t> base = t.Build();
    uint32_t ifd0 = t.IfdOffset(TiffBuilder::kIfd0);

    struct Case {
        const char* name;
        uint32_t at;
        uint32_t value;
    };
    // Each case overwrites one 32-bit field in a copy of the good block, where +8 in an entry is
    // its value or offset and +4 its count. The model sits in IFD0 and is untouched, so it must
    // still be read whichever field is forged.
    const Case cases[] = {
        {"EXIF pointer back to IFD0", t.EntryPos(TiffBuilder::kIfd0, 0x8769) + 8, ifd0},
        {"GPS pointer to the EXIF IFD", t.EntryPos(TiffBuilder::kIfd0, 0x8825) + 8, t.IfdOffset(TiffBuilder::kExif)},
        {"EXIF pointer past the end", t.EntryPos(TiffBuilder::kIfd0, 0x8769) + 8, 0xFFFFFFF0u},
        {"make offset wraps in 32 bits", t.EntryPos(TiffBuilder::kIfd0, 0x010F) + 8, 0xFFFFFFFCu},
        {"make count of 4 G", t.EntryPos(TiffBuilder::kIfd0, 0x010F) + 4, 0xFFFFFFFFu},
        {"thumbnail length past the end", t.EntryPos(TiffBuilder::kIfd1, 0x0202) + 8, 0x7FFFFFFFu},
        {"thumbnail offset wraps", t.EntryPos(TiffBuilder::kIfd1, 0x0201) + 8, 0xFFFFFFFEu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> block = base;
        t.Write32(block, c.at, c.value);
        ExifData e = ParseTiff(block.data(), block.size());
        // A forged pointer or field is ignored rather than failing the whole parse.
        EXPECT_TRUE(e.valid);
        EXPECT_EQ(e.model, "Canon EOS R5");
        // Holds even when the thumbnail offset or length is forged, so the pair never points
        // outside the data.
        EXPECT_LE(e.thumbnailOffset + e.thumbnailLength, block.size());
    }

    // IFD1's "next" pointing back at IFD0, and an entry count far beyond the data.
    std::vector<uint8_t> block = base;
    // IFD0's entry count sits at its own offset. 65535 entries would need 2 + 12 x 65535 + 4 =
    // 786,426 bytes, far more than the block holds.
    t.Write16(block, ifd0, 0xFFFF);
    ExifData e = ParseTiff(block.data(), block.size());
    EXPECT_TRUE(e.valid);
}

TEST(ExifReader, ReadsIsoVectorsAndLongOrientation) {
    // Big-endian, with two entries and no thumbnail, so the EXIF pointer is the only entry Build
    // adds to IFD0.
    TiffBuilder t(false);
    // Orientation stored as a 4-byte LONG instead of a SHORT must still read as 3.
    t.Long(TiffBuilder::kIfd0, 0x0112, 3);
    // Three SHORTs take 6 bytes, so they are stored out of line, unlike the single ISO value of
    // the camera block.
    t.Short(TiffBuilder::kExif, 0x8827, {200, 400, 800});
    std::vector<uint8_t> block = t.Build();
    ExifData e = ParseTiff(block.data(), block.size());
    EXPECT_EQ(e.orientation, 3);
    EXPECT_EQ(e.iso, (std::vector<uint16_t>{200, 400, 800}));
    EXPECT_FALSE(e.exposureTime.has_value());
    EXPECT_EQ(e.thumbnailLength, 0u);
}

namespace {

// Little-endian only, matching the "II" header that GpsTiff writes.
void Put16(std::vector<uint8_t>& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}
void PutEntry(std::vector<uint8_t>& b, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    Put16(b, tag);
    Put16(b, type);
    Put32(b, count);
    Put32(b, value);
}

// A little-endian TIFF written the way some phones do: IFD0 holds only the GPS
// pointer (and, when its type is given, the orientation 6), the GPS IFD only
// the latitude 60/1 8/1 4814/100 (its degrees signed) and, when given, its
// reference letter. Without the optional entries it is 68 bytes.
std::vector<uint8_t> GpsTiff(uint16_t pointerType, uint16_t latitudeType, int32_t degrees,
                             const char* reference = nullptr, uint16_t orientationType = 0) {
    const uint32_t ifd0Entries = orientationType ? 2 : 1;
    // IFD0 starts at 8 and takes 2 + 12 x entries + 4 bytes. The GPS IFD follows directly, at 26
    // without the orientation entry.
    const uint32_t gpsAt = 8 + 2 + 12 * ifd0Entries + 4;
    const uint32_t gpsEntries = reference ? 2 : 1;
    // The latitude's three rationals (24 bytes) follow the GPS IFD, starting at 44 in the minimal
    // case and ending at 68.
    const uint32_t valuesAt = gpsAt + 2 + 12 * gpsEntries + 4;
    std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    Put16(b, uint16_t(ifd0Entries));
    if (orientationType) PutEntry(b, 0x0112, orientationType, 1, 6);
    PutEntry(b, 0x8825, pointerType, 1, gpsAt);
    Put32(b, 0);
    Put16(b, uint16_t(gpsEntries));
    // The 2-byte ASCII value fits in the entry: the letter lands in the first byte of the
    // little-endian value and a zero byte follows it.
    if (reference) PutEntry(b, 1, 2, 2, uint32_t(uint8_t(reference[0])));
    PutEntry(b, 2, latitudeType, 3, valuesAt);
    Put32(b, 0);
    // 60 + 8/60 + 48.14/3600 = 60.146706 degrees. degrees is written as a raw 32-bit pattern, so
    // -60 becomes a negative SRATIONAL.
    for (auto [n, d] : {std::pair<int32_t, int32_t>{degrees, 1}, {8, 1}, {4814, 100}}) {
        Put32(b, uint32_t(n));
        Put32(b, uint32_t(d));
    }
    return b;
}

}  // namespace

TEST(ExifReader, SignedTypesStillCarryGpsAndOrientation) {
    EXPECT_EQ(GpsTiff(4, 10, 60).size(), 68u);
    enum : uint16_t { kShort = 3, kLong = 4, kRational = 5, kSLong = 9, kSRational = 10, kIfd = 13 };
    // When a reference letter is present it decides the sign, whatever the sign of the stored
    // degrees; without a letter, a negative SRATIONAL keeps its sign. The GPS pointer is read as
    // LONG, SLONG or IFD type, and the orientation as SHORT, LONG or SLONG.
    struct Case {
        const char* name;
        std::vector<uint8_t> tiff;
        double latitude;
        uint16_t orientation;
    } cases[] = {
        {"latitude as SRATIONAL", GpsTiff(kLong, kSRational, 60), 60.146706, 0},
        {"latitude as RATIONAL", GpsTiff(kLong, kRational, 60), 60.146706, 0},
        {"GPS pointer as SLONG", GpsTiff(kSLong, kSRational, 60), 60.146706, 0},
        {"GPS pointer as IFD", GpsTiff(kIfd, kRational, 60), 60.146706, 0},
        {"negative value, letter N decides", GpsTiff(kLong, kSRational, -60, "N"), 60.146706, 0},
        {"negative value, letter S decides", GpsTiff(kLong, kSRational, -60, "S"), -60.146706, 0},
        {"positive value, letter S", GpsTiff(kLong, kSRational, 60, "S"), -60.146706, 0},
        {"negative value without a letter", GpsTiff(kLong, kSRational, -60), -60.146706, 0},
        {"orientation as SHORT", GpsTiff(kLong, kRational, 60, nullptr, kShort), 60.146706, 6},
        {"orientation as LONG", GpsTiff(kLong, kRational, 60, nullptr, kLong), 60.146706, 6},
        {"orientation as SLONG", GpsTiff(kLong, kRational, 60, nullptr, kSLong), 60.146706, 6},
    };
    for (const Case& c : cases) {
        const ExifData e = ParseTiff(c.tiff.data(), c.tiff.size());
        ASSERT_TRUE(e.gpsLatitude.has_value()) << c.name;
        EXPECT_NEAR(*e.gpsLatitude, c.latitude, 1e-6) << c.name;
        EXPECT_EQ(e.orientation, c.orientation) << c.name;
        // Every bounds check still holds: no cut of the block reads past it.
        for (size_t n = 0; n < c.tiff.size(); ++n) ParseTiff(c.tiff.data(), n);
    }
    // A negative pointer or orientation stays unread.
    std::vector<uint8_t> negative = GpsTiff(kSLong, kSRational, 60, nullptr, kSLong);
    // Bytes 18 and 21 are the low and high bytes of the orientation value, which becomes
    // 0xFF0000FF, negative as an SLONG. Byte 33 is the high byte of the GPS pointer's value.
    negative[8 + 2 + 8] = 0xFF;
    negative[8 + 2 + 11] = 0xFF;  // orientation below zero
    negative[8 + 2 + 12 + 11] = 0x80;  // GPS pointer below zero
    const ExifData e = ParseTiff(negative.data(), negative.size());
    EXPECT_EQ(e.orientation, 0);
    EXPECT_FALSE(e.gpsLatitude.has_value());
}

TEST(JpegMetadata, FindsExifXmpAndReassemblesIcc) {
    std::vector<uint8_t> tiff = CameraTiff(true).Build();
    // The segments come out of order: a JFIF segment, ICC chunk 2, EXIF, XMP, then chunks 3 and 1.
    std::vector<uint8_t> jpeg = JpegWith({
        JpegSegment(0xE0, std::string("JFIF\0", 5), {1, 2, 0, 0, 1, 0, 1, 0, 0}),
        IccSegment(2, 3, {'B', 'B'}),
        ExifSegment(tiff),
        XmpSegment("<x:xmpmeta><rdf:Description xmp:Rating=\"4\" xmp:Label=\"Red\"/></x:xmpmeta>"),
        IccSegment(3, 3, {'C'}),
        IccSegment(1, 3, {'A'}),
    });
    JpegMetadata m = ParseJpegMetadata(jpeg.data(), jpeg.size());
    EXPECT_TRUE(m.isJpeg);
    ASSERT_TRUE(m.hasExif);
    ExpectCameraFields(m.exif);
    // Chunks are joined by sequence number, not by their position in the file: 1 gives "A", 2
    // gives "BB", 3 gives "C".
    EXPECT_EQ(m.icc, (std::vector<uint8_t>{'A', 'B', 'B', 'C'}));
    // The XMP packet comes back without its namespace prefix and NUL.
    EXPECT_EQ(m.xmp, "<x:xmpmeta><rdf:Description xmp:Rating=\"4\" xmp:Label=\"Red\"/></x:xmpmeta>");
    ASSERT_EQ(m.thumbnailLength, 4u);
    EXPECT_EQ(jpeg[m.thumbnailOffset], 0xFF);
    EXPECT_EQ(jpeg[m.thumbnailOffset + 3], 0xD9);
    // m.thumbnailOffset is absolute in the JPEG: the TIFF block's start plus the thumbnail's
    // TIFF-relative offset.
    EXPECT_EQ(m.tiffOffset + m.exif.thumbnailOffset, m.thumbnailOffset);
}

TEST(JpegMetadata, InconsistentIccChunksGiveNoProfile) {
    const std::vector<std::vector<std::vector<uint8_t>>> cases = {
        {IccSegment(1, 2, {'A'})},                              // one missing
        {IccSegment(1, 2, {'A'}), IccSegment(1, 2, {'B'})},     // duplicated
        {IccSegment(1, 2, {'A'}), IccSegment(2, 3, {'B'})},     // totals disagree
        {IccSegment(0, 1, {'A'})},                              // numbered from 0
        {IccSegment(1, 0, {'A'})},                              // total of 0
        {IccSegment(2, 2, {'A'}), IccSegment(3, 2, {'B'})},     // beyond the total
    };
    for (const auto& segments : cases) {
        std::vector<uint8_t> jpeg = JpegWith(segments);
        EXPECT_TRUE(ParseJpegMetadata(jpeg.data(), jpeg.size()).icc.empty());
    }
}

TEST(JpegMetadata, HeaderLengthAndTruncationAreSafe) {
    std::vector<uint8_t> jpeg = JpegWith({ExifSegment(CameraTiff(false).Build()), IccSegment(1, 1, {'A'})});
    // The start-of-scan marker is the first of JpegWith's last 8 bytes.
    size_t sos = jpeg.size() - 8;
    EXPECT_EQ(JpegHeaderLength(jpeg.data(), jpeg.size()), sos);
    for (size_t n = 0; n < jpeg.size(); ++n) {
        std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + n);
        size_t header = JpegHeaderLength(cut.data(), cut.size());
        // A cut that ends before both bytes of the scan marker gives 0, so an unfinished header is
        // never reported as complete.
        EXPECT_EQ(header, n >= sos + 2 ? sos : 0u) << n;
        JpegMetadata m = ParseJpegMetadata(cut.data(), cut.size());
        EXPECT_LE(m.thumbnailOffset + m.thumbnailLength, n);
    }
    const std::vector<uint8_t> notJpeg = {0x89, 'P', 'N', 'G'};
    // Input that does not start with the JPEG start marker counts as header in full.
    EXPECT_EQ(JpegHeaderLength(notJpeg.data(), notJpeg.size()), notJpeg.size());
    // A segment length of 1 is shorter than the 2 bytes of the length field itself.
    const std::vector<uint8_t> badLength = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0xFF, 0xDA};
    EXPECT_EQ(JpegHeaderLength(badLength.data(), badLength.size()), badLength.size());
    // Such a length makes the whole input count as header and yields no EXIF.
    EXPECT_FALSE(ParseJpegMetadata(badLength.data(), badLength.size()).hasExif);
}
