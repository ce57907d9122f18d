#include "photo/decode_image.h"

#include <cwctype>
#include <memory>
#include <new>
#include <optional>

#include "base/clock.h"
#include "base/scoped_win.h"
#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "base/number_format.h"
#include "photo/color_management.h"
#include "photo/decode_steps.h"
#include "photo/display_rotation.h"
#include "photo/metadata.h"
#include "photo/orientation.h"
#include "photo/row_copy.h"
#include "photo/xmp_sidecar.h"

using Microsoft::WRL::ComPtr;

namespace {

// WIC's high-quality cubic interpolation (Windows 10), missing from MinGW's enumeration.
constexpr auto kHighQualityCubic = static_cast<WICBitmapInterpolationMode>(4);

// The message of every decode that ran out of memory.
constexpr const wchar_t* kOutOfMemory = L"内存不够";

// Pixels of an embedded thumbnail decoded from the file's own bytes at most;
// the size comes from the file, so a forged header cannot ask for gigabytes.
constexpr uint64_t kMaxExifThumbnailPixels = 4096u * 4096u;

Size32 SourceSize(IWICBitmapSource* source) {
    UINT width = 0, height = 0;
    if (!source || FAILED(source->GetSize(&width, &height))) return {};
    return {width, height};
}

// IFD1's JPEG thumbnail decoded from memory: the stand-in for platforms whose
// JPEG decoder offers no thumbnail. Decoded into a bitmap of its own, so the
// header bytes need not outlive it.
ComPtr<IWICBitmapSource> ExifThumbnail(IWICImagingFactory* factory, JpegFileBlocks& file) {
    const JpegMetadata& blocks = file.Get();
    if (!blocks.isJpeg || blocks.thumbnailLength == 0) return nullptr;
    const std::vector<uint8_t>& header = file.HeaderBytes();
    if (blocks.thumbnailOffset > header.size() || blocks.thumbnailLength > header.size() - blocks.thumbnailOffset ||
        blocks.thumbnailLength > UINT32_MAX)
        return nullptr;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    BYTE* bytes = const_cast<BYTE*>(header.data() + blocks.thumbnailOffset);
    if (FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(bytes, DWORD(blocks.thumbnailLength))) ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)))
        return nullptr;
    Size32 size = SourceSize(frame.Get());
    if (size.width == 0 || size.height == 0 || uint64_t(size.width) * size.height > kMaxExifThumbnailPixels)
        return nullptr;
    ComPtr<IWICBitmap> bitmap;
    if (FAILED(factory->CreateBitmapFromSource(frame.Get(), WICBitmapCacheOnLoad, &bitmap))) return nullptr;
    return bitmap;
}

// The frame's thumbnail, else the decoder's, else the one in the EXIF block.
ComPtr<IWICBitmapSource> EmbeddedThumbnail(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame,
                                           IWICBitmapDecoder* decoder, JpegFileBlocks& file) {
    ComPtr<IWICBitmapSource> thumbnail;
    if (SUCCEEDED(frame->GetThumbnail(&thumbnail)) && thumbnail) return thumbnail;
    thumbnail.Reset();
    if (SUCCEEDED(decoder->GetThumbnail(&thumbnail)) && thumbnail) return thumbnail;
    return ExifThumbnail(factory, file);
}

