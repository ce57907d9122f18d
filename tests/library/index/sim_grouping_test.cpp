/*
 * Tests similar-photo grouping with fingerprints made by hand. Look gives patterns that are either
 * identical or far apart, and Drifted moves a pattern by a set amount. Inputs turns Photo rows
 * into SimInput entries plus a feature vector with the same indexes. The cases cover the time gap,
 * how far back each photo looks, copies of one size, invalid fingerprints, the choice of keeper,
 * ordering, and absent fingerprints.
 */
#include "library/index/sim_grouping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int64_t kSecond = 10000000;  // FILETIME counts per second

// A valid fingerprint whose brightness pattern is picked by `look`: equal looks
// are identical, different looks are far apart.
sim::Feature Look(int look, float sharpness = 1.0f) {
    sim::Feature f;
    f.valid = true;
    // Modulo 251 keeps each value in 0..250, and each look uses its own odd multiplier and offset
    // to spread the pattern.
    for (size_t i = 0; i < f.gray.size(); ++i) f.gray[i] = uint8_t((i * (look * 2 + 1) * 37 + look * 71) % 251);
    // Each look also shifts the flat colour by one step.
    f.color.fill(uint8_t(80 + look));
    f.sharpness = sharpness;
    return f;
}

// Two halves of 0 and 100 with `moved` cells swapped between them: each step of
// 20 cells is a gray distance of about 0.29 from the last, alike at the plain
// thresholds, but two steps are too far even for the looser root test.
sim::Feature Drifted(int moved) {
    sim::Feature f;
    f.valid = true;
    // The first half stays 0 from value-initialisation; `moved` cells then swap, so Drifted(20)
    // differs from Drifted(0) in 40 cells.
    for (size_t i = 128; i < 256; ++i) f.gray[i] = 100;
    for (int i = 0; i < moved; ++i) {
        f.gray[i] = 100;
        f.gray[128 + i] = 0;
    }
    return f;
}

sim::Feature Invalid() { return {}; }

struct Photo {
    std::wstring path;
    double seconds;  // capture time
    uint64_t size;
    sim::Feature feature;
};

struct SimRun {
    std::vector<SimInput> inputs;
    std::vector<sim::Feature> features;
};

SimRun Inputs(const std::vector<Photo>& photos) {
    SimRun run;
    for (const Photo& p : photos) {
        // Seconds are scaled to FILETIME ticks for the capture time.
        run.inputs.push_back({p.path, p.size, 1, int64_t(p.seconds * kSecond)});
        run.features.push_back(p.feature);
    }
    return run;
}

std::vector<SimGroup> Group(const std::vector<Photo>& photos) {
    SimRun run = Inputs(photos);
    return GroupSimInputs(run.inputs, run.features);
}

// `count` copies of one look and one size, each taken a day after the last.
std::vector<Photo> SameSizeCopies(int count) {
    std::vector<Photo> photos;
    // The photos are a day apart, so only their shared size can link them.
    for (int i = 0; i < count; ++i) photos.push_back({L"c" + std::to_wstring(i), i * 86400.0, 777, Look(1)});
    return photos;
}

std::vector<std::wstring> Names(int count) {
    std::vector<std::wstring> names;
    for (int i = 0; i < count; ++i) names.push_back(L"c" + std::to_wstring(i));
    return names;
}

}  // namespace

