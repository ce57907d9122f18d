// Grouping photos by their look fingerprints: bursts (alike and taken within a
// short gap) and duplicates (identical file size, nearly identical content),
// joined in one set structure, each group with its sharpest member as keeper.
// Pure computation, plain C++.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/index/sim_feature.h"

// One photo given to the similar finder.
struct SimInput {
    std::wstring path;
    uint64_t size = 0;  // bytes
    uint64_t lastWrite = 0;  // FILETIME count
    int64_t capture = 0;  // FILETIME count; the last-write time when no capture time is known
};

// One group of near-identical photos.
struct SimGroup {
    std::vector<std::wstring> paths;  // as the inputs hold them, in capture order
    int32_t keeper = 0;  // index into paths of the sharpest member

    friend bool operator==(const SimGroup&, const SimGroup&) = default;
};

// One photo as the grouping sees it, in capture order.
struct SimRecord {
    double time = 0;  // capture time in seconds
    uint64_t size = 0;
    const sim::Feature* feature = nullptr;  // may be absent
};

// Groups of record indices, each in ascending order, the groups ordered by their
// first member; lone photos are left out.
std::vector<std::vector<int32_t>> GroupSimilarPhotos(const std::vector<SimRecord>& records, const SimParams& p);

// The grouping stage of a finder run, once every input has its fingerprint
// (features[i] belongs to inputs[i]): capture order (ties keep input order), the
// groups, and the keeper of each.
std::vector<SimGroup> GroupSimInputs(const std::vector<SimInput>& inputs, const std::vector<sim::Feature>& features);

// Index of the sharpest of the features, in order: a later one must beat the
// current keeper by more than 0.01 %, so the earlier photo wins near-ties.
// Absent features are never chosen unless the first is absent.
int32_t PickKeeper(const std::vector<const sim::Feature*>& members);
