// The decode pool's bookkeeping without threads or WIC: the list, the caches,
// the full-resolution and compare slots, which job is most urgent, what a
// finished job may store and what the caches keep around the current photo.
// The pool holds one of these under its mutex; tests drive it directly.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/messages.h"
#include "photo/decode_image.h"
#include "photo/image.h"

// Kinds of decode job, in the value order the window message carries.
enum class JobKind { Preview = 0, Sharp = 1, Full = 2, Compare = 3 };

struct DecodeJob {
    int index = -1;
    JobKind kind = JobKind::Preview;
    bool operator==(const DecodeJob&) const = default;
};

// Everything a worker needs to run a job with the lock released.
struct DecodeTicket {
    DecodeJob job;
    std::wstring path;
    uint32_t generation = 0;
    uint32_t boxWidth = 0;
    uint32_t boxHeight = 0;
    bool fullRequest = false;
    DecodeMode mode = DecodeMode::Preview;
    uint32_t maxDimension = 0;  // the box side a full or compare decode was made for
};

struct ThumbTicket {
    int index = -1;
    std::wstring path;
    uint32_t generation = 0;
    uint32_t thumbSize = 0;
    // The photo's decoded screen-size image when the pool holds one: the strip
    // thumbnail is shrunk from it instead of opening the file again.
    ImagePtr decoded;
};

// Neighbours of the current photo in prefetch order.
inline constexpr int kNeighbourOffsets[5] = {+1, -1, +2, +3, -2};
// Preview cache window around the current photo (both ends included).
inline constexpr int kPreviewWindowBefore = 2;
inline constexpr int kPreviewWindowAfter = 3;
// Strip thumbnails are kept this far from the current photo and searched half as far.
inline constexpr int kThumbKeepDistance = 40;
inline constexpr int kThumbSearchDistance = 25;

// Largest full width × height a sharp decode may have on a machine with this
// much physical memory: 26 Mpx up to 8.5 GiB, 50 Mpx up to 16.5 GiB, else no limit.
uint64_t SharpPixelBudget(uint64_t totalPhysicalBytes);

// What WM_DECODED announces for a finished job: a preview and a sharp decode both
// land in the preview cache.
DecodedKind DecodedMessageKind(JobKind kind);

struct DecodePoolCore {
    int compareIndex = -1;
    bool compareRequested = false;
    bool compareInProgress = false;
    ImagePtr compareImage;
    std::map<int, ImagePtr> thumbs;
    std::set<int> thumbsInProgress;
    uint32_t thumbSize = 128;
    uint32_t targetWidth = 1920;
    uint32_t targetHeight = 1080;
    uint32_t maxDimension = 16384;
    std::vector<std::wstring> paths;
    uint32_t generation = 0;
    int current = -1;
    int fullRequested = -1;
    std::map<int, ImagePtr> previews;
    std::set<int> previewsInProgress;
    std::set<int> sharpsInProgress;
    ImagePtr fullImage;
    int fullIndex = -1;
    bool fullInProgress = false;
    // Decode workers that took up work, and jobs between BeginJob and FinishJob
    // (also those a new generation made stale).
    int workers = 0;
    int runningJobs = 0;
    // Until the current photo's first image is on screen, neither neighbours nor
    // strip thumbnails are decoded: they would share the processor with it.
    bool prefetchHeld = false;
    // Photos the user moved on from (or skipped) before they had an image: not
    // prefetched as neighbours, for the user went on without waiting for them.
    // A change of direction makes the photos ahead wanted again.
    std::set<int> passedOver;

    // The public operations of the pool (see decode_pool.h).
    void SetList(const std::vector<std::wstring>& newPaths, int newCurrent);
    void UpdateList(const std::vector<std::wstring>& newPaths, int newCurrent,
                    const std::set<std::wstring>& changed);
    void SetCurrent(int index);
    void SetCompare(int index);
    void RequestCompare();
    void RequestFull(int index);
    void SetTargetSize(uint32_t width, uint32_t height);
    void SetThumbSize(uint32_t size);
    void SetMaxDimension(uint32_t size);
    void DropDecoded();
    void HoldPrefetch();
    void ReleasePrefetch();
    ImagePtr Preview(int index) const;
    ImagePtr Full(int index) const;
    ImagePtr Thumb(int index) const;

    bool InList(int index) const;
    bool InPreviewWindow(int index) const;
    bool NeedsPreview(int index) const;
    bool SharpFitsBudget(int index, uint64_t budget) const;
    // With more than one worker, neighbour jobs never occupy the last free one:
    // a job is not interrupted once begun, so the current photo, when the user
    // moves on, starts at once instead of waiting behind prefetch work. (The
    // pool starts that worker beside the ones the machine's size asks for.)
    std::optional<DecodeJob> PickJob(uint64_t budget) const;
    void TrimCaches();
    void ClearCompareSlot();

    // A decode worker's two locked steps around its unlocked decode.
    DecodeTicket BeginJob(const DecodeJob& job);
    void FinishJob(const DecodeTicket& ticket, ImagePtr result);

    // The strip-thumbnail thread's: it looks for work only while no decode job runs or waits.
    bool DecodersIdle(uint64_t budget) const;
    std::optional<int> PickThumb(uint64_t budget) const;
    ThumbTicket BeginThumb(int index);
    void FinishThumb(const ThumbTicket& ticket, ImagePtr result);

private:
    void Invalidate();  // new generation: running jobs' results will not be stored
};
