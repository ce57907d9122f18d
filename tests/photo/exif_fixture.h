// Builds small TIFF/EXIF blocks and JPEG headers in memory for the metadata tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Collects entries per IFD in sorted maps, so each IFD is written in ascending tag order, and
// Build then lays out a complete TIFF block. IfdOffset, EntryPos, Write32 and Write16 let tests
// find and corrupt fields of that block, so they are meaningful only after Build.
class TiffBuilder {
public:
    // Indices into ifds_ and offsets_. Build writes the IFDs in the order IFD0, EXIF, GPS, IFD1,
    // not in this numeric order.
    enum Ifd { kIfd0 = 0, kIfd1 = 1, kExif = 2, kGps = 3 };

    explicit TiffBuilder(bool little) : little_(little) {}

    // ASCII (type 2) values carry a terminating NUL that counts toward the entry count, so "Canon"
    // has count 6 and, at more than 4 bytes, is stored outside the entry.
    void Ascii(Ifd ifd, uint16_t tag, const std::string& text) {
        std::vector<uint8_t> d(text.begin(), text.end());
        d.push_back(0);
        Add(ifd, tag, 2, uint32_t(d.size()), d);
    }
    void Short(Ifd ifd, uint16_t tag, std::vector<uint16_t> values) {
        std::vector<uint8_t> d;
        for (uint16_t v : values) Put16(d, v);
        Add(ifd, tag, 3, uint32_t(values.size()), d);
    }
    void Long(Ifd ifd, uint16_t tag, uint32_t value) {
        std::vector<uint8_t> d;
        Put32(d, value);
        Add(ifd, tag, 4, 1, d);
    }
    // Each value is a numerator and a denominator. isSigned only changes the type to 10, so a
    // negative numerator must be passed as its two's-complement pattern, as CameraTiff does with
    // uint32_t(-2).
    void Rational(Ifd ifd, uint16_t tag, std::vector<std::pair<uint32_t, uint32_t>> values, bool isSigned = false) {
        std::vector<uint8_t> d;
        for (auto [n, den] : values) {
            Put32(d, n);
            Put32(d, den);
        }
        Add(ifd, tag, isSigned ? 10 : 5, uint32_t(values.size()), d);
    }
    void Thumbnail(std::vector<uint8_t> bytes) { thumbnail_ = std::move(bytes); }

    // Lays out IFD0, EXIF, GPS and IFD1 in that order, links them and appends the thumbnail.
    std::vector<uint8_t> Build() {
        // The pointer and thumbnail entries are added with the value 0 first so the layout pass
        // counts them. Their real offsets are patched in once known; each stays 4 bytes, so
        // patching moves nothing.
        if (!ifds_[kExif].empty()) Long(kIfd0, 0x8769, 0);
        if (!ifds_[kGps].empty()) Long(kIfd0, 0x8825, 0);
        if (!thumbnail_.empty()) {
            Long(kIfd1, 0x0201, 0);
            Long(kIfd1, 0x0202, uint32_t(thumbnail_.size()));
        }
        const int order[4] = {kIfd0, kExif, kGps, kIfd1};
        // The 8-byte header comes first. Each IFD then takes 2 bytes of count, 12 per entry and 4
        // for the next pointer, followed by its values longer than 4 bytes, each padded to an even
        // length. For CameraTiff's six-entry IFD0 that is 2 + 72 + 4 = 78 bytes before its
        // out-of-line strings.
        uint32_t pos = 8;
        for (int i : order) {
            if (ifds_[i].empty()) continue;
            // Build treats an offset of 0 as an absent IFD. This works because a present IFD
            // starts at 8 or later.
            offsets_[i] = pos;
            pos += 2 + 12 * uint32_t(ifds_[i].size()) + 4;
            for (auto& [tag, e] : ifds_[i])
                if (e.data.size() > 4) pos += uint32_t(e.data.size() + (e.data.size() & 1));
        }
        // The thumbnail follows every IFD and all of their out-of-line data.
        uint32_t thumbAt = pos;
        if (offsets_[kExif]) Patch(kIfd0, 0x8769, offsets_[kExif]);
        if (offsets_[kGps]) Patch(kIfd0, 0x8825, offsets_[kGps]);
        if (!thumbnail_.empty()) Patch(kIfd1, 0x0201, thumbAt);

        std::vector<uint8_t> out;
        out.push_back(little_ ? 'I' : 'M');
        out.push_back(little_ ? 'I' : 'M');
        Put16(out, 42);
        Put32(out, 8);
        for (int i : order) {
            if (ifds_[i].empty()) continue;
            uint32_t dataAt = offsets_[i] + 2 + 12 * uint32_t(ifds_[i].size()) + 4;
            std::vector<uint8_t> extra;
            Put16(out, uint16_t(ifds_[i].size()));
            for (auto& [tag, e] : ifds_[i]) {
                // Records where each 12-byte entry lands, so tests can overwrite its count at +4
                // or its value at +8.
                entryPos_[{i, tag}] = uint32_t(out.size());
                Put16(out, tag);
                Put16(out, e.type);
                Put32(out, e.count);
                // Values of up to 4 bytes sit in the entry itself, padded with zeros on the right.
                // Longer values are stored after the IFD, and the entry holds their offset.
                if (e.data.size() <= 4) {
                    std::vector<uint8_t> inl = e.data;
                    inl.resize(4, 0);
                    out.insert(out.end(), inl.begin(), inl.end());
                } else {
                    Put32(out, dataAt + uint32_t(extra.size()));
                    extra.insert(extra.end(), e.data.begin(), e.data.end());
                    // Keeps each out-of-line value at an even offset, matching the padding counted
                    // in the layout pass.
                    if (extra.size() & 1) extra.push_back(0);
                }
            }
            // Only IFD0 links onward, to IFD1, and only when IFD1 exists. Every other IFD ends the
            // chain with 0.
            Put32(out, i == kIfd0 && offsets_[kIfd1] ? offsets_[kIfd1] : 0);
            out.insert(out.end(), extra.begin(), extra.end());
        }
        out.insert(out.end(), thumbnail_.begin(), thumbnail_.end());
        return out;
    }

