#include "edit/engine/export_app1.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "edit/engine/export_xmp.h"
#include "photo/exif_reader.h"

namespace {

constexpr uint16_t kTagOrientation = 0x0112, kTagExifIfd = 0x8769, kTagGpsIfd = 0x8825,
                   kTagInteropIfd = 0xA005, kTagThumbOffset = 0x0201, kTagThumbLength = 0x0202;
constexpr uint16_t kTypeShort = 3, kTypeLong = 4;
constexpr size_t kExifPrefixLength = 6;
constexpr size_t kMaxSegmentPayload = 65533;
const char kExifPrefix[] = "Exif\0\0";
const char kXmpPrefix[] = "http://ns.adobe.com/xap/1.0/";  // followed by its zero byte
const char kExtendedXmpPrefix[] = "http://ns.adobe.com/xmp/extension/";  // likewise

// A TIFF block that can be read and patched in place.
class TiffBlock {
public:
    TiffBlock(uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Reads the header; false when it is not a TIFF header.
    bool Open(uint32_t& ifd0) {
        if (size_ < 8) return false;
        if (data_[0] == 'I' && data_[1] == 'I') little_ = true;
        else if (data_[0] == 'M' && data_[1] == 'M') little_ = false;
        else return false;
        return U16(2) == 42 && (ifd0 = U32(4)) >= 8;
    }
    bool Fits(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    uint16_t U16(uint64_t at) const {
        if (!Fits(at, 2)) return 0;
        const uint8_t* p = data_ + at;
        return little_ ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
    }
    uint32_t U32(uint64_t at) const {
        if (!Fits(at, 4)) return 0;
        const uint8_t* p = data_ + at;
        return little_ ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                       : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }
    void Put16(uint64_t at, uint16_t v) {
        if (!Fits(at, 2)) return;
        data_[at] = uint8_t(little_ ? v : v >> 8);
        data_[at + 1] = uint8_t(little_ ? v >> 8 : v);
    }
    void Put32(uint64_t at, uint32_t v) {
        if (!Fits(at, 4)) return;
        for (int i = 0; i < 4; ++i) data_[at + i] = uint8_t(v >> (little_ ? 8 * i : 24 - 8 * i));
    }
    void Zero(uint64_t at, uint64_t length) {
        if (at >= size_) return;
        std::memset(data_ + at, 0, size_t(std::min<uint64_t>(length, size_ - at)));
    }

    // An IFD whose entry table and next pointer lie whole inside the block.
    bool WholeIfd(uint64_t offset, uint16_t& count) const {
        if (offset < 8 || !Fits(offset, 2)) return false;
        count = U16(offset);
        return Fits(offset, 2 + uint64_t(count) * 12 + 4);
    }
    // The bytes an IFD's entry table and its out-of-line values occupy, clipped to the block.
    uint64_t IfdEnd(uint64_t offset) const {
        uint16_t count = 0;
        if (!WholeIfd(offset, count)) return std::min<uint64_t>(size_, offset + 2);
        uint64_t end = offset + 2 + uint64_t(count) * 12 + 4;
        for (uint16_t i = 0; i < count; ++i) {
            uint64_t at = offset + 2 + uint64_t(i) * 12;
            uint64_t bytes = uint64_t(U32(at + 4)) * TiffTypeSize(U16(at + 2));
            if (bytes > 4 && Fits(U32(at + 8), bytes)) end = std::max(end, uint64_t(U32(at + 8)) + bytes);
        }
        return end;
    }
    // The entry position of a tag in a whole IFD; nothing when absent.
    std::optional<uint64_t> Find(uint64_t offset, uint16_t tag) const {
        uint16_t count = 0;
        if (!WholeIfd(offset, count)) return std::nullopt;
        for (uint16_t i = 0; i < count; ++i) {
            uint64_t at = offset + 2 + uint64_t(i) * 12;
            if (U16(at) == tag) return at;
        }
        return std::nullopt;
    }
    // Every entry position of a tag in a whole IFD: a forged block may repeat one.
    std::vector<uint64_t> FindAll(uint64_t offset, uint16_t tag) const {
        std::vector<uint64_t> found;
        uint16_t count = 0;
        if (!WholeIfd(offset, count)) return found;
        for (uint16_t i = 0; i < count; ++i) {
            uint64_t at = offset + 2 + uint64_t(i) * 12;
            if (U16(at) == tag) found.push_back(at);
        }
        return found;
    }
    // An entry's first value as an unsigned number (SHORT or LONG, stored inline).
    uint32_t InlineValue(uint64_t entry) const {
        uint16_t type = U16(entry + 2);
        if (U32(entry + 4) == 0) return 0;
        if (type == kTypeShort) return U16(entry + 8);
        if (type == kTypeLong || type == 13) return U32(entry + 8);
        return 0;
    }
    // Takes an entry out of a whole IFD: the later entries and the next
    // pointer move up, and the freed last 12 bytes become zero.
    void Remove(uint64_t ifd, uint64_t entry) {
        uint16_t count = U16(ifd);
        uint64_t tableEnd = ifd + 2 + uint64_t(count) * 12 + 4;
        std::memmove(data_ + entry, data_ + entry + 12, size_t(tableEnd - entry - 12));
        Zero(tableEnd - 12, 12);
        Put16(ifd, uint16_t(count - 1));
    }
    // Zeroes an IFD's entry table and its out-of-line values.
    void ZeroIfd(uint64_t offset) {
        uint16_t count = 0;
        if (!WholeIfd(offset, count)) {
            Zero(offset, 2);
            return;
        }
        for (uint16_t i = 0; i < count; ++i) {
            uint64_t at = offset + 2 + uint64_t(i) * 12;
            uint64_t bytes = uint64_t(U32(at + 4)) * TiffTypeSize(U16(at + 2));
            if (bytes > 4 && Fits(U32(at + 8), bytes)) Zero(U32(at + 8), bytes);
        }
        Zero(offset, 2 + uint64_t(count) * 12 + 4);
    }

private:
    uint8_t* data_;
    size_t size_;
    bool little_ = true;
};

bool StartsWith(const uint8_t* data, size_t size, const char* prefix, size_t n) {
    return size >= n && std::memcmp(data, prefix, n) == 0;
}

// The payload of the first EXIF APP1 segment (with its "Exif\0\0"), or nothing.
std::optional<std::vector<uint8_t>> ExifPayload(const uint8_t* jpeg, size_t size) {
    std::vector<JpegSegmentSpan> segments;
    size_t scan = 0;
    ListJpegSegments(jpeg, size, segments, scan);  // a truncated scan still has its header
    for (const JpegSegmentSpan& s : segments) {
        const uint8_t* p = jpeg + s.payloadOffset;
        if (s.marker == 0xE1 && StartsWith(p, s.payloadLength, kExifPrefix, kExifPrefixLength))
            return std::vector<uint8_t>(p, p + s.payloadLength);
    }
    return std::nullopt;
}

std::vector<uint8_t> Segment(uint8_t marker, const uint8_t* payload, size_t length) {
    std::vector<uint8_t> out(4 + length);
    out[0] = 0xFF;
    out[1] = marker;
    out[2] = uint8_t((length + 2) >> 8);
    out[3] = uint8_t(length + 2);
    if (length) std::memcpy(out.data() + 4, payload, length);
    return out;
}

// tiff:Orientation written as an attribute or an element: its first digit becomes 1.
void UprightXmp(std::string& xmp) {
    static const char kName[] = "tiff:Orientation";
    for (size_t at = xmp.find(kName); at != std::string::npos; at = xmp.find(kName, at + 1)) {
        size_t i = at + sizeof kName - 1;
        while (i < xmp.size() && (xmp[i] == ' ' || xmp[i] == '=' || xmp[i] == '"' || xmp[i] == '\'' ||
                                  xmp[i] == '>'))
            ++i;
        if (i < xmp.size() && xmp[i] >= '0' && xmp[i] <= '9' && (i + 1 >= xmp.size() || xmp[i + 1] < '0' ||
                                                                  xmp[i + 1] > '9'))
            xmp[i] = '1';
    }
}

bool IsXmp(const uint8_t* p, size_t length) { return StartsWith(p, length, kXmpPrefix, sizeof kXmpPrefix); }
bool IsExtendedXmp(const uint8_t* p, size_t length) {
    return StartsWith(p, length, kExtendedXmpPrefix, sizeof kExtendedXmpPrefix);
}

// The payloads after the signature of every APP1 segment that begins with it
// (its zero byte included), in file order.
std::vector<std::string_view> App1Payloads(const uint8_t* jpeg, size_t size, const char* signature, size_t length) {
    std::vector<JpegSegmentSpan> segments;
    size_t scan = 0;
    ListJpegSegments(jpeg, size, segments, scan);
    std::vector<std::string_view> out;
    for (const JpegSegmentSpan& s : segments) {
        const uint8_t* p = jpeg + s.payloadOffset;
        if (s.marker == 0xE1 && StartsWith(p, s.payloadLength, signature, length))
            out.emplace_back(reinterpret_cast<const char*>(p) + length, s.payloadLength - length);
    }
    return out;
}

std::vector<std::string_view> ExtendedXmpPayloads(const uint8_t* jpeg, size_t size) {
    return App1Payloads(jpeg, size, kExtendedXmpPrefix, sizeof kExtendedXmpPrefix);
}

// Every standard XMP packet: readers take the first and count a second as a
// fault of the file, but a block copy carries them all.
std::vector<std::string_view> XmpPackets(const uint8_t* jpeg, size_t size) {
    return App1Payloads(jpeg, size, kXmpPrefix, sizeof kXmpPrefix);
}

// The XMP an export of the source carries: its packet upright (and without
// location when that is not kept; nothing when it cannot be cleaned), and its
// extended chunks when the location is kept or they hold none.
struct XmpExport {
    std::optional<std::string> packet;
    std::vector<std::string_view> extended;  // payloads after the signature, views into the source
};

XmpExport PlanXmpExport(const uint8_t* jpeg, size_t size, bool keepLocation) {
    XmpExport plan;
    plan.extended = ExtendedXmpPayloads(jpeg, size);
    const bool dropExtended = !plan.extended.empty() && !keepLocation && ExtendedXmpHoldsLocation(plan.extended);
    std::string xmp = ParseJpegMetadata(jpeg, size).xmp;
    if (dropExtended) plan.extended.clear();
    if (xmp.empty()) return plan;
    UprightXmp(xmp);
    plan.packet = keepLocation ? std::optional<std::string>(std::move(xmp)) : XmpWithoutLocation(xmp, dropExtended);
    if (plan.packet && plan.packet->size() + sizeof kXmpPrefix > kMaxSegmentPayload) plan.packet.reset();
    return plan;
}

// The planned XMP as APP1 segments: the packet, then the extended chunks.
std::vector<uint8_t> ExportXmpSegments(const uint8_t* jpeg, size_t size, bool keepLocation) {
    const XmpExport plan = PlanXmpExport(jpeg, size, keepLocation);
    std::vector<uint8_t> out;
    auto append = [&out](const char* prefix, size_t prefixLength, std::string_view body) {
        std::vector<uint8_t> payload(prefix, prefix + prefixLength);
        payload.insert(payload.end(), body.begin(), body.end());
        const std::vector<uint8_t> segment = Segment(0xE1, payload.data(), payload.size());
        out.insert(out.end(), segment.begin(), segment.end());
    };
    if (plan.packet) append(kXmpPrefix, sizeof kXmpPrefix, *plan.packet);
    for (std::string_view chunk : plan.extended) append(kExtendedXmpPrefix, sizeof kExtendedXmpPrefix, chunk);
    return out;
}

struct ExifFacts {
    ExifData data;
    bool gpsPointer = false;
};

std::optional<ExifFacts> ReadFacts(const uint8_t* jpeg, size_t size) {
    auto payload = ExifPayload(jpeg, size);
    if (!payload) return std::nullopt;
    uint8_t* tiff = payload->data() + kExifPrefixLength;
    size_t tiffSize = payload->size() - kExifPrefixLength;
    ExifFacts facts;
    facts.data = ParseTiff(tiff, tiffSize);
    if (!facts.data.valid) return std::nullopt;
    TiffBlock block(tiff, tiffSize);
    uint32_t ifd0 = 0;
    facts.gpsPointer = block.Open(ifd0) && block.Find(ifd0, kTagGpsIfd).has_value();
    return facts;
}

}  // namespace

std::vector<uint8_t> PatchedExifPayload(const uint8_t* jpeg, size_t size, bool keepLocation) {
    auto payload = ExifPayload(jpeg, size);
    if (!payload) return {};
    std::vector<uint8_t>& out = *payload;
    TiffBlock tiff(out.data() + kExifPrefixLength, out.size() - kExifPrefixLength);
    uint32_t ifd0 = 0;
    uint16_t count = 0;
    if (!tiff.Open(ifd0) || !tiff.WholeIfd(ifd0, count)) return {};

    // Upright: each orientation entry becomes one inline SHORT of 1, whatever it was.
    for (uint64_t entry : tiff.FindAll(ifd0, kTagOrientation)) {
        tiff.Put16(entry + 2, kTypeShort);
        tiff.Put32(entry + 4, 1);
        tiff.Put32(entry + 8, 0);
        tiff.Put16(entry + 8, 1);
    }

    std::vector<uint32_t> gpsDirectories;
    const std::vector<uint64_t> gpsEntries = tiff.FindAll(ifd0, kTagGpsIfd);
    for (uint64_t entry : gpsEntries) gpsDirectories.push_back(tiff.InlineValue(entry));
    if (!keepLocation) {
        // From the last, so the earlier positions stay where they were found.
        for (auto entry = gpsEntries.rbegin(); entry != gpsEntries.rend(); ++entry) {
            tiff.Remove(ifd0, *entry);
            --count;
        }
        for (uint32_t gps : gpsDirectories)
            if (gps) tiff.ZeroIfd(gps);
    }

    // The end of everything the kept directories reference.
    uint64_t used = tiff.IfdEnd(ifd0);
    std::vector<uint32_t> kept;
    for (uint64_t entry : tiff.FindAll(ifd0, kTagExifIfd)) {
        const uint32_t exif = tiff.InlineValue(entry);
        kept.push_back(exif);
        for (uint64_t interop : tiff.FindAll(exif, kTagInteropIfd)) kept.push_back(tiff.InlineValue(interop));
    }
    if (keepLocation) kept.insert(kept.end(), gpsDirectories.begin(), gpsDirectories.end());
    for (uint32_t directory : kept)
        if (directory) used = std::max(used, tiff.IfdEnd(directory));

    // IFD1 and its thumbnail: unlinked and zeroed, and cut off when nothing kept lies after them.
    const uint64_t nextAt = ifd0 + 2 + uint64_t(count) * 12;
    const uint32_t ifd1 = tiff.U32(nextAt);
    tiff.Put32(nextAt, 0);
    if (ifd1 >= 8 && ifd1 != ifd0 && std::find(kept.begin(), kept.end(), ifd1) == kept.end() &&
        std::find(gpsDirectories.begin(), gpsDirectories.end(), ifd1) == gpsDirectories.end()) {
        uint64_t cut = ifd1;
        auto thumbAt = tiff.Find(ifd1, kTagThumbOffset);
        auto thumbLength = tiff.Find(ifd1, kTagThumbLength);
        if (thumbAt && thumbLength) {
            uint32_t at = tiff.InlineValue(*thumbAt), length = tiff.InlineValue(*thumbLength);
            if (at >= 8 && tiff.Fits(at, length)) {
                tiff.Zero(at, length);
                cut = std::min<uint64_t>(cut, at);
            }
        }
        tiff.ZeroIfd(ifd1);
        if (cut >= used && cut + kExifPrefixLength < out.size()) out.resize(size_t(cut + kExifPrefixLength));
    }
    // Whatever the patches did to a forged block (an IFD1 laid over IFD0's
    // table is zeroed with it), ship only one that still reads as patched.
    const ExifData patched = ParseTiff(out.data() + kExifPrefixLength, out.size() - kExifPrefixLength);
    if (!patched.valid || patched.orientation > 1 || patched.thumbnailLength != 0) return {};
    TiffBlock shipped(out.data() + kExifPrefixLength, out.size() - kExifPrefixLength);
    uint32_t shippedIfd0 = 0;
    const bool gpsLinked = shipped.Open(shippedIfd0) && shipped.Find(shippedIfd0, kTagGpsIfd).has_value();
    if (!keepLocation && (patched.gpsLatitude || patched.gpsLongitude || gpsLinked)) return {};
    return out;
}

std::vector<uint8_t> ExportApp1Segments(const uint8_t* jpeg, size_t size, bool keepLocation) {
    std::vector<uint8_t> exif = PatchedExifPayload(jpeg, size, keepLocation);
    if (exif.empty() || exif.size() > kMaxSegmentPayload) return {};
    std::vector<uint8_t> out = Segment(0xE1, exif.data(), exif.size());
    const std::vector<uint8_t> xmp = ExportXmpSegments(jpeg, size, keepLocation);
    out.insert(out.end(), xmp.begin(), xmp.end());
    return out;
}

bool SpliceApp1Segments(std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& segments) {
    std::vector<JpegSegmentSpan> spans;
    size_t scan = 0;
    if (!ListJpegSegments(jpeg.data(), jpeg.size(), spans, scan)) return false;
    std::vector<uint8_t> out{0xFF, 0xD8};
    out.insert(out.end(), segments.begin(), segments.end());
    size_t copied = 2;  // the start-of-image marker
    for (const JpegSegmentSpan& s : spans) {
        const uint8_t* p = jpeg.data() + s.payloadOffset;
        bool metadata = s.marker == 0xE1 && (StartsWith(p, s.payloadLength, kExifPrefix, kExifPrefixLength) ||
                                             IsXmp(p, s.payloadLength) || IsExtendedXmp(p, s.payloadLength));
        if (!metadata) continue;
        out.insert(out.end(), jpeg.begin() + copied, jpeg.begin() + s.start);
        copied = s.payloadOffset + s.payloadLength;
    }
    out.insert(out.end(), jpeg.begin() + copied, jpeg.end());
    jpeg = std::move(out);
    return true;
}

ExportedMetadata InspectExportedMetadata(const uint8_t* source, size_t sourceSize, const uint8_t* output,
                                         size_t outputSize, bool keepLocation) {
    ExportedMetadata result;
    const JpegMetadata out = ParseJpegMetadata(output, outputSize);
    auto facts = ReadFacts(output, outputSize);
    result.hasExif = facts.has_value();
    if (facts) {
        const ExifData& e = facts->data;
        bool located = facts->gpsPointer || e.gpsLatitude || e.gpsLongitude;
        result.faultless = e.orientation <= 1 && e.thumbnailLength == 0 && (keepLocation || !located);
    }
    if (!keepLocation) {
        // Every packet, not only the one readers take first: the others travel too.
        const std::vector<std::string_view> packets = XmpPackets(output, outputSize);
        if (std::any_of(packets.begin(), packets.end(), XmpHoldsLocation) ||
            ExtendedXmpHoldsLocation(ExtendedXmpPayloads(output, outputSize)))
            result.faultless = false;
    }

    auto from = ReadFacts(source, sourceSize);
    if (from && facts) {
        const ExifData& a = from->data;
        const ExifData& b = facts->data;
        result.carriesSource = a.make == b.make && a.model == b.model && a.dateTime == b.dateTime &&
                               a.dateTimeOriginal == b.dateTimeOriginal &&
                               (!keepLocation || (a.gpsLatitude == b.gpsLatitude && a.gpsLongitude == b.gpsLongitude));
        // The XMP the source would give (titles, keywords, ratings) must be there too.
        const XmpExport xmp = PlanXmpExport(source, sourceSize, keepLocation);
        result.carriesSource = result.carriesSource && (!xmp.packet || !out.xmp.empty()) &&
                               ExtendedXmpPayloads(output, outputSize) == xmp.extended;
    }
    return result;
}

bool SettleExportMetadata(const uint8_t* source, size_t sourceSize, std::vector<uint8_t>& jpeg, bool keepLocation,
                          bool encoderCopied) {
    auto carries = [&] {
        const ExportedMetadata m = InspectExportedMetadata(source, sourceSize, jpeg.data(), jpeg.size(), keepLocation);
        return m.hasExif && m.faultless && m.carriesSource;
    };
    const std::vector<uint8_t> own = ExportApp1Segments(source, sourceSize, keepLocation);
    if (!own.empty()) {
        if (carries()) return true;
        return SpliceApp1Segments(jpeg, own) && carries();
    }
    if (InspectExportedMetadata(source, sourceSize, jpeg.data(), jpeg.size(), keepLocation).faultless)
        return encoderCopied;
    SpliceApp1Segments(jpeg, ExportXmpSegments(source, sourceSize, keepLocation));
    return false;
}

bool ExifHasItem(const uint8_t* jpeg, size_t size, std::string_view query) {
    static constexpr std::string_view kRoot = "/app1/ifd";
    if (query.substr(0, kRoot.size()) != kRoot) return false;
    query.remove_prefix(kRoot.size());
    uint16_t pointer = 0;
    for (auto [name, tag] : {std::pair<std::string_view, uint16_t>{"/exif", kTagExifIfd}, {"/gps", kTagGpsIfd}}) {
        if (query.substr(0, name.size()) == name && (query.size() == name.size() || query[name.size()] == '/')) {
            pointer = tag;
            query.remove_prefix(name.size());
        }
    }
    std::optional<uint16_t> wanted;
    if (!query.empty()) {
        static constexpr std::string_view kEntry = "/{ushort=";
        if (query.substr(0, kEntry.size()) != kEntry || query.back() != '}') return false;
        std::string_view digits = query.substr(kEntry.size(), query.size() - kEntry.size() - 1);
        if (digits.empty() || digits.size() > 5) return false;
        uint32_t tag = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            tag = tag * 10 + uint32_t(c - '0');
        }
        if (tag > 0xFFFF) return false;
        wanted = uint16_t(tag);
    }

