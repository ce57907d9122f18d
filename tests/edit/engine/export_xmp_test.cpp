/*
 * Tests the XMP location scrubber. XmpWithoutLocation returns the packet with location properties
 * cut out, or nullopt when it cannot be sure the result is clean. XmpHoldsLocation reports whether
 * any location remains, and ExtendedXmpHoldsLocation judges extended-XMP chunks after putting them
 * back together. The first table covers what must go: EXIF GPS properties under any prefix bound
 * to that namespace, the drone namespace's position and altitude fields, DarwinCore coordinates
 * and a depth photo's EarthPose. It also covers what must stay: place names, captions and values
 * that merely mention those names, and innocent comments. The refusal cases place a location name
 * where a text cut could not remove it reliably.
 */
#include "edit/engine/export_xmp.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(ExportXmp, CleaningRemovesEveryGpsPropertyAndKeepsTheRest) {
    // A nullopt expected means the scrubber must refuse rather than return a partly cleaned
    // packet.
    struct Case {
        const char* name;
        std::string xmp;
        // When true, the HasExtendedXMP pointer is removed as well; when false, it stays, as the
        // two extended-note cases show.
        bool dropNote;
        std::optional<std::string> expected;
    } cases[] = {
        {"attributes", R"(<rdf:Description xmp:Rating="3" exif:GPSLatitude="33,30S"   exif:GPSVersionID='2.3.0.0'/>)",
         false, R"(<rdf:Description xmp:Rating="3"/>)"},
        {"elements, simple and structured",
         "<d><exif:GPSLongitude>151,12E</exif:GPSLongitude><dc:subject><rdf:Bag><rdf:li>bridge</rdf:li></rdf:Bag>"
         "</dc:subject><exif:GPSTimeStamp><rdf:Alt><rdf:li>x</rdf:li></rdf:Alt></exif:GPSTimeStamp>"
         "<exif:GPSAltitude rdf:resource=\"a\"/></d>",
         false, "<d><dc:subject><rdf:Bag><rdf:li>bridge</rdf:li></rdf:Bag></dc:subject></d>"},
        {"any prefix bound to the EXIF namespace",
         R"(<d xmlns:e="http://ns.adobe.com/exif/1.0/" e:GPSAltitude="12/1"><e:GPSSpeed>3</e:GPSSpeed></d>)", false,
         R"(<d xmlns:e="http://ns.adobe.com/exif/1.0/"></d>)"},
        {"a drone's own spellings and altitudes; place names stay",
         R"(<d xmlns:drone-dji="http://www.dji.com/drone-dji/1.0/" photoshop:City="Sydney" )"
         R"(drone-dji:GpsLatitude="-33.85" drone-dji:GpsLongtitude="151.21" drone-dji:GpsLongitude="151.21" )"
         R"(drone-dji:AbsoluteAltitude="+152.48" drone-dji:RelativeAltitude="+120.10" drone-dji:GimbalYawDegree="-87.3">)"
         R"(<Iptc4xmpCore:Location>Harbour</Iptc4xmpCore:Location></d>)",
         false,
         R"(<d xmlns:drone-dji="http://www.dji.com/drone-dji/1.0/" photoshop:City="Sydney" drone-dji:GimbalYawDegree="-87.3">)"
         R"(<Iptc4xmpCore:Location>Harbour</Iptc4xmpCore:Location></d>)"},
        {"the drone namespace under any prefix, in element form, or as the default",
         R"(<d xmlns:q="http://www.dji.com/drone-dji/1.0/"><q:AbsoluteAltitude>152</q:AbsoluteAltitude>)"
         R"(<q:FlightYawDegree>3</q:FlightYawDegree><RelativeAltitude xmlns="http://www.dji.com/drone-dji/1.0/">1)"
         R"(</RelativeAltitude><z:gpsTrack>4</z:gpsTrack></d>)",
         false, R"(<d xmlns:q="http://www.dji.com/drone-dji/1.0/"><q:FlightYawDegree>3</q:FlightYawDegree></d>)"},
        {"the drone namespace written with references",
         R"(<d xmlns:q="&#104;ttp://www.dji.com/drone-dji/1.0/" q:RelativeAltitude="5" q:CamReverse="0"/>)", false,
         R"(<d xmlns:q="&#104;ttp://www.dji.com/drone-dji/1.0/" q:CamReverse="0"/>)"},
        {"the rangefinder's target only in the drone namespace, also after a drone scope ends",
         R"(<a><b xmlns:q="http://www.dji.com/drone-dji/1.0/" q:LRFTargetLat="1"/>)"
         R"(<c xmlns:q="http://example.com/sea/" q:LRFTargetLat="2"/></a>)",
         false,
         R"(<a><b xmlns:q="http://www.dji.com/drone-dji/1.0/"/><c xmlns:q="http://example.com/sea/" q:LRFTargetLat="2"/></a>)"},
        {"a drone's own Latitude and Longitude beside its Gps spellings",
         R"(<d xmlns:drone-dji="http://www.dji.com/drone-dji/1.0/" drone-dji:Latitude="-33.85" )"
         R"(drone-dji:GpsLatitude="-33.85" drone-dji:FlightYawDegree="3"><drone-dji:Longitude>151.21</drone-dji:Longitude>)"
         R"(<drone-dji:longtitude>151.21</drone-dji:longtitude></d>)",
         false, R"(<d xmlns:drone-dji="http://www.dji.com/drone-dji/1.0/" drone-dji:FlightYawDegree="3"></d>)"},
        {"DarwinCore coordinates in any case; its locality stays",
         R"(<d xmlns:dwc="http://rs.tdwg.org/dwc/terms/" dwc:decimalLatitude="-33.85" dwc:locality="Harbour">)"
         R"(<dwc:decimalLongitude>151.21</dwc:decimalLongitude><dwc:verbatimCoordinates>33 51 S</dwc:verbatimCoordinates>)"
         R"(<o:VERBATIMCOORDINATES>x</o:VERBATIMCOORDINATES><dwc:verbatimElevation>4 m</dwc:verbatimElevation></d>)",
         false,
         R"(<d xmlns:dwc="http://rs.tdwg.org/dwc/terms/" dwc:locality="Harbour">)"
         R"(<dwc:verbatimElevation>4 m</dwc:verbatimElevation></d>)"},
        {"a depth photo's EarthPose whole, in every form",
         R"(<d><Device:Pose rdf:parseType="Resource"><Device:RotationX>0</Device:RotationX></Device:Pose>)"
         R"(<Device:EarthPose rdf:parseType="Resource"><Device:Latitude>-33.85</Device:Latitude>)"
         R"(<Device:Timestamp>1</Device:Timestamp></Device:EarthPose>)"
         R"(<Device:EarthPose><rdf:Description Device:Longitude="151.21" Device:Timestamp="1"/></Device:EarthPose>)"
         R"(<Device:earthpose Device:Latitude="1" Device:Altitude="2" Device:Timestamp="3"/>)"
         R"(<rdf:Description Device:EarthPose="x" Device:Mime="image/jpeg"/></d>)",
         false,
         R"(<d><Device:Pose rdf:parseType="Resource"><Device:RotationX>0</Device:RotationX></Device:Pose>)"
         R"(<rdf:Description Device:Mime="image/jpeg"/></d>)"},
        {"place names stay, the position inside the location struct goes",
         R"(<d photoshop:City="Sydney"><Iptc4xmpCore:Location>Harbour</Iptc4xmpCore:Location><Iptc4xmpExt:LocationCreated>)"
         R"(<rdf:Bag><rdf:li rdf:parseType="Resource"><Iptc4xmpExt:City>Sydney</Iptc4xmpExt:City>)"
         R"(<Iptc4xmpExt:CountryName>Australia</Iptc4xmpExt:CountryName><exif:GPSLatitude>33,51S</exif:GPSLatitude>)"
         R"(</rdf:li></rdf:Bag></Iptc4xmpExt:LocationCreated></d>)",
         false,
         R"(<d photoshop:City="Sydney"><Iptc4xmpCore:Location>Harbour</Iptc4xmpCore:Location><Iptc4xmpExt:LocationCreated>)"
         R"(<rdf:Bag><rdf:li rdf:parseType="Resource"><Iptc4xmpExt:City>Sydney</Iptc4xmpExt:City>)"
         R"(<Iptc4xmpExt:CountryName>Australia</Iptc4xmpExt:CountryName>)"
         R"(</rdf:li></rdf:Bag></Iptc4xmpExt:LocationCreated></d>)"},
        {"a caption that mentions the names stays, also beside a position that goes",
         R"(<d exif:GPSLatitude="1"><dc:description><rdf:Alt><rdf:li xml:lang="x-default">GPS off: )"
         R"(exif:GPS and exif:GPSLatitude removed, latitude &lt;unknown&gt;</rdf:li></rdf:Alt></dc:description></d>)",
         false,
         R"(<d><dc:description><rdf:Alt><rdf:li xml:lang="x-default">GPS off: )"
         R"(exif:GPS and exif:GPSLatitude removed, latitude &lt;unknown&gt;</rdf:li></rdf:Alt></dc:description></d>)"},
        {"a name mentioned in a value stays", R"(<d dc:note="exif:GPSLatitude" xmp:Label='exif:GPS'/>)", false,
         R"(<d dc:note="exif:GPSLatitude" xmp:Label='exif:GPS'/>)"},
        {"an innocent comment, CDATA section and instruction stay",
         R"(<?app no GPS here?><d><!-- latitude unknown, GPS off --><![CDATA[exif:GPSLatitude & co.]]></d>)", false,
         R"(<?app no GPS here?><d><!-- latitude unknown, GPS off --><![CDATA[exif:GPSLatitude & co.]]></d>)"},
        {"the extended note only when asked", R"(<d xmpNote:HasExtendedXMP="0123" xmp:Label="Red"/>)", true,
         R"(<d xmp:Label="Red"/>)"},
        {"the extended note kept", R"(<d xmpNote:HasExtendedXMP="0123"/>)", false,
         R"(<d xmpNote:HasExtendedXMP="0123"/>)"},
        {"no location: unchanged", "<?xpacket begin=''?><d a=\"1\">t</d><!-- c -->", false,
         "<?xpacket begin=''?><d a=\"1\">t</d><!-- c -->"},
        {"markup that cannot be followed", R"(<d exif:GPSLatitude="1"><e>)", false, std::nullopt},
        {"a document type", R"(<!DOCTYPE d [<!ENTITY g "exif:GPSLatitude">]><d/>)", false, std::nullopt},
        {"an attribute left in a comment", R"(<d/><!-- exif:GPSLatitude="1" -->)", false, std::nullopt},
        {"a tag in CDATA under a prefix bound to the EXIF namespace",
         R"(<d xmlns:e="http://ns.adobe.com/exif/1.0/"><dc:note><![CDATA[<e:GPSLatitude>1</e:GPSLatitude>]]></dc:note></d>)",
         false, std::nullopt},
        {"a drone's attribute in CDATA", R"(<d><![CDATA[ drone-dji:GpsLatitude = "-33.85" ]]></d>)", false,
         std::nullopt},
        {"a tag's end in a comment", R"(<d><!-- exif:GPSLatitude> --></d>)", false, std::nullopt},
        {"an attribute in an instruction", R"(<?meta dwc:decimalLatitude='1'?><d/>)", false, std::nullopt},
        {"an instruction named as a position", R"(<d><?Device:EarthPose x?></d>)", false, std::nullopt},
        {"an attribute written inside another's value", R"(<d dc:note='x:GPSLatitude="1"'/>)", false, std::nullopt},
        {"a cut that would join a name and a value", R"(<d>exif:GPSLatitude<x:GPSAltitude/>="1"</d>)", false,
         std::nullopt},
    };
    // A removed attribute takes its leading whitespace with it, and a removed element takes its
    // whole content, structured or not. A name inside a comment, CDATA section, instruction or
    // another value is left alone as text. Where such a place holds what could be read as a
    // property, an attribute with "=", a tag or a tag's end, the result is nullopt instead. An
    // unclosed element or a DOCTYPE also gives nullopt.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> got = XmpWithoutLocation(c.xmp, c.dropNote);
        EXPECT_EQ(got, c.expected);
        if (got) {
            // Any cleaned output must itself pass the detector, which ties the two functions to
            // the same idea of a location.
            EXPECT_FALSE(XmpHoldsLocation(*got));
        }
    }
    EXPECT_TRUE(XmpHoldsLocation(R"(<d exif:GPSLatitude="1"/>)"));
    // A namespace declaration whose prefix starts with GPS is not a property and must not count.
    EXPECT_FALSE(XmpHoldsLocation(R"(<d xmlns:GPSx="u" xmp:Rating="1"/>)"));
    // The drone namespace's misspelled "Longtitude" still counts as location.
    EXPECT_TRUE(XmpHoldsLocation(R"(<d drone-dji:GpsLongtitude="151.2"/>)"));
    // The drone namespace is recognised even without the trailing slash, here under the prefix q.
    EXPECT_TRUE(XmpHoldsLocation(R"(<d xmlns:q="http://www.dji.com/drone-dji/1.0" q:AbsoluteAltitude="9"/>)"));
    // Too many tags to walk within bounds: not cleaned, so never shipped without location.
    std::string many;
    // 200001 copies of the four-byte "<a/>", a string of about 800 KB.
    for (int i = 0; i < 200001; ++i) many += "<a/>";
    EXPECT_TRUE(XmpHoldsLocation(many));
    EXPECT_EQ(XmpWithoutLocation(many, false), std::nullopt);
}

// An extended-XMP payload after its signature: GUID, full length, offset, chunk.
std::string Chunk(char guid, uint32_t length, uint32_t offset, const std::string& data) {
    // The header is 40 bytes: a 32-byte GUID made of one repeated character, then the full length
    // and the offset as four big-endian bytes each, so 28 becomes 00 00 00 1C. The data follows.
    std::string p(32, guid);
    for (uint32_t v : {length, offset})
        for (int shift = 24; shift >= 0; shift -= 8) p.push_back(char(v >> shift));
    return p + data;
}

TEST(ExportXmp, ExtendedChunksAreJudgedAsTheyAssemble) {
    // The clean text is 33 bytes, so its two chunks are offsets 0 to 8 and 9 onward. The located
    // text is 28 bytes, and cutting it at 11 splits "GPSAltitude" after "GPS".
    const std::string clean = "<d><dc:subject>a</dc:subject></d>";
    const std::string located = R"(<d exif:GPSAltitude="12/1"/>)";
    const uint32_t n = uint32_t(located.size());
    struct Case {
        const char* name;
        std::vector<std::string> payloads;
        // Each distinct GUID character is a separate packet, reassembled by offset. Any
        // inconsistent set counts as holding location: overlaps, gaps, lengths that disagree, or a
        // payload shorter than its 40-byte header.
        bool expected;
    } cases[] = {
        {"none", {}, false},
        {"clean, in two chunks", {Chunk('A', uint32_t(clean.size()), 0, clean.substr(0, 9)),
                                  Chunk('A', uint32_t(clean.size()), 9, clean.substr(9))}, false},
        // Stored out of order and split inside the name: only the assembled text shows it.
        {"location split across chunks", {Chunk('A', n, 11, located.substr(11)), Chunk('A', n, 0, located.substr(0, 11))},
         true},
        {"location in a second packet", {Chunk('A', uint32_t(clean.size()), 0, clean), Chunk('B', n, 0, located)}, true},
        {"overlapping chunks", {Chunk('A', 4, 0, "<d/>"), Chunk('A', 4, 1, "d/>")}, true},
        {"a gap", {Chunk('A', 8, 0, "<d/>"), Chunk('A', 8, 5, "<d/")}, true},
        {"lengths that disagree", {Chunk('A', 4, 0, "<d/>"), Chunk('A', 5, 4, "")}, true},
        {"a payload too short", {std::string(39, 'A')}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The views point into the case's strings, which outlive the call.
        const std::vector<std::string_view> views(c.payloads.begin(), c.payloads.end());
        EXPECT_EQ(ExtendedXmpHoldsLocation(views), c.expected);
    }
}

}  // namespace