    uint32_t IfdOffset(Ifd ifd) const { return offsets_[ifd]; }
    // Position of an entry's 12 bytes in the built block.
    uint32_t EntryPos(Ifd ifd, uint16_t tag) const { return entryPos_.at({int(ifd), tag}); }
    // Overwrites 4 bytes of an already built block in the builder's byte order. The block must
    // already hold those bytes.
    void Write32(std::vector<uint8_t>& block, uint32_t at, uint32_t v) const {
        std::vector<uint8_t> d;
        Put32(d, v);
        std::copy(d.begin(), d.end(), block.begin() + at);
    }
    void Write16(std::vector<uint8_t>& block, uint32_t at, uint16_t v) const {
        std::vector<uint8_t> d;
        Put16(d, v);
        std::copy(d.begin(), d.end(), block.begin() + at);
    }

private:
    struct Entry {
        uint16_t type;
        uint32_t count;
        std::vector<uint8_t> data;
    };
    void Add(Ifd ifd, uint16_t tag, uint16_t type, uint32_t count, std::vector<uint8_t> data) {
        ifds_[ifd][tag] = Entry{type, count, std::move(data)};
    }
    // Replaces only the value bytes and keeps the entry's type and its count of 1 from Long.
    void Patch(Ifd ifd, uint16_t tag, uint32_t value) {
        std::vector<uint8_t> d;
        Put32(d, value);
        ifds_[ifd][tag].data = d;
    }
    void Put16(std::vector<uint8_t>& d, uint16_t v) const {
        if (little_) d.insert(d.end(), {uint8_t(v), uint8_t(v >> 8)});
        else d.insert(d.end(), {uint8_t(v >> 8), uint8_t(v)});
    }
    void Put32(std::vector<uint8_t>& d, uint32_t v) const {
        if (little_) d.insert(d.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
        else d.insert(d.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    }

    bool little_;
    // One sorted map per Ifd value. A second Add with the same tag replaces the first.
    std::map<uint16_t, Entry> ifds_[4];
    uint32_t offsets_[4] = {};
    std::map<std::pair<int, uint16_t>, uint32_t> entryPos_;
    std::vector<uint8_t> thumbnail_;
};

// A JPEG header: SOI, the given segments, a start of scan and a few scan bytes.
inline std::vector<uint8_t> JpegSegment(uint8_t marker, const std::string& prefix, const std::vector<uint8_t>& body) {
    // The big-endian length field counts its own 2 bytes plus the payload but not the 0xFF and
    // marker bytes, hence the reserve of 2 more.
    size_t length = 2 + prefix.size() + body.size();
    std::vector<uint8_t> s;
    s.reserve(2 + length);
    for (uint8_t b : {uint8_t(0xFF), marker, uint8_t(length >> 8), uint8_t(length)}) s.push_back(b);
    for (char c : prefix) s.push_back(uint8_t(c));
    for (uint8_t b : body) s.push_back(b);
    return s;
}

inline std::vector<uint8_t> JpegWith(const std::vector<std::vector<uint8_t>>& segments) {
    std::vector<uint8_t> out = {0xFF, 0xD8};
    for (const auto& s : segments) out.insert(out.end(), s.begin(), s.end());
    // A start of scan with length 2 and no header, two entropy bytes and the end marker. Tests
    // rely on this tail being exactly 8 bytes.
    std::vector<uint8_t> scan = {0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9};
    out.insert(out.end(), scan.begin(), scan.end());
    return out;
}

inline std::vector<uint8_t> ExifSegment(const std::vector<uint8_t>& tiff) {
    // The prefix is built with an explicit length because it holds NUL bytes, and a string built
    // from a plain literal would stop at the first one.
    return JpegSegment(0xE1, std::string("Exif\0\0", 6), tiff);
}

inline std::vector<uint8_t> XmpSegment(const std::string& packet) {
    return JpegSegment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29),
                       std::vector<uint8_t>(packet.begin(), packet.end()));
}

