// A photo's capture time from its metadata ("System.Photo.DateTaken"): a FILETIME
// (turned into local time) where the platform answers one, else EXIF date text.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <string>

class MetadataSource;

// 0 when the file cannot be decoded or has no usable date.
int64_t ReadDateTaken(IWICImagingFactory* factory, const std::wstring& path);
// The same; the entry point for the card import and the similar-photo tests.
int64_t ReadPhotoDateTaken(IWICImagingFactory* factory, const std::wstring& path);

// The date from an open metadata source: a FILETIME value in local time, wide or
// 8-bit text through ParseExifDateTime; anything else 0.
int64_t DateTakenFromMetadata(MetadataSource& source);

// A UTC FILETIME count as local time; unchanged when the conversion fails.
int64_t LocalFileTimeOf(uint64_t utc);
