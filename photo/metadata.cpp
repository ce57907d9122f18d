/*
 * Reads a photo's metadata through MetadataSource, a query-by-name interface. WicMetadataSource
 * forwards each query to a WIC query reader. JpegBlocksSource answers the same names from JPEG
 * header blocks parsed here, as PROPVARIANTs of the types WIC would return. OpenFrameMetadata
 * chooses between them. JpegFileBlocks reads and parses a file's header once, on first use.
 * ReadExifInfo, ReadRatingLabel and ReadOrientation then turn the queried values into Image fields
 * through PropVariantToDouble and PropVariantToText.
 */
#include "photo/metadata.h"

#include "base/number_format.h"
#include "base/scoped_win.h"
#include "photo/xmp_scanner.h"

#include <wrl/client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

using Microsoft::WRL::ComPtr;

namespace {

constexpr HRESULT kPropertyNotFound = static_cast<HRESULT>(0x88982F40);  // WINCODEC_ERR_PROPERTYNOTFOUND

// True only when the lookup succeeds; the value then lives in out.
bool Query(MetadataSource& source, const wchar_t* name, ScopedPropVariant& out) {
    return SUCCEEDED(source.GetMetadataByName(name, out.put()));
}

bool IsTextType(VARTYPE vt) { return vt == VT_BSTR || vt == VT_LPWSTR || vt == VT_LPSTR; }

// Limits a rating to -1 through 5; e.g. 7 gives 5 and -3 gives -1.
int ClampRating(long long v) { return v < -1 ? -1 : v > 5 ? 5 : int(v); }

// Truncation toward zero that saturates instead of overflowing (a VT_UI4 or a
// forged rational can exceed the 32-bit range); NaN gives 0.
int32_t TruncateToInt32(double v) {
    // Only NaN compares unequal to itself.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// atoi's reading of a leading integer, without its overflow.
long long LeadingInteger(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        if (value < 1000000000) value = value * 10 + (text[i] - L'0');
    return negative ? -value : value;
}

class WicMetadataSource : public MetadataSource {
public:
    explicit WicMetadataSource(ComPtr<IWICMetadataQueryReader> reader) : reader_(std::move(reader)) {}
    HRESULT GetMetadataByName(const wchar_t* name, PROPVARIANT* value) override {
        return reader_->GetMetadataByName(name, value);
    }

private:
    ComPtr<IWICMetadataQueryReader> reader_;
};

// The copy includes the terminator and is allocated with CoTaskMemAlloc, the allocator
// PropVariantClear frees with.
HRESULT SetText(const std::string& text, PROPVARIANT* value) {
    char* copy = static_cast<char*>(CoTaskMemAlloc(text.size() + 1));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    value->vt = VT_LPSTR;
    value->pszVal = copy;
    return S_OK;
}

HRESULT SetRational(const std::optional<ExifRational>& r, bool isSigned, PROPVARIANT* value) {
    if (!r) return kPropertyNotFound;
    // WIC keeps EXIF rationals as numerator in the low and denominator in the high half.
    uint64_t bits = uint64_t(r->denominator) << 32 | r->numerator;
    // The signed form reinterprets the same bits, so a stored numerator of 0xFFFFFFFF reads back
    // as -1 through VT_I8.
    if (isSigned) {
        value->vt = VT_I8;
        value->hVal.QuadPart = static_cast<LONGLONG>(bits);
    } else {
        value->vt = VT_UI8;
        value->uhVal.QuadPart = bits;
    }
    return S_OK;
}

HRESULT SetShort(const std::optional<uint16_t>& v, PROPVARIANT* value) {
    if (!v) return kPropertyNotFound;
    value->vt = VT_UI2;
    value->uiVal = *v;
    return S_OK;
}

// The stand-in for a platform that exposes no metadata of a JPEG frame: answers
// the names this program asks with the value types WIC gives for them.
class JpegBlocksSource : public MetadataSource {
public:
    explicit JpegBlocksSource(const JpegMetadata& blocks) : blocks_(blocks) {}

    HRESULT GetMetadataByName(const wchar_t* name, PROPVARIANT* value) override {
        if (!name || !value) return E_INVALIDARG;
        const ExifData& e = blocks_.exif;
        std::wstring n(name);
        // Rating and label come from the XMP packet and are answered even when no EXIF block could
        // be parsed; a property counts as found when its start is not negative.
        if (n == L"/xmp/xmp:Rating" || n == L"/xmp/xmp:Label") {
            bool unsupported = false;
            XmpProperty p = FindXmpProperty(blocks_.xmp, XmpSearchPrefixes(blocks_.xmp),
                                            n == L"/xmp/xmp:Rating" ? "Rating" : "Label", unsupported);
            return p.start >= 0 ? SetText(p.value, value) : kPropertyNotFound;
        }
        // Every remaining name needs the parsed TIFF block.
        if (!e.valid) return kPropertyNotFound;
        // An empty string is reported as absent, not as empty text.
        auto textOrMissing = [&](const std::string& s) { return s.empty() ? kPropertyNotFound : SetText(s, value); };
        if (n == L"System.Photo.CameraManufacturer") return textOrMissing(e.make);
        if (n == L"System.Photo.CameraModel") return textOrMissing(e.model);
        if (n == L"System.Photo.LensModel") return textOrMissing(e.lensModel);
        // Falls back to the IFD0 date only when the original date is empty.
        if (n == L"System.Photo.DateTaken")
            return textOrMissing(e.dateTimeOriginal.empty() ? e.dateTime : e.dateTimeOriginal);
        if (n == L"System.Photo.FNumber") return SetRational(e.fNumber, false, value);
        if (n == L"System.Photo.ExposureTime") return SetRational(e.exposureTime, false, value);
        if (n == L"System.Photo.FocalLength") return SetRational(e.focalLength, false, value);
        if (n == L"System.Photo.ExposureBias") return SetRational(e.exposureBias, true, value);
        if (n == L"System.Photo.ExposureProgram") return SetShort(e.exposureProgram, value);
        if (n == L"System.Photo.MeteringMode") return SetShort(e.meteringMode, value);
        if (n == L"System.Photo.WhiteBalance") return SetShort(e.whiteBalance, value);
        if (n == L"System.Photo.Flash") return SetShort(e.flash, value);
        // An orientation of 0 marks the tag as absent.
        if (n == L"System.Photo.Orientation")
            return SetShort(e.orientation ? std::optional<uint16_t>(e.orientation) : std::nullopt, value);
        if (n == L"System.Photo.ISOSpeed") {
            if (e.iso.empty()) return kPropertyNotFound;
            // A single ISO value is a plain VT_UI2, and several become a VT_UI2 vector;
            // PropVariantToDouble reads only the vector's first element.
            if (e.iso.size() == 1) return SetShort(e.iso.front(), value);
            auto* elems = static_cast<USHORT*>(CoTaskMemAlloc(e.iso.size() * sizeof(USHORT)));
            if (!elems) return E_OUTOFMEMORY;
            std::memcpy(elems, e.iso.data(), e.iso.size() * sizeof(USHORT));
            value->vt = VT_VECTOR | VT_UI2;
            value->caui.cElems = ULONG(e.iso.size());
            value->caui.pElems = elems;
            return S_OK;
        }
        // Unknown names give the same not-found code WIC returns for a missing property.
        return kPropertyNotFound;
    }

private:
    // Held by value, so the source stays usable after the JpegFileBlocks it came from is gone.
    JpegMetadata blocks_;
};

// The frame exposes at least one metadata block (Wine's JPEG frames expose none).
bool FrameExposesMetadata(IWICBitmapFrameDecode* frame) {
    ComPtr<IWICMetadataBlockReader> blocks;
    UINT count = 0;
    return SUCCEEDED(frame->QueryInterface(IID_PPV_ARGS(&blocks))) && SUCCEEDED(blocks->GetCount(&count)) &&
           count > 0;
}

}  // namespace

std::vector<uint8_t> ReadJpegHeaderBytes(const std::wstring& path) {
    // Reading stops at 32 MiB whether or not a start of scan was found.
    constexpr size_t kMaxHeader = 32u << 20;
    std::vector<uint8_t> bytes;
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return bytes;
    size_t chunk = 64 * 1024;
    while (bytes.size() < kMaxHeader) {
        size_t have = bytes.size();
        size_t want = std::min(chunk, kMaxHeader - have);
        bytes.resize(have + want);
        DWORD got = 0;
        // A failed read is treated like the end of the file.
        if (!ReadFile(file.get(), bytes.data() + have, DWORD(want), &got, nullptr)) got = 0;
        bytes.resize(have + got);
        // A non-zero result ends the loop. For bytes that are not a JPEG it equals the size, so
        // the first 64 KiB are kept as read.
        size_t header = JpegHeaderLength(bytes.data(), bytes.size());
        if (header) {
            bytes.resize(header);
            break;
        }
        if (got == 0) break;  // end of file inside the header: keep what is there
        // Reads grow 64 KiB, 128 KiB, 256 KiB and so on, so a 1 MiB header needs about five reads;
        // the last read is clipped to the cap.
        chunk *= 2;
    }
    return bytes;
}

void JpegFileBlocks::Load() {
    if (loaded_) return;
    // Set before reading, so a failed read or parse is not retried; later calls return the same,
    // possibly empty, results.
    loaded_ = true;
    header_ = ReadJpegHeaderBytes(path_);
    blocks_ = ParseJpegMetadata(header_.data(), header_.size());
}

const JpegMetadata& JpegFileBlocks::Get() {
    Load();
    return blocks_;
}

const std::vector<uint8_t>& JpegFileBlocks::HeaderBytes() {
    Load();
    return header_;
}

std::unique_ptr<MetadataSource> MakeJpegBlocksSource(const JpegMetadata& blocks) {
    return std::make_unique<JpegBlocksSource>(blocks);
}

// WIC's reader wins when the frame exposes a metadata block. Otherwise the file's own parsed
// blocks are used if they hold EXIF or XMP. Failing both, a reader without blocks is still
// returned. The result is null only when there is no reader and nothing was parsed. The file is
// read only when WIC's blocks are not used.
std::unique_ptr<MetadataSource> OpenFrameMetadata(IWICBitmapFrameDecode* frame, JpegFileBlocks& file) {
    ComPtr<IWICMetadataQueryReader> reader;
    if (frame && SUCCEEDED(frame->GetMetadataQueryReader(&reader)) && reader && FrameExposesMetadata(frame))
        return std::make_unique<WicMetadataSource>(reader);
    const JpegMetadata& blocks = file.Get();
    if (blocks.hasExif || !blocks.xmp.empty()) return MakeJpegBlocksSource(blocks);
    if (reader) return std::make_unique<WicMetadataSource>(reader);
    return nullptr;
}

double PropVariantToDouble(const PROPVARIANT& v) {
    switch (v.vt) {
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_UI1: return v.bVal;
    case VT_UI2: return v.uiVal;
    case VT_UI4: return v.ulVal;
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    case VT_I8: {
        uint64_t bits = static_cast<uint64_t>(v.hVal.QuadPart);
        int32_t numerator = static_cast<int32_t>(uint32_t(bits));
        // A signed rational split as above; e.g. numerator -1 over denominator 3 gives about
        // -0.333. A zero denominator gives 0.
        int32_t denominator = static_cast<int32_t>(uint32_t(bits >> 32));
        return denominator == 0 ? 0.0 : double(numerator) / double(denominator);
    }
    case VT_UI8: {
        uint32_t numerator = uint32_t(v.uhVal.QuadPart);
        uint32_t denominator = uint32_t(v.uhVal.QuadPart >> 32);
        return denominator == 0 ? 0.0 : double(numerator) / double(denominator);
    }
    case VT_VECTOR | VT_UI2:
        // A vector's first element, or 0 when it is empty.
        return v.caui.cElems && v.caui.pElems ? v.caui.pElems[0] : 0.0;
    default: return 0.0;
    }
}

std::wstring PropVariantToText(const PROPVARIANT& v) {
    std::wstring text;
    if (v.vt == VT_BSTR) {
        if (v.bstrVal) text.assign(v.bstrVal, SysStringLen(v.bstrVal));
    } else if (v.vt == VT_LPWSTR) {
        if (v.pwszVal) text = v.pwszVal;
    } else if (v.vt == VT_LPSTR && v.pszVal) {
        // Clamped to the int range that MultiByteToWideChar takes.
        int length = static_cast<int>(std::min<size_t>(std::strlen(v.pszVal), 0x7FFFFFFF));
        UINT codePage = CP_UTF8;
        // Strict UTF-8 first: any invalid sequence makes this fail, and the text is then decoded
        // in the ANSI code page instead.
        int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, v.pszVal, length, nullptr, 0);
        if (units <= 0) {
            codePage = CP_ACP;  // cameras with legacy strings: the system's ANSI code page
            units = MultiByteToWideChar(CP_ACP, 0, v.pszVal, length, nullptr, 0);
        }
        if (units > 0) {
            text.resize(size_t(units));
            MultiByteToWideChar(codePage, 0, v.pszVal, length, text.data(), units);
        }
    }
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\0')) text.pop_back();
    return text;
}

