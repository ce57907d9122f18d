/*
 * The pool's state without threads: caches keyed by list index, in-progress marks, a generation
 * counter and the choice of the next job. DecodePool calls each member under its mutex. Anything
 * that can make an index name another photo, or change what a decode should produce, bumps the
 * generation through Invalidate. Each ticket carries the generation it began under, and results
 * are stored only while it still matches. PickJob ranks the current photo's work first, then the
 * compare photo, then neighbours; TrimCaches bounds previews and thumbnails around the current
 * index.
 */
#include "photo/decode_pool_core.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>

namespace {

constexpr uint64_t kGiB = uint64_t(1) << 30;

// Moves each cached image to its path's index in the new list; images of paths
// that left the list or changed on disk are dropped.
std::map<int, ImagePtr> Rekey(const std::map<int, ImagePtr>& cache, const std::vector<std::wstring>& oldPaths,
                              const std::unordered_map<std::wstring, int>& newIndex,
                              const std::set<std::wstring>& changed) {
    std::map<int, ImagePtr> out;
    for (const auto& [oldIndex, image] : cache) {
        // Indices outside the old list name no path and are dropped.
        if (oldIndex < 0 || oldIndex >= static_cast<int>(oldPaths.size())) continue;
        const std::wstring& path = oldPaths[oldIndex];
        if (changed.count(path)) continue;
        auto found = newIndex.find(path);
        if (found == newIndex.end()) continue;
        // When the new list repeats a path, newIndex holds its last position, so the image follows
        // that entry.
        out[found->second] = image;
    }
    return out;
}

ImagePtr WithoutNeedsSharp(const ImagePtr& image) {
    // Copied rather than changed in place, because the cached Image may still be shared through
    // ImagePtrs handed to the window or to a thumbnail ticket.
    auto copy = std::make_shared<Image>(*image);
    copy->needsSharp = false;
    return copy;
}

}  // namespace

// Examples: 8 GiB gives 16 halves and 26 million pixels. Exactly 8.5 GiB is 17 halves with no
// remainder, still 26 million, and one byte more gives 50 million. Exactly 16.5 GiB gives 50
// million; 32 GiB has no limit. A total of 0 lands in the lowest tier.
uint64_t SharpPixelBudget(uint64_t totalPhysicalBytes) {
    // Compared in half-GiB steps so 8.5 and 16.5 GiB are exact.
    const uint64_t halves = totalPhysicalBytes / (kGiB / 2);
    const uint64_t remainder = totalPhysicalBytes % (kGiB / 2);
    // At most limitHalves half-GiB: fewer whole halves, or exactly that many with nothing left
    // over.
    auto atMost = [&](uint64_t limitHalves) { return halves < limitHalves || (halves == limitHalves && remainder == 0); };
    if (atMost(17)) return 26'000'000;
    if (atMost(33)) return 50'000'000;
    return std::numeric_limits<uint64_t>::max();
}

DecodedKind DecodedMessageKind(JobKind kind) {
    switch (kind) {
    case JobKind::Full: return DecodedKind::Full;
    case JobKind::Compare: return DecodedKind::Compare;
    // Preview and Sharp jobs both fill the previews cache, so both are reported as previews.
    default: return DecodedKind::Preview;
    }
}

// A new generation makes every running ticket stale. Clearing the in-progress sets lets PickJob
// restart those jobs at once for the new state. fullInProgress, compareInProgress and runningJobs
// stay set, so a stale full or compare decode still blocks a second one until it finishes.
void DecodePoolCore::Invalidate() {
    ++generation;
    passedOver.clear();
    previewsInProgress.clear();
    sharpsInProgress.clear();
    thumbsInProgress.clear();
}

void DecodePoolCore::ClearCompareSlot() {
    compareIndex = -1;
    compareImage.reset();
    compareRequested = false;
}

// A wholly new list: the generation moves on and every cached image and request is dropped.
void DecodePoolCore::SetList(const std::vector<std::wstring>& newPaths, int newCurrent) {
    paths = newPaths;
    Invalidate();
    ClearCompareSlot();
    previews.clear();
    thumbs.clear();
    fullImage.reset();
    fullIndex = -1;
    fullRequested = -1;
    current = newCurrent;
}

