/*
 * Reads the metadata of a JPEG: walks the marker segments before the start of scan, parses the
 * Exif TIFF block (IFD0, the Exif and GPS sub-IFDs and IFD1's thumbnail position), keeps the XMP
 * text and reassembles a profile split over several ICC segments. Tiff wraps the block with
 * bounds-checked reads in its byte order, and ForEachEntry hands callbacks only entries whose
 * value lies inside the block. One VisitedIfds is shared by every IFD read of a parse, so a
 * repeated or looping pointer is not followed and at most eight IFDs are read. WalkJpeg serves
 * ParseJpegMetadata, JpegHeaderLength and ListJpegSegments, which differ only in the per-segment
 * action and how they use the end state.
 */
#include "photo/exif_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Tags read from the TIFF block.
constexpr uint16_t kTagMake = 0x010F, kTagModel = 0x0110, kTagOrientation = 0x0112,
                   kTagDateTime = 0x0132, kTagExifIfd = 0x8769, kTagGpsIfd = 0x8825,
                   kTagThumbOffset = 0x0201, kTagThumbLength = 0x0202;
constexpr uint16_t kTagExposureTime = 0x829A, kTagFNumber = 0x829D, kTagExposureProgram = 0x8822,
                   kTagIso = 0x8827, kTagDateTimeOriginal = 0x9003, kTagExposureBias = 0x9204,
                   kTagMeteringMode = 0x9207, kTagFlash = 0x9209, kTagFocalLength = 0x920A,
                   kTagColorSpace = 0xA001, kTagWhiteBalance = 0xA403, kTagLensModel = 0xA434;

enum : uint16_t {
    kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kSLong = 9, kSRational = 10, kIfd = 13
};

constexpr size_t kMaxIfds = 8;  // IFD0, IFD1, EXIF and GPS; anything beyond is a loop


// One IFD entry whose value range was checked; valueOffset points into the entry itself for values
// of four bytes or less, else to the offset stored there, relative to the block start.
struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint64_t valueOffset = 0;  // checked: valueOffset + count * TiffTypeSize(type) <= size
};

class Tiff {
public:
    Tiff(const uint8_t* data, size_t size, bool littleEndian)
        : data_(data), size_(size), little_(littleEndian) {}

