// Small fake WIC objects for driving the decoding pipeline: a decoder that may
// offer an embedded preview and thumbnail, and a frame of any size with a
// metadata query reader (orientation), an optional thumbnail and an optional
// source transform (the JPEG decoder's reduced decode). The frame's pixels are
// one colour, generated on request, so huge frames cost nothing until copied.
#pragma once

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "photo/decode_image.h"
#include "photo/decode_steps.h"

namespace fakewic {

constexpr HRESULT kNoThumbnail = static_cast<HRESULT>(0x88982F44);   // WINCODEC_ERR_CODECNOTHUMBNAIL
constexpr HRESULT kUnsupported = static_cast<HRESULT>(0x88982F81);   // WINCODEC_ERR_UNSUPPORTEDOPERATION
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x88982F40);      // WINCODEC_ERR_PROPERTYNOTFOUND

// Reference counting shared by the fakes; each answers QueryInterface itself.
class RefCounted {
public:
    // Virtual so that the delete in Drop destroys the whole derived fake.
    virtual ~RefCounted() = default;

protected:
    // Interlocked, since references may be taken and released on the decoding thread as well as on
    // the test's thread.
    ULONG Add() { return InterlockedIncrement(&refs_); }
    ULONG Drop() {
        ULONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return left;
    }

private:
    // Starts at 1. The creator owns that reference, which MakeFrame and MakeDecoder hand to a
    // ComPtr with Attach rather than adding another.
    LONG refs_ = 1;
};

// Writes the same 4-byte pixel into each of width x height positions, copying at most
// bytesPerPixel bytes of it. Row offsets are computed in size_t so that large strides do not wrap
// in 32 bits.
inline void FillColour(BYTE* buffer, UINT stride, UINT width, UINT height, UINT bytesPerPixel) {
    for (UINT y = 0; y < height; ++y) {
        BYTE* row = buffer + size_t(y) * stride;
        for (UINT x = 0; x < width; ++x) {
            BYTE px[4] = {40, 80, 160, 255};
            std::copy(px, px + std::min<UINT>(bytesPerPixel, 4), row + size_t(x) * bytesPerPixel);
        }
    }
}

