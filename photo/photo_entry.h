// One photo of the viewer's photo list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PhotoEntry {
    std::wstring path;
    std::vector<std::wstring> companions;  // same-stem RAW files paired with this photo
    int32_t rating = 0;                    // 0..5, negative = rejected
    std::wstring label;                    // colour label as stored in the sidecar
    bool metadataKnown = false;            // rating and label come from the sidecar
};

// How the photo list is built; "pairRawJpg" and "sortByTime" of the view settings.
struct PhotoListOptions {
    bool pairRawJpg = true;
    bool sortByTime = false;
};

// The process-wide options (UI thread only).
PhotoListOptions& PhotoListSettings();