    // Written as a subtraction after the offset check so offset + length cannot overflow: size
    // 100, offset 98, length 4 fails since 4 > 2.
    bool Fits(uint64_t offset, uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    bool U16(uint64_t offset, uint16_t& v) const {
        if (!Fits(offset, 2)) return false;
        const uint8_t* p = data_ + offset;
        // Bytes 0x12 0x34 read as 0x3412 in little-endian order and 0x1234 in big-endian.
        v = little_ ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
        return true;
    }
    bool U32(uint64_t offset, uint32_t& v) const {
        if (!Fits(offset, 4)) return false;
        const uint8_t* p = data_ + offset;
        v = little_ ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                    : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        return true;
    }

    // Reads the entries of the IFD at `offset` that lie inside the block; returns
    // false when the IFD itself does not. `next` gets the following IFD's offset (0 when none).
    template <typename Fn>
    bool ForEachEntry(uint64_t offset, uint32_t& next, Fn&& fn) const {
        // Reset first so a failed or truncated IFD reports no following IFD.
        next = 0;
        uint16_t count = 0;
        // Offsets below 8 would point into the header; once U16 succeeds, offset + 2 <= size, so
        // the subtraction below cannot underflow.
        if (offset < 8 || !U16(offset, count)) return false;
        // A count of 10 with 50 bytes after it gives room 4, and only those 4 entries are read.
        uint64_t room = (size_ - offset - 2) / 12;  // a truncated IFD yields what is there
        uint64_t usable = std::min<uint64_t>(count, room);
        for (uint64_t i = 0; i < usable; ++i) {
            uint64_t at = offset + 2 + i * 12;
            Entry e;
            // These reads cannot fail: each entry's 12 bytes lie within room.
            U16(at, e.tag);
            U16(at + 2, e.type);
            U32(at + 4, e.count);
            uint64_t bytes = uint64_t(e.count) * TiffTypeSize(e.type);
            // Unknown types have size 0 and zero-count entries carry nothing; both are skipped.
            if (bytes == 0) continue;
            if (bytes <= 4) {
                e.valueOffset = at + 8;
            } else {
                uint32_t off = 0;
                U32(at + 8, off);
                e.valueOffset = off;
            }
            // Entries whose value runs past the block are dropped, so Ascii and the byte read in
            // Unsigned may index data_ directly.
            if (!Fits(e.valueOffset, bytes)) continue;
            fn(e);
        }
        // The next-IFD link follows the last entry, so it is read only when every entry was
        // present; otherwise next stays 0.
        if (usable == count) U32(offset + 2 + uint64_t(count) * 12, next);
        return true;
    }

    std::string Ascii(const Entry& e) const {
        if (e.type != kAscii) return {};
        const char* p = reinterpret_cast<const char*>(data_ + e.valueOffset);
        size_t n = 0;
        while (n < e.count && p[n] != '\0') ++n;
        return std::string(p, n);
    }
    // Element `index` of a BYTE, SHORT, LONG, IFD or non-negative SLONG entry:
    // cameras and phones write counts, orientations and IFD pointers in any of them.
    std::optional<uint32_t> Unsigned(const Entry& e, uint32_t index = 0) const {
        // With index below count, the range checked in ForEachEntry covers the byte read below.
        if (index >= e.count) return std::nullopt;
        if (e.type == kByte) return data_[e.valueOffset + index];
        uint16_t s = 0;
        uint32_t l = 0;
        if (e.type == kShort && U16(e.valueOffset + uint64_t(index) * 2, s)) return s;
        if ((e.type == kLong || e.type == kIfd) && U32(e.valueOffset + uint64_t(index) * 4, l)) return l;
        // Negative SLONG values (top bit set) yield nothing.
        if (e.type == kSLong && U32(e.valueOffset + uint64_t(index) * 4, l) && l <= 0x7FFFFFFF) return l;
        return std::nullopt;
    }
    std::optional<uint16_t> Short(const Entry& e) const {
        auto v = Unsigned(e);
        // A LONG of 70000 does not fit and yields nothing.
        if (!v || *v > 0xFFFF) return std::nullopt;
        return uint16_t(*v);
    }
    // Element `index` as stored. An unsigned value also accepts an SRATIONAL
    // whose two parts are not negative, which some writers use throughout.
    std::optional<ExifRational> Rational(const Entry& e, bool wantSigned, uint32_t index = 0) const {
        auto r = RawRational(e, index);
        // Signed requests and true RATIONALs are returned as stored; an SRATIONAL read as unsigned
        // passes only when neither part has its top bit set.
        if (!r || wantSigned || e.type == kRational) return r;
        if (r->numerator > 0x7FFFFFFF || r->denominator > 0x7FFFFFFF) return std::nullopt;
        return r;
    }
    // Element `index` of a RATIONAL or SRATIONAL entry as a number; nothing
    // for a zero denominator.
    std::optional<double> RationalValue(const Entry& e, uint32_t index) const {
        auto r = RawRational(e, index);
        if (!r || r->denominator == 0) return std::nullopt;
        if (e.type == kRational) return double(r->numerator) / double(r->denominator);
        // Both parts are reinterpreted as signed: numerator 0xFFFFFFFF over 1 gives -1.0.
        return double(int32_t(r->numerator)) / double(int32_t(r->denominator));
    }

private:
    std::optional<ExifRational> RawRational(const Entry& e, uint32_t index) const {
        if ((e.type != kRational && e.type != kSRational) || index >= e.count) return std::nullopt;
        ExifRational r;
        uint64_t at = e.valueOffset + uint64_t(index) * 8;
        if (!U32(at, r.numerator) || !U32(at + 4, r.denominator)) return std::nullopt;
        return r;
    }

    const uint8_t* data_;
    size_t size_;
    bool little_;
};

class VisitedIfds {
public:
    // False when the IFD was seen already or too many were read: a loop or a forgery.
    bool Enter(uint64_t offset) {
        // Offset 0 is an absent pointer; the cap counts every IFD of the whole parse, not one
        // chain.
        if (offset == 0 || seen_.size() >= kMaxIfds) return false;
        if (std::find(seen_.begin(), seen_.end(), offset) != seen_.end()) return false;
        seen_.push_back(offset);
        return true;
    }

private:
    std::vector<uint64_t> seen_;
};

// Degrees, minutes and seconds as a magnitude; `negative` when a signed writer
// stored any part below zero (the reference letter, when present, decides).
std::optional<double> GpsDegrees(const Tiff& tiff, const Entry& e, bool& negative) {
    // Degrees, minutes and seconds of 48/1, 30/1, 36/1 give 48 + 0.5 + 0.01 = 48.51.
    if (e.count < 3) return std::nullopt;
    double parts[3];
    negative = false;
    for (uint32_t i = 0; i < 3; ++i) {
        auto v = tiff.RationalValue(e, i);
        if (!v) return std::nullopt;
        negative = negative || *v < 0;
        parts[i] = std::fabs(*v);
    }
    return parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
}

double SignedByReference(double magnitude, const std::string& ref, char negativeLetter,
                         char positiveLetter, bool negativeValue) {
    // Only a one-letter reference counts: "S" turns 48.51 into -48.51 even when every part is
    // positive; an empty or other reference falls back to the parts' sign.
    if (ref.size() == 1 && ref[0] == negativeLetter) return -magnitude;
    if (ref.size() == 1 && ref[0] == positiveLetter) return magnitude;
    return negativeValue ? -magnitude : magnitude;
}

void ReadGps(const Tiff& tiff, uint64_t offset, VisitedIfds& visited, ExifData& out) {
    if (!visited.Enter(offset)) return;
    std::string latRef, lonRef;
    std::optional<double> lat, lon;
    bool latNegative = false, lonNegative = false;
    uint32_t next = 0;
    // Tags 1 to 4 of the GPS IFD are latitude reference, latitude, longitude reference and
    // longitude.
    tiff.ForEachEntry(offset, next, [&](const Entry& e) {
        switch (e.tag) {
        case 1: latRef = tiff.Ascii(e); break;
        case 2: lat = GpsDegrees(tiff, e, latNegative); break;
        case 3: lonRef = tiff.Ascii(e); break;
        case 4: lon = GpsDegrees(tiff, e, lonNegative); break;
        }
    });
    // A coordinate without its reference is still stored, signed by its parts.
    if (lat) out.gpsLatitude = SignedByReference(*lat, latRef, 'S', 'N', latNegative);
    if (lon) out.gpsLongitude = SignedByReference(*lon, lonRef, 'W', 'E', lonNegative);
}

void ReadExifIfd(const Tiff& tiff, uint64_t offset, VisitedIfds& visited, ExifData& out) {
    if (!visited.Enter(offset)) return;
    uint32_t next = 0;
    tiff.ForEachEntry(offset, next, [&](const Entry& e) {
        switch (e.tag) {
        case kTagExposureTime: out.exposureTime = tiff.Rational(e, false); break;
        case kTagFNumber: out.fNumber = tiff.Rational(e, false); break;
        case kTagFocalLength: out.focalLength = tiff.Rational(e, false); break;
        case kTagExposureBias: out.exposureBias = tiff.Rational(e, true); break;
        case kTagExposureProgram: out.exposureProgram = tiff.Short(e); break;
        case kTagMeteringMode: out.meteringMode = tiff.Short(e); break;
        case kTagFlash: out.flash = tiff.Short(e); break;
        case kTagWhiteBalance: out.whiteBalance = tiff.Short(e); break;
        case kTagColorSpace: out.colorSpace = tiff.Short(e); break;
        case kTagDateTimeOriginal: out.dateTimeOriginal = tiff.Ascii(e); break;
        case kTagLensModel: out.lensModel = tiff.Ascii(e); break;
        case kTagIso: {
            // Cleared first so a repeated tag replaces the earlier list rather than appending.
            out.iso.clear();
            // At most 16 values are kept, each clamped to 0xFFFF; the loop stops at the first
            // unreadable element.
            uint32_t n = std::min<uint32_t>(e.count, 16);
            for (uint32_t i = 0; i < n; ++i) {
                auto v = tiff.Unsigned(e, i);
                if (!v) break;
                out.iso.push_back(uint16_t(std::min<uint32_t>(*v, 0xFFFF)));
            }
            break;
        }
        }
    });
}

}  // namespace

