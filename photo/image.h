// One decoded photo: pixels (premultiplied BGRA, top-down, no padding) plus what
// was read about it. Created by the decoder, then shared read-only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Image {
    bool ok = false;
    std::wstring error;
    uint32_t fullWidth = 0;   // as displayed: after orientation and display rotation
    uint32_t fullHeight = 0;
    uint32_t width = 0;       // of pixels
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    double decodeMs = 0;
    int32_t scaleDenominator = 1;
    bool fromEmbedded = false;
    bool fullRequest = false;
    bool needsSharp = false;
    uint32_t previewWidth = 0, previewHeight = 0;
    uint32_t thumbWidth = 0, thumbHeight = 0;
    std::wstring colorProfile;
    bool colorConverted = false;
    int32_t rating = 0;
    std::wstring label;
    bool fromSidecar = false;
    std::wstring camera;
    std::wstring lens;
    std::wstring dateTaken;
    double fNumber = 0;
    double exposureTime = 0;
    double focalLength = 0;
    int32_t iso = 0;
    double exposureBias = 0;
    bool hasExposureBias = false;
    int32_t exposureProgram = -1;
    int32_t meteringMode = -1;
    int32_t whiteBalance = -1;
    int32_t flash = -1;
    uint64_t fileSize = 0;
};

using ImagePtr = std::shared_ptr<const Image>;
