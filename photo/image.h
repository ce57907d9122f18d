// One decoded photo: pixels (premultiplied BGRA, top-down, no padding) plus what
// was read about it. Created by the decoder, then shared read-only.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Leaves the elements a resize adds uninitialised: a decode overwrites every byte
// of its pixel array, and zeroing tens of megabytes first would be paid for nothing.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

using PixelBuffer = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

struct Image {
    bool ok = false;
    std::wstring error;
    uint32_t fullWidth = 0;   // as displayed: after orientation and display rotation
    uint32_t fullHeight = 0;
    uint32_t width = 0;       // of pixels
    uint32_t height = 0;
    PixelBuffer pixels;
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