void ReadRatingAndFileData(MetadataSource* metadata, const std::wstring& path, Image& image) {
    ReadExifInfo(metadata, image);
    XmpRatingLabel sidecar;
    if (ReadXmpRatingLabel(path, sidecar)) {
        image.rating = sidecar.rating;
        image.label = sidecar.label;
        image.fromSidecar = true;
    } else {
        ReadRatingLabel(metadata, image);
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        image.fileSize = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

uint64_t AvailablePhysicalMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}

HRESULT ConvertTo(IWICImagingFactory* factory, DecodeChain& chain, REFWICPixelFormatGUID format,
                  bool& createFailed) {
    ComPtr<IWICFormatConverter> converter;
    HRESULT hr = factory->CreateFormatConverter(&converter);
    createFailed = FAILED(hr);
    if (FAILED(hr)) return hr;
    hr = converter->Initialize(chain.source.Get(), format, WICBitmapDitherTypeNone, nullptr, 0.0,
                               WICBitmapPaletteTypeMedianCut);
    if (FAILED(hr)) return hr;
    chain.source = converter;
    return S_OK;
}

// What the plan's sources are asked of: the open frame, its decoder and the file's header blocks.
struct SourceAsk {
    IWICImagingFactory* factory;
    IWICBitmapFrameDecode* frame;
    IWICBitmapDecoder* decoder;
    JpegFileBlocks& file;
};

void StartChainAt(DecodeChain& chain, ComPtr<IWICBitmapSource> source, Size32 size) {
    chain.source = std::move(source);
    chain.width = size.width;
    chain.height = size.height;
}

// Tries the plan's sources in order and starts the chain at the first one the
// decoder delivers, noting in the image what it learned on the way; false when
// none served and the chain still starts at the frame itself.
bool StartAtPlannedSource(const DecodePlan& plan, const SourceAsk& ask, DecodeChain& chain, Image& image) {
    const Size32 frameSize{chain.width, chain.height};
    ComPtr<IWICBitmapSource> thumbnail;
    bool thumbnailAsked = false;
    auto askThumbnail = [&] {
        if (!thumbnailAsked) thumbnail = EmbeddedThumbnail(ask.factory, ask.frame, ask.decoder, ask.file);
        thumbnailAsked = true;
        return SourceSize(thumbnail.Get());
    };
    for (DecodeSource source : plan.sources) {
        switch (source) {
        case DecodeSource::Thumbnail: {
            Size32 size = askThumbnail();
            if (thumbnail && ThumbnailAcceptable(size, frameSize, plan.target)) {
                StartChainAt(chain, thumbnail, size);
                image.fromEmbedded = true;
                return true;
            }
            break;
        }
        case DecodeSource::Preview: {
            Size32 thumbnailSize = askThumbnail();
            if (thumbnail) {
                image.thumbWidth = thumbnailSize.width;
                image.thumbHeight = thumbnailSize.height;
            }
            ComPtr<IWICBitmapSource> preview;
            if (FAILED(ask.decoder->GetPreview(&preview)) || !preview) break;
            Size32 size = SourceSize(preview.Get());
            image.previewWidth = size.width;
            image.previewHeight = size.height;
            PreviewUse use = ChoosePreview(size.width, plan.previewThreshold, plan.provisionalPreview);
            if (use != PreviewUse::None && size.height != 0) {
                StartChainAt(chain, preview, size);
                image.fromEmbedded = true;
                image.needsSharp = use == PreviewUse::Provisional;
                return true;
            }
            break;
        }
        case DecodeSource::Reduced:
        case DecodeSource::ReducedProvisional: {
            const bool provisional = source == DecodeSource::ReducedProvisional;
            const Size32 least = provisional ? plan.provisionalTarget : plan.target;
            ScaledDecode scaled = DecodeJpegScaled(ask.factory, ask.frame, frameSize.width, frameSize.height,
                                                   least.width, least.height);
            if (scaled.bitmap) {
                Size32 size = SourceSize(scaled.bitmap.Get());
                StartChainAt(chain, scaled.bitmap, size);
                image.scaleDenominator = scaled.denominator;
                if (provisional) image.needsSharp = true;
                return true;
            }
            break;
        }
        }
    }
    return false;
}

struct DecodeFailure {
    const wchar_t* message;
    HRESULT hr;
};

// The steps after the source, in the plan's order: straight BGRA, fitted into
// the box, colour-managed, premultiplied, turned upright.
std::optional<DecodeFailure> RunPlannedSteps(const DecodePlan& plan, IWICBitmapFrameDecode* frame,
                                             JpegFileBlocks& file, DecodeChain& chain, Image& image) {
    IWICImagingFactory* factory = chain.factory;
    bool createFailed = false;
    HRESULT hr = ConvertTo(factory, chain, GUID_WICPixelFormat32bppBGRA, createFailed);
    if (FAILED(hr)) return DecodeFailure{createFailed ? kOutOfMemory : L"像素格式转换失败", hr};

    Size32 current = SourceSize(chain.source.Get());
    if (current.width && current.height) {
        chain.width = current.width;
        chain.height = current.height;
    }
    Size32 fitted = FitWithin(chain.width, chain.height, plan.box.width, plan.box.height);
    if (fitted.width < chain.width || fitted.height < chain.height) {
        ComPtr<IWICBitmapScaler> scaler;
        if (SUCCEEDED(factory->CreateBitmapScaler(&scaler)) &&
            SUCCEEDED(scaler->Initialize(chain.source.Get(), fitted.width, fitted.height, ScalingMode())))
            StartChainAt(chain, scaler, fitted);
    }
    // Nothing limits a full-resolution decode of a forged or enormous frame but
    // the memory cap; the pixel array must still fit the 32-bit buffer sizes of
    // the imaging calls, or the copy would overflow.
    if (!PixelBufferBytes(chain.width, chain.height)) return DecodeFailure{kOutOfMemory, E_OUTOFMEMORY};

    chain.source = ApplyColorManagement(factory, frame, chain.source.Get(), image, plan.exactColor, &file);

    hr = ConvertTo(factory, chain, GUID_WICPixelFormat32bppPBGRA, createFailed);
    (void)hr;  // without the premultiplied form the straight-alpha source is used as it is

    if (plan.orientation != 1) {
        OrientationStep step = OrientationTransform(plan.orientation);
        hr = ApplyOrientation(chain, step.options, step.swapsAxes);
        if (FAILED(hr)) return DecodeFailure{L"解码失败", hr};
    }
    if (plan.displayTurns != 0) {
        OrientationStep step = DisplayRotationTransform(plan.displayTurns);
        hr = ApplyOrientation(chain, step.options, step.swapsAxes);
        if (FAILED(hr)) return DecodeFailure{L"解码失败", hr};
    }
    return std::nullopt;
}

}  // namespace

