// Cuts fuzz seeds out of sample photos: each JPEG's header segments (for
// jpeg_segments), its TIFF block (tiff), its ICC profile (icc_description) and
// its XMP packet (xmp_scanner, and sidecar_edit behind an edit byte). Usage:
// qe_fuzz_make_seeds <corpus folder> <photo folder>...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "photo/exif_reader.h"

namespace fs = std::filesystem;

namespace {

// Writes one seed file at corpus/target/name and creates the target folder on each call, so every
// target's folder comes into being only when it first gets a seed.
void Write(const fs::path& corpus, const char* target, const std::string& name, const uint8_t* data,
           size_t size) {
    // Nothing is written for empty data, so a photo without an ICC profile or XMP packet adds no
    // file to those corpora.
    if (size == 0) return;
    fs::create_directories(corpus / target);
    std::ofstream out(corpus / target / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <corpus folder> <photo folder>...\n", argv[0]);
        return 2;
    }
    const fs::path corpus = argv[1];
    size_t photos = 0;
    for (int i = 2; i < argc; ++i) {
        // With the error_code overload, a folder that cannot be opened ends the walk for that
        // argument instead of throwing.
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(argv[i], error)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const JpegMetadata m = ParseJpegMetadata(bytes.data(), bytes.size());
            // Every file is read whole, but only those ParseJpegMetadata takes for JPEG count as
            // photos or give seeds.
            if (!m.isJpeg) continue;
            ++photos;
            // For example, Trip/IMG_1.jpg gives the seed name "Trip_IMG_1" in every target folder.
            const std::string name = entry.path().parent_path().filename().string() + "_" +
                                     entry.path().stem().string();
            size_t header = JpegHeaderLength(bytes.data(), bytes.size());
            // A zero or out-of-range header length falls back to the whole file.
            if (header == 0 || header > bytes.size()) header = bytes.size();
            // The start-of-scan segment and a little scan data, so the walk ends as in a file.
            header = std::min(bytes.size(), header + 64);
            Write(corpus, "jpeg_segments", name, bytes.data(), header);
            if (m.hasExif && m.tiffOffset >= 8 && m.tiffOffset <= bytes.size()) {
                // The two bytes eight before the TIFF block are the big-endian APP1 length. It
                // counts its own two bytes and the six-byte Exif identifier, hence the minus 8
                // below. A length of 4660 gives 4652 bytes, capped at what lies past tiffOffset.
                const size_t length = size_t(bytes[m.tiffOffset - 8]) << 8 | bytes[m.tiffOffset - 7];
                // A length under 8 gives 0, which Write then skips.
                const size_t tiff = std::min(bytes.size() - m.tiffOffset, length >= 8 ? length - 8 : 0);
                Write(corpus, "tiff", name, bytes.data() + m.tiffOffset, tiff);
            }
            Write(corpus, "icc_description", name, m.icc.data(), m.icc.size());
            const auto* xmp = reinterpret_cast<const uint8_t*>(m.xmp.data());
            Write(corpus, "xmp_scanner", name, xmp, m.xmp.size());
            if (!m.xmp.empty()) {
                // sidecar_edit_fuzz reads this first byte as its pick. Bit 0 set chooses Label,
                // bits 1 to 3 give index 2 into its value table, and the higher bits drive its
                // ApplyRatingLabel call.
                std::vector<uint8_t> edit{0x35};
                edit.insert(edit.end(), xmp, xmp + m.xmp.size());
                Write(corpus, "sidecar_edit", name, edit.data(), edit.size());
            }
        }
    }
    std::printf("seeds cut from %zu photos into %s\n", photos, corpus.c_str());
    return 0;
}
