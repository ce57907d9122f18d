// The viewer's one decoder: the current list's paths and index, caches of
// previews and strip thumbnails, one full-resolution slot and one compare slot.
// Other parts set the list and the index and fetch what is ready; decode workers
// (multithreaded apartment, own imaging factory each) work through the most
// urgent job first, and one background-mode thread fills strip thumbnails while
// they are idle. Each finished job posts WM_DECODED / WM_THUMB_READY to the
// window, whether its result was kept or not; the window re-reads the pool.
// A strip thumbnail of a photo whose screen-size image is decoded is shrunk
// from that image; only the others are decoded from their files.
#pragma once

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "photo/decode_image.h"
#include "photo/decode_pool_core.h"
#include "photo/image.h"

// What the pool's threads call outside the lock; tests replace the decoder and the poster.
struct DecodeBackend {
    // The calling thread's own factory; null ends that thread.
    std::function<Microsoft::WRL::ComPtr<IWICImagingFactory>()> createFactory;
    std::function<Image(IWICImagingFactory*, const std::wstring&, uint32_t, uint32_t, bool, DecodeMode)> decode;
    std::function<void(HWND, UINT, WPARAM, LPARAM)> post;
    // Pixel budget for sharp decodes.
    std::function<uint64_t()> pixelBudget;
};

// WIC, DecodeImage, PostMessageW and the machine's memory.
DecodeBackend SystemDecodeBackend();

// The budget tier of this machine's physical memory, computed once.
uint64_t MachinePixelBudget();

using CreateInstanceFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
// The newer imaging factory, or the original one where the newer cannot be
// created (older systems register only that), or null.
Microsoft::WRL::ComPtr<IWICImagingFactory> CreateWorkerImagingFactory(CreateInstanceFunction create);
Microsoft::WRL::ComPtr<IWICImagingFactory> CreateWorkerImagingFactory();

class DecodePool {
public:
    DecodePool();
    explicit DecodePool(DecodeBackend backend);
    ~DecodePool();
    DecodePool(const DecodePool&) = delete;
    DecodePool& operator=(const DecodePool&) = delete;

    // Once: stores the window and the boxes, starts the decode workers (at least
    // one; with two or more, one more kept for the current photo) and then the
    // strip-thumbnail thread.
    void Start(HWND window, uint32_t targetWidth, uint32_t targetHeight, uint32_t maxDimension,
               int workerCount);
    // Lets running decodes finish and publish, then joins every thread.
    void Stop();
    void SetList(const std::vector<std::wstring>& paths, int current);
    // Keeps decoded images of paths still listed and not among the changed ones.
    void UpdateList(const std::vector<std::wstring>& paths, int current,
                    const std::set<std::wstring>& changedPaths);
    void SetCurrent(int index);
    void SetCompare(int index);
    void RequestCompare();
    void RequestFull(int index);
    void SetTargetSize(uint32_t width, uint32_t height);
    void SetThumbSize(uint32_t size);
    // The largest side a full or compare decode may produce (the device's bitmap
    // limit); a result decoded for another limit is not kept and is decoded again.
    void SetMaxDimension(uint32_t maxDimension);
    void DropDecoded();
    // From HoldPrefetch until ReleasePrefetch only the current photo (and a
    // compared one) is decoded: at start-up its first image comes before
    // neighbours and strip thumbnails.
    void HoldPrefetch();
    void ReleasePrefetch();
    ImagePtr GetPreview(int index);
    ImagePtr GetFull(int index);
    ImagePtr GetCompare();
    ImagePtr GetThumb(int index);

private:
    template <class Change>
    void Mutate(Change change);
    void DecodeWorker();
    void ThumbStripWorker();

    DecodeBackend backend_;
    DecodePoolCore core_;            // guarded by mutex_
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::thread> threads_;  // UI thread only (Start, Stop)
    bool stop_ = false;                 // guarded by mutex_
    HWND window_ = nullptr;             // written before any thread exists
};