void DecodePoolCore::UpdateList(const std::vector<std::wstring>& newPaths, int newCurrent,
                                const std::set<std::wstring>& changed) {
    std::unordered_map<std::wstring, int> newIndex;
    for (int i = 0; i < static_cast<int>(newPaths.size()); ++i) newIndex[newPaths[i]] = i;  // later wins

    previews = Rekey(previews, paths, newIndex, changed);
    thumbs = Rekey(thumbs, paths, newIndex, changed);

    // Maps an old index to its path's new index; -1 when out of range, empty, changed on disk or
    // no longer listed.
    auto survivorIndex = [&](int oldIndex) -> int {
        if (!InList(oldIndex)) return -1;
        const std::wstring& path = paths[oldIndex];
        if (path.empty() || changed.count(path)) return -1;
        auto found = newIndex.find(path);
        return found == newIndex.end() ? -1 : found->second;
    };

    // A compare index that names no photo of the old list cannot be carried over
    // either: left alone it would point at an arbitrary photo of the new list.
    if (compareIndex >= 0) {
        const int moved = survivorIndex(compareIndex);
        if (moved < 0) ClearCompareSlot();
        else compareIndex = moved;
    }

    // Computed before paths is replaced, because survivorIndex reads the old list.
    const int fullMoved = survivorIndex(fullIndex);
    paths = newPaths;
    current = newCurrent;
    // Full serves only the current photo, so the full image is kept only if its photo survived and
    // is the new current one.
    if (fullImage && fullMoved >= 0 && fullMoved == current) {
        fullIndex = fullMoved;
    } else {
        fullImage.reset();
        fullIndex = -1;
    }
    // A pending full request is not carried over; the caller must ask again.
    fullRequested = -1;

    // Invalidated after rekeying: kept images stay, but jobs started on old indices are discarded
    // when they finish.
    Invalidate();
    // Drops rekeyed previews and thumbnails that now lie outside the new current index's range.
    TrimCaches();
}

// passedOver records photos stepped past without a preview, so neighbour prefetch does not go back
// for them. Example going from 10 to 14: indices 10..13 within the window that lack a preview are
// marked. Going back from 14 to 10 marks 11..14, again clipped to the window.
void DecodePoolCore::SetCurrent(int index) {
    if (current >= 0 && index >= 0 && index != current) {
        const bool forward = index > current;
        // Marks ahead of the new index in the direction of travel are lifted; those photos are
        // upcoming neighbours again.
        std::erase_if(passedOver, [&](int i) { return forward ? i > index : i < index; });
        const int from = forward ? current : index + 1;
        const int to = forward ? index : current + 1;
        for (int i = std::max(from, index - kPreviewWindowBefore); i < std::min(to, index + kPreviewWindowAfter + 1); ++i)
            if (!previews.count(i)) passedOver.insert(i);
    }
    // The current photo is never left marked; PickJob serves it regardless.
    passedOver.erase(index);
    current = index;
    TrimCaches();
}

void DecodePoolCore::SetCompare(int index) {
    // Re-selecting the same photo keeps its compare image and any pending request.
    if (index == compareIndex) return;
    ClearCompareSlot();
    compareIndex = index;
    TrimCaches();
}

void DecodePoolCore::RequestCompare() {
    if (compareIndex < 0 || compareImage) return;
    compareRequested = true;
}

void DecodePoolCore::RequestFull(int index) {
    // Only the current photo can be requested, and one already held in full needs nothing.
    if (index != current || fullIndex == index) return;
    fullRequested = index;
}

void DecodePoolCore::SetTargetSize(uint32_t width, uint32_t height) {
    // A zero side would mean "fit nothing": screen-size decodes at full size.
    if (width == 0 || height == 0) return;
    if (width == targetWidth && height == targetHeight) return;
    Invalidate();
    targetWidth = width;
    targetHeight = height;
    // Only previews depend on the box; thumbnails and the full and compare images are kept.
    previews.clear();
}

void DecodePoolCore::SetThumbSize(uint32_t size) {
    if (size == 0 || size == thumbSize) return;
    thumbSize = size;
    thumbs.clear();
    Invalidate();
}

void DecodePoolCore::SetMaxDimension(uint32_t size) {
    if (size == 0) return;
    // No invalidation: FinishJob compares each ticket's maxDimension and leaves full and compare
    // decodes of another limit unstored.
    maxDimension = size;
}

// List, current index and compare index stay; every image is freed and each kind is decoded again
// as PickJob finds it missing or re-requested.
void DecodePoolCore::DropDecoded() {
    Invalidate();
    previews.clear();
    thumbs.clear();
    fullImage.reset();
    fullIndex = -1;
    fullRequested = -1;
    compareImage.reset();
    compareRequested = false;
}

void DecodePoolCore::HoldPrefetch() { prefetchHeld = true; }

void DecodePoolCore::ReleasePrefetch() { prefetchHeld = false; }

ImagePtr DecodePoolCore::Preview(int index) const {
    auto found = previews.find(index);
    return found == previews.end() ? nullptr : found->second;
}

ImagePtr DecodePoolCore::Full(int index) const { return fullIndex == index ? fullImage : nullptr; }

ImagePtr DecodePoolCore::Thumb(int index) const {
    auto found = thumbs.find(index);
    return found == thumbs.end() ? nullptr : found->second;
}

