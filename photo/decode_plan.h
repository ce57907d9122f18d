// What one decode will do, decided before any pixel is touched from what is known
// once the frame is open: its size and orientation, the box, the request and the
// memory at hand. The plan names the sources to try in order (the first one the
// decoder delivers wins, the frame itself is the last resort), whether an
// unreduced frame waits for the huge-decode lock, and the steps that follow. The
// platform half in decode_image.cpp carries it out and asks the decoder only
// for what the plan lists.
#pragma once

#include <cstdint>
#include <vector>

#include "photo/decode_steps.h"

enum class DecodeMode { Full = 0, Preview = 1, Sharp = 2, Thumbnail = 3, Exact = 4 };

// An unreduced decode above this many pixels holds its 32-bit pixels (160 MB and
// more) several times over on the way through the converter, the in-memory
// bitmap of a turn and the final array; two of them at once can exhaust the
// memory of an ordinary machine, so such decodes take turns.
inline constexpr uint64_t kHugeDecodePixels = 40000000;

enum class DecodeSource {
    // The embedded thumbnail, when its shape matches the frame and it nearly fills the target.
    Thumbnail,
    // The embedded preview, wide enough to serve or (quick previews only) as a
    // provisional image. Trying it notes the thumbnail's and the preview's sizes.
    Preview,
    // A 1/N decode through the decoder's own scaling, at least the target.
    Reduced,
    // A 1/N decode of at least 0.8 of the target, shown until a sharp decode replaces it.
    ReducedProvisional,
};

struct DecodeRequest {
    Size32 frame;                 // the stored frame; both sides above 0
    uint32_t boxWidth = 0;        // in display orientation; a side of 0 fits nothing
    uint32_t boxHeight = 0;
    bool fullRequest = false;
    DecodeMode mode = DecodeMode::Preview;
    int orientation = 1;          // EXIF 1..8
    int displayTurns = 0;         // clockwise quarter turns, 0..3
    uint64_t availableBytes = 0;  // free physical memory; only a full request looks at it
};

struct DecodePlan {
    Size32 shown;    // the photo's size upright: the frame, swapped when transposed
    Size32 box;      // in frame coordinates, lowered to the memory budget for full requests
    Size32 target;   // the frame fitted into the box
    bool readFileData = false;  // metadata, the sidecar's rating and label, the file size
    std::vector<DecodeSource> sources;
    uint32_t previewThreshold = 0;   // a preview at least this wide serves as the source
    bool provisionalPreview = false;  // a preview at least 1024 wide may serve provisionally
    Size32 provisionalTarget;        // the least a ReducedProvisional decode must reach
    bool lockUnreducedFrame = false;  // when no source serves, the frame waits for HugeDecodeLock
    // After the source, always in this order: to straight BGRA, fitted into the
    // box, colour-managed (Exact converts every tagged non-sRGB source), to
    // premultiplied BGRA, the orientation undone unless 1, the display turns unless 0.
    bool exactColor = false;
    int orientation = 1;
    int displayTurns = 0;
};

DecodePlan PlanDecode(const DecodeRequest& request);
