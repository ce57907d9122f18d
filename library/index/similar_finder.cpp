/*
 * Runs the similar-photo pipeline: inputs whose lower-cased path, size and last-write time match
 * the cache take its fingerprint, the rest are computed by up to four threads (the caller
 * included) claiming positions from a shared atomic counter, the cache is rewritten, and
 * GroupSimInputs forms the groups. SimilarFinder keeps one background worker: Start raises the
 * generation so a running worker sees itself cancelled, joins it and starts the next; a worker
 * stores its groups under the mutex and posts to the stored window.
 */
#include "library/index/similar_finder.h"

#include <wrl/client.h>

#include <algorithm>

#include "base/file_bytes.h"
#include "base/messages.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "base/worker_threads.h"
#include "library/index/date_taken.h"
#include "photo/data_dirs.h"
#include "photo/decode_pool.h"
#include "photo/folder_listing.h"
#include "photo/text_store.h"

namespace {

// Test seams; set before a run starts, read by its threads.
SimFingerprintFunction& FingerprintOverride() {
    static SimFingerprintFunction fingerprint;
    return fingerprint;
}
std::atomic<bool> threadsFail{false};

template <class Body>
bool StartFinderThread(std::thread& thread, Body&& body) {
    // With the failure seam set no thread starts: FindSimilarGroups then fingerprints on the
    // calling thread alone, and Start keeps no worker and no signature.
    return !threadsFail.load() && TryStartThread(thread, std::forward<Body>(body));
}

// What the fingerprint threads of one run share.
struct FeatureContext {
    // fetch_add hands each position of missing to exactly one thread, so every missing fingerprint
    // is computed once and threads write distinct slots of features.
    std::atomic<size_t> next{0};
    const std::vector<size_t>* missing = nullptr;
    const std::function<bool()>* cancelled = nullptr;
    std::vector<sim::Feature>* features = nullptr;
    const std::vector<SimInput>* inputs = nullptr;
    std::atomic<int32_t>* done = nullptr;
    const std::function<void()>* progress = nullptr;
};

void FeatureThreadMain(FeatureContext& context) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
    // A thread already in another apartment (RunSync's caller) stays as it was:
    // the failed call leaves nothing to undo.
    ScopedComInit com(COINIT_MULTITHREADED);
    // Each thread makes its own imaging factory; if that fails and no test seam is set, its photos
    // keep the default invalid fingerprint.
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory = CreateWorkerImagingFactory();
    const SimFingerprintFunction& fingerprint = FingerprintOverride();
    for (;;) {
        const size_t position = context.next.fetch_add(1);
        if (position >= context.missing->size()) break;
        if ((*context.cancelled)()) break;
        const size_t index = (*context.missing)[position];
        if (fingerprint) {
            (*context.features)[index] = fingerprint(factory.Get(), (*context.inputs)[index].path);
        } else if (factory) {
            (*context.features)[index] = ComputeFeatureFromFile(factory.Get(), (*context.inputs)[index].path);
        }
        // done also holds the cache hits, so the multiple-of-16 test uses the running total: 10
        // cached plus 6 computed posts at 16; only the thread whose increment lands on the
        // multiple calls progress.
        if (context.done && (context.done->fetch_add(1) + 1) % 16 == 0) (*context.progress)();
    }
}

}  // namespace

void SetSimFingerprintForTesting(SimFingerprintFunction fingerprint) { FingerprintOverride() = std::move(fingerprint); }
void SetSimThreadsFailForTesting(bool fail) { threadsFail = fail; }

int SimFingerprintThreadCount(unsigned hardwareThreads) {
    // Half the hardware threads, clamped to 1..4: 0 (unknown) or 1 gives 1, 6 gives 3, 16 gives 4.
    return std::min(4, std::max(1, static_cast<int>(hardwareThreads / 2)));
}

