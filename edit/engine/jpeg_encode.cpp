/*
 * Encodes BGRA pixels as JPEG into a memory stream through WIC and carries the source photo's
 * metadata across. EncodeJpeg creates the encoder and frame, then sets quality 0.95, the size and
 * 24-bit BGR. It calls CopyPhotoMetadata before any pixels are written, the state that function
 * expects. CopyPhotoMetadata copies whole blocks from a JPEG source when asked, and otherwise a
 * fixed list of shell properties. It then writes an upright orientation and removes the thumbnail
 * and, on request, the location. WriteBgraFrame converts and commits the pixels, CopyStreamBytes
 * pulls the encoded bytes out, and SettleExportMetadata checks them against the source's header
 * bytes and decides the reported flag.
 */
#include "edit/engine/jpeg_encode.h"

#include <objidl.h>
#include <ocidl.h>
#include <propidl.h>
#include <wincodecsdk.h>
#include <wrl/client.h>

#include <cstring>

#include "edit/engine/export_app1.h"
#include "photo/metadata.h"

using Microsoft::WRL::ComPtr;

namespace {

// Shell property names copied when the blocks cannot be, in this order.
const wchar_t* const kCopiedProperties[] = {
    L"System.Photo.DateTaken",      L"System.Photo.CameraManufacturer", L"System.Photo.CameraModel",
    L"System.Photo.FNumber",        L"System.Photo.ExposureTime",       L"System.Photo.FocalLength",
    L"System.Photo.ISOSpeed",       L"System.Photo.Flash",              L"System.Photo.ExposureBias",
    L"System.Photo.FocalLengthInFilm", L"System.Photo.LensModel",       L"System.Photo.LensManufacturer",
    L"System.GPS.Latitude",         L"System.GPS.LatitudeRef",          L"System.GPS.Longitude",
    L"System.GPS.LongitudeRef",     L"System.GPS.Altitude",             L"System.Author",
    L"System.Copyright",
};

// Removed together with the EXIF GPS directory when location is not kept, since a block copy can
// carry these as well.
const wchar_t* const kXmpLocationPaths[] = {
    L"/xmp/exif:GPSLatitude",  L"/xmp/exif:GPSLongitude", L"/xmp/exif:GPSAltitude", L"/xmp/exif:GPSAltitudeRef",
    L"/xmp/exif:GPSVersionID", L"/xmp/exif:GPSTimeStamp", L"/xmp/exif:GPSMapDatum",
};

bool IsLocationProperty(const wchar_t* name) { return std::wcsncmp(name, L"System.GPS.", 11) == 0; }

// A PROPVARIANT cleared when it goes out of scope.
struct PropVariant {
    PROPVARIANT value;
    PropVariant() { PropVariantInit(&value); }
    ~PropVariant() { PropVariantClear(&value); }
    // Copying is deleted so one PROPVARIANT is never cleared twice.
    PropVariant(const PropVariant&) = delete;
    PropVariant& operator=(const PropVariant&) = delete;
};

}  // namespace

// Returns false without touching the frame when the source cannot be opened or has no first frame.
// Orientation and the removals are applied only when the frame offers a query writer.
bool CopyPhotoMetadata(IWICImagingFactory* factory, const std::wstring& sourcePath, IWICBitmapFrameEncode* frame,
                       bool blockCopy, bool keepLocation) {
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> source;
    if (FAILED(factory->CreateDecoderFromFilename(sourcePath.c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &source)))
        return false;
    GUID container = {};
    decoder->GetContainerFormat(&container);
    ComPtr<IWICMetadataQueryWriter> writer;
    frame->GetMetadataQueryWriter(&writer);

    bool copied = false;
    if (blockCopy && container == GUID_ContainerFormatJpeg) {
        ComPtr<IWICMetadataBlockReader> blockReader;
        ComPtr<IWICMetadataBlockWriter> blockWriter;
        // Each step short-circuits: a source without a block reader or a frame without a block
        // writer leaves copied false, and the property copy below runs instead.
        copied = SUCCEEDED(source.As(&blockReader)) &&
                 SUCCEEDED(frame->QueryInterface(IID_PPV_ARGS(&blockWriter))) &&
                 SUCCEEDED(blockWriter->InitializeFromBlockReader(blockReader.Get()));
    }
    // Without a query writer nothing more can be written or removed, so only the block result is
    // reported.
    if (!writer) return copied;

    if (!copied) {
        ComPtr<IWICMetadataQueryReader> reader;
        if (SUCCEEDED(source->GetMetadataQueryReader(&reader))) {
            for (const wchar_t* name : kCopiedProperties) {
                // When location is not kept, location properties are skipped and never reach the
                // new frame.
                if (!keepLocation && IsLocationProperty(name)) continue;
                PropVariant value;
                // Empty values are not written; copied becomes true as soon as any single property
                // is written.
                if (SUCCEEDED(reader->GetMetadataByName(name, &value.value)) && value.value.vt != VT_EMPTY &&
                    SUCCEEDED(writer->SetMetadataByName(name, &value.value)))
                    copied = true;
            }
        }
    }
    // The pixels come upright from the decoder; the copy must not turn them again.
    PropVariant upright;
    // An unsigned short of 1 is the EXIF normal orientation.
    upright.value.vt = VT_UI2;
    upright.value.uiVal = 1;
    // The shell name is tried first; if the writer refuses it, EXIF tag 274 (Orientation) is set
    // directly.
    if (FAILED(writer->SetMetadataByName(L"System.Photo.Orientation", &upright.value)))
        writer->SetMetadataByName(L"/app1/ifd/{ushort=274}", &upright.value);
    // The results of the removals are ignored, so a path the frame does not hold changes nothing.
    writer->RemoveMetadataByName(L"/app1/thumb");
    if (!keepLocation) {
        // Both the EXIF GPS directory and the XMP location paths go, since either could carry the
        // position after a block copy.
        writer->RemoveMetadataByName(L"/app1/ifd/gps");
        for (const wchar_t* path : kXmpLocationPaths) writer->RemoveMetadataByName(path);
    }
    // Reports only whether something was copied, not whether the orientation or the removals took
    // effect.
    return copied;
}

