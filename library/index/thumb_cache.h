// The disk cache of square library thumbnails: one small JPEG per photo version,
// named by a hash of the photo's path, size and last-write time, in
// LocalDataDir()\thumbs\<2 hex>\<16 hex>.jpg. Files are written through a
// temporary name and one rename, so a reader never sees half a file; only the
// temporaries a killed run left are ever cleaned up. No state: any thread, each with its own imaging factory.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "photo/image.h"

// The largest side of a cached thumbnail, and the box the photo is decoded into.
inline constexpr uint32_t kThumbSide = 320;
inline constexpr uint32_t kThumbDecodeBox = 480;

// FNV-1a style over UTF-16 units, A-Z lower-cased first, from `start`.
uint64_t HashPathLower(std::wstring_view text, uint64_t start);
// The path hashed, then "size|lastWrite" in decimal: 16 lower-case hex digits.
std::wstring ThumbCacheKey(const std::wstring& path, uint64_t size, uint64_t lastWrite);
// The cache file's path (the folders created first when asked, failures
// ignored); empty when there is no local data folder.
std::wstring ThumbCachePath(const std::wstring& path, uint64_t size, uint64_t lastWrite, bool createFolders);
// The same under a given local data folder; empty when that is empty, so no
// cache is read or written in the drive's root.
std::wstring ThumbCachePathUnder(const std::wstring& localDataDir, const std::wstring& path, uint64_t size,
                                 uint64_t lastWrite, bool createFolders);

// Decodes the photo into the 480 box, makes the square and, when there is a cache
// folder, writes its cache file. Always an Image (ok false on failure). A cloud
// placeholder, or a file whose attributes cannot be read, is never opened.
ImagePtr GenerateThumb(IWICImagingFactory* factory, const std::wstring& path, uint64_t size, uint64_t lastWrite);
// The same, with the file's attributes already read (INVALID_FILE_ATTRIBUTES
// when they could not be).
ImagePtr GenerateThumbWithAttributes(IWICImagingFactory* factory, const std::wstring& path, uint64_t size,
                                     uint64_t lastWrite, DWORD attributes);
// The centred square of the decoded image, scaled down (never up) to 320.
ImagePtr MakeSquareThumb(IWICImagingFactory* factory, const Image& decoded);
// Writes the image as a JPEG (quality 0.88) through a temporary file of this
// thread's own name and moves it over the target; on failure the temporary
// file is gone and an earlier target file stays as it was.
bool SaveThumbJpeg(IWICImagingFactory* factory, const Image& image, const std::wstring& target);
// Deletes the temporary files a killed run left in the cache folders: those
// last written before `before` (a FILETIME count), so a write of this run is
// never touched. Returns how many went.
int32_t RemoveStaleThumbTemporaries(const std::wstring& localDataDir, uint64_t before);
// A cache file's pixels; ok false when it cannot be read or a side is outside 1..4096.
ImagePtr LoadThumbFile(IWICImagingFactory* factory, const std::wstring& file);

// Where a square of G pixels is cut from a W x H image, and its final side.
struct SquareCut {
    uint32_t left = 0, top = 0, side = 0, scaled = 0;
};
SquareCut SquareCutOf(uint32_t width, uint32_t height);