uint64_t SimInputSignature(const std::vector<SimInput>& inputs) {
    // Seeded with the count; the running value is multiplied before each input's size, times and
    // path hash are added, so the order of the inputs enters the result.
    uint64_t signature = inputs.size();
    for (const SimInput& input : inputs) {
        uint64_t h = 0xcbf29ce484222325ull;
        const auto* bytes = reinterpret_cast<const unsigned char*>(input.path.data());
        for (size_t i = 0; i < input.path.size() * sizeof(wchar_t); ++i) {
            h ^= bytes[i];
            h *= 0x100000001b3ull;
        }
        signature = (input.size * 31 + input.lastWrite * 7 + static_cast<uint64_t>(input.capture) + h) ^
                    (signature * 1000003ull);
    }
    return signature;
}

std::wstring SimilarCachePath() {
    const std::wstring folder = LocalDataDir();
    return folder.empty() ? std::wstring() : folder + L"\\similar.txt";
}

SimCache LoadSimilarCache(const std::wstring& path) {
    if (path.empty()) return {};
    std::string bytes;
    // What was read before a failing read still counts: the cache only saves work.
    ReadFileBytes(path, kNoFileSizeLimit, bytes, FileSharing::ReadWriteDelete);
    return ParseSimilarCacheText(bytes);
}

void SaveSimilarCache(const std::wstring& path, const std::vector<SimInput>& inputs,
                      const std::vector<sim::Feature>& features) {
    if (path.empty()) return;
    ReplaceFileContents(path, FormatSimilarCacheText(inputs, features));  // failures are silent
}

std::vector<SimGroup> FindSimilarGroups(const std::vector<SimInput>& inputs, const std::wstring& cachePath,
                                        std::vector<sim::Feature>& features, std::atomic<int32_t>* done,
                                        const std::function<bool()>& cancelled,
                                        const std::function<void()>& progress) {
    const SimCache cache = LoadSimilarCache(cachePath);
    features.assign(inputs.size(), sim::Feature{});
    std::vector<size_t> missing;
    for (size_t i = 0; i < inputs.size(); ++i) {
        auto it = cache.find(ToLowerPath(inputs[i].path));
        // Both size and last-write time must match; a changed file is fingerprinted again and its
        // new entry replaces the old one at the save.
        if (it != cache.end() && it->second.size == inputs[i].size && it->second.lastWrite == inputs[i].lastWrite) {
            features[i] = it->second.feature;
            if (done) ++*done;
        } else {
            missing.push_back(i);
        }
    }
    if (!missing.empty()) {
        FeatureContext context;
        context.missing = &missing;
        context.cancelled = &cancelled;
        context.features = &features;
        context.inputs = &inputs;
        context.done = done;
        context.progress = &progress;
        const int count = SimFingerprintThreadCount(std::thread::hardware_concurrency());
        std::vector<std::thread> threads;
        // Starts at 1 because the calling thread is the last worker: count 3 starts two threads,
        // then runs FeatureThreadMain here.
        for (int i = 1; i < count; ++i) {
            std::thread thread;
            // A thread that cannot start leaves its share to the others and this one.
            if (StartFinderThread(thread, [&context] { FeatureThreadMain(context); })) threads.push_back(std::move(thread));
        }
        FeatureThreadMain(context);
        for (std::thread& thread : threads) thread.join();
        // Returning before the save keeps partly computed fingerprints out of the cache.
        if (cancelled()) return {};
        // Saved only when something was computed; the file holds exactly this input list, so
        // entries for other photos are dropped.
        SaveSimilarCache(cachePath, inputs, features);
    }
    return GroupSimInputs(inputs, features);
}

std::vector<SimGroup> SimilarFinder::RunSync(const std::vector<SimInput>& inputs, const std::wstring& cachePath,
                                             std::vector<sim::Feature>* features) {
    std::vector<sim::Feature> local;
    std::vector<SimGroup> groups = FindSimilarGroups(inputs, cachePath, local, nullptr, [] { return false; }, [] {});
    if (features) *features = std::move(local);
    return groups;
}