std::wstring CameraName(const std::wstring& make, const std::wstring& model) {
    // A model that already begins with the make is used alone; e.g. make "Maker" with model "Maker
    // Z1" gives "Maker Z1", but with model "Z1" gives "Maker Z1" by joining.
    if (!make.empty() && model.size() >= make.size() && model.compare(0, make.size(), make) == 0) return model;
    if (make.empty()) return model;
    if (!model.empty()) return make + L" " + model;
    return make;
}

// Maps a 0 to 99 percentage to stars at the midpoints between them; e.g. 50 gives 3 and 88 gives
// 5.
int RatingFromPercent(int v) {
    if (v <= 0) return 0;
    if (v <= 12) return 1;
    if (v <= 37) return 2;
    if (v <= 62) return 3;
    if (v <= 87) return 4;
    return 5;
}

void FormatFileTime(MetadataSource& source, const wchar_t* name, Image& image) {
    ScopedPropVariant value;
    if (!Query(source, name, value)) return;
    // A FILETIME is formatted as "YYYY-MM-DD HH:MM:SS"; a conversion failure leaves dateTaken
    // untouched.
    if (value->vt == VT_FILETIME) {
        SYSTEMTIME st{};
        if (!FileTimeToSystemTime(&value->filetime, &st)) return;
        std::wstring text;
        text += ZeroPaddedDecimal(st.wYear, 4);
        text.push_back(L'-');
        text += ZeroPaddedDecimal(st.wMonth, 2);
        text.push_back(L'-');
        text += ZeroPaddedDecimal(st.wDay, 2);
        text.push_back(L' ');
        text += ZeroPaddedDecimal(st.wHour, 2);
        text.push_back(L':');
        text += ZeroPaddedDecimal(st.wMinute, 2);
        text.push_back(L':');
        text += ZeroPaddedDecimal(st.wSecond, 2);
        image.dateTaken = std::move(text);
        return;
    }
    std::wstring text = PropVariantToText(value.get());
    // EXIF text "YYYY:MM:DD HH:MM:SS" becomes "YYYY-MM-DD HH:MM:SS"; only the two date colons
    // change, and other text is kept as it is.
    if (text.size() >= 10 && text[4] == L':' && text[7] == L':') text[4] = text[7] = L'-';
    image.dateTaken = std::move(text);
}

