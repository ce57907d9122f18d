/*
 * Works out a decoded frame's source colour profile and converts its pixels toward the display's
 * target profile. DescribeColorProfile prefers an ICC context from WIC, then an EXIF colour space,
 * and falls back to the JPEG's own blocks when WIC cannot list the contexts. ApplyColorManagement
 * records the label, then either returns the source as it is or uses a WIC transform. If a
 * one-time probe finds that the WIC transformer changes nothing, it converts a locked bitmap copy
 * with the system colour engine instead. The display target is shared state guarded by a mutex:
 * LoadDisplayProfile sets it and readers get a copy; the on/off switch is an atomic flag.
 */
#include "photo/color_management.h"

#include <icm.h>

#include <atomic>
#include <mutex>

#include "base/file_bytes.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "photo/metadata.h"
#include "photo/row_copy.h"

using Microsoft::WRL::ComPtr;

namespace {

// Colour management starts switched on.
std::atomic<bool> g_enabled{true};

std::mutex g_targetMutex;  // a leaf: nothing else is locked while it is held
ColorTarget g_target;

const wchar_t kUntaggedLabel[] = L"未标注（按 sRGB）";
const wchar_t kEmbeddedLabel[] = L"内嵌配置";

// Closes the profile when the handle leaves scope, so every early return in MscmsTransform
// releases it.
struct ProfileHandle {
    HPROFILE h = nullptr;
    ~ProfileHandle() {
        if (h) CloseColorProfile(h);
    }
};

struct TransformHandle {
    HTRANSFORM h = nullptr;
    ~TransformHandle() {
        if (h) DeleteColorTransform(h);
    }
};

// Returns null when the context cannot be created or initialised; callers pass 1 for sRGB or 2 for
// Adobe RGB.
ComPtr<IWICColorContext> ExifContext(IWICImagingFactory* factory, UINT colorSpace) {
    ComPtr<IWICColorContext> context;
    if (FAILED(factory->CreateColorContext(&context)) || FAILED(context->InitializeFromExifColorSpace(colorSpace)))
        return nullptr;
    return context;
}

void NameFromIcc(std::vector<uint8_t> bytes, SourceColorProfile& out) {
    std::wstring description = ParseIccDescription(bytes);
    // A profile with no readable description gets the embedded-profile label.
    out.label = description.empty() ? kEmbeddedLabel : description;
    out.isSrgb = IsSrgbProfileName(out.label);
    out.iccBytes = std::move(bytes);
}

void NameFromExif(UINT colorSpace, SourceColorProfile& out) {
    out.exifColorSpace = colorSpace;
    // Only 2 means Adobe RGB; any other value, 0 included, is treated as sRGB.
    out.label = colorSpace == 2 ? L"Adobe RGB" : L"sRGB";
    out.isSrgb = colorSpace != 2;
}

// The platform could not give a JPEG's colour contexts: use the file's own APP2
// profile, else its EXIF colour space.
SourceColorProfile DescribeFromJpegBlocks(IWICImagingFactory* factory, const JpegMetadata& blocks) {
    SourceColorProfile out;
    if (!blocks.icc.empty()) {
        NameFromIcc(blocks.icc, out);
        ComPtr<IWICColorContext> context;
        if (SUCCEEDED(factory->CreateColorContext(&context)) &&
            SUCCEEDED(context->InitializeFromMemory(out.iccBytes.data(), UINT(out.iccBytes.size()))))
            out.context = context;
    } else if (blocks.hasExif && blocks.exif.colorSpace) {
        NameFromExif(*blocks.exif.colorSpace, out);
        // Any EXIF value other than 2 maps to the sRGB context.
        out.context = ExifContext(factory, out.exifColorSpace == 2 ? 2 : 1);
    } else {
        out.label = kUntaggedLabel;
    }
    return out;
}

bool ProbeWicTransform(IWICImagingFactory* factory) {
    // One opaque pure-red pixel in BGRA byte order.
    BYTE red[4] = {0, 0, 255, 255};
    ComPtr<IWICBitmap> bitmap;
    if (FAILED(factory->CreateBitmapFromMemory(1, 1, GUID_WICPixelFormat32bppBGRA, 4, 4, red, &bitmap))) return false;
    ComPtr<IWICColorContext> srgb = ExifContext(factory, 1), adobe = ExifContext(factory, 2);
    ComPtr<IWICColorTransform> transform;
    if (!srgb || !adobe || FAILED(factory->CreateColorTransformer(&transform)) ||
        FAILED(transform->Initialize(bitmap.Get(), srgb.Get(), adobe.Get(), GUID_WICPixelFormat32bppBGRA)))
        return false;
    BYTE out[4] = {};
    WICRect rect{0, 0, 1, 1};
    if (FAILED(transform->CopyPixels(&rect, 4, 4, out))) return false;
    // True when any colour byte changed; alpha is not compared.
    return out[0] != red[0] || out[1] != red[1] || out[2] != red[2];  // sRGB red is about 219 in Adobe RGB
}

ComPtr<IWICBitmapSource> WicTransform(IWICImagingFactory* factory, IWICBitmapSource* source,
                                      const SourceColorProfile& from, const ColorTarget& target, Image& image) {
    // A source without a context is assumed to be sRGB.
    ComPtr<IWICColorContext> sourceContext = from.context ? from.context : ExifContext(factory, 1);
    ComPtr<IWICColorContext> destination;
    if (target.isSrgb) {
        destination = ExifContext(factory, 1);
    } else if (SUCCEEDED(factory->CreateColorContext(&destination)) &&
               FAILED(destination->InitializeFromFilename(target.profilePath.c_str()))) {
        destination.Reset();
    }
    ComPtr<IWICColorTransform> transform;
    if (!sourceContext || !destination || FAILED(factory->CreateColorTransformer(&transform)) ||
        FAILED(transform->Initialize(source, sourceContext.Get(), destination.Get(), GUID_WICPixelFormat32bppBGRA)))
        return source;
    image.colorConverted = true;
    return transform;
}

std::wstring StandardSrgbProfilePath() {
    wchar_t path[MAX_PATH] = {};
    // The buffer size is passed in bytes, not characters.
    DWORD size = sizeof path;
    constexpr DWORD kSrgbColorSpace = 0x73524742;  // LCS_sRGB, spelled out: the header writes it as 'sRGB'
    if (!GetStandardColorSpaceProfileW(nullptr, kSrgbColorSpace, path, &size)) return {};
    return path;
}

bool OpenProfileFile(const std::wstring& path, ProfileHandle& out) {
    if (path.empty()) return false;
    PROFILE profile{PROFILE_FILENAME, const_cast<wchar_t*>(path.c_str()),
                    DWORD((path.size() + 1) * sizeof(wchar_t))};
    out.h = OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    return out.h != nullptr;
}

// Stand-in for a platform whose WIC colour transformer leaves pixels unchanged:
// the system colour engine converts an in-memory copy of the (already scaled)
// image. Without a usable source or target profile nothing is converted.
ComPtr<IWICBitmapSource> MscmsTransform(IWICImagingFactory* factory, IWICBitmapSource* source,
                                        const SourceColorProfile& from, const ColorTarget& target, Image& image) {
    ProfileHandle sourceProfile, targetProfile;
    // An embedded ICC profile is opened from memory; without one, the standard sRGB profile is
    // used unless EXIF says Adobe RGB.
    if (!from.iccBytes.empty()) {
        PROFILE profile{PROFILE_MEMBUFFER, const_cast<uint8_t*>(from.iccBytes.data()), DWORD(from.iccBytes.size())};
        sourceProfile.h = OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    } else if (from.exifColorSpace != 2) {
        OpenProfileFile(StandardSrgbProfilePath(), sourceProfile);
    }  // Adobe RGB by EXIF tag alone: the system has no profile for it
    OpenProfileFile(target.isSrgb ? StandardSrgbProfilePath() : target.profilePath, targetProfile);
    // Without both profiles the pixels stay as they are.
    if (!sourceProfile.h || !targetProfile.h) return source;

    HPROFILE profiles[2] = {sourceProfile.h, targetProfile.h};
    DWORD intents[1] = {INTENT_PERCEPTUAL};
    TransformHandle transform;
    // One perceptual intent covers the two-profile chain, source to target.
    transform.h = CreateMultiProfileTransform(profiles, 2, intents, 1, BEST_MODE, INDEX_DONT_CARE);
    if (!transform.h) return source;

    ComPtr<IWICBitmapSource> bgra;
    ComPtr<IWICBitmap> bitmap;
    // The source is converted to 32bpp BGRA and copied into a writable bitmap, so its pixels can
    // be changed in place.
    if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, source, &bgra)) ||
        FAILED(BitmapFromRows(factory, bgra.Get(), &bitmap)))
        return source;
    UINT width = 0, height = 0;
    bitmap->GetSize(&width, &height);
    WICRect rect{0, 0, INT(width), INT(height)};
    ComPtr<IWICBitmapLock> lock;
    UINT stride = 0, bufferSize = 0;
    BYTE* pixels = nullptr;
    // An empty bitmap, a failed lock, or a buffer smaller than stride*height returns the source
    // unconverted.
    if (width == 0 || height == 0 || FAILED(bitmap->Lock(&rect, WICBitmapLockWrite, &lock)) ||
        FAILED(lock->GetStride(&stride)) || FAILED(lock->GetDataPointer(&bufferSize, &pixels)) || !pixels ||
        uint64_t(stride) * height > bufferSize)
        return source;
    // The output buffer uses the same stride as the locked bitmap, so rows line up one for one.
    std::vector<BYTE> converted(size_t(stride) * height);
    if (!TranslateBitmapBits(transform.h, pixels, BM_xRGBQUADS, width, height, stride, converted.data(),
                             BM_xRGBQUADS, stride, nullptr, 0))
        return source;
    // The colour engine ignores the fourth byte; keep the photo's own alpha.
    for (UINT y = 0; y < height; ++y) {
        BYTE* row = pixels + size_t(y) * stride;
        const BYTE* newRow = converted.data() + size_t(y) * stride;
        for (UINT x = 0; x < width; ++x) {
            row[x * 4 + 0] = newRow[x * 4 + 0];
            row[x * 4 + 1] = newRow[x * 4 + 1];
            row[x * 4 + 2] = newRow[x * 4 + 2];
        }
    }
    // The lock is released before the bitmap is handed on.
    lock.Reset();
    image.colorConverted = true;
    return bitmap;
}

}  // namespace