std::mutex& HugeDecodeLock() {
    static std::mutex lock;
    return lock;
}

bool IsFantSetting(const wchar_t* value) {
    if (!value) return false;
    const wchar_t* fant = L"fant";
    for (int i = 0; i < 5; ++i) {
        if (std::towlower(value[i]) != fant[i]) return false;
        if (value[i] == 0) return true;
    }
    return false;
}

WICBitmapInterpolationMode ScalingMode() {
    static const WICBitmapInterpolationMode mode = [] {
        wchar_t buffer[16] = {};
        DWORD n = GetEnvironmentVariableW(L"QE_SCALE", buffer, 16);
        bool fant = n > 0 && n < 16 && IsFantSetting(buffer);
        return fant ? WICBitmapInterpolationModeFant : kHighQualityCubic;
    }();
    return mode;
}

const wchar_t* DecodeFailureMessage(const wchar_t* message, bool read, std::string_view head) {
    // Running out of memory says nothing about the file: a good panorama too
    // large to hold must not be called damaged, or it may be deleted for it.
    if (std::wstring_view(message) == kOutOfMemory) return message;
    // Every system decodes JPEG, so a JPEG that fails is broken, not unsupported.
    if (read && (head.empty() || head.starts_with("\xFF\xD8"))) return L"这个文件已损坏或不完整";
    return message;
}

namespace {

// The same judged on the file itself: its first two bytes are read only now
// that the decode failed. A step that ran out of memory is reported so, with
// whatever message it has: the imaging component allocates inside its own
// calls (the copy out of a turned panorama holds the whole frame), and its
// failure there is no sign of a damaged file.
const wchar_t* FileFailureMessage(const std::wstring& path, const wchar_t* message, HRESULT hr) {
    if (hr == E_OUTOFMEMORY || hr == HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY)) return kOutOfMemory;
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    char head[2] = {};
    DWORD got = 0;
    const bool read = file && ReadFile(file.get(), head, sizeof head, &got, nullptr);
    return DecodeFailureMessage(message, read, std::string_view(head, got));
}

}  // namespace

Image DecodeErrorText(Image image, const wchar_t* message, HRESULT hr) {
    image.ok = false;
    image.error = TrF(L"{0}（错误码 0x{1}）", Tr(message), HexCode(static_cast<uint32_t>(hr)));
    return image;
}

ScaledDecode DecodeJpegScaled(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, uint32_t frameWidth,
                              uint32_t frameHeight, uint32_t targetWidth, uint32_t targetHeight) {
    ComPtr<IWICBitmapSourceTransform> transform;
    if (!frame || FAILED(frame->QueryInterface(IID_PPV_ARGS(&transform))) || !transform) return {};
    UINT width = 0, height = 0;
    int32_t denominator = 0;
    for (uint32_t n : {8u, 4u, 2u}) {
        Size32 candidate = ReducedSize(frameWidth, frameHeight, n);
        if (candidate.width < targetWidth || candidate.height < targetHeight) continue;
        width = candidate.width;
        height = candidate.height;
        if (FAILED(transform->GetClosestSize(&width, &height))) return {};
        if (width >= targetWidth && height >= targetHeight && width < frameWidth) {
            denominator = int32_t(n);
            break;
        }
    }
    if (denominator == 0 || width == 0 || height == 0) return {};

    WICPixelFormatGUID format = GUID_WICPixelFormat32bppPBGRA;
    if (FAILED(transform->GetClosestPixelFormat(&format))) return {};
    ComPtr<IWICComponentInfo> info;
    ComPtr<IWICPixelFormatInfo> formatInfo;
    UINT bitsPerPixel = 0;
    if (FAILED(factory->CreateComponentInfo(format, &info)) || FAILED(info.As(&formatInfo)) ||
        FAILED(formatInfo->GetBitsPerPixel(&bitsPerPixel)) || bitsPerPixel == 0)
        return {};

    ComPtr<IWICBitmap> bitmap;
    ComPtr<IWICBitmapLock> lock;
    WICRect whole{0, 0, INT(width), INT(height)};
    UINT stride = 0, bufferSize = 0;
    BYTE* buffer = nullptr;
    if (width > INT32_MAX || height > INT32_MAX ||
        FAILED(factory->CreateBitmap(width, height, format, WICBitmapCacheOnLoad, &bitmap)) ||
        FAILED(bitmap->Lock(&whole, WICBitmapLockWrite, &lock)) || FAILED(lock->GetStride(&stride)) ||
        FAILED(lock->GetDataPointer(&bufferSize, &buffer)) || !buffer ||
        uint64_t(stride) * height > bufferSize ||
        FAILED(transform->CopyPixels(nullptr, width, height, &format, WICBitmapTransformRotate0, stride, bufferSize,
                                     buffer)))
        return {};
    lock.Reset();
    return {bitmap, denominator};
}