    auto payload = ExifPayload(jpeg, size);
    if (!payload) return false;
    TiffBlock tiff(payload->data() + kExifPrefixLength, payload->size() - kExifPrefixLength);
    uint32_t ifd = 0;
    uint16_t count = 0;
    if (!tiff.Open(ifd)) return false;
    if (pointer) {
        auto entry = tiff.Find(ifd, pointer);
        if (!entry) return false;
        ifd = tiff.InlineValue(*entry);
    }
    if (!tiff.WholeIfd(ifd, count)) return false;
    return !wanted || tiff.Find(ifd, *wanted).has_value();
}

std::vector<uint8_t> GpsTestApp1Segment() {
    // Little-endian TIFF: IFD0 at 8 with the GPS pointer; the GPS directory at
    // 26 with two entries; the three rationals after it.
    std::vector<uint8_t> tiff(26 + 2 + 2 * 12 + 4 + 24, 0);
    TiffBlock block(tiff.data(), tiff.size());
    tiff[0] = tiff[1] = 'I';
    block.Put16(2, 42);
    block.Put32(4, 8);
    block.Put16(8, 1);
    block.Put16(10, kTagGpsIfd);
    block.Put16(12, kTypeLong);
    block.Put32(14, 1);
    block.Put32(18, 26);
    block.Put16(26, 2);
    block.Put16(28, 1);   // GPSLatitudeRef
    block.Put16(30, 2);   // ASCII
    block.Put32(32, 2);
    tiff[36] = 'N';
    block.Put16(40, 2);   // GPSLatitude
    block.Put16(42, 5);   // RATIONAL
    block.Put32(44, 3);
    block.Put32(48, 56);
    const uint32_t parts[6] = {40, 1, 30, 1, 0, 1};
    for (int i = 0; i < 6; ++i) block.Put32(56 + 4 * i, parts[i]);
    std::vector<uint8_t> payload(kExifPrefix, kExifPrefix + kExifPrefixLength);
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return Segment(0xE1, payload.data(), payload.size());
}
