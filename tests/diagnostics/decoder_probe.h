// Whether this tree still carries the decoder's stand-in, which fails every
// decode. Tests whose result rests on real decoding skip until it is replaced;
// once the real decoder is in, they run and must pass.
#pragma once

#include <string>

#include "photo/decode_image.h"

inline bool DecodeProbeIsStandIn() {
    return DecodeImage(nullptr, L"", 0, 0, false, DecodeMode::Exact).error == L"decoder not available";
}