// Bytes per element of TIFF field types 1 to 13; 0 for any other type, which ForEachEntry then
// skips.
uint64_t TiffTypeSize(uint16_t type) {
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
    }
}

ExifData ParseTiff(const uint8_t* data, size_t size) {
    ExifData out;
    // The eight-byte header holds the byte-order mark, the value 42 and IFD0's offset.
    if (!data || size < 8) return out;
    bool little;
    if (data[0] == 'I' && data[1] == 'I') little = true;
    else if (data[0] == 'M' && data[1] == 'M') little = false;
    else return out;
    Tiff tiff(data, size, little);
    uint16_t magic = 0;
    uint32_t ifd0 = 0;
    tiff.U16(2, magic);
    tiff.U32(4, ifd0);
    if (magic != 42) return out;

    VisitedIfds visited;
    // Registers IFD0 so no later pointer can lead back into it; an offset of 0 ends the parse.
    if (!visited.Enter(ifd0)) return out;
    uint32_t exifIfd = 0, gpsIfd = 0, ifd1 = 0;
    // IFD0's next-IFD link is IFD1, the thumbnail IFD, collected here for the step below.
    bool read = tiff.ForEachEntry(ifd0, ifd1, [&](const Entry& e) {
        switch (e.tag) {
        case kTagMake: out.make = tiff.Ascii(e); break;
        case kTagModel: out.model = tiff.Ascii(e); break;
        case kTagDateTime: out.dateTime = tiff.Ascii(e); break;
        case kTagOrientation: {
            auto v = tiff.Short(e);
            if (v) out.orientation = *v;
            break;
        }
        // An unreadable pointer becomes 0, which skips that sub-IFD.
        case kTagExifIfd: exifIfd = tiff.Unsigned(e).value_or(0); break;
        case kTagGpsIfd: gpsIfd = tiff.Unsigned(e).value_or(0); break;
        }
    });
    // The data counts as valid once IFD0 lies inside the block; failures in sub-IFDs leave it
    // valid.
    if (!read) return out;
    out.valid = true;
    if (exifIfd) ReadExifIfd(tiff, exifIfd, visited, out);
    if (gpsIfd) ReadGps(tiff, gpsIfd, visited, out);
    if (ifd1 && visited.Enter(ifd1)) {
        uint32_t offset = 0, length = 0, next = 0;
        tiff.ForEachEntry(ifd1, next, [&](const Entry& e) {
            if (e.tag == kTagThumbOffset) offset = tiff.Unsigned(e).value_or(0);
            if (e.tag == kTagThumbLength) length = tiff.Unsigned(e).value_or(0);
        });
        // The thumbnail position is relative to the TIFF block and is kept only when the whole
        // thumbnail lies inside it.
        if (offset && length && tiff.Fits(offset, length)) {
            out.thumbnailOffset = offset;
            out.thumbnailLength = length;
        }
    }
    return out;
}

