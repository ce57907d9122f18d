/*
 * Builds byte-exact test photos: a fixed header of tables and frame, a run of comment segments
 * filled with seeded printable filler, and a fixed scan and end. FollowFixtureJpeg sizes the
 * padding so the output is exactly `size` bytes. WriteFollowFixturePhotos seeds photo i with i +
 * 1, so equal sizes still give different bytes. EightDistinctFollowSizes supplies eight spaced
 * sizes for it.
 */
#include "tests/integration/follow_fixture.h"

#include <windows.h>

#include <algorithm>

#include "tests/integration/qe_files.h"

namespace {

void Append(std::string& out, std::initializer_list<int> bytes) {
    for (int byte : bytes) out.push_back(static_cast<char>(byte));
}

// A one-table image: every coefficient zero, so one Huffman code of one bit
// serves both the DC category 0 and the end of block.
std::string TablesAndFrame() {
    std::string out;
    Append(out, {0xFF, 0xDB, 0x00, 0x43, 0x00});
    out.append(64, '\x01');
    Append(out, {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00});
    for (int tableClass : {0x00, 0x10}) {
        Append(out, {0xFF, 0xC4, 0x00, 0x14, tableClass, 0x01});
        out.append(15, '\0');
        out.push_back('\0');
    }
    return out;
}

std::string ScanAndEnd() {
    std::string out;
    Append(out, {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00});
    Append(out, {0x3F, 0xFF, 0xD9});
    return out;
}

}  // namespace

std::string FollowFixtureJpeg(uint64_t size, uint32_t seed) {
    const std::string head = TablesAndFrame();
    const std::string tail = ScanAndEnd();
    std::string out;
    Append(out, {0xFF, 0xD8});
    out += head;
    // What the comment segments must fill. The start marker plus the header come to 128 bytes and
    // the tail to 13, so size 200000 leaves 199859.
    uint64_t left = size - out.size() - tail.size();
    // The seed only varies the filler, so the same seed and size always give the same bytes.
    uint32_t state = seed * 2654435761u + 1;
    while (left >= 4) {
        // A segment carries at most 65,533 bytes; never leave fewer than 4 for the next one.
        uint64_t payload = std::min<uint64_t>(left - 4, 65533);
        // A remainder of 1 to 3 could not hold a segment's 4-byte head, so this segment gives up 4
        // bytes. For example, left 65539 gives payload 65529, then a last segment of 2.
        if (left - 4 - payload > 0 && left - 4 - payload < 4) payload -= 4;
        const uint64_t length = payload + 2;
        Append(out, {0xFF, 0xFE, static_cast<int>(length >> 8), static_cast<int>(length & 0xFF)});
        for (uint64_t i = 0; i < payload; ++i) {
            state = state * 1664525u + 1013904223u;
            // Each filler byte is in 0x20..0x7E, because the remainder is below 0x5F.
            out.push_back(static_cast<char>(0x20 + (state >> 24) % 0x5F));
        }
        left -= payload + 4;
    }
    out += tail;
    return out;
}

bool WriteFollowFixturePhotos(const std::wstring& folder, const std::vector<uint64_t>& sizes) {
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::wstring path = folder + L"\\photo-" + std::to_wstring(i + 1) + L".jpg";
        if (!WriteFileBytes(path, FollowFixtureJpeg(sizes[i], static_cast<uint32_t>(i + 1)))) return false;
    }
    return true;
}

// The sizes are 200000, 210007, … 270049, which are 10007 apart.
std::vector<uint64_t> EightDistinctFollowSizes() {
    std::vector<uint64_t> sizes;
    for (uint64_t i = 0; i < 8; ++i) sizes.push_back(200000 + i * 10007);
    return sizes;
}