void ReadExifInfo(MetadataSource* source, Image& image) {
    if (!source) return;
    MetadataSource& s = *source;
    std::wstring make, model;
    {
        ScopedPropVariant v;
        if (Query(s, L"System.Photo.CameraManufacturer", v)) make = PropVariantToText(v.get());
    }
    {
        ScopedPropVariant v;
        if (Query(s, L"System.Photo.CameraModel", v)) model = PropVariantToText(v.get());
    }
    image.camera = CameraName(make, model);
    {
        ScopedPropVariant v;
        if (Query(s, L"System.Photo.LensModel", v)) image.lens = PropVariantToText(v.get());
    }
    struct DoubleQuery {
        const wchar_t* name;
        double* target;
    };
    for (const DoubleQuery& q : {DoubleQuery{L"System.Photo.FNumber", &image.fNumber},
                                 DoubleQuery{L"System.Photo.ExposureTime", &image.exposureTime},
                                 DoubleQuery{L"System.Photo.FocalLength", &image.focalLength}}) {
        ScopedPropVariant v;
        if (Query(s, q.name, v)) *q.target = PropVariantToDouble(v.get());
    }
    {
        ScopedPropVariant v;
        // A vector of ISO values contributes its first value; the double is saturated into int32.
        if (Query(s, L"System.Photo.ISOSpeed", v)) image.iso = TruncateToInt32(PropVariantToDouble(v.get()));
    }
    {
        ScopedPropVariant v;
        // A present but VT_EMPTY value is skipped, so it does not read as a 0 bias.
        if (Query(s, L"System.Photo.ExposureBias", v) && v->vt != VT_EMPTY) {
            image.exposureBias = PropVariantToDouble(v.get());
            image.hasExposureBias = true;
        }
    }
    struct CodeQuery {
        const wchar_t* name;
        int32_t* target;
    };
    for (const CodeQuery& q : {CodeQuery{L"System.Photo.ExposureProgram", &image.exposureProgram},
                               CodeQuery{L"System.Photo.MeteringMode", &image.meteringMode},
                               CodeQuery{L"System.Photo.WhiteBalance", &image.whiteBalance},
                               CodeQuery{L"System.Photo.Flash", &image.flash}}) {
        ScopedPropVariant v;
        // Codes keep their default of -1 unless a non-empty value is found.
        if (Query(s, q.name, v) && v->vt != VT_EMPTY) *q.target = TruncateToInt32(PropVariantToDouble(v.get()));
    }
    FormatFileTime(s, L"System.Photo.DateTaken", image);
}

