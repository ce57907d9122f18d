#include "library/index/sim_grouping.h"

#include <algorithm>
#include <numeric>

namespace {

// Union-find whose root is always the smallest index of its set, that is, the
// earliest photo, which the time pass compares newcomers with.
class EarliestSets {
public:
    explicit EarliestSets(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }

    int32_t Find(int32_t x) {
        while (parent_[x] != x) {
            parent_[x] = parent_[parent_[x]];
            x = parent_[x];
        }
        return x;
    }

    void Union(int32_t a, int32_t b) {
        const int32_t ra = Find(a), rb = Find(b);
        if (ra != rb) parent_[std::max(ra, rb)] = std::min(ra, rb);
    }

private:
    std::vector<int32_t> parent_;
};

bool Usable(const SimRecord& r) { return r.feature && r.feature->valid; }

// A run of equal sizes this long is most likely not copies of one photo (blank
// frames, a camera writing fixed-size files); comparing it pairwise would cost
// quadratic time for nothing.
constexpr size_t kMaxSameSizeRun = 49;

}  // namespace

std::vector<std::vector<int32_t>> GroupSimilarPhotos(const std::vector<SimRecord>& records, const SimParams& p) {
    const int32_t n = static_cast<int32_t>(records.size());
    EarliestSets sets(records.size());

    // Time pass: each photo joins through its nearest earlier match, and only
    // when it also loosely resembles the first photo of that set, so that a
    // slowly changing series does not chain into one group.
    for (int32_t i = 0; i < n; ++i) {
        if (!Usable(records[i])) continue;
        const sim::Feature& fi = *records[i].feature;
        for (int32_t j = i - 1; j >= std::max(0, i - p.lookBack); --j) {
            if (records[i].time - records[j].time > p.maxGap) break;
            if (!records[j].feature || !FeaturesAlike(fi, *records[j].feature, p, 1.0f)) continue;
            const int32_t r = sets.Find(j);
            if (!records[r].feature || !FeaturesAlike(fi, *records[r].feature, p, p.rootScale)) continue;
            sets.Union(i, j);
            break;
        }
    }

    // Same-size pass: copies of one file, whenever they were taken.
    std::vector<int32_t> bySize(records.size());
    std::iota(bySize.begin(), bySize.end(), 0);
    std::sort(bySize.begin(), bySize.end(),
              [&](int32_t a, int32_t b) { return records[a].size < records[b].size; });
    for (size_t start = 0; start < bySize.size();) {
        size_t end = start + 1;
        while (end < bySize.size() && records[bySize[end]].size == records[bySize[start]].size) ++end;
        const size_t run = end - start;
        if (records[bySize[start]].size != 0 && run >= 2 && run <= kMaxSameSizeRun) {
            for (size_t a = start; a < end; ++a) {
                const SimRecord& x = records[bySize[a]];
                if (!Usable(x)) continue;
                for (size_t b = a + 1; b < end; ++b) {
                    const SimRecord& y = records[bySize[b]];
                    if (!Usable(y)) continue;
                    if (GrayDistance(*x.feature, *y.feature) <= p.duplicateGray &&
                        ColorDistance(*x.feature, *y.feature) <= p.duplicateColor) {
                        sets.Union(bySize[a], bySize[b]);
                    }
                }
            }
        }
        start = end;
    }

    std::vector<std::vector<int32_t>> groups;
    std::vector<int32_t> groupOfRoot(records.size(), -1);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t r = sets.Find(i);
        if (groupOfRoot[r] < 0) {
            groupOfRoot[r] = static_cast<int32_t>(groups.size());
            groups.emplace_back();
        }
        groups[groupOfRoot[r]].push_back(i);
    }
    std::erase_if(groups, [](const std::vector<int32_t>& g) { return g.size() < 2; });
    return groups;
}

int32_t PickKeeper(const std::vector<const sim::Feature*>& members) {
    int32_t keeper = 0;
    for (int32_t m = 1; m < static_cast<int32_t>(members.size()); ++m) {
        if (members[m] && members[keeper] && members[m]->sharpness > members[keeper]->sharpness * 1.0001f) {
            keeper = m;
        }
    }
    return keeper;
}

std::vector<SimGroup> GroupSimInputs(const std::vector<SimInput>& inputs, const std::vector<sim::Feature>& features) {
    std::vector<int32_t> order(inputs.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return inputs[a].capture < inputs[b].capture; });

    std::vector<SimRecord> records;
    records.reserve(order.size());
    for (int32_t index : order) {
        const sim::Feature* feature = size_t(index) < features.size() ? &features[index] : nullptr;
        records.push_back({double(inputs[index].capture) / 10000000.0, inputs[index].size, feature});
    }

    std::vector<SimGroup> result;
    for (const std::vector<int32_t>& members : GroupSimilarPhotos(records, SimParams{})) {
        SimGroup group;
        std::vector<const sim::Feature*> memberFeatures;
        for (int32_t m : members) {
            group.paths.push_back(inputs[order[m]].path);
            memberFeatures.push_back(records[m].feature);
        }
        group.keeper = PickKeeper(memberFeatures);
        result.push_back(std::move(group));
    }
    return result;
}
