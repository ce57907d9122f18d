// Shooting data, embedded rating/label and orientation of a decoded frame. All
// reads go through a `MetadataSource`, which answers WIC's metadata query names:
// on Windows the frame's own query reader; where the platform exposes no metadata
// for a JPEG that carries EXIF/XMP blocks, a stand-in answering the same names
// from the file's header blocks (photo/exif_reader.h).
#pragma once

#include <windows.h>
#include <propidl.h>
#include <wincodec.h>
#include <wincodecsdk.h>

#include <memory>
#include <string>
#include <vector>

#include "photo/exif_reader.h"
#include "photo/image.h"

// Answers a metadata query by name, like IWICMetadataQueryReader::GetMetadataByName:
// fills `value` (which the caller clears) and returns the HRESULT.
class MetadataSource {
public:
    virtual ~MetadataSource() = default;
    virtual HRESULT GetMetadataByName(const wchar_t* name, PROPVARIANT* value) = 0;
};

// A JPEG file's header bytes and what they hold, read from disk on first use and
// kept for the rest of one decode (metadata, embedded ICC profile, thumbnail).
class JpegFileBlocks {
public:
    explicit JpegFileBlocks(std::wstring path) : path_(std::move(path)) {}
    const JpegMetadata& Get();
    const std::vector<uint8_t>& HeaderBytes();  // the file up to its start of scan

private:
    void Load();
    std::wstring path_;
    bool loaded_ = false;
    std::vector<uint8_t> header_;
    JpegMetadata blocks_;
};

// Reads the leading bytes of a JPEG that hold all its header segments (at most
// 32 MiB); empty when the file cannot be read.
std::vector<uint8_t> ReadJpegHeaderBytes(const std::wstring& path);

// The frame's metadata: WIC's query reader when the frame exposes any metadata
// block, else the file's own EXIF/XMP blocks when it has them, else WIC's (empty)
// reader; nullptr when there is nothing to ask.
std::unique_ptr<MetadataSource> OpenFrameMetadata(IWICBitmapFrameDecode* frame, JpegFileBlocks& file);

// Answers from the JPEG header blocks with the value types WIC uses for them.
std::unique_ptr<MetadataSource> MakeJpegBlocksSource(const JpegMetadata& blocks);

void ReadExifInfo(MetadataSource* source, Image& image);
void ReadRatingLabel(MetadataSource* source, Image& image);
// "System.Photo.Orientation" when it is a 16-bit value from 1 to 8, else 1.
int ReadOrientation(MetadataSource* source);
void FormatFileTime(MetadataSource& source, const wchar_t* name, Image& image);

double PropVariantToDouble(const PROPVARIANT& value);
std::wstring PropVariantToText(const PROPVARIANT& value);

// Make and model as one camera name; the model alone when it already begins with the make.
std::wstring CameraName(const std::wstring& make, const std::wstring& model);
// Windows' 0-99 rating scale to 0-5 stars.
int RatingFromPercent(int percent);