void ReadRatingLabel(MetadataSource* source, Image& image) {
    if (!source) return;
    bool found = false;
    {
        ScopedPropVariant v;
        // The XMP rating as text is read with LeadingInteger; a numeric variant is used directly.
        // Empty text of a text type counts as not found.
        if (Query(*source, L"/xmp/xmp:Rating", v)) {
            std::wstring text = PropVariantToText(v.get());
            if (!text.empty()) {
                image.rating = ClampRating(LeadingInteger(text));
                found = true;
            } else if (!IsTextType(v->vt) && v->vt != VT_EMPTY) {
                image.rating = ClampRating(TruncateToInt32(PropVariantToDouble(v.get())));
                found = true;
            }
        }
    }
    if (!found) {
        ScopedPropVariant v;
        // System.Rating is only a fallback, and its percentage scale is mapped to stars.
        if (Query(*source, L"System.Rating", v))
            image.rating = RatingFromPercent(TruncateToInt32(PropVariantToDouble(v.get())));
    }
    ScopedPropVariant label;
    if (Query(*source, L"/xmp/xmp:Label", label)) image.label = PropVariantToText(label.get());
}

int ReadOrientation(MetadataSource* source) {
    if (!source) return 1;
    ScopedPropVariant v;
    // Only a VT_UI2 value from 1 to 8 is used; anything else, or a missing value, means
    // orientation 1.
    if (!Query(*source, L"System.Photo.Orientation", v) || v->vt != VT_UI2) return 1;
    return v->uiVal >= 1 && v->uiVal <= 8 ? v->uiVal : 1;
}