// Answers only System.Photo.Orientation, as a VT_UI2, and only when set up with an orientation
// above 0. Every other name, or an orientation of 0 or below, gets kNotFound.
class QueryReader : public IWICMetadataQueryReader, RefCounted {
public:
    explicit QueryReader(int orientation) : orientation_(orientation) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IWICMetadataQueryReader)) {
            *out = static_cast<IWICMetadataQueryReader*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
    ULONG STDMETHODCALLTYPE Release() override { return Drop(); }
    HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID* format) override {
        *format = GUID_ContainerFormatJpeg;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetLocation(UINT, WCHAR*, UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMetadataByName(LPCWSTR name, PROPVARIANT* value) override {
        if (orientation_ > 0 && std::wstring(name) == L"System.Photo.Orientation") {
            value->vt = VT_UI2;
            value->uiVal = USHORT(orientation_);
            return S_OK;
        }
        return kNotFound;
    }
    HRESULT STDMETHODCALLTYPE GetEnumerator(IEnumString**) override { return E_NOTIMPL; }

private:
    int orientation_;
};

struct FrameSetup {
    UINT width = 0, height = 0;
    int orientation = 0;                     // 0: the reader has no orientation
    bool sourceTransform = false;            // offers IWICBitmapSourceTransform
    std::set<UINT> denominators{2, 4, 8};    // reductions the transform really makes
    // Returned by the frame's GetThumbnail when set; when it is null, GetThumbnail answers
    // kNoThumbnail.
    Microsoft::WRL::ComPtr<IWICBitmapSource> thumbnail;
};

// One object plays both the decoded frame and its source transform. QueryInterface hands out the
// transform only when the setup asks for it, so a test can steer the pipeline toward or away from
// reduced decoding.
class Frame : public IWICBitmapFrameDecode, public IWICBitmapSourceTransform, RefCounted {
public:
    explicit Frame(FrameSetup setup) : setup_(std::move(setup)) {}
    std::vector<Size32> closestAsked;        // every GetClosestSize question
    Size32 reducedCopy;                      // the size of the transform's copy, if made
    std::function<void()> onCopy;            // called as either copy begins, on the decoding thread
    std::vector<WICRect> copiedRects;        // every rectangle its own CopyPixels was asked for
    INT failAtRow = -1;                      // a copy that reaches this row fails
    HRESULT failWith = E_FAIL;               // with this result

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IWICBitmapSource) || iid == __uuidof(IWICBitmapFrameDecode)) {
            *out = static_cast<IWICBitmapFrameDecode*>(this);
        } else if (iid == __uuidof(IWICBitmapSourceTransform) && setup_.sourceTransform) {
            *out = static_cast<IWICBitmapSourceTransform*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
    ULONG STDMETHODCALLTYPE Release() override { return Drop(); }

    // IWICBitmapSource
    HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override {
        *width = setup_.width;
        *height = setup_.height;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override {
        *format = GUID_WICPixelFormat32bppBGRA;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetResolution(double* x, double* y) override {
        *x = *y = 96;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return kUnsupported; }
    // onCopy runs and the rectangle is recorded before any check, so failing and rejected calls
    // still show in copiedRects. A null rect means the whole frame.
    HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT size, BYTE* buffer) override {
        if (onCopy) onCopy();
        WICRect whole{0, 0, INT(setup_.width), INT(setup_.height)};
        const WICRect& r = rect ? *rect : whole;
        copiedRects.push_back(r);
        // Fails any copy whose rows include failAtRow, which lets a test make one band of a banded
        // copy fail.
        if (failAtRow >= r.Y && failAtRow < r.Y + r.Height) return failWith;
        // The buffer needs to reach only the end of the last row's pixels, not a full stride past
        // it: 10 x 3 at stride 48 needs 48 x 2 + 40 = 136 bytes. The 64-bit sums keep huge frames
        // from wrapping this check.
        if (uint64_t(stride) * (r.Height ? r.Height - 1 : 0) + uint64_t(r.Width) * 4 > size) return E_INVALIDARG;
        FillColour(buffer, stride, UINT(r.Width), UINT(r.Height), 4);
        return S_OK;
    }

    // IWICBitmapFrameDecode
    HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader** reader) override {
        *reader = new QueryReader(setup_.orientation);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetColorContexts(UINT, IWICColorContext**, UINT* actual) override {
        *actual = 0;
        return S_OK;
    }
    // CopyTo adds a reference for the caller, so the setup keeps its own.
    HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource** thumbnail) override {
        if (!setup_.thumbnail) return kNoThumbnail;
        return setup_.thumbnail.CopyTo(thumbnail);
    }

    // IWICBitmapSourceTransform: answers the candidate of a supported 1/N, else the full size.
    HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect*, UINT width, UINT height, WICPixelFormatGUID*,
                                         WICBitmapTransformOptions, UINT stride, UINT size, BYTE* buffer) override {
        // The rect, pixel format and transform options are ignored, and the copy is always a whole
        // image of the asked size. This check needs a full stride for every row and runs before
        // onCopy.
        if (uint64_t(stride) * height > size) return E_INVALIDARG;
        if (onCopy) onCopy();
        reducedCopy = {width, height};
        FillColour(buffer, stride, width, height, 4);
        return S_OK;
    }
    // Keeps the asked size only when it equals ReducedSize of the frame for one of the set
    // denominators. For 6000 x 4000 with the default set, 750 x 500 (1/8) is kept, while 1620 x
    // 1080 is answered with 6000 x 4000.
    HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) override {
        closestAsked.push_back({*width, *height});
        for (UINT n : setup_.denominators)
            if (ReducedSize(setup_.width, setup_.height, n) == Size32{*width, *height}) return S_OK;
        *width = setup_.width;
        *height = setup_.height;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID* format) override {
        *format = GUID_WICPixelFormat32bppBGRA;
        return S_OK;
    }
    // Only the unrotated transform is supported, so any rotation has to be done after the copy.
    HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform, BOOL* supported) override {
        *supported = transform == WICBitmapTransformRotate0;
        return S_OK;
    }