TEST(SimGrouping, TimeSizeAndValidityDecideWhoGroups) {
    sim::Feature wide = Look(1);
    wide.aspect = 2.0f;
    struct Case {
        const char* name;
        std::vector<Photo> photos;
        std::vector<SimGroup> groups;
    };
    // Photos within 120 s inclusive link, and chains of links form one group even when it spans
    // 240 s. Each photo looks back at most four photos: f's fifth predecessor a is not compared,
    // but with b gone a is the fourth and joins. Photos of the same nonzero size group at any time
    // and any aspect, but only if they look nearly identical. Invalid fingerprints never join, and
    // every group's keeper here is index 0.
    const Case cases[] = {
        {"exactly the gap apart", {{L"a", 0, 1, Look(1)}, {L"b", 120, 2, Look(1)}}, {{{L"a", L"b"}, 0}}},
        {"half a second more", {{L"a", 0, 1, Look(1)}, {L"b", 120.5, 2, Look(1)}}, {}},
        {"different looks", {{L"a", 0, 1, Look(1)}, {L"b", 1, 2, Look(2)}}, {}},
        {"a burst chains across minutes",
         {{L"a", 0, 1, Look(1)},
          {L"b", 60, 2, Look(1)},
          {L"c", 120, 3, Look(1)},
          {L"d", 180, 4, Look(1)},
          {L"e", 240, 5, Look(1)}},
         {{{L"a", L"b", L"c", L"d", L"e"}, 0}}},
        {"the fifth predecessor is not compared",
         {{L"a", 0, 1, Look(1)},
          {L"b", 10, 2, Look(2)},
          {L"c", 20, 3, Look(3)},
          {L"d", 30, 4, Look(4)},
          {L"e", 40, 5, Look(5)},
          {L"f", 50, 6, Look(1)}},
         {}},
        {"the fourth predecessor is",
         {{L"a", 0, 1, Look(1)},
          {L"c", 20, 3, Look(3)},
          {L"d", 30, 4, Look(4)},
          {L"e", 40, 5, Look(5)},
          {L"f", 50, 6, Look(1)}},
         {{{L"a", L"f"}, 0}}},
        {"a gap stops the look back", {{L"a", 0, 1, Look(1)}, {L"b", 200, 2, Look(2)}, {L"c", 210, 3, Look(1)}}, {}},
        {"a copy at any time and any aspect", {{L"a", 0, 4096, Look(1)}, {L"b", 1e6, 4096, wide}}, {{{L"a", L"b"}, 0}}},
        {"another size far apart", {{L"a", 0, 4096, Look(1)}, {L"b", 1e6, 4097, Look(1)}}, {}},
        {"size 0 is no copy", {{L"a", 0, 0, Look(1)}, {L"b", 1e6, 0, Look(1)}}, {}},
        {"a copy must look nearly identical", {{L"a", 0, 4096, Look(1)}, {L"b", 1e6, 4096, Look(2)}}, {}},
        {"invalid beside valid", {{L"a", 0, 4096, Look(1)}, {L"b", 1, 4096, Invalid()}}, {}},
        {"two invalid copies", {{L"a", 0, 4096, Invalid()}, {L"b", 1, 4096, Invalid()}}, {}},
        {"one photo", {{L"a", 0, 1, Look(1)}}, {}},
        {"none", {}, {}},
        {"lone photos", {{L"a", 0, 1, Look(1)}, {L"b", 1, 2, Look(2)}, {L"c", 2, 3, Look(3)}}, {}},
        {"burst and copy in one set",
         {{L"a", 0, 1, Look(1)}, {L"b", 30, 2, Look(1)}, {L"x", 5000, 7, Look(2)}, {L"c", 1e6, 2, Look(1)}},
         {{{L"a", L"b", L"c"}, 0}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Group(c.photos), c.groups) << c.name;
}

TEST(SimGrouping, ASlowlyChangingSeriesSplitsAtTheFirstPhotoOfEachSet) {
    std::vector<Photo> photos;
    // Six photos 10 s apart with distinct sizes, each drifted 20 more cells than the last.
    for (int i = 0; i < 6; ++i) photos.push_back({L"p" + std::to_wstring(i), i * 10.0, uint64_t(i + 1), Drifted(i * 20)});
    SimRun run = Inputs(photos);
    ASSERT_TRUE(FeaturesAlike(run.features[1], run.features[0], SimParams{}, 1.0f));
    ASSERT_FALSE(FeaturesAlike(run.features[2], run.features[0], SimParams{}, SimParams{}.rootScale));
    const std::vector<SimGroup> want = {{{L"p0", L"p1"}, 0}, {{L"p2", L"p3"}, 0}, {{L"p4", L"p5"}, 0}};
    // p2 is compared with p0, the first photo of the open set, and is too far from it, so it
    // starts a new set; the same happens at p4.
    EXPECT_EQ(GroupSimInputs(run.inputs, run.features), want);
}

TEST(SimGrouping, LongRunsOfOneSizeAreNotCompared) {
    // A run of 49 same-size copies still groups, but a run of 50 is not compared at all.
    const std::vector<SimGroup> fortyNine = Group(SameSizeCopies(49));
    ASSERT_EQ(fortyNine.size(), 1u);
    EXPECT_EQ(fortyNine[0].paths, Names(49));
    EXPECT_TRUE(Group(SameSizeCopies(50)).empty());
}

TEST(SimGrouping, KeeperIsTheSharpestByMoreThanATenThousandth) {
    struct Case {
        std::vector<float> sharpness;
        int32_t keeper;
    };
    // Beating 10 by 0.0005 keeps the first photo, while beating it by 0.002 switches; in an exact
    // tie the earlier photo stays keeper.
    const Case cases[] = {
        {{10.0f, 10.0005f}, 0},
        {{10.0f, 10.002f}, 1},
        {{10.0f, 10.0f}, 0},
        {{3.0f, 9.0f, 9.0005f, 2.0f}, 1},
        {{0.0f, 0.0f}, 0},
    };
    for (const Case& c : cases) {
        std::vector<Photo> photos;
        for (size_t i = 0; i < c.sharpness.size(); ++i) {
            // The photos are one second apart with distinct sizes, so time alone groups them.
            photos.push_back({L"s" + std::to_wstring(i), double(i), i + 1, Look(1, c.sharpness[i])});
        }
        const std::vector<SimGroup> groups = Group(photos);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].keeper, c.keeper) << testing::PrintToString(c.sharpness);
    }
}

TEST(SimGrouping, CaptureOrderIsStableAndPathsStayAsGiven) {
    // b and A share a capture time and keep their input order. Late joins 40 s after A. first
    // leads because it is earliest, and paths keep their original case.
    const std::vector<Photo> photos = {
        {L"C:\\Late.JPG", 50, 1, Look(1)},
        {L"c:\\b.jpg", 10, 2, Look(1)},
        {L"C:\\A.jpg", 10, 3, Look(1)},
        {L"C:\\first.jpg", 5, 4, Look(1, 99.0f)},
        {L"C:\\other.jpg", 10, 5, Look(2)},
        {L"C:\\other2.jpg", 12, 6, Look(2)},
    };
    const std::vector<SimGroup> want = {
        {{L"C:\\first.jpg", L"c:\\b.jpg", L"C:\\A.jpg", L"C:\\Late.JPG"}, 0},
        {{L"C:\\other.jpg", L"C:\\other2.jpg"}, 0},
    };
    EXPECT_EQ(Group(photos), want);
}

TEST(SimGrouping, AbsentFingerprintsNeverJoin) {
    const sim::Feature a = Look(1);
    // Null fingerprints join nothing, even at the same time as each other.
    const std::vector<SimRecord> records = {
        {0, 10, &a}, {1, 10, nullptr}, {2, 10, &a}, {3, 20, nullptr}, {4, 20, nullptr}};
    const std::vector<std::vector<int32_t>> want = {{0, 2}};
    EXPECT_EQ(GroupSimilarPhotos(records, SimParams{}), want);
    // With a null first entry, PickKeeper still returns 0.
    EXPECT_EQ(PickKeeper({nullptr, &a}), 0);
}