// The previous value returned by exchange is discarded, so this works as a plain store.
void SetColorManagement(bool on) { g_enabled.exchange(on); }
bool ColorManagementEnabled() { return g_enabled.load(); }

ColorTarget CurrentColorTarget() {
    // Copied under the lock, so a reader on another thread never sees the path, name and flag half
    // updated.
    std::lock_guard<std::mutex> lock(g_targetMutex);
    return g_target;
}

std::wstring DisplayProfileName() {
    std::lock_guard<std::mutex> lock(g_targetMutex);
    return g_target.name;
}

std::wstring ReadIccDescription(const std::wstring& path) {
    std::string bytes;
    // Files up to (16<<20)-1 = 16,777,215 bytes are read; larger or unreadable files give an empty
    // description.
    if (!ReadFileBytes(path, (16 << 20) - 1, bytes, FileSharing::Read)) return {};
    return ParseIccDescription(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void LoadDisplayProfile(const std::wstring& path) {
    std::wstring description = path.empty() ? std::wstring() : ReadIccDescription(path);
    // A profile without a description is shown by its file name.
    if (description.empty() && !path.empty()) description = FileNameOf(path);
    // An empty path, or a profile named as sRGB, makes the target sRGB with an empty path, so the
    // transforms use the standard sRGB profile.
    bool srgb = path.empty() || IsSrgbProfileName(description);
    std::lock_guard<std::mutex> lock(g_targetMutex);
    g_target.profilePath = srgb ? std::wstring() : path;
    g_target.name = srgb ? std::wstring(L"sRGB") : description;
    g_target.isSrgb = srgb;
}

SourceColorProfile DescribeColorProfile(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame,
                                        JpegFileBlocks* file) {
    SourceColorProfile out;
    UINT count = 0;
    // The first call asks only for the number of contexts.
    HRESULT hr = frame->GetColorContexts(0, nullptr, &count);
    // A WIC failure goes to the JPEG blocks only when a file is given; without one the frame is
    // labelled untagged.
    if (FAILED(hr) && file) return DescribeFromJpegBlocks(factory, file->Get());
    if (FAILED(hr) || count == 0) {
        out.label = kUntaggedLabel;
        return out;
    }
    std::vector<ComPtr<IWICColorContext>> contexts(count);
    std::vector<IWICColorContext*> raw(count);
    for (UINT i = 0; i < count; ++i) {
        if (FAILED(factory->CreateColorContext(&contexts[i]))) return out;
        raw[i] = contexts[i].Get();
    }
    UINT filled = 0;
    if (FAILED(frame->GetColorContexts(count, raw.data(), &filled)) || filled == 0) return out;
    // filled is capped at count, so the loop never reads past the array.
    filled = std::min(filled, count);

    // The first context holding an ICC profile wins; if there is none, the first context is used
    // whatever its type.
    IWICColorContext* chosen = raw[0];
    for (UINT i = 0; i < filled; ++i) {
        WICColorContextType type{};
        if (SUCCEEDED(raw[i]->GetType(&type)) && type == WICColorContextProfile) {
            chosen = raw[i];
            break;
        }
    }
    WICColorContextType type{};
    chosen->GetType(&type);
    if (type == WICColorContextExifColorSpace) {
        UINT colorSpace = 0;
        chosen->GetExifColorSpace(&colorSpace);
        NameFromExif(colorSpace, out);
    } else {
        UINT size = 0;
        std::vector<uint8_t> bytes;
        // Profile bytes are read with two calls, size then data; a failed second call leaves no
        // bytes, which gives the embedded-profile label.
        if (SUCCEEDED(chosen->GetProfileBytes(0, nullptr, &size)) && size) {
            bytes.resize(size);
            if (FAILED(chosen->GetProfileBytes(size, bytes.data(), &size))) size = 0;
            bytes.resize(std::min<size_t>(size, bytes.size()));
        }
        NameFromIcc(std::move(bytes), out);
    }
    // Assigning to the ComPtr adds a reference, so the chosen context outlives the contexts
    // vector.
    out.context = chosen;
    return out;
}

bool WicColorTransformWorks(IWICImagingFactory* factory) {
    // The probe runs once per process with the first factory passed in; every later call reuses
    // its result.
    static const bool works = ProbeWicTransform(factory);
    return works;
}

ComPtr<IWICBitmapSource> ApplyColorManagement(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame,
                                              IWICBitmapSource* source, Image& image, bool exact,
                                              JpegFileBlocks* file) {
    SourceColorProfile from = DescribeColorProfile(factory, frame, file);
    image.colorProfile = from.label;
    // exact bypasses the on/off switch and converts toward a default-constructed ColorTarget
    // instead of the display's target.
    if (!exact && !ColorManagementEnabled()) return source;
    ColorTarget target = exact ? ColorTarget{} : CurrentColorTarget();
    // No conversion is needed when both the source and the target are sRGB.
    if (from.isSrgb && target.isSrgb) return source;
    if (WicColorTransformWorks(factory)) return WicTransform(factory, source, from, target, image);
    return MscmsTransform(factory, source, from, target, image);
}
