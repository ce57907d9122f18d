/*
 * Runs DecodePoolCore on real threads. Every public call takes the one mutex, changes or reads the
 * core, and then wakes all waiting threads. Decode workers pick a job under the lock, decode
 * outside it, store the result back under it, and post WM_DECODED. The strip-thumbnail thread does
 * the same for thumbnails at background priority. The system backend supplies a WIC factory per
 * thread, DecodeImage, PostMessageW and a pixel budget computed once from physical memory.
 */
#include "photo/decode_pool.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/messages.h"
#include "base/scoped_win.h"
#include "base/worker_threads.h"
#include "photo/image_shrink.h"

using Microsoft::WRL::ComPtr;

namespace {

HRESULT CreateInProcess(REFCLSID clsid, REFIID iid, void** out) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out);
}

// Upper bound for the requested general workers; Start clamps workerCount into 1..64 before adding
// the spare.
constexpr int kMaxWorkers = 64;

}  // namespace

uint64_t MachinePixelBudget() {
    // A function-local static is initialised once, thread-safely, on the first call; later calls
    // return that tier even if installed memory is reported differently.
    static const uint64_t budget = [] {
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof(status);
        // Without an answer assume the smallest tier rather than no limit.
        return SharpPixelBudget(GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0);
    }();
    return budget;
}

ComPtr<IWICImagingFactory> CreateWorkerImagingFactory(CreateInstanceFunction create) {
    ComPtr<IWICImagingFactory> factory;
    // Both the HRESULT and the pointer are checked, so a success code with a null result still
    // falls through; ReleaseAndGetAddressOf clears any earlier pointer before each attempt.
    if (SUCCEEDED(create(CLSID_WICImagingFactory2, IID_PPV_ARGS(factory.ReleaseAndGetAddressOf()))) && factory)
        return factory;
    // Systems without the newer factory still decode with the original one;
    // giving up here would leave every worker without a decoder.
    if (SUCCEEDED(create(CLSID_WICImagingFactory1, IID_PPV_ARGS(factory.ReleaseAndGetAddressOf()))) && factory)
        return factory;
    return nullptr;
}

ComPtr<IWICImagingFactory> CreateWorkerImagingFactory() { return CreateWorkerImagingFactory(&CreateInProcess); }

DecodeBackend SystemDecodeBackend() {
    DecodeBackend backend;
    backend.createFactory = [] { return CreateWorkerImagingFactory(); };
    backend.decode = &DecodeImage;
    backend.post = [](HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
        PostMessageW(window, msg, wParam, lParam);  // a lost message only delays a repaint
    };
    backend.pixelBudget = &MachinePixelBudget;
    return backend;
}

DecodePool::DecodePool() : DecodePool(SystemDecodeBackend()) {}

DecodePool::DecodePool(DecodeBackend backend) : backend_(std::move(backend)) {}

DecodePool::~DecodePool() { Stop(); }

void DecodePool::Start(HWND window, uint32_t targetWidth, uint32_t targetHeight, uint32_t maxDimension,
                       int workerCount) {
    // A second Start is ignored once any thread exists.
    if (!threads_.empty()) return;
    // Beside two or more workers for any job, one more that neighbour jobs never
    // occupy: prefetch keeps its full strength and the current photo, when it was
    // not prefetched, never waits for a worker (a begun job cannot be stopped).
    const int general = std::clamp(workerCount, 1, kMaxWorkers);
    // Example: workerCount 4 launches 5 decode workers, 1 stays 1 (no worker to spare), 100 is
    // clamped to 64 and becomes 65; the strip thread comes on top.
    const int workers = general >= 2 ? general + 1 : general;
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;  // a stopped pool stays stopped
        window_ = window;
        core_.SetTargetSize(targetWidth, targetHeight);
        core_.SetMaxDimension(maxDimension);
        // PickJob compares runningJobs with this count to keep one worker back from neighbour
        // prefetch.
        core_.workers = workers;
    }
    threads_.reserve(workers + 1);
    // The threads capture this; the destructor calls Stop, which joins them before the members
    // they use are destroyed.
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { DecodeWorker(); });
    threads_.emplace_back([this] { ThumbStripWorker(); });
}

void DecodePool::Stop() { StopAndJoinWorkers(mutex_, stop_, wake_, threads_); }

template <class Change>
void DecodePool::Mutate(Change change) {
    {
        std::lock_guard lock(mutex_);
        change(core_);
    }
    wake_.notify_all();
}

void DecodePool::SetList(const std::vector<std::wstring>& paths, int current) {
    Mutate([&](DecodePoolCore& core) { core.SetList(paths, current); });
}

void DecodePool::UpdateList(const std::vector<std::wstring>& paths, int current,
                            const std::set<std::wstring>& changedPaths) {
    Mutate([&](DecodePoolCore& core) { core.UpdateList(paths, current, changedPaths); });
}

void DecodePool::SetCurrent(int index) {
    Mutate([&](DecodePoolCore& core) { core.SetCurrent(index); });
}

void DecodePool::SetCompare(int index) {
    Mutate([&](DecodePoolCore& core) { core.SetCompare(index); });
}

