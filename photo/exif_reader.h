// Bounds-checked readers for the metadata blocks a JPEG carries in its header:
// the EXIF (TIFF) block of APP1, the embedded XMP packet of APP1 and the ICC
// profile split over APP2 segments. Plain C++ over byte buffers, no platform
// headers: every offset and count comes from the file and is checked in 64 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A TIFF RATIONAL or SRATIONAL exactly as stored (the signed form keeps its bits).
struct ExifRational {
    uint32_t numerator = 0;
    uint32_t denominator = 0;
};

struct ExifData {
    bool valid = false;            // a TIFF header and IFD0 could be read
    uint16_t orientation = 0;      // 0 when absent
    std::string make, model, lensModel;
    std::string dateTimeOriginal;  // "YYYY:MM:DD HH:MM:SS" as stored
    std::string dateTime;          // IFD0 DateTime, the fallback date
    std::vector<uint16_t> iso;     // ISOSpeedRatings may hold several values
    std::optional<ExifRational> exposureTime, fNumber, focalLength;
    std::optional<ExifRational> exposureBias;  // SRATIONAL bits
    std::optional<uint16_t> flash, whiteBalance, meteringMode, exposureProgram;
    std::optional<uint16_t> colorSpace;
    std::optional<double> gpsLatitude, gpsLongitude;  // degrees, south and west negative
    // IFD1's embedded JPEG thumbnail, relative to the TIFF header; length 0 when
    // absent or when the range does not lie inside the block.
    uint64_t thumbnailOffset = 0;
    uint64_t thumbnailLength = 0;
};

// The bytes of one value of a TIFF field type; 0 for a type TIFF does not define.
uint64_t TiffTypeSize(uint16_t type);

// Parses a TIFF block ("II*\0" or "MM\0*" first). Never reads outside [data, data+size).
ExifData ParseTiff(const uint8_t* data, size_t size);

// What a JPEG's header segments hold. Offsets are from the start of the file bytes.
struct JpegMetadata {
    bool isJpeg = false;        // the bytes begin with a JPEG start-of-image marker
    bool hasExif = false;       // an APP1 "Exif\0\0" segment was found
    ExifData exif;
    uint64_t tiffOffset = 0;    // where the TIFF block starts in the file
    uint64_t thumbnailOffset = 0, thumbnailLength = 0;  // in the file; length 0 when none
    // The first standard XMP packet that is not empty, empty when none: a file
    // with more has a fault that readers settle by taking the first.
    std::string xmp;
    std::vector<uint8_t> icc;   // the reassembled ICC profile, empty when none or inconsistent
};

// Walks the header segments up to the start of scan (or the end of the bytes).
JpegMetadata ParseJpegMetadata(const uint8_t* data, size_t size);

// How many leading bytes of a JPEG hold every header segment: the offset of the
// start-of-scan marker once it lies inside [data, data+size), 0 while more bytes
// are needed, and size when the bytes are not a JPEG or the header is malformed
// (reading more would not help).
size_t JpegHeaderLength(const uint8_t* data, size_t size);

// One length-carrying header segment: its marker, where its 0xFF bytes begin,
// and its payload (the segment ends at payloadOffset + payloadLength).
struct JpegSegmentSpan {
    uint8_t marker = 0;
    size_t start = 0;
    size_t payloadOffset = 0;
    size_t payloadLength = 0;
};

// The header segments in file order up to the start of scan, whose offset lands
// in scanOffset; false when the bytes are not a JPEG or the walk does not reach
// a start of scan (a malformed or truncated header).
bool ListJpegSegments(const uint8_t* data, size_t size, std::vector<JpegSegmentSpan>& segments,
                      size_t& scanOffset);
