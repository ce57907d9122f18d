#include "library/index/sim_feature_file.h"

#include <windows.h>

#include "library/index/scan_rules.h"
#include "photo/decode_image.h"

sim::Feature ComputeFeatureFromFile(IWICImagingFactory* factory, const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || IsCloudPlaceholder(attributes)) return {};
    // 768 is plenty for 16 x 16 cells and keeps the decode (often a reduced one
    // or an embedded preview) the dominant and only large cost.
    const Image image = DecodeImage(factory, path, 768, 768, false, DecodeMode::Preview);
    if (!image.ok || image.width < 8 || image.height < 8) return {};
    const size_t bytes = size_t(image.width) * image.height * 4;
    if (image.pixels.size() < bytes) return {};
    return ComputeFeatureFromPixels(image.pixels.data(), int32_t(image.width), int32_t(image.height),
                                    int64_t{image.width} * 4, float(image.width) / float(image.height));
}
