// Decoding one photo file into an Image: the cheapest good-enough source (embedded
// thumbnail or preview, reduced decode, full frame), fitted into a box, upright,
// colour-managed, with its metadata. Pure worker: safe on any thread with its own
// imaging factory. Opening the file is apart from decoding an open decoder, so
// any decoder (a small fake in tests) can be driven through the whole pipeline.
#pragma once

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "photo/decode_plan.h"
#include "photo/image.h"

// The JPEG decoder's scaling during decompression. Missing from MinGW's headers:
// declared from the documented interface (IID and method order).
MIDL_INTERFACE("3B16811B-6A43-4ec9-B713-3D5A0C13B940")
IWICBitmapSourceTransform : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT width, UINT height,
                                                 WICPixelFormatGUID* format, WICBitmapTransformOptions transform,
                                                 UINT stride, UINT bufferSize, BYTE* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID* format) = 0;
    virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform,
                                                           BOOL* supported) = 0;
};
__CRT_UUID_DECL(IWICBitmapSourceTransform, 0x3b16811b, 0x6a43, 0x4ec9, 0xb7, 0x13, 0x3d, 0x5a, 0x0c, 0x13, 0xb9,
                0x40)

// Never enlarges; a box side of 0 means nothing is fitted. The result's ok tells success.
Image DecodeImage(IWICImagingFactory* factory, const std::wstring& path, uint32_t boxWidth,
                  uint32_t boxHeight, bool fullRequest, DecodeMode mode);

// Everything after the file is open: frame 0 of the decoder through to the
// pixels, following the plan PlanDecode makes once the frame's size and
// orientation are known. `path` names the file for the display rotation, the
// sidecar, the file size and the header blocks; startMs < 0 starts the clock now.
Image DecodeFromDecoder(IWICImagingFactory* factory, IWICBitmapDecoder* decoder, const std::wstring& path,
                        uint32_t boxWidth, uint32_t boxHeight, bool fullRequest, DecodeMode mode,
                        double startMs = -1);

struct ScaledDecode {
    Microsoft::WRL::ComPtr<IWICBitmap> bitmap;  // none when no reduced decode was made
    int32_t denominator = 1;
};

// A 1/8, 1/4 or 1/2 decode of the frame through its source transform that is
// still at least the target, smaller than the frame; nothing when unavailable.
ScaledDecode DecodeJpegScaled(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, uint32_t frameWidth,
                              uint32_t frameHeight, uint32_t targetWidth, uint32_t targetHeight);

// The message of a decode that failed: running out of memory ("内存不够")
// stands whatever the file holds; otherwise an empty file, or one that starts
// like a JPEG, is damaged or incomplete, and any other `message` stands.
// `head` is the file's first bytes, `read` whether they could be read at all.
const wchar_t* DecodeFailureMessage(const wchar_t* message, bool read, std::string_view head);

// The failed image: ok false, error "{message} (error code)" in the UI language.
Image DecodeErrorText(Image image, const wchar_t* message, HRESULT hr);

// Only one very large unreduced decode runs at a time.
std::mutex& HugeDecodeLock();

// QE_SCALE equal to "fant" (any case, at most 15 characters) selects Fant scaling.
bool IsFantSetting(const wchar_t* value);
WICBitmapInterpolationMode ScalingMode();  // read once per process
