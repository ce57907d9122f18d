// Encoding an export's pixels as JPEG bytes with the source photo's shooting
// data. The imaging component copies the metadata where it can (the blocks
// whole for a JPEG whose pixels were not colour-converted, else a list of
// shell properties); the encoded bytes are then read back, and where they lack
// the source's EXIF block or hold it wrongly (a turned orientation on upright
// pixels, a thumbnail, a location the user left out) the program's own patched
// copy of that block is spliced in. Nothing here touches the disk but the source.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <string>
#include <vector>

// Encodes width x height premultiplied BGRA rows at quality 0.95 into `jpeg`
// (replaced only on success). `metadataCopied` is set once the frame got its
// pixel format: true exactly when the bytes handed back carry the source's
// shooting data without a fault. S_OK or the first failing result.
HRESULT EncodeJpeg(IWICImagingFactory* factory, const uint8_t* pixels, uint32_t width, uint32_t height,
                   uint32_t stride, const std::wstring& sourcePath, bool blockCopy, std::vector<uint8_t>& jpeg,
                   bool& metadataCopied, bool keepLocation);

// The platform's copy into a new frame (initialised, size and pixel format set,
// no pixels yet): true when the blocks were copied or a property was written.
bool CopyPhotoMetadata(IWICImagingFactory* factory, const std::wstring& sourcePath, IWICBitmapFrameEncode* frame,
                       bool blockCopy, bool keepLocation);

// Wraps premultiplied BGRA rows, converts them to the frame's 24-bit BGR,
// writes them as the frame's source and commits the frame.
HRESULT WriteBgraFrame(IWICImagingFactory* factory, IWICBitmapFrameEncode* frame, const uint8_t* pixels,
                       uint32_t width, uint32_t height, uint32_t stride);

// The bytes written into a stream on global memory (E_FAIL when it cannot be locked).
HRESULT CopyStreamBytes(IStream* stream, std::vector<uint8_t>& bytes);