namespace {

// StartOfScan when the scan marker was reached; NeedMore when the data ended inside a marker or
// segment, so more bytes could finish the walk; Stop when the data is not a JPEG, is malformed,
// reaches end of image or exceeds the segment cap.
enum class WalkEnd { StartOfScan, NeedMore, Stop };

// payload excludes the two length bytes; payloadOffset and markerStart count from the start of the
// data.
struct Segment {
    uint8_t marker;
    const uint8_t* payload;
    size_t length;
    size_t payloadOffset;
    size_t markerStart;
};

// Calls fn for each length-carrying segment before the start of scan.
template <typename Fn>
WalkEnd WalkJpeg(const uint8_t* data, size_t size, size_t& sosOffset, Fn&& fn) {
    sosOffset = 0;
    if (size < 2) return WalkEnd::NeedMore;
    if (data[0] != 0xFF || data[1] != 0xD8) return WalkEnd::Stop;
    size_t pos = 2;
    // The cap bounds the walk however many tiny segments the data holds.
    for (int segments = 0; segments < 65536; ++segments) {
        if (pos >= size) return WalkEnd::NeedMore;
        if (data[pos] != 0xFF) return WalkEnd::Stop;
        size_t markerStart = pos;
        while (pos < size && data[pos] == 0xFF) ++pos;  // fill bytes
        if (pos >= size) return WalkEnd::NeedMore;
        uint8_t marker = data[pos++];
        // Start of image, TEM and the restart markers carry no length field, so the walk moves
        // straight on.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        // 0x00 is a stuffed byte, not a marker, and 0xD9 ends the image; neither has a header to
        // continue.
        if (marker == 0x00 || marker == 0xD9) return WalkEnd::Stop;
        if (marker == 0xDA) {
            sosOffset = markerStart;
            return WalkEnd::StartOfScan;
        }
        if (size - pos < 2) return WalkEnd::NeedMore;
        // The big-endian length counts its own two bytes: 16 means a 14-byte payload.
        size_t length = size_t(data[pos]) << 8 | data[pos + 1];
        if (length < 2) return WalkEnd::Stop;
        // A segment not wholly present asks for more data instead of being passed on in part.
        if (size - pos < length) return WalkEnd::NeedMore;
        fn(Segment{marker, data + pos + 2, length - 2, pos + 2, markerStart});
        pos += length;
    }
    return WalkEnd::Stop;
}

bool StartsWith(const Segment& s, const char* prefix, size_t n) {
    return s.length >= n && std::memcmp(s.payload, prefix, n) == 0;
}

struct IccChunk {
    uint8_t sequence, count;
    const uint8_t* data;
    size_t length;
};

// Takes the chunks by value to sort them; with count 2, sequences 2 and 1 are joined as 1, 2,
// while 1 and 1 fail at the second.
std::vector<uint8_t> AssembleIcc(std::vector<IccChunk> chunks) {
    if (chunks.empty()) return {};
    uint8_t count = chunks.front().count;
    if (count == 0 || chunks.size() != count) return {};
    std::sort(chunks.begin(), chunks.end(),
              [](const IccChunk& a, const IccChunk& b) { return a.sequence < b.sequence; });
    std::vector<uint8_t> out;
    for (size_t i = 0; i < chunks.size(); ++i) {
        // Every chunk must agree on the total and appear exactly once, numbered from 1.
        if (chunks[i].count != count || chunks[i].sequence != i + 1) return {};
        out.insert(out.end(), chunks[i].data, chunks[i].data + chunks[i].length);
    }
    return out;
}

}  // namespace