private:
    FrameSetup setup_;
};

class Decoder : public IWICBitmapDecoder, RefCounted {
public:
    // frameResult lets a test make GetFrame fail with a chosen HRESULT.
    Decoder(Microsoft::WRL::ComPtr<Frame> frame, Microsoft::WRL::ComPtr<IWICBitmapSource> preview,
            HRESULT frameResult = S_OK)
        : frame_(std::move(frame)), preview_(std::move(preview)), frameResult_(frameResult) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IWICBitmapDecoder)) {
            *out = static_cast<IWICBitmapDecoder*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
    ULONG STDMETHODCALLTYPE Release() override { return Drop(); }
    HRESULT STDMETHODCALLTYPE QueryCapability(IStream*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Initialize(IStream*, WICDecodeOptions) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID* format) override {
        *format = GUID_ContainerFormatJpeg;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDecoderInfo(IWICBitmapDecoderInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return kUnsupported; }
    HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader**) override { return kUnsupported; }
    // With no preview set this answers kUnsupported; otherwise CopyTo gives the caller its own
    // reference.
    HRESULT STDMETHODCALLTYPE GetPreview(IWICBitmapSource** preview) override {
        if (!preview_) return kUnsupported;
        return preview_.CopyTo(preview);
    }
    HRESULT STDMETHODCALLTYPE GetColorContexts(UINT, IWICColorContext**, UINT*) override { return kUnsupported; }
    HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource**) override { return kNoThumbnail; }
    HRESULT STDMETHODCALLTYPE GetFrameCount(UINT* count) override {
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFrame(UINT index, IWICBitmapFrameDecode** frame) override {
        // A set failure takes priority over the index check; otherwise only frame 0 exists.
        if (FAILED(frameResult_)) return frameResult_;
        if (index != 0) return E_INVALIDARG;
        return frame_.CopyTo(frame);
    }

private:
    Microsoft::WRL::ComPtr<Frame> frame_;
    Microsoft::WRL::ComPtr<IWICBitmapSource> preview_;
    HRESULT frameResult_;
};

// A frame with a reference held by the caller (Attach takes the creation reference).
inline Microsoft::WRL::ComPtr<Frame> MakeFrame(FrameSetup setup) {
    Microsoft::WRL::ComPtr<Frame> frame;
    frame.Attach(new Frame(std::move(setup)));
    return frame;
}

inline Microsoft::WRL::ComPtr<Decoder> MakeDecoder(Microsoft::WRL::ComPtr<Frame> frame,
                                                   Microsoft::WRL::ComPtr<IWICBitmapSource> preview = nullptr,
                                                   HRESULT frameResult = S_OK) {
    Microsoft::WRL::ComPtr<Decoder> decoder;
    // Like MakeFrame, this attaches the creation reference. The decoder keeps its own ComPtr to
    // the frame and to the optional preview.
    decoder.Attach(new Decoder(std::move(frame), std::move(preview), frameResult));
    return decoder;
}

// A real in-memory bitmap of that size, for embedded thumbnails and previews.
inline Microsoft::WRL::ComPtr<IWICBitmapSource> MakeBitmap(IWICImagingFactory* factory, UINT width, UINT height) {
    Microsoft::WRL::ComPtr<IWICBitmap> bitmap;
    // A real WIC bitmap in BGRA, cached on load, returned as an IWICBitmapSource. Returns null
    // when the factory cannot create it.
    if (FAILED(factory->CreateBitmap(width, height, GUID_WICPixelFormat32bppBGRA, WICBitmapCacheOnLoad, &bitmap)))
        return nullptr;
    return bitmap;
}

}  // namespace fakewic
