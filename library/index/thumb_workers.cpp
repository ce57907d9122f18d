// The thumbnail workers of the library index: the window's requests (foreground,
// served first and handed back in memory) and the background queue that makes
// sure every library photo has its cache file.
#include <wrl/client.h>

#include <algorithm>
#include <unordered_set>

#include "base/file_exists.h"
#include "base/messages.h"
#include "base/scoped_win.h"
#include "library/index/library_index.h"
#include "library/index/thumb_cache.h"
#include "photo/decode_pool.h"

namespace {

// Above this many finished thumbnails, those the window no longer asks for go.
constexpr size_t kReadyMapLimit = 200;

}  // namespace

// Leaves two hardware threads free, then keeps between 2 and 8 workers: 16 threads give 8, 6 give
// 4, and 2 or fewer give 2.
int ThumbWorkerCount(unsigned hardwareThreads) {
    int base = hardwareThreads > 2 ? static_cast<int>(hardwareThreads) - 2 : 1;
    return std::clamp(base, 2, 8);
}

// At most half the workers may do background work at once, with a minimum of 1: 8 workers allow 4,
// and 3 allow 1.
int BackgroundThumbLimit(int workers) { return std::max(1, workers / 2); }

void LibraryIndex::StartThumbWorkers(int count) {
    // Each worker runs ThumbWorker and shares the queues guarded by mutex_.
    for (int i = 0; i < count; ++i) StartThread(&LibraryIndex::ThumbWorker);
}

void LibraryIndex::RequestThumbnails(const std::vector<std::wstring>& paths) {
    bool somethingReady = false;
    {
        std::lock_guard lock(mutex_);
        // Each call replaces the foreground queue, so only the latest set of paths is served;
        // paths already finished or in progress are not queued again.
        foreground_.clear();
        for (const std::wstring& path : paths) {
            if (ready_.count(path)) {
                somethingReady = true;
            } else if (!inProgress_.count(path)) {
                foreground_.push_back(path);
            }
        }
        // Pruning happens only above 200 entries, and it keeps just the paths of this request.
        if (ready_.size() > kReadyMapLimit) {
            std::unordered_set<std::wstring> wanted(paths.begin(), paths.end());
            std::erase_if(ready_, [&](const auto& entry) { return !wanted.count(entry.first); });
        }
    }
    wake_.notify_all();
    // Paths already in ready_ trigger a message, so the window can take them without waiting for a
    // worker.
    if (somethingReady) PostToOwner(WM_LIBRARY_THUMB_READY);
}

// Returns nullptr while the thumb is not finished; a taken thumb is removed, so each one is handed
// over once.
ImagePtr LibraryIndex::TakeThumb(const std::wstring& path) {
    std::lock_guard lock(mutex_);
    auto it = ready_.find(path);
    if (it == ready_.end()) return nullptr;
    ImagePtr thumb = std::move(it->second);
    ready_.erase(it);
    return thumb;
}

void LibraryIndex::ThumbWorker() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    ScopedComInit com(COINIT_MULTITHREADED);
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory = CreateWorkerImagingFactory();
    // Without a factory, this worker exits and the other workers carry the load.
    if (!factory) return;
    for (;;) {
        std::wstring path;
        bool foreground = false;
        std::pair<uint64_t, uint64_t> stat{0, 0};
        {
            std::unique_lock lock(mutex_);
            // Wakes for stop, for any foreground request, or for background work when no scan is
            // running and fewer than backgroundLimit_ items are in flight; foreground is taken
            // first.
            wake_.wait(lock, [&] {
                return stop_ || !foreground_.empty() ||
                       (!scanRunning_ && !background_.empty() && backgroundInFlight_ < backgroundLimit_);
            });
            if (stop_) break;
            if (!foreground_.empty()) {
                path = std::move(foreground_.front());
                foreground_.pop_front();
                // Another worker may have handled this path since it was queued, so it is dropped
                // and the loop waits again.
                if (inProgress_.count(path) || ready_.count(path)) continue;
                inProgress_.insert(path);
                foreground = true;
            } else {
                path = std::move(background_.front());
                background_.pop_front();
                ++backgroundInFlight_;
            }
            auto known = fileStats_.find(path);
            // A path missing from fileStats_ uses size and write time 0, which give a different
            // key from the real one.
            if (known != fileStats_.end()) stat = known->second;
        }
        if (!foreground) {
            // Only the cache file matters; without a cache folder there is nothing to make.
            std::wstring cacheFile = ThumbCachePath(path, stat.first, stat.second, false);
            // Background work only creates missing cache files; the thumbnail itself is discarded.
            if (!cacheFile.empty() && !PathExists(cacheFile))
                seams_.generateThumb(factory.Get(), path, stat.first, stat.second);
            std::lock_guard lock(mutex_);
            --backgroundInFlight_;
            continue;
        }
        std::wstring cacheFile = ThumbCachePath(path, stat.first, stat.second, false);
        ImagePtr thumb;
        // The cache file is tried first; a missing or unreadable one falls back to generating,
        // which also writes the file.
        if (!cacheFile.empty()) thumb = seams_.loadThumb(factory.Get(), cacheFile);
        if (!thumb || !thumb->ok) thumb = seams_.generateThumb(factory.Get(), path, stat.first, stat.second);
        {
            std::lock_guard lock(mutex_);
            inProgress_.erase(path);
            // Even a failed thumb is stored, so the window gets an answer, and RequestThumbnails
            // does not queue that path again until it is taken.
            ready_[path] = std::move(thumb);
        }
        wake_.notify_all();
        PostToOwner(WM_LIBRARY_THUMB_READY);
    }
}