JpegMetadata ParseJpegMetadata(const uint8_t* data, size_t size) {
    JpegMetadata out;
    if (!data || size < 2 || data[0] != 0xFF || data[1] != 0xD8) return out;
    out.isJpeg = true;
    // The six compared bytes are the four letters and two zero bytes.
    static const char kExif[] = "Exif\0\0";
    static const char kXmp[] = "http://ns.adobe.com/xap/1.0/";  // followed by its zero byte
    static const char kIcc[] = "ICC_PROFILE";
    std::vector<IccChunk> icc;
    size_t sos = 0;
    WalkJpeg(data, size, sos, [&](const Segment& s) {
        // Only the first Exif segment and the first XMP segment are used; later ones are ignored.
        if (s.marker == 0xE1 && !out.hasExif && StartsWith(s, kExif, 6)) {
            out.hasExif = true;
            // tiffOffset counts from the start of the data, so adding it turns the block-relative
            // thumbnail offset into one within the whole buffer.
            out.tiffOffset = s.payloadOffset + 6;
            out.exif = ParseTiff(s.payload + 6, s.length - 6);
            if (out.exif.thumbnailLength) {
                out.thumbnailOffset = out.tiffOffset + out.exif.thumbnailOffset;
                out.thumbnailLength = out.exif.thumbnailLength;
            }
        } else if (s.marker == 0xE1 && out.xmp.empty() && StartsWith(s, kXmp, sizeof kXmp)) {
            out.xmp.assign(reinterpret_cast<const char*>(s.payload) + sizeof kXmp, s.length - sizeof kXmp);
        } else if (s.marker == 0xE2 && StartsWith(s, kIcc, sizeof kIcc) && s.length >= sizeof kIcc + 2 &&
                   icc.size() < 256) {
            icc.push_back({s.payload[sizeof kIcc], s.payload[sizeof kIcc + 1], s.payload + sizeof kIcc + 2,
                           s.length - sizeof kIcc - 2});
        }
    });
    // The walk's end state is ignored: segments read before a truncation still count.
    out.icc = AssembleIcc(std::move(icc));
    return out;
}

// The offset of the scan marker, i.e. the header's length; 0 when more data is needed; the whole
// size when the walk stops.
size_t JpegHeaderLength(const uint8_t* data, size_t size) {
    size_t sos = 0;
    switch (WalkJpeg(data, size, sos, [](const Segment&) {})) {
    case WalkEnd::StartOfScan: return sos;
    case WalkEnd::NeedMore: return 0;
    case WalkEnd::Stop: break;
    }
    return size;
}

// True only when the scan was reached; scanOffset then holds the scan marker's offset, else 0, and
// segments keeps whatever was found.
bool ListJpegSegments(const uint8_t* data, size_t size, std::vector<JpegSegmentSpan>& segments,
                      size_t& scanOffset) {
    segments.clear();
    const WalkEnd end = WalkJpeg(data, size, scanOffset, [&](const Segment& s) {
        segments.push_back({s.marker, s.markerStart, s.payloadOffset, s.length});
    });
    return end == WalkEnd::StartOfScan;
}