Image DecodeImage(IWICImagingFactory* factory, const std::wstring& path, uint32_t boxWidth, uint32_t boxHeight,
                  bool fullRequest, DecodeMode mode) {
    const double start = NowMs();
    ComPtr<IWICBitmapDecoder> decoder;
    HRESULT hr = factory ? factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                              WICDecodeMetadataCacheOnDemand, &decoder)
                         : E_POINTER;
    if (FAILED(hr)) {
        Image image;
        image.fullRequest = fullRequest;
        return DecodeErrorText(std::move(image),
                               FileFailureMessage(path, L"打不开这个文件，可能缺少对应的系统解码组件", hr), hr);
    }
    return DecodeFromDecoder(factory, decoder.Get(), path, boxWidth, boxHeight, fullRequest, mode, start);
}

Image DecodeFromDecoder(IWICImagingFactory* factory, IWICBitmapDecoder* decoder, const std::wstring& path,
                        uint32_t boxWidth, uint32_t boxHeight, bool fullRequest, DecodeMode mode, double startMs) {
    // Declared first so that it is released last, after every pixel buffer.
    std::unique_lock<std::mutex> hugeDecode(HugeDecodeLock(), std::defer_lock);
    const double start = startMs < 0 ? NowMs() : startMs;
    Image image;
    image.fullRequest = fullRequest;

    ComPtr<IWICBitmapFrameDecode> frame;
    HRESULT hr = factory && decoder ? decoder->GetFrame(0, &frame) : E_POINTER;
    if (FAILED(hr) || !frame)
        return DecodeErrorText(std::move(image), FileFailureMessage(path, L"读取图像失败", hr),
                               FAILED(hr) ? hr : E_POINTER);
    UINT frameWidth = 0, frameHeight = 0;
    hr = frame->GetSize(&frameWidth, &frameHeight);
    if (FAILED(hr) || frameWidth == 0 || frameHeight == 0)
        return DecodeErrorText(std::move(image), FileFailureMessage(path, L"图片尺寸不对", hr), FAILED(hr) ? hr : S_OK);

    JpegFileBlocks file(path);
    std::unique_ptr<MetadataSource> metadata = OpenFrameMetadata(frame.Get(), file);
    const DecodePlan plan = PlanDecode({.frame = {frameWidth, frameHeight},
                                        .boxWidth = boxWidth,
                                        .boxHeight = boxHeight,
                                        .fullRequest = fullRequest,
                                        .mode = mode,
                                        .orientation = ReadOrientation(metadata.get()),
                                        .displayTurns = DisplayRotationOf(path),
                                        .availableBytes = fullRequest ? AvailablePhysicalMemory() : 0});
    image.fullWidth = plan.shown.width;
    image.fullHeight = plan.shown.height;
    if (plan.readFileData) ReadRatingAndFileData(metadata.get(), path, image);

    DecodeChain chain{factory, frame, frameWidth, frameHeight};
    const SourceAsk ask{factory, frame.Get(), decoder, file};
    if (!StartAtPlannedSource(plan, ask, chain, image) && plan.lockUnreducedFrame) hugeDecode.lock();

    if (std::optional<DecodeFailure> failure = RunPlannedSteps(plan, frame.Get(), file, chain, image))
        return DecodeErrorText(std::move(image), FileFailureMessage(path, failure->message, failure->hr), failure->hr);

    std::optional<uint32_t> bytes = PixelBufferBytes(chain.width, chain.height);
    if (!bytes || chain.width > INT32_MAX || chain.height > INT32_MAX)
        return DecodeErrorText(std::move(image), kOutOfMemory, E_OUTOFMEMORY);
    try {
        image.pixels.resize(*bytes);
    } catch (const std::bad_alloc&) {
        return DecodeErrorText(std::move(image), kOutOfMemory, E_OUTOFMEMORY);
    }
    image.width = chain.width;
    image.height = chain.height;
    hr = CopyRows(chain.source.Get(), chain.width, chain.height, chain.width * 4, *bytes, image.pixels.data());
    if (FAILED(hr)) {
        image.pixels.clear();
        return DecodeErrorText(std::move(image), FileFailureMessage(path, L"解码失败", hr), hr);
    }
    image.ok = true;
    image.decodeMs = NowMs() - start;
    return image;
}