inline std::vector<uint8_t> IccSegment(uint8_t sequence, uint8_t count, const std::vector<uint8_t>& chunk) {
    // After the NUL-terminated identifier, each chunk carries its sequence number and the total
    // chunk count, one byte each.
    std::string prefix("ICC_PROFILE\0", 12);
    prefix.push_back(char(sequence));
    prefix.push_back(char(count));
    return JpegSegment(0xE2, prefix, chunk);
}

// A camera's typical EXIF block in the given byte order.
inline TiffBuilder CameraTiff(bool little) {
    // The values match ExpectCameraFields: orientation 6, exposure 1/250, f-number 28/10, ISO 400,
    // a signed bias of -2/3, focal length 50/1, and a position of 33°30'0" south and 151°12'36"
    // east, read as -33.5 and 151.21.
    TiffBuilder t(little);
    t.Ascii(TiffBuilder::kIfd0, 0x010F, "Canon");
    t.Ascii(TiffBuilder::kIfd0, 0x0110, "Canon EOS R5");
    t.Short(TiffBuilder::kIfd0, 0x0112, {6});
    t.Ascii(TiffBuilder::kIfd0, 0x0132, "2024:06:02 08:00:00");
    t.Rational(TiffBuilder::kExif, 0x829A, {{1, 250}});
    t.Rational(TiffBuilder::kExif, 0x829D, {{28, 10}});
    t.Short(TiffBuilder::kExif, 0x8822, {3});
    t.Short(TiffBuilder::kExif, 0x8827, {400});
    t.Ascii(TiffBuilder::kExif, 0x9003, "2024:05:01 10:20:30");
    t.Rational(TiffBuilder::kExif, 0x9204, {{uint32_t(-2), 3}}, true);
    t.Short(TiffBuilder::kExif, 0x9207, {5});
    t.Short(TiffBuilder::kExif, 0x9209, {16});
    t.Rational(TiffBuilder::kExif, 0x920A, {{50, 1}});
    t.Short(TiffBuilder::kExif, 0xA001, {1});
    t.Short(TiffBuilder::kExif, 0xA403, {1});
    t.Ascii(TiffBuilder::kExif, 0xA434, "RF24-105mm F4 L IS USM");
    t.Ascii(TiffBuilder::kGps, 1, "S");
    t.Rational(TiffBuilder::kGps, 2, {{33, 1}, {30, 1}, {0, 1}});
    t.Ascii(TiffBuilder::kGps, 3, "E");
    t.Rational(TiffBuilder::kGps, 4, {{151, 1}, {12, 1}, {36, 1}});
    // A 4-byte thumbnail holding just the JPEG start and end markers, enough for tests to find
    // 0xFF 0xD8 at its offset.
    t.Thumbnail({0xFF, 0xD8, 0xFF, 0xD9});
    return t;
}