// Each step runs only if the previous one succeeded, and the first failing HRESULT is returned.
// The memory bitmap wraps the caller's rows, read with stride, over stride * height bytes.
HRESULT WriteBgraFrame(IWICImagingFactory* factory, IWICBitmapFrameEncode* frame, const uint8_t* pixels,
                       uint32_t width, uint32_t height, uint32_t stride) {
    ComPtr<IWICBitmap> bitmap;
    HRESULT hr = factory->CreateBitmapFromMemory(width, height, GUID_WICPixelFormat32bppPBGRA, stride, stride * height,
                                                 const_cast<BYTE*>(pixels), &bitmap);
    ComPtr<IWICFormatConverter> converter;
    if (SUCCEEDED(hr)) hr = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr))
        hr = converter->Initialize(bitmap.Get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(hr)) hr = frame->WriteSource(converter.Get(), nullptr);
    // The frame is committed here, before EncodeJpeg commits the encoder.
    if (SUCCEEDED(hr)) hr = frame->Commit();
    return hr;
}

// Needs a stream created on global memory. The size comes from Stat rather than the HGLOBAL, whose
// allocation can be larger than the bytes written.
HRESULT CopyStreamBytes(IStream* stream, std::vector<uint8_t>& bytes) {
    HGLOBAL memory = nullptr;
    HRESULT hr = GetHGlobalFromStream(stream, &memory);
    STATSTG stat = {};
    if (SUCCEEDED(hr)) hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr)) return hr;
    const auto* locked = static_cast<const uint8_t*>(GlobalLock(memory));
    if (!locked) return E_FAIL;
    // Copies exactly cbSize bytes; when the lock fails, bytes is left as it was.
    bytes.assign(locked, locked + stat.cbSize.QuadPart);
    GlobalUnlock(memory);
    return S_OK;
}

// Steps chain on hr, so later steps are skipped after a failure and its result is returned; jpeg
// is assigned only after every step succeeded.
HRESULT EncodeJpeg(IWICImagingFactory* factory, const uint8_t* pixels, uint32_t width, uint32_t height,
                   uint32_t stride, const std::wstring& sourcePath, bool blockCopy, std::vector<uint8_t>& jpeg,
                   bool& metadataCopied, bool keepLocation) {
    ComPtr<IStream> stream;
    // TRUE makes the stream free its global memory when it is released.
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    ComPtr<IWICBitmapEncoder> encoder;
    if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder);
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, &options);
    if (SUCCEEDED(hr)) {
        // An encoder may hand back no option bag; the frame is then initialised with null and
        // keeps its defaults.
        if (options) {
            PROPBAG2 option = {};
            option.pstrName = const_cast<wchar_t*>(L"ImageQuality");
            VARIANT quality;
            VariantInit(&quality);
            quality.vt = VT_R4;
            quality.fltVal = 0.95f;
            options->Write(1, &option, &quality);  // an encoder without the option keeps its own quality
        }
        hr = frame->Initialize(options.Get());
    }
    if (SUCCEEDED(hr)) hr = frame->SetSize(width, height);
    // The frame is told 24-bit BGR, the format WriteBgraFrame converts the pixels to.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    bool platformCopied = false;
    if (SUCCEEDED(hr)) {
        // Metadata goes in after the pixel format is set and before any pixels are written.
        platformCopied = CopyPhotoMetadata(factory, sourcePath, frame.Get(), blockCopy, keepLocation);
        metadataCopied = platformCopied;  // settled below against the encoded bytes
    }

    if (SUCCEEDED(hr)) hr = WriteBgraFrame(factory, frame.Get(), pixels, width, height, stride);
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    std::vector<uint8_t> bytes;
    if (SUCCEEDED(hr)) hr = CopyStreamBytes(stream.Get(), bytes);
    if (FAILED(hr)) return hr;

    // The platform's copy is checked in the bytes it produced (and mended there).
    const std::vector<uint8_t> header = ReadJpegHeaderBytes(sourcePath);
    // bytes may be amended here before they are handed out; platformCopied tells
    // SettleExportMetadata whether the platform's own copy succeeded.
    metadataCopied = SettleExportMetadata(header.data(), header.size(), bytes, keepLocation, platformCopied);
    jpeg = std::move(bytes);
    // S_OK even when the metadata could not be carried over; that outcome is reported only through
    // metadataCopied.
    return S_OK;
}
