// The XMP an exported JPEG carries without the photo's location: the packet
// with every GPS property taken out (attribute or element form, any maker's
// spelling, a drone's altitudes with them), and the test
// that decides whether extended-XMP chunks may travel along. The text is the
// photo's, so hostile: it is only ever cut along the markup the XMP walk
// followed, and whatever cannot be cleaned with certainty is refused so that
// the caller drops it instead of shipping a location. Plain C++, no platform
// headers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// True when the text names a location: its markup cannot be followed (or has
// more than 200,000 tags, too many to walk within bounds), a start tag or an
// attribute has a local name that begins with "gps" in any case (exif:GPS*,
// a drone's drone-dji:GpsLatitude, under any prefix, whatever namespace a
// prefix was bound to), or is AbsoluteAltitude, RelativeAltitude or LRFTarget*
// in the drone namespace http://www.dji.com/drone-dji/1.0/ (bound to any
// prefix, or under the prefix drone-dji), or the bytes "exif:GPS" stand
// anywhere. Place names (photoshop:City, Iptc4xmpCore:Location) are no GPS data.
bool XmpHoldsLocation(std::string_view xmp);

// The text with every GPS property removed, and with xmpNote:HasExtendedXMP
// removed too when dropExtendedNote is set (its chunks stay behind). Every
// other byte stays as it was. Nothing when the text cannot be followed or
// would still hold a location afterwards.
std::optional<std::string> XmpWithoutLocation(std::string_view xmp, bool dropExtendedNote);

// Payloads of extended-XMP APP1 segments after their signature: a 32-byte
// GUID, the packet's full length and the chunk's offset (big-endian, 4 bytes
// each), then the chunk. True when the packets they assemble hold a location,
// and when they cannot be assembled exactly (a short payload, chunks that
// overlap, leave a gap or run past the length): such bytes cannot be checked.
bool ExtendedXmpHoldsLocation(const std::vector<std::string_view>& payloads);
