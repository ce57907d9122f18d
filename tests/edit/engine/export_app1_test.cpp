/*
 * Tests the export of a source JPEG's metadata into an encoded JPEG. ExportApp1Segments makes APP1
 * segments from the source, with EXIF and XMP set upright, the thumbnail dropped and location data
 * removed unless it is to be kept, and SpliceApp1Segments puts them into the output in place of
 * its own. InspectExportedMetadata judges an output against its source with three flags, and
 * SettleExportMetadata uses that kind of judgement to keep, mend or strip what an encoder wrote.
 * Inputs are built from segments and TIFF blocks by the exif_fixture helpers, and outputs are read
 * back through ParseJpegMetadata and ExifHasItem path queries.
 */
#include "edit/engine/export_app1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "photo/exif_reader.h"
#include "tests/photo/exif_fixture.h"

namespace {

// A JFIF header, an EXIF block from CameraTiff in the chosen byte order and, when xmp is not
// empty, an XMP segment.
std::vector<uint8_t> CameraJpeg(bool little, const std::string& xmp = {}) {
    std::vector<std::vector<uint8_t>> segments{JpegSegment(0xE0, std::string("JFIF\0", 5), {1, 1, 0, 0, 1, 0, 1, 0, 0}),
                                               ExifSegment(CameraTiff(little).Build())};
    if (!xmp.empty()) segments.push_back(XmpSegment(xmp));
    return JpegWith(segments);
}

// What an encoder without metadata support writes: JFIF and pixels.
std::vector<uint8_t> EncodedJpeg() {
    return JpegWith({JpegSegment(0xE0, std::string("JFIF\0", 5), {1, 1, 0, 0, 1, 0, 1, 0, 0}),
                     JpegSegment(0xDB, "", std::vector<uint8_t>(65, 1))});
}

JpegMetadata Read(const std::vector<uint8_t>& jpeg) { return ParseJpegMetadata(jpeg.data(), jpeg.size()); }

bool Has(const std::vector<uint8_t>& jpeg, const char* query) { return ExifHasItem(jpeg.data(), jpeg.size(), query); }

// True when the bytes of `needle` occur anywhere in `hay`.
bool Contains(const std::vector<uint8_t>& hay, const std::vector<uint8_t>& needle) {
    // An empty needle matches at the start, so it always counts as contained.
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// The rating must survive, orientation 6 must become 1, and the GPS latitude must go unless the
// location is kept.
const char kXmp[] =
    "<x:xmpmeta><rdf:Description xmp:Rating=\"3\" tiff:Orientation=\"6\" exif:GPSLatitude=\"33,30S\"/></x:xmpmeta>";

TEST(ExportApp1, SplicedExportIsUprightWithoutThumbnailAndKeepsTheShootingData) {
    // Both byte orders, each with and without the location.
    for (bool little : {true, false}) {
        for (bool keep : {false, true}) {
            SCOPED_TRACE(testing::Message() << "little " << little << " keep " << keep);
            const std::vector<uint8_t> source = CameraJpeg(little, kXmp);
            std::vector<uint8_t> out = EncodedJpeg();
            // ASSERT because every read below assumes the splice happened.
            ASSERT_TRUE(SpliceApp1Segments(out, ExportApp1Segments(source.data(), source.size(), keep)));

            const JpegMetadata m = Read(out);
            ASSERT_TRUE(m.hasExif);
            EXPECT_EQ(m.exif.orientation, 1);
            EXPECT_EQ(m.thumbnailLength, 0u);
            EXPECT_EQ(m.exif.make, "Canon");
            EXPECT_EQ(m.exif.model, "Canon EOS R5");
            EXPECT_EQ(m.exif.dateTimeOriginal, "2024:05:01 10:20:30");
            EXPECT_EQ(m.exif.iso, std::vector<uint16_t>{400});
            EXPECT_EQ(m.exif.gpsLatitude.has_value(), keep);
            EXPECT_EQ(Has(out, "/app1/ifd/gps"), keep);
            EXPECT_EQ(Has(out, "/app1/ifd/gps/{ushort=2}"), keep);
            EXPECT_NE(m.xmp.find("xmp:Rating=\"3\""), std::string::npos);
            // The XMP orientation is rewritten to match the EXIF orientation checked above.
            EXPECT_NE(m.xmp.find("tiff:Orientation=\"1\""), std::string::npos);
            EXPECT_EQ(m.xmp.find("GPS") != std::string::npos, keep);
            if (keep) {
                // "33,30S" is 33 degrees 30 minutes south: -(33 + 30/60) = -33.5.
                EXPECT_NEAR(*m.exif.gpsLatitude, -33.5, 1e-9);
            }
            // The JFIF header and the pixels come through untouched.
            EXPECT_TRUE(Contains(out, JpegSegment(0xDB, "", std::vector<uint8_t>(65, 1))));

            const ExportedMetadata verdict = InspectExportedMetadata(source.data(), source.size(), out.data(),
                                                                     out.size(), keep);
            // A correct splice has EXIF, no fault and the source's data, whether or not the
            // location is kept.
            EXPECT_TRUE(verdict.hasExif && verdict.faultless && verdict.carriesSource);
        }
    }
}

TEST(ExportApp1, WithoutLocationTheGpsValuesLeaveTheBytes) {
    const std::vector<uint8_t> source = CameraJpeg(true);
    // The block is built with the location dropped.
    const std::vector<uint8_t> payload = PatchedExifPayload(source.data(), source.size(), false);
    ASSERT_FALSE(payload.empty());
    // 151/1 of the longitude and the "S" of the reference, as stored.
    EXPECT_FALSE(Contains(payload, {151, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_FALSE(Contains(payload, {'S', 0, 0, 0}));
    // The thumbnail lay last: it is cut off, not just unlinked.
    EXPECT_FALSE(Contains(payload, {0xFF, 0xD8, 0xFF, 0xD9}));
}

// With the location kept, every byte before IFD1 must match the source except the orientation
// entry (12 bytes, one TIFF entry) and IFD0's 4-byte link to the next directory. That link sits
// after the 2-byte count and six 12-byte entries, at IfdOffset + 2 + 72.
TEST(ExportApp1, PatchesInPlaceSoOffsetsIntoTheBlockStayValid) {
    const std::vector<uint8_t> tiff = CameraTiff(true).Build();
    const std::vector<uint8_t> source = JpegWith({ExifSegment(tiff)});
    const std::vector<uint8_t> payload = PatchedExifPayload(source.data(), source.size(), true);
    ASSERT_GT(payload.size(), 6u);
    // Everything up to IFD1 keeps its position (a maker note pointing into the block still finds its data).
    TiffBuilder layout = CameraTiff(true);
    // Build is run only for its layout: this second builder is made the same way as the one that
    // produced tiff, so its positions apply to those bytes.
    layout.Build();
    const size_t kept = layout.IfdOffset(TiffBuilder::kIfd1);
    // Guards the reads of payload[6 + i]: the TIFF block starts 6 bytes into the payload.
    ASSERT_LE(kept + 6, payload.size());
    for (size_t i = 0; i < kept; ++i) {
        if (i >= layout.EntryPos(TiffBuilder::kIfd0, 0x0112) && i < layout.EntryPos(TiffBuilder::kIfd0, 0x0112) + 12)
            continue;  // the orientation entry itself
        if (i >= layout.IfdOffset(TiffBuilder::kIfd0) + 2 + 12 * 6 && i < layout.IfdOffset(TiffBuilder::kIfd0) + 2 + 12 * 6 + 4)
            continue;  // the link to IFD1
        ASSERT_EQ(payload[6 + i], tiff[i]) << "byte " << i;
    }
}

TEST(ExportApp1, InspectionFindsWhatAnEncoderGotWrong) {
    const std::vector<uint8_t> source = CameraJpeg(true, kXmp);
    struct Case {
        const char* name;
        std::vector<uint8_t> output;
        bool keep;
        ExportedMetadata expected;
    };
    // Orientation 6, the thumbnail and GPS all kept: an unpatched copy, which must be found faulty
    // but still carrying the source.
    TiffBuilder turned = CameraTiff(true);  // the whole block as it was: orientation 6, thumbnail, GPS
    const std::vector<uint8_t> blockCopy = JpegWith({ExifSegment(turned.Build()), XmpSegment(kXmp)});
    const std::vector<uint8_t> noGps = [&] {
        std::vector<uint8_t> out = EncodedJpeg();
        SpliceApp1Segments(out, ExportApp1Segments(source.data(), source.size(), false));
        return out;
    }();
    // Nothing written has no EXIF, no fault and not the source; a copy that is upright and without
    // its thumbnail but keeps GPS when the location is to go is faulty; another maker's block has
    // EXIF and no fault but is not the source's.
    const Case cases[] = {
        {"nothing written", EncodedJpeg(), false, {false, true, false}},
        {"blocks copied but not patched", blockCopy, true, {true, false, true}},
        {"location left in", JpegWith({ExifSegment([] {
                                 TiffBuilder t = CameraTiff(true);
                                 t.Short(TiffBuilder::kIfd0, 0x0112, {1});
                                 t.Thumbnail({});
                                 return t.Build();
                             }()), XmpSegment(kXmp)}),
         false, {true, false, true}},
        {"spliced without location", noGps, false, {true, true, true}},
        {"another camera's data", JpegWith({ExifSegment([] {
                                      TiffBuilder t(true);
                                      t.Ascii(TiffBuilder::kIfd0, 0x010F, "Nikon");
                                      return t.Build();
                                  }())}),
         false, {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportedMetadata got =
            InspectExportedMetadata(source.data(), source.size(), c.output.data(), c.output.size(), c.keep);
        EXPECT_EQ(got.hasExif, c.expected.hasExif);
        EXPECT_EQ(got.faultless, c.expected.faultless);
        EXPECT_EQ(got.carriesSource, c.expected.carriesSource);
    }
    // An XMP packet with the location fails an export that leaves the location out.
    std::vector<uint8_t> withXmp = JpegWith({XmpSegment(kXmp)});
    // XMP alone can make an output faulty: its GPS latitude is a location the export was meant to
    // drop.
    EXPECT_FALSE(InspectExportedMetadata(source.data(), source.size(), withXmp.data(), withXmp.size(), false).faultless);
}

// A packet as cataloguing programs write it: the location as attributes and as
// elements beside keywords, a title and a rating, and a pointer to extended XMP.
const char kRichXmp[] = R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmlns:exif="http://ns.adobe.com/exif/1.0/"
 xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:xmpNote="http://ns.adobe.com/xmp/note/"
 xmp:Rating="4" exif:GPSLatitude="33,30.0S" exif:GPSVersionID="2.3.0.0" xmpNote:HasExtendedXMP="0123456789ABCDEF">
<exif:GPSLongitude>151,12.5E</exif:GPSLongitude>
<exif:GPSAltitude rdf:parseType="Resource"><rdf:value>12/1</rdf:value></exif:GPSAltitude>
<dc:subject><rdf:Bag><rdf:li>harbour</rdf:li><rdf:li>bridge</rdf:li></rdf:Bag></dc:subject>
<dc:title><rdf:Alt><rdf:li xml:lang="x-default">Evening</rdf:li></rdf:Alt></dc:title>
</rdf:Description></rdf:RDF></x:xmpmeta>
<?xpacket end="w"?>)";

// The extended packet in two segments, split inside its first property's name.
std::vector<std::vector<uint8_t>> ExtendedXmp(const std::string& packet) {
    std::vector<std::vector<uint8_t>> segments;
    for (size_t offset : {size_t(0), size_t(20)}) {
        std::vector<uint8_t> body(32, '0');
        for (uint32_t v : {uint32_t(packet.size()), uint32_t(offset)})
            for (int shift = 24; shift >= 0; shift -= 8) body.push_back(uint8_t(v >> shift));
        const std::string chunk = offset ? packet.substr(offset) : packet.substr(0, 20);
        body.insert(body.end(), chunk.begin(), chunk.end());
        segments.push_back(JpegSegment(0xE1, std::string("http://ns.adobe.com/xmp/extension/\0", 35), body));
    }
    return segments;
}

TEST(ExportApp1, WithoutLocationTheXmpTravelsWithoutItsGpsProperties) {
    const std::string locatedExtension = R"(<x:xmpmeta><rdf:Description exif:GPSDestLatitude="1,2N"/></x:xmpmeta>)";
    const std::string plainExtension = R"(<x:xmpmeta><rdf:Description photoshop:History="long"/></x:xmpmeta>)";
    struct Case {
        const char* name;
        // An empty extension means the source has no extended segments at all.
        std::string extension;  // empty: none
        bool keep;
        bool extendedKept;
    } cases[] = {
        {"no extension", "", false, false},
        {"extension with a location", locatedExtension, false, false},
        {"extension without a location", plainExtension, false, true},
        {"location kept", locatedExtension, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> segments{ExifSegment(CameraTiff(true).Build()), XmpSegment(kRichXmp)};
        if (!c.extension.empty())
            for (auto& s : ExtendedXmp(c.extension)) segments.push_back(s);
        const std::vector<uint8_t> source = JpegWith(segments);
        // What a platform copy may have left: the source's segments as they were.
        std::vector<uint8_t> out = source;
        ASSERT_TRUE(SpliceApp1Segments(out, ExportApp1Segments(source.data(), source.size(), c.keep)));

        const std::string xmp = Read(out).xmp;
        for (const char* kept : {"xmp:Rating=\"4\"", "<rdf:li>harbour</rdf:li>", "<rdf:li>bridge</rdf:li>", "Evening"})
            EXPECT_NE(xmp.find(kept), std::string::npos) << kept;
        // "12/1" is the altitude written as an element, so elements must be removed as well as
        // attributes.
        for (const char* gone : {"GPS", "33,30.0S", "151,12.5E", "12/1"})
            EXPECT_EQ(xmp.find(gone) != std::string::npos, c.keep) << gone;
        const bool noted = xmp.find("HasExtendedXMP") != std::string::npos;
        // The note pointing to the extended packet stays only when there was none to begin with,
        // or when the extended segments travel too.
        EXPECT_EQ(noted, c.extension.empty() || c.extendedKept);
        const std::string signature = "http://ns.adobe.com/xmp/extension/";
        EXPECT_EQ(Contains(out, std::vector<uint8_t>(signature.begin(), signature.end())), c.extendedKept);
        // No "GPS" bytes anywhere in the output unless the location is kept.
        EXPECT_EQ(Contains(out, {'G', 'P', 'S'}), c.keep);
        const ExportedMetadata verdict = InspectExportedMetadata(source.data(), source.size(), out.data(), out.size(), c.keep);
        EXPECT_TRUE(verdict.hasExif && verdict.faultless && verdict.carriesSource);
    }
    // A platform copy that lost the XMP is mended.
    const std::vector<uint8_t> source = JpegWith({ExifSegment(CameraTiff(true).Build()), XmpSegment(kRichXmp)});
    std::vector<uint8_t> lost = EncodedJpeg();
    // A platform copy with no XMP at all gets the source's XMP back (fourth argument: keep the
    // location; fifth: the encoder copied metadata).
    ASSERT_TRUE(SettleExportMetadata(source.data(), source.size(), lost, false, true));
    EXPECT_NE(Read(lost).xmp.find("harbour"), std::string::npos);
}

// A drone's packet as its maker writes it: the position in its own spelling,
// which the platform's removal of exif:GPS* leaves in place.
const char kDroneXmp[] = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="DJI Meta Data" xmlns:tiff="http://ns.adobe.com/tiff/1.0/"
 xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/" xmlns:drone-dji="http://www.dji.com/drone-dji/1.0/"
 tiff:Make="DJI" photoshop:City="Sydney" drone-dji:AbsoluteAltitude="+152.48" drone-dji:RelativeAltitude="+120.10"
 drone-dji:GpsLatitude="-33.85678912" drone-dji:GpsLongtitude="151.21529874" drone-dji:GimbalYawDegree="-87.30"/>
</rdf:RDF></x:xmpmeta>)";

TEST(ExportApp1, APlatformCopyLeavingADronesPositionIsMended) {
    TiffBuilder tiff(true);
    tiff.Ascii(TiffBuilder::kIfd0, 0x010F, "DJI");
    tiff.Short(TiffBuilder::kIfd0, 0x0112, {1});
    const std::vector<uint8_t> source = JpegWith({ExifSegment(tiff.Build()), XmpSegment(kDroneXmp)});
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        // The blocks copied whole, as a platform copy does.
        std::vector<uint8_t> out = source;
        // A whole copy is faultless only when the location is kept, since the drone's own position
        // fields remain in it.
        EXPECT_EQ(InspectExportedMetadata(source.data(), source.size(), out.data(), out.size(), keep).faultless, keep);
        ASSERT_TRUE(SettleExportMetadata(source.data(), source.size(), out, keep, true));
        const std::string xmp = Read(out).xmp;
        for (const char* place : {"photoshop:City=\"Sydney\"", "GimbalYawDegree"})
            EXPECT_NE(xmp.find(place), std::string::npos) << place;
        // "Altitude" covers both altitude attributes, and "Gps" covers both position attributes.
        for (const char* gone : {"Gps", "Altitude", "-33.856", "151.215"})
            EXPECT_EQ(xmp.find(gone) != std::string::npos, keep) << gone;
    }
}

// A file with two standard XMP packets: readers take the first, a block copy
// carries both, so the second's position must be found as well.
TEST(ExportApp1, EveryXmpPacketOfACopyIsChecked) {
    TiffBuilder tiff(true);
    tiff.Ascii(TiffBuilder::kIfd0, 0x010F, "Canon");
    tiff.Short(TiffBuilder::kIfd0, 0x0112, {1});
    const std::string first = R"(<x:xmpmeta><rdf:Description xmp:Rating="5"><dc:title><rdf:Alt><rdf:li )"
                              R"(xml:lang="x-default">Where exif:GPSLatitude was</rdf:li></rdf:Alt></dc:title>)"
                              R"(</rdf:Description></x:xmpmeta>)";
    const std::string located = R"(<x:xmpmeta><rdf:Description dc:format="image/jpeg" )"
                                R"(dwc:decimalLatitude="-33.85" dwc:decimalLongitude="151.21"/></x:xmpmeta>)";
    const std::string plain = R"(<x:xmpmeta><rdf:Description dc:format="image/jpeg"/></x:xmpmeta>)";
    for (const std::string* second : {&located, &plain}) {
        SCOPED_TRACE(*second);
        const std::vector<uint8_t> source =
            JpegWith({ExifSegment(tiff.Build()), XmpSegment(first), XmpSegment(*second)});
        for (bool keep : {false, true}) {
            SCOPED_TRACE(keep);
            // The blocks copied whole, as a platform copy does.
            std::vector<uint8_t> out = source;
            // Only a dropped location with the located second packet is a fault; the first packet
            // names exif:GPSLatitude only as text inside its title.
            const bool faulty = !keep && second == &located;
            const ExportedMetadata verdict =
                InspectExportedMetadata(source.data(), source.size(), out.data(), out.size(), keep);
            EXPECT_EQ(verdict.faultless, !faulty);
            EXPECT_TRUE(verdict.hasExif && verdict.carriesSource);
            ASSERT_TRUE(SettleExportMetadata(source.data(), source.size(), out, keep, true));
            // Mended by the own splice: one packet, the first, cleaned; else the copy stays as it was.
            EXPECT_EQ(out != source, faulty);
            // 29 bytes, the NUL included; the loop steps one byte past each match to count every
            // packet.
            const std::string signature("http://ns.adobe.com/xap/1.0/\0", 29);
            size_t packets = 0;
            for (auto at = out.begin(); (at = std::search(at, out.end(), signature.begin(), signature.end())) != out.end();
                 ++at)
                ++packets;
            EXPECT_EQ(packets, faulty ? 1u : 2u);
            // Either way the first packet is read back unchanged, the title text with
            // "exif:GPSLatitude" included.
            EXPECT_EQ(Read(out).xmp, first);
            // The second packet's latitude survives only when the copy was left as it was.
            EXPECT_EQ(Contains(out, {'-', '3', '3', '.', '8', '5'}), !faulty && second == &located);
        }
    }
}

// Every IFD0 entry carrying the orientation or GPS tag must be patched, not just the first one
// found.
TEST(ExportApp1, EveryRepeatedOrientationOrGpsEntryIsPatched) {
    // A forged IFD0 whose make and a second entry also claim the orientation and GPS tags.
    TiffBuilder builder = CameraTiff(true);
    std::vector<uint8_t> tiff = builder.Build();
    // The make entry's tag is rewritten to the orientation tag, and the 0x0132 entry's tag to the
    // GPS tag.
    builder.Write16(tiff, builder.EntryPos(TiffBuilder::kIfd0, 0x010F), 0x0112);
    builder.Write16(tiff, builder.EntryPos(TiffBuilder::kIfd0, 0x0132), 0x8825);
    const std::vector<uint8_t> source = JpegWith({ExifSegment(tiff)});
    std::vector<uint8_t> out = EncodedJpeg();
    ASSERT_TRUE(SpliceApp1Segments(out, ExportApp1Segments(source.data(), source.size(), false)));
    const JpegMetadata m = Read(out);
    EXPECT_EQ(m.exif.orientation, 1);
    EXPECT_FALSE(m.exif.gpsLatitude.has_value());
    EXPECT_FALSE(Has(out, "/app1/ifd/gps"));
}

// A forged block whose IFD1 is laid over IFD0's entry count: unlinking and
// zeroing IFD1 empties IFD0, whose first entry then reads as a pointer to a
// thumbnail directory.
std::vector<uint8_t> OverlappingIfd1Tiff() {
    std::vector<uint8_t> tiff(82, 0);
    // Little-endian writes, matching the 'II' marker set below.
    const auto put16 = [&](size_t at, uint16_t v) {
        tiff[at] = uint8_t(v);
        tiff[at + 1] = uint8_t(v >> 8);
    };
    const auto put32 = [&](size_t at, uint32_t v) {
        put16(at, uint16_t(v));
        put16(at + 2, uint16_t(v >> 16));
    };
    tiff[0] = tiff[1] = 'I';
    put16(2, 42);
    put32(4, 24);      // IFD0; IFD1 at 20 is 0 entries and a next pointer running into IFD0's count
    put16(24, 1);      // IFD0: one entry of no type, tag 48
    put16(26, 48);
    put32(38, 20);     // IFD0 -> IFD1
    put16(48, 2);      // what IFD0's first entry points at once IFD0 reads empty
    put16(50, 0x0201);
    put16(52, 4);
    put32(54, 1);
    put32(58, 78);
    put16(62, 0x0202);
    put16(64, 4);
    put32(66, 1);
    put32(70, 4);
    return tiff;
}

// An overlapping IFD1, an empty input, a PNG, a JPEG without EXIF, an IFD0 whose count of 9 has no
// entries behind it, and an unknown byte-order marker must each give no segments at all.
TEST(ExportApp1, SourcesWithoutUsableExifGiveNothingToSplice) {
    const std::vector<std::vector<uint8_t>> sources = {
        JpegWith({ExifSegment(OverlappingIfd1Tiff())}),
        {},
        {0x89, 'P', 'N', 'G'},
        EncodedJpeg(),
        JpegWith({ExifSegment({'I', 'I', 42, 0, 8, 0, 0, 0, 9, 0})}),  // IFD0 cut short
        JpegWith({ExifSegment({'X', 'X', 42, 0, 8, 0, 0, 0})}),
    };
    for (const auto& source : sources) {
        EXPECT_TRUE(ExportApp1Segments(source.data(), source.size(), true).empty());
    }
}

TEST(ExportApp1, SpliceReplacesOldMetadataAndRefusesABrokenHeader) {
    const std::vector<uint8_t> source = CameraJpeg(false, kXmp);
    // Old XMP and a little-endian EXIF block, replaced by segments built from a big-endian source.
    std::vector<uint8_t> out = JpegWith({XmpSegment("<old/>"), ExifSegment(CameraTiff(true).Build())});
    ASSERT_TRUE(SpliceApp1Segments(out, ExportApp1Segments(source.data(), source.size(), false)));
    const JpegMetadata m = Read(out);
    EXPECT_EQ(m.exif.orientation, 1);
    EXPECT_EQ(m.xmp.find("<old/>"), std::string::npos);
    EXPECT_EQ(m.xmp.find("GPS"), std::string::npos);
    EXPECT_FALSE(Has(out, "/app1/ifd/gps"));

    // An APP1 marker whose length is cut off after one byte: the splice must refuse it and leave
    // the output as it was.
    std::vector<uint8_t> broken = {0xFF, 0xD8, 0xFF, 0xE1, 0x00};
    const std::vector<uint8_t> before = broken;
    EXPECT_FALSE(SpliceApp1Segments(broken, {0xFF, 0xE1, 0, 2}));
    EXPECT_EQ(broken, before);
}

// Across the cases the output never ends up turned or with GPS, and 0xFF 0xDA is still present, so
// settling never cuts away the image data. When the source has no EXIF, a faulty copy is stripped
// (false, changed), a correct one is kept (true, unchanged), and with no EXIF anywhere nothing
// changes and false is returned.
TEST(ExportApp1, SettlingKeepsAGoodCopyMendsABadOneAndStripsWhatItCannotMend) {
    const std::vector<uint8_t> camera = CameraJpeg(true, kXmp);
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    const std::vector<uint8_t> turned = JpegWith({ExifSegment(CameraTiff(true).Build()), JpegSegment(0xDB, "", {1})});
    const std::vector<uint8_t> upright = JpegWith({ExifSegment([] {
        TiffBuilder t(true);
        t.Ascii(TiffBuilder::kIfd0, 0x010F, "Canon");
        t.Short(TiffBuilder::kIfd0, 0x0112, {1});
        return t.Build();
    }())});
    struct Case {
        const char* name;
        const std::vector<uint8_t>* source;
        std::vector<uint8_t> encoded;
        bool encoderCopied;
        bool expected;
        bool changed;
    } cases[] = {
        {"nothing written: own splice", &camera, EncodedJpeg(), false, true, true},
        {"written whole and turned: own splice", &camera, turned, true, true, true},
        {"no EXIF of its own, faulty copy: stripped", &png, turned, true, false, true},
        {"no EXIF of its own, property copy kept", &png, upright, true, true, false},
        {"no EXIF anywhere", &png, EncodedJpeg(), false, false, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = c.encoded;
        EXPECT_EQ(SettleExportMetadata(c.source->data(), c.source->size(), c.encoded, false, c.encoderCopied),
                  c.expected);
        EXPECT_EQ(c.encoded != before, c.changed);
        const JpegMetadata m = Read(c.encoded);
        EXPECT_LE(m.exif.orientation, 1);
        EXPECT_FALSE(Has(c.encoded, "/app1/ifd/gps"));
        EXPECT_TRUE(Contains(c.encoded, {0xFF, 0xDA}));
    }
    // A copy that already carries the source's data without a fault stays byte for byte.
    std::vector<uint8_t> good = EncodedJpeg();
    ASSERT_TRUE(SettleExportMetadata(camera.data(), camera.size(), good, true, false));
    const std::vector<uint8_t> settled = good;
    EXPECT_TRUE(SettleExportMetadata(camera.data(), camera.size(), good, true, true));
    EXPECT_EQ(good, settled);
}

// 274 is 0x0112, the orientation tag. A tag above 16 bits, an empty tag number, an unknown
// directory name and an XMP path on a file without XMP all answer false.
TEST(ExportApp1, MetadataQueries) {
    const std::vector<uint8_t> camera = CameraJpeg(true);
    const std::vector<uint8_t> gps = JpegWith({GpsTestApp1Segment()});
    struct Case {
        const std::vector<uint8_t>* jpeg;
        const char* query;
        bool expected;
    } cases[] = {
        {&camera, "/app1/ifd", true},
        {&camera, "/app1/ifd/{ushort=274}", true},
        {&camera, "/app1/ifd/{ushort=999}", false},
        {&camera, "/app1/ifd/exif/{ushort=36867}", true},
        {&camera, "/app1/ifd/gps/{ushort=4}", true},
        {&camera, "/app1/ifd/gpsx", false},
        {&camera, "/app1/ifd/{ushort=70000}", false},
        {&camera, "/app1/ifd/{ushort=}", false},
        {&camera, "/xmp/exif:GPSLatitude", false},
        {&gps, "/app1/ifd/gps", true},
        {&gps, "/app1/ifd/gps/{ushort=1}", true},
        {&gps, "/app1/ifd/gps/{ushort=2}", true},
        {&gps, "/app1/ifd/exif", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Has(*c.jpeg, c.query), c.expected) << c.query;

    const JpegMetadata m = Read(gps);
    ASSERT_TRUE(m.exif.gpsLatitude.has_value());
    EXPECT_NEAR(*m.exif.gpsLatitude, 40.5, 1e-9);
}

}  // namespace
