// The shooting data an exported JPEG carries, prepared from the source's own
// bytes where the imaging component cannot copy it (or copies it wrongly): the
// source's EXIF block patched for an upright copy, spliced into the encoded
// bytes, and the checks that decide whether encoded bytes hold it. Plain C++
// over byte buffers, no platform headers: every offset and count comes from
// a file and is checked before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// "Exif\0\0" and the source JPEG's TIFF block, patched in place so that every
// offset inside it (the maker note's included) stays valid: orientation 1, IFD1
// unlinked and its thumbnail dropped, and without the location the GPS pointer
// taken out of IFD0 and the GPS directory's bytes zeroed (an unlinked directory
// still carries the location). Empty when the source has no EXIF block whose
// IFD0 can be read whole, or when a forged block does not read as patched
// afterwards.
std::vector<uint8_t> PatchedExifPayload(const uint8_t* jpeg, size_t size, bool keepLocation);

// The APP1 segments an export carries: the patched EXIF block, then the
// source's XMP packet (the first one readers take; a further packet is a fault
// of the file and stays behind) with its orientation set to 1 and, when the
// location is not kept, without its location (left out whole when it cannot
// be cleaned), then its extended-XMP segments when the location is kept or they
// hold none (else they are left out and the packet loses
// xmpNote:HasExtendedXMP). Empty when the source has no usable EXIF block.
std::vector<uint8_t> ExportApp1Segments(const uint8_t* jpeg, size_t size, bool keepLocation);

// Removes every EXIF, XMP and extended-XMP APP1 segment of encoded JPEG bytes and puts
// `segments` right after the start-of-image marker. False, bytes unchanged,
// when their header does not walk cleanly to a start of scan.
bool SpliceApp1Segments(std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& segments);

// What an export's bytes hold, judged against its source.
struct ExportedMetadata {
    bool hasExif = false;    // an EXIF block whose IFD0 reads
    // Upright (orientation 0 or 1), no thumbnail, and when the location is not
    // kept none left in EXIF, in any XMP packet or in the extended XMP.
    bool faultless = true;
    // The source's make, model, dates (and location when kept) read back, and
    // the XMP the source gives an export is there.
    bool carriesSource = false;
};
ExportedMetadata InspectExportedMetadata(const uint8_t* source, size_t sourceSize, const uint8_t* output,
                                         size_t outputSize, bool keepLocation);

// Settles the metadata of an export's encoded bytes: keeps what the encoder
// wrote when it is the source's data without a fault, else splices the
// program's own copy, else (a source without EXIF of its own) replaces a
// faulty block by the source's XMP as an export carries it. True exactly when
// the bytes then carry the source's shooting data and XMP; for a source
// without EXIF, what the encoder's property copy answered.
bool SettleExportMetadata(const uint8_t* source, size_t sourceSize, std::vector<uint8_t>& jpeg, bool keepLocation,
                          bool encoderCopied);

// Answers a metadata query path of the forms "/app1/ifd", "/app1/ifd/exif",
// "/app1/ifd/gps", each optionally followed by "/{ushort=N}", from JPEG bytes:
// true when that directory, or that entry of it, is present.
bool ExifHasItem(const uint8_t* jpeg, size_t size, std::string_view query);

// A TIFF block holding only a GPS directory with the latitude reference "N" and
// the latitude 40/1, 30/1, 0/1, as an APP1 segment (little-endian).
std::vector<uint8_t> GpsTestApp1Segment();