bool DecodePoolCore::InList(int index) const { return index >= 0 && index < static_cast<int>(paths.size()); }

// The compare photo always counts as inside the window, so its preview survives trimming.
bool DecodePoolCore::InPreviewWindow(int index) const {
    if (index >= 0 && index == compareIndex) return true;
    return index >= current - kPreviewWindowBefore && index <= current + kPreviewWindowAfter;
}

bool DecodePoolCore::NeedsPreview(int index) const {
    return InList(index) && !previews.count(index) && !previewsInProgress.count(index);
}

// A sharp decode is wanted only for a cached provisional preview whose full frame fits the budget.
// Example: 6000x4000 = 24 million pixels fits a 26 million budget, while 8000x6000 does not.
bool DecodePoolCore::SharpFitsBudget(int index, uint64_t budget) const {
    if (!InList(index) || sharpsInProgress.count(index)) return false;
    ImagePtr cached = Preview(index);
    if (!cached || !cached->needsSharp) return false;
    return uint64_t(cached->fullWidth) * uint64_t(cached->fullHeight) <= budget;
}

std::optional<DecodeJob> DecodePoolCore::PickJob(uint64_t budget) const {
    // Priority order: current preview, current sharp, current full, compare preview and sharp, the
    // compare image, and then neighbours.
    if (current < 0 || paths.empty()) return std::nullopt;
    if (NeedsPreview(current)) return DecodeJob{current, JobKind::Preview};
    if (SharpFitsBudget(current, budget)) return DecodeJob{current, JobKind::Sharp};
    if (fullRequested == current && fullIndex != current && !fullInProgress) return DecodeJob{current, JobKind::Full};
    if (compareIndex >= 0 && compareIndex != current) {
        if (NeedsPreview(compareIndex)) return DecodeJob{compareIndex, JobKind::Preview};
        if (SharpFitsBudget(compareIndex, budget)) return DecodeJob{compareIndex, JobKind::Sharp};
    }
    if (compareIndex >= 0 && InList(compareIndex) && compareRequested && !compareImage && !compareInProgress)
        return DecodeJob{compareIndex, JobKind::Compare};
    // With 5 workers, neighbour jobs stop once 4 jobs run, leaving one worker for the current or
    // compare photo. A single worker is never held back.
    if (prefetchHeld || (workers > 1 && runningJobs >= workers - 1)) return std::nullopt;
    // Every neighbour preview comes before any neighbour sharp decode; NeedsPreview and
    // SharpFitsBudget reject offsets outside the list.
    for (int offset : kNeighbourOffsets)
        if (NeedsPreview(current + offset) && !passedOver.count(current + offset))
            return DecodeJob{current + offset, JobKind::Preview};
    for (int offset : kNeighbourOffsets)
        if (SharpFitsBudget(current + offset, budget) && !passedOver.count(current + offset))
            return DecodeJob{current + offset, JobKind::Sharp};
    return std::nullopt;
}

// The full image and a full request survive only for the current index; a preview outside the
// window, a stale passed-over mark or a thumbnail farther than kThumbKeepDistance is dropped.
void DecodePoolCore::TrimCaches() {
    std::erase_if(passedOver, [&](int index) { return !InPreviewWindow(index); });
    for (auto it = previews.begin(); it != previews.end();) {
        if (InPreviewWindow(it->first)) ++it;
        else it = previews.erase(it);
    }
    if (fullIndex != current) {
        fullImage.reset();
        fullIndex = -1;
    }
    if (fullRequested != current) fullRequested = -1;
    for (auto it = thumbs.begin(); it != thumbs.end();) {
        // The differences are taken in 64 bits so that subtracting two ints cannot overflow.
        if (int64_t(it->first) - current > kThumbKeepDistance || int64_t(current) - it->first > kThumbKeepDistance)
            it = thumbs.erase(it);
        else
            ++it;
    }
}

DecodeTicket DecodePoolCore::BeginJob(const DecodeJob& job) {
    DecodeTicket ticket;
    ticket.job = job;
    ticket.path = InList(job.index) ? paths[job.index] : std::wstring();
    ticket.generation = generation;
    ticket.maxDimension = maxDimension;
    // Counts every begun job, including full and compare ones; FinishJob decrements it whether or
    // not the result is stored.
    ++runningJobs;
    switch (job.kind) {
    case JobKind::Preview:
    case JobKind::Sharp:
        ticket.boxWidth = targetWidth;
        ticket.boxHeight = targetHeight;
        ticket.mode = job.kind == JobKind::Preview ? DecodeMode::Preview : DecodeMode::Sharp;
        (job.kind == JobKind::Preview ? previewsInProgress : sharpsInProgress).insert(job.index);
        break;
    case JobKind::Full:
    case JobKind::Compare:
        // Full and compare decodes use a square box of maxDimension with fullRequest set, so
        // PlanDecode lowers it to the memory at hand.
        ticket.boxWidth = ticket.boxHeight = maxDimension;
        ticket.fullRequest = true;
        ticket.mode = DecodeMode::Full;
        (job.kind == JobKind::Full ? fullInProgress : compareInProgress) = true;
        break;
    }
    return ticket;
}

