/*
 * Makes, stores and loads the square thumbnails of the disk cache. A photo's path, size and
 * last-write time hash into a 16-hex-digit key, and its first two digits pick the subfolder.
 * GenerateThumbWithAttributes decodes the photo into the 480 box, MakeSquareThumb cuts the centred
 * square and scales it to at most 320, and SaveThumbJpeg writes it under a per-thread temporary
 * name before one rename onto the target. LoadThumbFile reads such a file back as premultiplied
 * BGRA, and RemoveStaleThumbTemporaries deletes temporaries older than a given time. No state is
 * kept between calls apart from the files, and every COM object comes from the caller's factory.
 */
#include "library/index/thumb_cache.h"

#include <wrl/client.h>

#include <algorithm>
#include <cstdio>

#include "library/index/scan_rules.h"
#include "base/scoped_win.h"
#include "photo/data_dirs.h"
#include "photo/decode_image.h"

using Microsoft::WRL::ComPtr;

namespace {

// The starting hash state and the multiplier HashPathLower applies after each UTF-16 unit.
constexpr uint64_t kHashStart = 0x14650fb0739d0383ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
// Caps what LoadThumbFile allocates: at 4096 by 4096, the BGRA copy is 64 MiB.
constexpr UINT kMaxThumbFileSide = 4096;

// A default Image, which callers treat as a failure through its ok flag.
ImagePtr Failed() { return std::make_shared<const Image>(); }

// Premultiplied BGRA pixels of the image as a bitmap the imaging component can read.
ComPtr<IWICBitmap> WrapPixels(IWICImagingFactory* factory, const Image& image) {
    ComPtr<IWICBitmap> bitmap;
    // Rejects a null factory, an empty image, and any buffer shorter than width × height × 4, so
    // the bitmap never reads past the pixels; the stride is width × 4 with no padding.
    if (!factory || image.width == 0 || image.height == 0 ||
        image.pixels.size() < size_t(image.width) * image.height * 4)
        return nullptr;
    if (FAILED(factory->CreateBitmapFromMemory(image.width, image.height, GUID_WICPixelFormat32bppPBGRA,
                                               image.width * 4, static_cast<UINT>(image.pixels.size()),
                                               const_cast<BYTE*>(image.pixels.data()), &bitmap)))
        return nullptr;
    return bitmap;
}

// Every pixel of the source as tightly packed premultiplied BGRA.
bool CopyAll(IWICBitmapSource* source, UINT width, UINT height, Image& out) {
    // The buffer is sized and zeroed first; if the copy fails, false is returned and width, height
    // and ok are left untouched.
    out.pixels.assign(size_t(width) * height * 4, 0);
    if (FAILED(source->CopyPixels(nullptr, width * 4, static_cast<UINT>(out.pixels.size()), out.pixels.data())))
        return false;
    out.width = width;
    out.height = height;
    out.ok = true;
    return true;
}

// A temporary name of this thread's own: two workers writing one cache file at
// once never share a temporary file, so at worst one rename fails.
std::wstring TemporaryNameFor(const std::wstring& target) {
    // For example, "x.jpg" on thread 4120 becomes "x.jpg.4120.tmp"; the ".tmp" ending is what
    // RemoveStaleThumbTemporaries searches for.
    return target + L"." + std::to_wstring(GetCurrentThreadId()) + L".tmp";
}

}  // namespace

uint64_t HashPathLower(std::wstring_view text, uint64_t start) {
    uint64_t state = start;
    for (wchar_t c : text) {
        uint16_t unit = static_cast<uint16_t>(c);
        // Only ASCII A to Z are folded, so "C:\Photos" and "c:\photos" hash alike, but other
        // letters that differ only in case do not.
        if (unit >= L'A' && unit <= L'Z') unit = static_cast<uint16_t>(unit + (L'a' - L'A'));
        state ^= unit;
        state *= kFnvPrime;
    }
    return state;
}

std::wstring ThumbCacheKey(const std::wstring& path, uint64_t size, uint64_t lastWrite) {
    uint64_t key = HashPathLower(path, kHashStart);
    // Continuing from the path's state makes the key depend on both parts, so a changed size or
    // write time gives a new key and an edited photo never finds its old file.
    key = HashPathLower(std::to_wstring(size) + L"|" + std::to_wstring(lastWrite), key);
    wchar_t text[17];
    // 17 wide characters hold the 16 zero-padded digits plus the terminator.
    swprintf(text, 17, L"%016llx", static_cast<unsigned long long>(key));
    return text;
}

