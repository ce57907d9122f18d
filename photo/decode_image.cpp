#include "photo/decode_image.h"

// The decoding pipeline is not built yet: every decode fails visibly.
Image DecodeImage(IWICImagingFactory*, const std::wstring&, uint32_t, uint32_t, bool, DecodeMode) {
    Image image;
    image.error = L"decoder not available";
    return image;
}