void DecodePoolCore::FinishJob(const DecodeTicket& ticket, ImagePtr result) {
    const int index = ticket.job.index;
    // A result of an earlier list, box or colour setting is never stored: its
    // index may name another photo now, or its pixels are of the old kind.
    const bool fresh = ticket.generation == generation && result;
    if (runningJobs > 0) --runningJobs;
    switch (ticket.job.kind) {
    case JobKind::Compare:
        compareInProgress = false;
        // Decoded for a larger box than the device now takes: leave it requested.
        if (fresh && compareIndex == index && ticket.maxDimension == maxDimension) {
            compareImage = std::move(result);
            compareRequested = false;
        }
        break;
    case JobKind::Full:
        fullInProgress = false;
        if (fresh && current == index && ticket.maxDimension == maxDimension) {
            fullImage = std::move(result);
            fullIndex = index;
            fullRequested = -1;
        }
        break;
    case JobKind::Sharp:
        // A stale ticket's in-progress mark was already cleared by Invalidate and may now belong
        // to a newer job, so nothing is touched.
        if (!fresh) break;
        sharpsInProgress.erase(index);
        // A sharp result for a photo scrolled out of the window is discarded.
        if (!InPreviewWindow(index)) break;
        if (result->ok) {
            // A sharp result never asks for another sharp decode.
            previews[index] = result->needsSharp ? WithoutNeedsSharp(result) : std::move(result);
        } else if (ImagePtr cached = Preview(index)) {
            // Keep the provisional image on screen and stop asking for a sharp one.
            previews[index] = WithoutNeedsSharp(cached);
        }
        break;
    case JobKind::Preview:
        if (!fresh) break;
        previewsInProgress.erase(index);
        // Failed decodes are cached too, so a broken file is not decoded again and again.
        if (InPreviewWindow(index)) previews[index] = std::move(result);
        break;
    }
}

bool DecodePoolCore::DecodersIdle(uint64_t budget) const {
    // Idle means nothing runs, nothing is marked in progress, and PickJob has nothing to start
    // under this budget.
    return runningJobs == 0 && previewsInProgress.empty() && sharpsInProgress.empty() && !fullInProgress && !compareInProgress &&
           !PickJob(budget).has_value();
}

std::optional<int> DecodePoolCore::PickThumb(uint64_t budget) const {
    // Thumbnails wait while prefetch is held and while decoders have any work.
    if (current < 0 || paths.empty() || prefetchHeld || !DecodersIdle(budget)) return std::nullopt;
    auto candidate = [&](int index) {
        return InList(index) && !thumbs.count(index) && !thumbsInProgress.count(index);
    };
    if (candidate(current)) return current;
    // Searches outward, alternating ahead and behind: for current 10 the order is 10, 11, 9, 12,
    // 8, and so on.
    for (int distance = 1; distance <= kThumbSearchDistance; ++distance) {
        if (candidate(current + distance)) return current + distance;
        if (candidate(current - distance)) return current - distance;
    }
    return std::nullopt;
}

ThumbTicket DecodePoolCore::BeginThumb(int index) {
    ThumbTicket ticket;
    ticket.index = index;
    ticket.path = InList(index) ? paths[index] : std::wstring();
    ticket.generation = generation;
    ticket.thumbSize = thumbSize;
    // The screen-size image first: shrinking it is cheaper than a full-resolution one.
    auto usable = [](const ImagePtr& image) { return image && image->ok && image->width && image->height; };
    if (ImagePtr preview = Preview(index); usable(preview)) ticket.decoded = preview;
    else if (ImagePtr full = Full(index); usable(full)) ticket.decoded = full;
    thumbsInProgress.insert(index);
    return ticket;
}

void DecodePoolCore::FinishThumb(const ThumbTicket& ticket, ImagePtr result) {
    // A stale ticket leaves thumbsInProgress alone, since Invalidate already cleared it.
    if (ticket.generation != generation || !result) return;
    thumbsInProgress.erase(ticket.index);
    const int64_t distance = int64_t(ticket.index) - current;
    // Kept only within kThumbKeepDistance of the current index as it stands when the thumbnail
    // finishes.
    if (distance <= kThumbKeepDistance && distance >= -kThumbKeepDistance) thumbs[ticket.index] = std::move(result);
}