std::wstring ThumbCachePath(const std::wstring& path, uint64_t size, uint64_t lastWrite, bool createFolders) {
    return ThumbCachePathUnder(LocalDataDir(), path, size, lastWrite, createFolders);
}

std::wstring ThumbCachePathUnder(const std::wstring& local, const std::wstring& path, uint64_t size,
                                 uint64_t lastWrite, bool createFolders) {
    if (local.empty()) return {};
    std::wstring key = ThumbCacheKey(path, size, lastWrite);
    std::wstring thumbs = local + L"\\thumbs";
    // The first two hex digits spread the files over up to 256 subfolders.
    std::wstring sub = thumbs + L"\\" + key.substr(0, 2);
    if (createFolders) {
        // Either call fails when the folder already exists; the results are ignored and the path
        // is returned either way.
        CreateDirectoryW(thumbs.c_str(), nullptr);
        CreateDirectoryW(sub.c_str(), nullptr);
    }
    return sub + L"\\" + key + L".jpg";
}

SquareCut SquareCutOf(uint32_t width, uint32_t height) {
    SquareCut cut;
    // For example, 480 × 360 gives side 360, left (480−360)/2 = 60, top 0 and scaled min(360, 320)
    // = 320. A 200 × 300 image gives side 200, top 50, and stays at 200, so nothing is enlarged.
    // The subtractions cannot underflow because side is the smaller dimension.
    cut.side = std::min(width, height);
    cut.left = (width - cut.side) / 2;
    cut.top = (height - cut.side) / 2;
    cut.scaled = std::min(cut.side, kThumbSide);
    return cut;
}

ImagePtr MakeSquareThumb(IWICImagingFactory* factory, const Image& decoded) {
    if (!decoded.ok || decoded.width == 0 || decoded.height == 0) return Failed();
    ComPtr<IWICBitmap> bitmap = WrapPixels(factory, decoded);
    if (!bitmap) return Failed();
    SquareCut cut = SquareCutOf(decoded.width, decoded.height);
    WICRect rect{static_cast<INT>(cut.left), static_cast<INT>(cut.top), static_cast<INT>(cut.side),
                 static_cast<INT>(cut.side)};
    ComPtr<IWICBitmapClipper> clipper;
    ComPtr<IWICBitmapScaler> scaler;
    // The clipper exposes only the square of the wrapped pixels, and the scaler resizes it with
    // Fant interpolation; no pixels are produced until CopyAll pulls them through both.
    if (FAILED(factory->CreateBitmapClipper(&clipper)) || FAILED(clipper->Initialize(bitmap.Get(), &rect)) ||
        FAILED(factory->CreateBitmapScaler(&scaler)) ||
        FAILED(scaler->Initialize(clipper.Get(), cut.scaled, cut.scaled, WICBitmapInterpolationModeFant)))
        return Failed();
    auto thumb = std::make_shared<Image>();
    if (!CopyAll(scaler.Get(), cut.scaled, cut.scaled, *thumb)) return Failed();
    // The thumb carries the original photo's full size from the decode, not its own scaled side.
    thumb->fullWidth = decoded.fullWidth;
    thumb->fullHeight = decoded.fullHeight;
    return thumb;
}

