// A photo made in memory for the effect tests and the effects benchmark: each
// pixel (premultiplied BGRA) written by a function of its position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "edit/engine/effect_backend.h"

template <class PixelFn>  // void(int x, int y, uint8_t* bgra)
std::shared_ptr<CpuImage> MakeCpuImage(int width, int height, PixelFn pixel) {
    auto image = std::make_shared<CpuImage>();
    image->width = width;
    image->height = height;
    image->bgra.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixel(x, y, &image->bgra[(size_t(y) * width + x) * 4]);
    return image;
}
