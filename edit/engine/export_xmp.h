// The XMP an exported JPEG carries without the photo's location: the packet
// with every property that holds a position taken out (attribute or element
// form, any prefix, any maker's spelling), and the test that decides whether
// extended-XMP chunks may travel along. The text is the photo's, so hostile:
// it is only ever cut along the markup the XMP walk followed, and whatever
// cannot be cleaned with certainty is refused so that the caller drops it
// instead of shipping a location. Plain C++, no platform headers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// True when the text names a location, that is when:
// - its markup cannot be followed (or has more than 200,000 tags, too many to
//   walk within bounds);
// - a start tag or an attribute, under any prefix and whatever namespace the
//   prefix was bound to, has a local name that begins with "gps", contains
//   "latitude", "longitude", "longtitude", "altitude" or "verbatimCoordinates",
//   or is "EarthPose" (all in any case), or begins with "LRFTarget" in the
//   drone namespace http://www.dji.com/drone-dji/1.0/ (bound to any prefix, or
//   under the prefix drone-dji);
// - or a reader that does not follow the markup would find such a name as a
//   tag or an attribute anywhere in the bytes: after '<' (or "</", "<?", "<!"),
//   before '=' and a quotation mark, or right before '>' or "/>", as written
//   inside a comment, a CDATA section or a processing instruction.
// A mere mention of a name in text ("exif:GPSLatitude" in a caption) and place
// names (photoshop:City, Iptc4xmpCore:Location) are no location.
bool XmpHoldsLocation(std::string_view xmp);

// The text with every property that holds a position removed (an element
// with everything it holds, so an EarthPose struct goes whole), and with
// xmpNote:HasExtendedXMP removed too when dropExtendedNote is set (its chunks
// stay behind). Every other byte stays as it was. Nothing when the text cannot be followed or
// would still hold a location afterwards.
std::optional<std::string> XmpWithoutLocation(std::string_view xmp, bool dropExtendedNote);

// Payloads of extended-XMP APP1 segments after their signature: a 32-byte
// GUID, the packet's full length and the chunk's offset (big-endian, 4 bytes
// each), then the chunk. True when the packets they assemble hold a location,
// and when they cannot be assembled exactly (a short payload, chunks that
// overlap, leave a gap or run past the length): such bytes cannot be checked.
bool ExtendedXmpHoldsLocation(const std::vector<std::string_view>& payloads);