int32_t RemoveStaleThumbTemporaries(const std::wstring& localDataDir, uint64_t before) {
    if (localDataDir.empty()) return 0;
    const std::wstring thumbs = localDataDir + L"\\thumbs";
    int32_t removed = 0;
    WIN32_FIND_DATAW folder{};
    UniqueFindHandle folders(FindFirstFileW((thumbs + L"\\??").c_str(), &folder));
    if (!folders) return 0;
    do {
        if (!(folder.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || folder.cFileName[0] == L'.') continue;
        const std::wstring sub = thumbs + L"\\" + folder.cFileName;
        WIN32_FIND_DATAW file{};
        UniqueFindHandle files(FindFirstFileW((sub + L"\\*.tmp").c_str(), &file));
        if (!files) continue;
        do {
            const FILETIME& t = file.ftLastWriteTime;
            if (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ||
                (uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) >= before)
                continue;
            // Only successful deletions are counted; a file that cannot be deleted is skipped.
            if (DeleteFileW((sub + L"\\" + file.cFileName).c_str())) ++removed;
        } while (FindNextFileW(files.get(), &file));
    } while (FindNextFileW(folders.get(), &folder));
    return removed;
}

bool SaveThumbJpeg(IWICImagingFactory* factory, const Image& image, const std::wstring& target) {
    const std::wstring temporary = TemporaryNameFor(target);
    bool written = false;
    {
        ComPtr<IWICBitmap> source = WrapPixels(factory, image);
        ComPtr<IWICStream> stream;
        ComPtr<IWICBitmapEncoder> encoder;
        ComPtr<IWICBitmapFrameEncode> frame;
        ComPtr<IPropertyBag2> options;
        ComPtr<IWICFormatConverter> converter;
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        // Each step runs only if the one before it succeeded; the stream writes to the temporary
        // file, never to the target.
        if (source && SUCCEEDED(factory->CreateStream(&stream)) &&
            SUCCEEDED(stream->InitializeFromFilename(temporary.c_str(), GENERIC_WRITE)) &&
            SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) &&
            SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
            SUCCEEDED(encoder->CreateNewFrame(&frame, &options))) {
            // The quality is put into the property bag before the frame is initialised with it;
            // the result of Write is not checked.
            PROPBAG2 option{};
            option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
            VARIANT quality;
            VariantInit(&quality);
            quality.vt = VT_R4;
            quality.fltVal = 0.88f;
            options->Write(1, &option, &quality);
            // The converter turns premultiplied BGRA into 24-bit BGR, dropping alpha.
            // SetPixelFormat may change the format to one the encoder accepts, so writing only
            // proceeds if it stayed 24-bit BGR.
            written = SUCCEEDED(frame->Initialize(options.Get())) &&
                      SUCCEEDED(frame->SetSize(image.width, image.height)) &&
                      SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
                      SUCCEEDED(converter->Initialize(source.Get(), GUID_WICPixelFormat24bppBGR,
                                                      WICBitmapDitherTypeNone, nullptr, 0,
                                                      WICBitmapPaletteTypeCustom)) &&
                      SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) &&
                      SUCCEEDED(frame->WriteSource(converter.Get(), nullptr)) && SUCCEEDED(frame->Commit()) &&
                      SUCCEEDED(encoder->Commit());
        }
    }  // the stream is closed here, before the rename
    // MOVEFILE_REPLACE_EXISTING lets a new write replace an older cache file in one step; if
    // writing or the move fails, the temporary file is deleted instead.
    if (written && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    DeleteFileW(temporary.c_str());
    return false;
}

ImagePtr LoadThumbFile(IWICImagingFactory* factory, const std::wstring& file) {
    if (!factory) return Failed();
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    // Only the first frame's size is read at this point, before any pixels are converted.
    if (FAILED(factory->CreateDecoderFromFilename(file.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&width, &height)))
        return Failed();
    // Checked before CopyAll allocates width × height × 4 bytes.
    if (width < 1 || height < 1 || width > kMaxThumbFileSide || height > kMaxThumbFileSide) return Failed();
    // Whatever the file's pixel format, the converter yields premultiplied BGRA, the layout
    // WrapPixels and the rest of the code expect.
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)))
        return Failed();
    auto thumb = std::make_shared<Image>();
    if (!CopyAll(converter.Get(), width, height, *thumb)) return Failed();
    return thumb;
}

ImagePtr GenerateThumbWithAttributes(IWICImagingFactory* factory, const std::wstring& path, uint64_t size,
                                     uint64_t lastWrite, DWORD attributes) {
    // The attributes alone decide here: a cloud placeholder or unreadable attributes fail without
    // the file being opened.
    if (attributes == INVALID_FILE_ATTRIBUTES || IsCloudPlaceholder(attributes)) return Failed();
    Image decoded = DecodeImage(factory, path, kThumbDecodeBox, kThumbDecodeBox, false, DecodeMode::Thumbnail);
    ImagePtr thumb = MakeSquareThumb(factory, decoded);
    // A failed thumb goes back to the caller without touching the cache.
    if (!thumb->ok) return thumb;
    std::wstring cacheFile = ThumbCachePath(path, size, lastWrite, true);
    // The save result is ignored; the thumb is returned even when no cache file could be written.
    if (!cacheFile.empty()) SaveThumbJpeg(factory, *thumb, cacheFile);
    return thumb;
}

ImagePtr GenerateThumb(IWICImagingFactory* factory, const std::wstring& path, uint64_t size, uint64_t lastWrite) {
    // The attributes are read just before generating, and a failed read passes
    // INVALID_FILE_ATTRIBUTES on.
    return GenerateThumbWithAttributes(factory, path, size, lastWrite, GetFileAttributesW(path.c_str()));
}
