// Colour management: the process-wide switch, the display's colour target (from
// the monitor's ICC profile file), the naming of a photo's source colour space
// and the colour-transform step of the decoding chain. Where the platform's
// colour transformer proves inert (it leaves pixels unchanged), the transform is
// done through the system colour engine (mscms) instead; `colorConverted` is set
// only when pixels were actually converted.
#pragma once

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>
#include <string>
#include <vector>

#include "photo/icc_profile.h"
#include "photo/image.h"

class JpegFileBlocks;

void SetColorManagement(bool on);
bool ColorManagementEnabled();
// Makes the profile at path (empty: none known) the display target.
void LoadDisplayProfile(const std::wstring& path);
std::wstring DisplayProfileName();

struct ColorTarget {
    std::wstring profilePath;  // empty when the target is sRGB
    std::wstring name = L"sRGB";
    bool isSrgb = true;
};
ColorTarget CurrentColorTarget();  // a copy, taken under the target's mutex

// The description of the ICC file at path (read whole when 1 byte to 16 MiB - 1), or empty.
std::wstring ReadIccDescription(const std::wstring& path);

// A frame's source colour space.
struct SourceColorProfile {
    Microsoft::WRL::ComPtr<IWICColorContext> context;  // none when the frame has no usable context
    std::wstring label = L"sRGB";
    bool isSrgb = true;
    std::vector<uint8_t> iccBytes;  // the embedded profile, when the chosen context is one
    uint32_t exifColorSpace = 0;    // the EXIF colour space, when the chosen context is one
};

// Reads the frame's colour contexts. When the platform cannot give them for a
// JPEG, `file` (optional) supplies the embedded APP2 profile or the EXIF colour space.
SourceColorProfile DescribeColorProfile(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame,
                                        JpegFileBlocks* file = nullptr);

// Fills image.colorProfile and returns the source converted to the display (to
// sRGB with `exact`), or the source unchanged; never fails.
Microsoft::WRL::ComPtr<IWICBitmapSource> ApplyColorManagement(IWICImagingFactory* factory,
                                                              IWICBitmapFrameDecode* frame,
                                                              IWICBitmapSource* source, Image& image,
                                                              bool exact, JpegFileBlocks* file = nullptr);

// Whether WIC's colour transformer really changes pixels here (probed once per
// process with an sRGB to Adobe RGB conversion of pure red).
bool WicColorTransformWorks(IWICImagingFactory* factory);