void SimilarFinder::Start(HWND notify, std::vector<SimInput> inputs) {
    // After Stop, Start does nothing, so no worker can be started after the destructor's join.
    if (stop_) return;  // shut down: no run may finish any more
    const uint64_t signature = SimInputSignature(inputs);
    {
        std::lock_guard lock(mutex_);
        // A list equal to the last accepted one is not run again while a window is stored; the new
        // notify handle is then not taken either.
        if (hasSignature_ && signature == inputSignature_ && notify_) return;
        // The signature is stored only once a worker exists, so a start that could
        // not get one is retried by the next start with the same list.
        hasSignature_ = false;
        notify_ = notify;
        finished_ = false;
    }
    // Raising the generation before the join turns the old worker's cancelled() true, so the join
    // waits only for the photos its threads are decoding.
    const uint32_t generation = ++generation_;
    if (worker_.joinable()) worker_.join();
    done_ = 0;
    total_ = static_cast<int32_t>(inputs.size());
    if (StartFinderThread(worker_, [this, list = std::move(inputs), generation]() mutable {
            Worker(std::move(list), generation);
        })) {
        std::lock_guard lock(mutex_);
        inputSignature_ = signature;
        hasSignature_ = true;
    }
}

void SimilarFinder::Worker(std::vector<SimInput> inputs, uint32_t generation) {
    auto cancelled = [this, generation] { return stop_.load() || generation_.load() != generation; };
    std::vector<sim::Feature> features;
    std::vector<SimGroup> groups =
        FindSimilarGroups(inputs, SimilarCachePath(), features, &done_, cancelled, [this] { PostSimilarProgress(); });
    // A run found cancelled here stores and posts nothing, so a superseded worker does not replace
    // a newer run's groups.
    if (cancelled()) return;
    {
        std::lock_guard lock(mutex_);
        groups_ = std::move(groups);
        finished_ = true;
        ++resultVersion_;
    }
    PostSimilarProgress();
}

void SimilarFinder::PostSimilarProgress() {
    // The handle is copied under the lock and posted outside it, so PostMessageW never runs while
    // mutex_ is held.
    HWND notify;
    {
        std::lock_guard lock(mutex_);
        notify = notify_;
    }
    if (notify) PostMessageW(notify, WM_SIMILAR_PROGRESS, 0, 0);
}

std::vector<SimGroup> SimilarFinder::Groups() const {
    std::lock_guard lock(mutex_);
    return groups_;
}

bool SimilarFinder::IsDone() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

uint32_t SimilarFinder::ResultVersion() const {
    std::lock_guard lock(mutex_);
    return resultVersion_;
}

void SimilarFinder::Stop() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

SimilarFinder& TheSimilarFinder() {
    static SimilarFinder finder;
    return finder;
}

std::vector<SimInput> BuildSimInputsForFolder(const std::wstring& folder) {
    ScopedComInit com(COINIT_MULTITHREADED);  // a caller already in another apartment stays in it
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory = CreateWorkerImagingFactory();
    std::vector<SimInput> inputs;
    if (folder.empty()) return inputs;  // the listing would read the current folder
    for (const std::wstring& path : ListImagesInFolder(folder)) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) continue;
        SimInput input;
        input.path = path;
        // Both 64-bit values join their two 32-bit halves; lastWrite is a FILETIME count in 100 ns
        // units, which GroupSimInputs divides by 10^7 for seconds.
        input.size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        input.lastWrite = (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
        const int64_t taken = factory ? ReadPhotoDateTaken(factory.Get(), path) : 0;
        // A taken date of 0 counts as none, and the last-write time is used for ordering.
        input.capture = taken != 0 ? taken : static_cast<int64_t>(input.lastWrite);
        inputs.push_back(std::move(input));
    }
    std::stable_sort(inputs.begin(), inputs.end(),
                     [](const SimInput& a, const SimInput& b) { return a.capture < b.capture; });
    return inputs;
}