void DecodePool::RequestCompare() {
    Mutate([](DecodePoolCore& core) { core.RequestCompare(); });
}

void DecodePool::RequestFull(int index) {
    Mutate([&](DecodePoolCore& core) { core.RequestFull(index); });
}

void DecodePool::SetTargetSize(uint32_t width, uint32_t height) {
    Mutate([&](DecodePoolCore& core) { core.SetTargetSize(width, height); });
}

void DecodePool::SetThumbSize(uint32_t size) {
    Mutate([&](DecodePoolCore& core) { core.SetThumbSize(size); });
}

void DecodePool::SetMaxDimension(uint32_t maxDimension) {
    Mutate([&](DecodePoolCore& core) { core.SetMaxDimension(maxDimension); });
}

void DecodePool::DropDecoded() {
    Mutate([](DecodePoolCore& core) { core.DropDecoded(); });
}

void DecodePool::HoldPrefetch() {
    Mutate([](DecodePoolCore& core) { core.HoldPrefetch(); });
}

void DecodePool::ReleasePrefetch() {
    Mutate([](DecodePoolCore& core) { core.ReleasePrefetch(); });
}

// The shared pointer is copied under the lock, so the caller keeps the image alive after the core
// drops or replaces it.
ImagePtr DecodePool::GetPreview(int index) {
    std::lock_guard lock(mutex_);
    return core_.Preview(index);
}

ImagePtr DecodePool::GetFull(int index) {
    std::lock_guard lock(mutex_);
    return core_.Full(index);
}

ImagePtr DecodePool::GetCompare() {
    std::lock_guard lock(mutex_);
    return core_.compareImage;
}

ImagePtr DecodePool::GetThumb(int index) {
    std::lock_guard lock(mutex_);
    return core_.Thumb(index);
}

void DecodePool::DecodeWorker() {
    ScopedComInit apartment(COINIT_MULTITHREADED);
    ComPtr<IWICImagingFactory> factory = backend_.createFactory();
    std::unique_lock lock(mutex_);
    // A worker without a factory lowers the count, so the one held back from prefetch is counted
    // among threads that really run; the others are woken to re-check with it.
    if (!factory) {
        --core_.workers;  // the other workers carry the load, now without one kept free
        wake_.notify_all();
        return;
    }
    for (;;) {
        std::optional<DecodeJob> job;
        // The predicate runs under the lock on every wake and stores the job it found, so the job
        // taken is the one just judged against the current state; stop wins over pending work.
        wake_.wait(lock, [&] { return stop_ || (job = core_.PickJob(backend_.pixelBudget())).has_value(); });
        if (stop_) return;

        // BeginJob marks the job in progress and snapshots path, box, mode and generation before
        // unlocking. Another worker therefore cannot pick the same job, and FinishJob can tell
        // whether the list changed meanwhile.
        const DecodeTicket ticket = core_.BeginJob(*job);
        lock.unlock();
        auto image = std::make_shared<Image>(backend_.decode(factory.Get(), ticket.path, ticket.boxWidth,
                                                             ticket.boxHeight, ticket.fullRequest, ticket.mode));
        lock.lock();
        core_.FinishJob(ticket, std::move(image));
        lock.unlock();

        // Posted outside the lock whether or not FinishJob kept the result. window_ is read
        // unlocked because it was written before any thread started.
        backend_.post(window_, WM_DECODED, static_cast<WPARAM>(ticket.job.index),
                      DecodedKindParam(DecodedMessageKind(ticket.job.kind)));
        // Finishing lowered runningJobs and cleared an in-progress mark; this can free a prefetch
        // job or the strip thread, which waits for idle decoders.
        wake_.notify_all();
        lock.lock();
    }
}

void DecodePool::ThumbStripWorker() {
    // Low processor and I/O priority: thumbnails must never slow the photo on screen.
    SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN);
    ScopedComInit apartment(COINIT_MULTITHREADED);
    ComPtr<IWICImagingFactory> factory = backend_.createFactory();
    // Without a factory this thread ends; the decode workers are unaffected.
    if (!factory) return;

    std::unique_lock lock(mutex_);
    for (;;) {
        std::optional<int> index;
        wake_.wait(lock, [&] { return stop_ || (index = core_.PickThumb(backend_.pixelBudget())).has_value(); });
        if (stop_) return;

        const ThumbTicket ticket = core_.BeginThumb(*index);
        lock.unlock();
        auto image = std::make_shared<Image>(
            ticket.decoded ? ShrinkImage(*ticket.decoded, 2 * ticket.thumbSize, ticket.thumbSize)
                           : backend_.decode(factory.Get(), ticket.path, 2 * ticket.thumbSize, ticket.thumbSize,
                                             false, DecodeMode::Thumbnail));
        lock.lock();
        core_.FinishThumb(ticket, std::move(image));
        lock.unlock();

        // Nothing a decode worker waits for changed, so no notify here.
        backend_.post(window_, WM_THUMB_READY, static_cast<WPARAM>(ticket.index), 0);
        lock.lock();
    }
}
