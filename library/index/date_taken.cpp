/*
 * Reads a photo's capture time. ReadDateTaken opens the first frame through WIC, OpenFrameMetadata
 * gives a metadata source backed by the frame or by the JPEG's own blocks, and
 * DateTakenFromMetadata turns the DateTaken property into a local FILETIME count. Every failure
 * along the way yields 0.
 */
#include "library/index/date_taken.h"

#include <wrl/client.h>

#include "base/scoped_win.h"
#include "library/index/scan_rules.h"
#include "photo/metadata.h"

using Microsoft::WRL::ComPtr;

int64_t LocalFileTimeOf(uint64_t utc) {
    // Splits the 64-bit count into the low and high DWORD halves that FILETIME holds.
    FILETIME in{static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)};
    FILETIME local{};
    // A failed conversion keeps the UTC count rather than giving 0.
    if (!FileTimeToLocalFileTime(&in, &local)) return static_cast<int64_t>(utc);
    return static_cast<int64_t>((uint64_t(local.dwHighDateTime) << 32) | local.dwLowDateTime);
}

int64_t DateTakenFromMetadata(MetadataSource& source) {
    ScopedPropVariant value;
    if (FAILED(source.GetMetadataByName(L"System.Photo.DateTaken", value.put()))) return 0;
    const PROPVARIANT& v = value.get();
    switch (v.vt) {
    case VT_FILETIME:
        return LocalFileTimeOf((uint64_t(v.filetime.dwHighDateTime) << 32) | v.filetime.dwLowDateTime);
    case VT_LPWSTR:
        return v.pwszVal ? ParseExifDateTime(v.pwszVal) : 0;
    case VT_LPSTR: {
        if (!v.pszVal) return 0;
        std::wstring wide;
        // Each byte widens to the code unit of the same value, so 8-bit text reaches the same wide
        // parser; e.g. byte 0x32 becomes L'2'.
        for (const char* c = v.pszVal; *c; ++c) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
        return ParseExifDateTime(wide);
    }
    default: return 0;
    }
}

int64_t ReadDateTaken(IWICImagingFactory* factory, const std::wstring& path) {
    if (!factory) return 0;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)))
        return 0;
    // Where the platform exposes no metadata for a JPEG, its own EXIF blocks answer.
    JpegFileBlocks blocks(path);
    std::unique_ptr<MetadataSource> source = OpenFrameMetadata(frame.Get(), blocks);
    return source ? DateTakenFromMetadata(*source) : 0;
}

int64_t ReadPhotoDateTaken(IWICImagingFactory* factory, const std::wstring& path) {
    return ReadDateTaken(factory, path);
}
