// What the photo stores ask of the library index above them. The index sits
// higher, so the stores reach it only through these pointers; the shell sets
// every one at start-up. The defaults stand for a program without an index.
#pragma once

struct PhotoHooks {
    // The catalog was saved: the index re-reads its records (favourites,
    // hidden photos, albums) on its own thread.
    void (*requestRecordScan)() = [] {};
};
PhotoHooks& ThePhotoHooks();
