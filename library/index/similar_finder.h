// The similar-photo finder: fingerprints the photos it is given (cached in
// similar.txt in the local data folder), groups bursts and near-duplicates and
// picks a keeper, in the background with progress messages and cancellation.
// The same pipeline runs synchronously for the test switches.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "library/index/sim_feature.h"
#include "library/index/sim_feature_file.h"
#include "library/index/sim_grouping.h"
#include "library/index/similar_file.h"

class SimilarFinder {
public:
    SimilarFinder() = default;
    ~SimilarFinder() { Stop(); }
    SimilarFinder(const SimilarFinder&) = delete;
    SimilarFinder& operator=(const SimilarFinder&) = delete;

    // Starts a background run over the inputs unless they are the list of the last
    // accepted start (same paths, sizes, times and order); a run still going is
    // cancelled first. WM_SIMILAR_PROGRESS goes to notify while it runs and once
    // when its groups are stored.
    void Start(HWND notify, std::vector<SimInput> inputs);
    // The groups of the last run that finished.
    std::vector<SimGroup> Groups() const;
    // Photos of the current run that have a fingerprint, and all its photos.
    std::pair<int32_t, int32_t> Progress() const { return {done_.load(), total_.load()}; }
    // The current run has stored its groups.
    bool IsDone() const;
    // Raised each time a run stores its groups.
    uint32_t ResultVersion() const;
    // Sets the stop flag for good and joins the worker; safe when it never ran.
    void Stop();

    // The whole pipeline on the calling thread with the given cache file (empty:
    // none); the fingerprints, one per input in input order, go to features when
    // it is given.
    static std::vector<SimGroup> RunSync(const std::vector<SimInput>& inputs, const std::wstring& cachePath,
                                         std::vector<sim::Feature>* features = nullptr);

private:
    friend struct SimilarFinderProbe;
    void Worker(std::vector<SimInput> inputs, uint32_t generation);
    void PostSimilarProgress();

    mutable std::mutex mutex_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<uint32_t> generation_{0};
    std::atomic<int32_t> done_{0};
    std::atomic<int32_t> total_{0};
    bool finished_ = false;
    uint32_t resultVersion_ = 0;
    bool hasSignature_ = false;  // false until a worker ran for the stored signature
    uint64_t inputSignature_ = 0;
    HWND notify_ = nullptr;
    std::vector<SimGroup> groups_;
};

SimilarFinder& TheSimilarFinder();

// Signature of an input list: equal lists (paths, sizes, times, order) give equal values.
uint64_t SimInputSignature(const std::vector<SimInput>& inputs);
// Fingerprint threads for this many hardware threads (0 when unknown): half, 1 to 4.
int SimFingerprintThreadCount(unsigned hardwareThreads);

// The fingerprint stage and then the grouping. done (may be null) counts photos
// with a fingerprint; progress is called whenever a computed fingerprint brings it
// to a multiple of 16. When cancelled during fingerprinting: no groups, no cache write.
std::vector<SimGroup> FindSimilarGroups(const std::vector<SimInput>& inputs, const std::wstring& cachePath,
                                        std::vector<sim::Feature>& features, std::atomic<int32_t>* done,
                                        const std::function<bool()>& cancelled, const std::function<void()>& progress);

// The cache file: an empty path or an unreadable file give an empty map.
SimCache LoadSimilarCache(const std::wstring& path);
// Writes path + ".tmp" and moves it over path; failures are silent, an empty path does nothing.
void SaveSimilarCache(const std::wstring& path, const std::vector<SimInput>& inputs,
                      const std::vector<sim::Feature>& features);
// LocalDataDir() + "\similar.txt"; empty without a local data folder, so a
// cache never lands in a drive root.
std::wstring SimilarCachePath();
// The folder's supported images with sizes, times and capture times, in capture order.
std::vector<SimInput> BuildSimInputsForFolder(const std::wstring& folder);

// Test seams: the fingerprint of one file (null: the real decoder), and threads
// that refuse to start, as on a machine out of resources.
using SimFingerprintFunction = std::function<sim::Feature(IWICImagingFactory*, const std::wstring&)>;
void SetSimFingerprintForTesting(SimFingerprintFunction fingerprint);
void SetSimThreadsFailForTesting(bool fail);

int RunSimilarSelfTest(const std::wstring& reportPath);
// The same with the temporary folder given (ending in a backslash): an empty
// one ends the run with 2 before anything is created.
int RunSimilarSelfTestIn(const std::wstring& reportPath, const std::wstring& tempFolder);
int DumpSimilarGroups(const std::wstring& folder, const std::wstring& outputFile);
