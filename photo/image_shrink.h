// A decoded photo made smaller without the file: the strip thumbnail of a photo
// whose screen-size image is already decoded, at a fraction of a new decode.
#pragma once

#include <cstdint>

#include "photo/image.h"

// The image fitted into the box (never enlarged), each pixel the average of the
// source pixels it covers; everything known about the photo is kept. A failed
// or empty source is returned as it is.
Image ShrinkImage(const Image& source, uint32_t boxWidth, uint32_t boxHeight);
