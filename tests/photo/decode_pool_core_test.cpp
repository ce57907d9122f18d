/*
 * Unit tests for DecodePoolCore, driven directly on one thread with no real decoding. Each test
 * builds a list of fake paths and may fill the previews, thumbs, full and compare slots by hand.
 * It then checks which job PickJob or PickThumb hands out, what BeginJob's ticket carries, and
 * what FinishJob stores. Jobs always go PickJob, then BeginJob, then FinishJob, and Drain runs
 * that loop synchronously. Several tests run a setter between BeginJob and FinishJob to check that
 * a result made stale by it is dropped. SharpPixelBudget turns machine memory into the pixel
 * budget that gates sharp decodes.
 */
#include "photo/decode_pool_core.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Passed as the budget wherever a test wants every sharp decode to fit; SharpPixelBudget also
// returns it above 16.5 GiB.
constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();
constexpr uint64_t kGiB = uint64_t(1) << 30;

// Builds metadata only, with no pixels. The default 4000 x 3000 is 12 million pixels. needsSharp
// marks a provisional preview that PickJob follows with a Sharp job, and ok = false gives a failed
// decode carrying error text.
ImagePtr Img(uint32_t fullWidth = 4000, uint32_t fullHeight = 3000, bool needsSharp = false, bool ok = true) {
    auto image = std::make_shared<Image>();
    image->ok = ok;
    image->fullWidth = fullWidth;
    image->fullHeight = fullHeight;
    image->needsSharp = needsSharp;
    if (!ok) image->error = L"broken";
    return image;
}

// Gives every index its own distinct path, so list position i is the photo "i.jpg".
std::vector<std::wstring> Paths(int count) {
    std::vector<std::wstring> paths;
    for (int i = 0; i < count; ++i) paths.push_back(L"C:\\p\\" + std::to_wstring(i) + L".jpg");
    return paths;
}

DecodePoolCore ListOf(int count, int current) {
    DecodePoolCore core;
    core.SetList(Paths(count), current);
    return core;
}

// Runs every job the core asks for, each finishing at once with what `decode` returns.
std::vector<DecodeJob> Drain(DecodePoolCore& core, uint64_t budget,
                             const std::function<ImagePtr(const DecodeJob&)>& decode) {
    std::vector<DecodeJob> jobs;
    // The loop ends when PickJob returns an empty optional, meaning nothing is wanted at this
    // budget.
    while (auto job = core.PickJob(budget)) {
        jobs.push_back(*job);
        // Each job finishes before the next pick, so at most one job is ever in progress and
        // worker limits never hold work back here.
        DecodeTicket ticket = core.BeginJob(*job);
        core.FinishJob(ticket, decode(*job));
        if (jobs.size() > 100) break;  // a loop that never ends is a failure, not a hang
    }
    return jobs;
}

}  // namespace

// Checks the tier edges. Up to 8.5 GiB inclusive gives 26 million pixels, up to 16.5 GiB inclusive
// gives 50 million, and anything above has no limit. Each "+ 1" row is one byte past an edge, and
// zero bytes falls in the lowest tier.
TEST(DecodePoolCore, MemoryBudgetTiers) {
    struct Case {
        uint64_t bytes;
        uint64_t budget;
    } cases[] = {
        {0, 26'000'000},
        {8 * kGiB, 26'000'000},
        {8 * kGiB + kGiB / 2, 26'000'000},
        {8 * kGiB + kGiB / 2 + 1, 50'000'000},
        {16 * kGiB, 50'000'000},
        {16 * kGiB + kGiB / 2, 50'000'000},
        {16 * kGiB + kGiB / 2 + 1, kNoLimit},
        {64 * kGiB, kNoLimit},
    };
    // The byte count is streamed so a failing row can be identified.
    for (const Case& c : cases) EXPECT_EQ(SharpPixelBudget(c.bytes), c.budget) << c.bytes;
}

// 6000 x 5000 is 30,000,000 pixels. That is over the 26 million allowed at 8 GiB and under the 50
// million allowed at 16 GiB.
TEST(DecodePoolCore, ThirtyMegapixelSharpDecodeDependsOnMachineMemory) {
    DecodePoolCore core = ListOf(3, 1);
    core.previews[1] = Img(6000, 5000, true);  // 30 Mpx, provisional
    EXPECT_TRUE(core.SharpFitsBudget(1, SharpPixelBudget(16 * kGiB)));
    EXPECT_FALSE(core.SharpFitsBudget(1, SharpPixelBudget(8 * kGiB)));
    // Without a sharp decode the current photo's job list moves on to the neighbours.
    EXPECT_EQ(core.PickJob(SharpPixelBudget(8 * kGiB)), (DecodeJob{2, JobKind::Preview}));
    // Once the sharp decode fits, it outranks the missing previews of neighbours 0 and 2.
    EXPECT_EQ(core.PickJob(SharpPixelBudget(16 * kGiB)), (DecodeJob{1, JobKind::Sharp}));
}

// Expected order: the current photo's preview and sharp, then neighbour previews going outward
// (11, 9, 12, 13, 8), then the neighbour sharps in that same order. The window reaches three
// photos ahead and two behind.
TEST(DecodePoolCore, NeighbourPreviewsInOrderThenTheirSharpDecodes) {
    DecodePoolCore core = ListOf(20, 10);
    // Every preview comes back provisional, so each one earns a sharp job; sharp results are not
    // provisional, so nothing follows them.
    auto provisional = [](const DecodeJob& job) { return Img(4000, 3000, job.kind == JobKind::Preview); };
    const std::vector<DecodeJob> expected = {
        {10, JobKind::Preview}, {10, JobKind::Sharp},
        {11, JobKind::Preview}, {9, JobKind::Preview}, {12, JobKind::Preview}, {13, JobKind::Preview},
        {8, JobKind::Preview},
        {11, JobKind::Sharp}, {9, JobKind::Sharp}, {12, JobKind::Sharp}, {13, JobKind::Sharp},
        {8, JobKind::Sharp},
    };
    EXPECT_EQ(Drain(core, kNoLimit, provisional), expected);
}

// Neighbours past either end are dropped. For example, 4 photos at index 3 yield 3, then 2 and 1
// behind, and nothing ahead. An empty list or a current index of -1 yields no job.
TEST(DecodePoolCore, NeighboursOutsideTheListAreSkipped) {
    struct Case {
        int count;
        int current;
        std::vector<int> previews;
    } cases[] = {
        {1, 0, {0}},
        {3, 0, {0, 1, 2}},
        {4, 3, {3, 2, 1}},
        {0, 0, {}},
        {5, -1, {}},
    };
    for (const Case& c : cases) {
        DecodePoolCore core = ListOf(c.count, c.current);
        std::vector<DecodeJob> expected;
        for (int index : c.previews) expected.push_back({index, JobKind::Preview});
        EXPECT_EQ(Drain(core, kNoLimit, [](const DecodeJob&) { return Img(); }), expected)
            << c.count << " photos, current " << c.current;
        // Where no preview was expected, PickThumb must return nothing either.
        EXPECT_FALSE(core.PickThumb(kNoLimit).has_value() && c.previews.empty());
    }
}

TEST(DecodePoolCore, JobUrgency) {
    // Each case starts from a list of 20 photos at index 10 whose own and
    // neighbour previews are done, then adds the state that should win.
    struct Case {
        const char* name;
        std::function<void(DecodePoolCore&)> arrange;
        std::optional<DecodeJob> expected;
    } cases[] = {
        {"settled: nothing to do", [](DecodePoolCore&) {}, std::nullopt},
        {"current preview missing beats everything",
         [](DecodePoolCore& c) {
             // The current preview is missing while a full request, a compare request and a
             // missing neighbour preview all compete; the current preview must win.
             c.previews.erase(10);
             c.previews.erase(11);
             c.fullRequested = 10;
             c.compareIndex = 2;
             c.compareRequested = true;
         },
         DecodeJob{10, JobKind::Preview}},
        {"current preview running: not picked twice",
         [](DecodePoolCore& c) {
             // An index in previewsInProgress is not handed out again, and with the neighbours
             // already done nothing else is pending.
             c.previews.erase(10);
             c.previewsInProgress.insert(10);
         },
         std::nullopt},
        {"sharp current before full",
         [](DecodePoolCore& c) {
             // A provisional current preview gets its sharp decode before a requested full decode.
             c.previews[10] = Img(4000, 3000, true);
             c.fullRequested = 10;
         },
         DecodeJob{10, JobKind::Sharp}},
        {"full before the compare photo", [](DecodePoolCore& c) {
             // compareRequested is unset, but the compare photo's preview at 2 is missing; the
             // full request still comes first.
             c.fullRequested = 10;
             c.compareIndex = 2;
         },
         DecodeJob{10, JobKind::Full}},
        {"full already running", [](DecodePoolCore& c) {
             // While a full decode runs, no second one is picked.
             c.fullRequested = 10;
             c.fullInProgress = true;
         },
         std::nullopt},
        {"compare preview before compare image and neighbours", [](DecodePoolCore& c) {
             // The compare photo's missing preview outranks the missing preview of neighbour 11.
             c.compareIndex = 2;
             c.compareRequested = true;
             c.previews.erase(11);
         },
         DecodeJob{2, JobKind::Preview}},
        {"compare sharp", [](DecodePoolCore& c) {
             // A provisional compare preview gets a sharp decode even without compareRequested.
             c.compareIndex = 2;
             c.previews[2] = Img(4000, 3000, true);
         },
         DecodeJob{2, JobKind::Sharp}},
        {"compare image before neighbours", [](DecodePoolCore& c) {
             // The compare preview exists and the image is requested, so the Compare job comes
             // before neighbour 8's preview.
             c.compareIndex = 2;
             c.previews[2] = Img();
             c.compareRequested = true;
             c.previews.erase(8);
         },
         DecodeJob{2, JobKind::Compare}},
        {"compare image outside the list is never decoded", [](DecodePoolCore& c) {
             // Index 25 lies past the end of the 20-photo list.
             c.compareIndex = 25;
             c.compareRequested = true;
         },
         std::nullopt},
        {"all neighbour previews before any neighbour sharp", [](DecodePoolCore& c) {
             // Neighbour 11 is provisional, but neighbour 8 has no preview yet, so that preview is
             // picked first.
             c.previews[11] = Img(4000, 3000, true);
             c.previews.erase(8);
         },
         DecodeJob{8, JobKind::Preview}},
    };
    for (const Case& c : cases) {
        DecodePoolCore core = ListOf(20, 10);
        // Fills the current photo 10 and its window 8, 9, 11, 12 and 13, giving the settled
        // starting state.
        for (int i = 8; i <= 13; ++i) core.previews[i] = Img();
        c.arrange(core);
        EXPECT_EQ(core.PickJob(kNoLimit), c.expected) << c.name;
    }
}

// Moving from 10 to 11 shifts the preview window to 9..14, so 8 is evicted and 14 was never
// cached. Thumbs survive within 40 places: 11 + 40 = 51 caps the top, and the bottom stays at 0,
// leaving 52 of the 61. The full image belonged to photo 10 and is dropped.
TEST(DecodePoolCore, MovingOnKeepsTheCacheWindows) {
    DecodePoolCore core = ListOf(100, 10);
    for (int i = 8; i <= 13; ++i) core.previews[i] = Img();
    for (int i = 0; i <= 60; ++i) core.thumbs[i] = Img();
    core.fullImage = Img();
    core.fullIndex = 10;

    core.SetCurrent(11);

    std::vector<int> previews, thumbs;
    for (const auto& entry : core.previews) previews.push_back(entry.first);
    for (const auto& entry : core.thumbs) thumbs.push_back(entry.first);
    EXPECT_EQ(previews, (std::vector<int>{9, 10, 11, 12, 13}));
    EXPECT_EQ(thumbs.front(), 0);
    EXPECT_EQ(thumbs.back(), 51);
    EXPECT_EQ(thumbs.size(), 52u);
    EXPECT_FALSE(core.fullImage);
    EXPECT_EQ(core.fullIndex, -1);
}

// RequestFull only takes the current photo and is ignored once the full image exists. The Full
// ticket asks for DecodeMode::Full in a 16384-wide box, and finishing clears fullRequested.
TEST(DecodePoolCore, FullSlot) {
    DecodePoolCore core = ListOf(10, 4);
    core.RequestFull(5);  // not the current photo
    EXPECT_EQ(core.fullRequested, -1);
    core.RequestFull(4);
    EXPECT_EQ(core.fullRequested, 4);

    DecodeTicket ticket = core.BeginJob({4, JobKind::Full});
    EXPECT_TRUE(ticket.fullRequest);
    EXPECT_EQ(ticket.mode, DecodeMode::Full);
    EXPECT_EQ(ticket.boxWidth, 16384u);
    core.FinishJob(ticket, Img());
    EXPECT_TRUE(core.Full(4));
    EXPECT_FALSE(core.Full(5));
    EXPECT_EQ(core.fullRequested, -1);

    core.RequestFull(4);  // already there
    EXPECT_EQ(core.fullRequested, -1);

    // Leaving the photo drops its full image.
    core.SetCurrent(5);
    EXPECT_FALSE(core.fullImage);
}

TEST(DecodePoolCore, FullResultForAnotherDeviceLimitIsDecodedAgain) {
    DecodePoolCore core = ListOf(3, 1);
    core.RequestFull(1);
    DecodeTicket ticket = core.BeginJob({1, JobKind::Full});
    // The device limit changes while the decode runs, so the 16384-box result no longer matches
    // and FinishJob must discard it and clear fullInProgress.
    core.SetMaxDimension(8192);
    core.FinishJob(ticket, Img());
    EXPECT_FALSE(core.Full(1));
    EXPECT_FALSE(core.fullInProgress);
    // Fills the current preview and both neighbours so the only job left is the redone Full
    // decode.
    core.previews[1] = Img();
    core.previews[0] = core.previews[2] = Img();
    ASSERT_EQ(core.PickJob(kNoLimit), (DecodeJob{1, JobKind::Full}));
    // The new decode uses the new 8192 limit as its box.
    EXPECT_EQ(core.BeginJob({1, JobKind::Full}).boxWidth, 8192u);
}

// RequestCompare needs a compare photo set first; the compare decode itself runs in Full mode.
TEST(DecodePoolCore, CompareSlot) {
    DecodePoolCore core = ListOf(10, 4);
    core.RequestCompare();  // no compare photo
    EXPECT_FALSE(core.compareRequested);

    core.SetCompare(8);
    core.previews[8] = Img();
    core.RequestCompare();
    DecodeTicket ticket = core.BeginJob({8, JobKind::Compare});
    EXPECT_EQ(ticket.mode, DecodeMode::Full);
    core.FinishJob(ticket, Img());
    ASSERT_TRUE(core.compareImage);
    EXPECT_FALSE(core.compareRequested);

    core.SetCompare(8);  // same index: nothing
    EXPECT_TRUE(core.compareImage);
    EXPECT_TRUE(core.previews.count(8));

    // Photo 8 is outside current 4's window (2..7), so clearing the compare slot also evicts its
    // preview.
    core.SetCompare(-1);  // the old compare photo's preview leaves the window
    EXPECT_FALSE(core.compareImage);
    EXPECT_FALSE(core.previews.count(8));
}

// A failed preview stays cached, so PickJob does not retry it. Moving to 20 takes 10 out of the
// window and evicts the failure, and returning makes the preview wanted again.
TEST(DecodePoolCore, FailedPreviewIsCachedUntilItLeavesTheWindow) {
    DecodePoolCore core = ListOf(30, 10);
    DecodeTicket ticket = core.BeginJob({10, JobKind::Preview});
    core.FinishJob(ticket, Img(0, 0, false, false));
    ImagePtr cached = core.Preview(10);
    ASSERT_TRUE(cached);
    EXPECT_FALSE(cached->ok);
    EXPECT_NE(core.PickJob(kNoLimit), (DecodeJob{10, JobKind::Preview}));

    core.SetCurrent(20);
    core.SetCurrent(10);
    EXPECT_EQ(core.PickJob(kNoLimit), (DecodeJob{10, JobKind::Preview}));
}

// When the sharp decode fails, the stored preview is a copy of the provisional one with needsSharp
// cleared. This stops a retry loop and leaves the shared original untouched.
TEST(DecodePoolCore, FailedSharpKeepsThePreviewAndIsNotRetried) {
    DecodePoolCore core = ListOf(1, 0);
    ImagePtr provisional = Img(4000, 3000, true);
    core.previews[0] = provisional;
    DecodeTicket ticket = core.BeginJob({0, JobKind::Sharp});
    EXPECT_EQ(ticket.mode, DecodeMode::Sharp);
    core.FinishJob(ticket, Img(0, 0, false, false));
    ImagePtr kept = core.Preview(0);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->ok);
    EXPECT_FALSE(kept->needsSharp);
    EXPECT_TRUE(provisional->needsSharp);  // the published image itself is never changed
    // The list holds one photo, so nothing else remains to decode.
    EXPECT_FALSE(core.PickJob(kNoLimit).has_value());
}

// Results are also checked against the current window at finish time, and the in-progress mark is
// cleared even when the result is dropped.
TEST(DecodePoolCore, ResultOutsideTheWindowIsNotStored) {
    DecodePoolCore core = ListOf(30, 10);
    DecodeTicket ticket = core.BeginJob({13, JobKind::Preview});
    core.SetCurrent(20);  // same generation, but 13 is no longer a neighbour
    core.FinishJob(ticket, Img());
    EXPECT_FALSE(core.Preview(13));
    EXPECT_FALSE(core.previewsInProgress.count(13));
}

// Each of the five changes is crossed with all four job kinds, and then tried on a thumbnail.
TEST(DecodePoolCore, StaleResultsAreNeverStored) {
    // Every invalidating change between the start and the end of a job; the
    // list change swaps the two photos so a stored result would sit under the
    // index of another photo.
    struct Change {
        const char* name;
        std::function<void(DecodePoolCore&)> apply;
    } changes[] = {
        {"SetList", [](DecodePoolCore& c) { c.SetList({L"b", L"a"}, 0); }},
        {"UpdateList", [](DecodePoolCore& c) { c.UpdateList({L"b", L"a"}, 0, {}); }},
        {"SetTargetSize", [](DecodePoolCore& c) { c.SetTargetSize(800, 600); }},
        {"SetThumbSize", [](DecodePoolCore& c) { c.SetThumbSize(64); }},
        {"DropDecoded", [](DecodePoolCore& c) { c.DropDecoded(); }},
    };
    const JobKind kinds[] = {JobKind::Preview, JobKind::Sharp, JobKind::Full, JobKind::Compare};
    for (const Change& change : changes) {
        for (JobKind kind : kinds) {
            DecodePoolCore core;
            core.SetList({L"a", L"b"}, 0);
            // Sets the compare and full requests so that Full and Compare jobs for photo 0 have a
            // slot to land in.
            core.compareIndex = 0;
            core.compareRequested = true;
            core.fullRequested = 0;
            ImagePtr provisional = Img(4000, 3000, true);
            // A Sharp job needs a provisional preview to refine.
            if (kind == JobKind::Sharp) core.previews[0] = provisional;
            DecodeTicket ticket = core.BeginJob({0, kind});
            change.apply(core);
            // Records what the change itself left, since some changes clear previews; FinishJob
            // must neither add nor remove photo 0's preview.
            const bool hadPreview = core.previews.count(0) > 0;
            ImagePtr result = Img();
            core.FinishJob(ticket, result);
            // Casts the kind to int so the failure message can name it.
            const std::string name = std::string(change.name) + " / kind " + std::to_string(int(kind));
            EXPECT_NE(core.Preview(0), result) << name;
            EXPECT_EQ(core.previews.count(0) > 0, hadPreview) << name;
            EXPECT_FALSE(core.fullImage) << name;
            EXPECT_FALSE(core.compareImage) << name;
            EXPECT_FALSE(core.fullInProgress) << name;
            EXPECT_FALSE(core.compareInProgress) << name;
        }

        // Repeats the check for a thumbnail begun before the change.
        DecodePoolCore core;
        core.SetList({L"a", L"b"}, 0);
        ThumbTicket ticket = core.BeginThumb(0);
        change.apply(core);
        core.FinishThumb(ticket, Img());
        EXPECT_FALSE(core.Thumb(0)) << change.name << " / thumb";
    }
}

// UpdateList moves cached images to their path's new index. Widths 100 + i for previews and 200 +
// i for thumbs tag each image so its new position can be checked.
TEST(DecodePoolCore, UpdateListRekeysSurvivors) {
    DecodePoolCore core;
    core.SetList({L"a", L"b", L"c", L"d", L"e"}, 2);
    for (int i = 0; i < 5; ++i) {
        core.previews[i] = Img(100 + i, 100);
        core.thumbs[i] = Img(200 + i, 100);
    }
    core.fullImage = Img();
    core.fullIndex = 2;
    core.SetCompare(4);
    core.compareImage = Img();
    // UpdateList also clears in-progress marks and bumps the generation.
    core.previewsInProgress.insert(1);
    const uint32_t generation = core.generation;

    // Deleting the current photo c: its images go, the others move down.
    core.UpdateList({L"a", L"b", L"d", L"e"}, 2, {L"c"});
    EXPECT_EQ(core.generation, generation + 1);
    EXPECT_TRUE(core.previewsInProgress.empty());
    ASSERT_EQ(core.previews.size(), 4u);
    // a and b keep 0 and 1, while d (103) and e (104) move down to 2 and 3.
    EXPECT_EQ(core.Preview(0)->fullWidth, 100u);
    EXPECT_EQ(core.Preview(1)->fullWidth, 101u);
    EXPECT_EQ(core.Preview(2)->fullWidth, 103u);
    EXPECT_EQ(core.Preview(3)->fullWidth, 104u);
    EXPECT_EQ(core.Thumb(2)->fullWidth, 203u);
    EXPECT_FALSE(core.fullImage);
    EXPECT_EQ(core.fullIndex, -1);
    // The compare photo e moves from 4 to 3, keeping its image.
    EXPECT_EQ(core.compareIndex, 3);
    EXPECT_TRUE(core.compareImage);

    // A re-sort keeps the full image when the current photo stays current.
    core.fullImage = Img();
    core.fullIndex = 2;
    // d stays current at its new index 1, so the full image follows it there, and e is now at 0.
    core.UpdateList({L"e", L"d", L"b", L"a"}, 1, {});
    EXPECT_EQ(core.fullIndex, 1);
    EXPECT_TRUE(core.fullImage);
    EXPECT_EQ(core.Preview(1)->fullWidth, 103u);
    EXPECT_EQ(core.compareIndex, 0);

    // A changed path that stays listed (display rotation) loses its images;
    // paths are compared exactly, so "B" is another photo than "b".
    core.UpdateList({L"e", L"d", L"B", L"a"}, 1, {L"d"});
    EXPECT_FALSE(core.Preview(1));
    EXPECT_FALSE(core.Preview(2));
    EXPECT_TRUE(core.Preview(0));
    EXPECT_TRUE(core.Preview(3));
    EXPECT_FALSE(core.fullImage);
    EXPECT_EQ(core.fullRequested, -1);

    // The compare photo leaving the list clears the compare slot.
    core.UpdateList({L"d", L"a"}, 0, {});
    EXPECT_EQ(core.compareIndex, -1);
    EXPECT_FALSE(core.compareImage);
}

// The starting sizes are evidently 1920 x 1080 and 128, because setting those values again leaves
// the generation alone.
TEST(DecodePoolCore, SettersThatInvalidate) {
    DecodePoolCore core = ListOf(5, 2);
    core.previews[2] = Img();
    core.thumbs[2] = Img();
    core.fullImage = Img();
    core.fullIndex = 2;
    core.SetCompare(3);
    core.compareImage = Img();
    uint32_t generation = core.generation;

    core.SetTargetSize(1920, 1080);  // unchanged box: nothing
    core.SetThumbSize(128);
    EXPECT_EQ(core.generation, generation);

    // A new target box clears only the previews: thumbs, full and compare images remain, and later
    // tickets use the new box.
    core.SetTargetSize(2560, 1440);
    EXPECT_EQ(core.generation, ++generation);
    EXPECT_TRUE(core.previews.empty());
    EXPECT_TRUE(core.thumbs.count(2));
    EXPECT_TRUE(core.fullImage);
    EXPECT_TRUE(core.compareImage);
    EXPECT_EQ(core.BeginJob({2, JobKind::Preview}).boxWidth, 2560u);

    // A new thumb size clears the thumbs and is carried in later thumb tickets.
    core.SetThumbSize(96);
    EXPECT_EQ(core.generation, ++generation);
    EXPECT_TRUE(core.thumbs.empty());
    EXPECT_EQ(core.BeginThumb(2).thumbSize, 96u);

    // DropDecoded empties the full and compare images and in-progress thumbs, but keeps the
    // compare index.
    core.DropDecoded();
    EXPECT_EQ(core.generation, ++generation);
    EXPECT_FALSE(core.fullImage);
    EXPECT_FALSE(core.compareImage);
    EXPECT_EQ(core.compareIndex, 3);
    EXPECT_TRUE(core.thumbsInProgress.empty());
}

// PickThumb waits until no decode job is pending or running. It then goes outward from the current
// photo, one ahead before one behind, for 25 places each way: 51 picks from 50 to 75 and 25.
TEST(DecodePoolCore, StripThumbnailsOnlyWhileDecodersIdle) {
    DecodePoolCore core = ListOf(100, 50);
    EXPECT_FALSE(core.PickThumb(kNoLimit).has_value());  // previews wanted first
    Drain(core, kNoLimit, [](const DecodeJob&) { return Img(); });
    core.previewsInProgress.insert(99);  // a job still running
    EXPECT_FALSE(core.PickThumb(kNoLimit).has_value());
    core.previewsInProgress.clear();

    std::vector<int> order;
    while (auto index = core.PickThumb(kNoLimit)) {
        order.push_back(*index);
        // BeginThumb marks the index in progress so the next pick moves on.
        core.BeginThumb(*index);
    }
    ASSERT_EQ(order.size(), 51u);
    EXPECT_EQ((std::vector<int>(order.begin(), order.begin() + 5)), (std::vector<int>{50, 51, 49, 52, 48}));
    EXPECT_EQ(order.back(), 25);

    // A thumbnail that finishes after the photo moved more than 40 places on is not kept.
    ThumbTicket distant = core.BeginThumb(0);
    core.SetCurrent(41);
    core.FinishThumb(distant, Img());
    EXPECT_FALSE(core.Thumb(0));
    ThumbTicket close = core.BeginThumb(1);
    core.FinishThumb(close, Img(0, 0, false, false));
    EXPECT_TRUE(core.Thumb(1));  // failed thumbnails are kept too
}

TEST(DecodePoolCore, CurrentPhotoNeverWaitsBehindNeighbours) {
    // Three workers: neighbour jobs take at most two, so the third is free the
    // moment the user moves to a photo that is not decoded yet.
    DecodePoolCore core = ListOf(20, 10);
    core.workers = 3;
    // Dereferences without a check because a fresh list always has the current preview to hand
    // out.
    DecodeTicket current = core.BeginJob(*core.PickJob(kNoLimit));
    EXPECT_EQ(current.job, (DecodeJob{10, JobKind::Preview}));
    core.FinishJob(current, Img());
    const DecodeTicket first = core.BeginJob(*core.PickJob(kNoLimit));
    const DecodeTicket second = core.BeginJob(*core.PickJob(kNoLimit));
    EXPECT_EQ(first.job, (DecodeJob{11, JobKind::Preview}));
    EXPECT_EQ(second.job, (DecodeJob{9, JobKind::Preview}));
    // Two neighbour jobs are running, which is the cap, so the third worker is kept for the
    // current photo.
    EXPECT_FALSE(core.PickJob(kNoLimit).has_value());  // the last worker stays free

    core.SetCurrent(14);
    EXPECT_EQ(core.PickJob(kNoLimit), (DecodeJob{14, JobKind::Preview}));
    const DecodeTicket moved = core.BeginJob(DecodeJob{14, JobKind::Preview});
    EXPECT_FALSE(core.PickJob(kNoLimit).has_value());  // all three busy
    core.FinishJob(first, Img());
    EXPECT_FALSE(core.PickJob(kNoLimit).has_value());  // 14 and 9 run: still one kept free
    core.FinishJob(moved, Img());
    // With only 9 still running, one neighbour job fits again, and 15 is the nearest ahead of 14.
    EXPECT_EQ(core.PickJob(kNoLimit), (DecodeJob{15, JobKind::Preview}));
    core.FinishJob(second, Img());

    // A sharp decode of the current photo is the current photo's too.
    core.previews[14] = Img(4000, 3000, true);
    core.BeginJob(DecodeJob{15, JobKind::Preview});
    core.BeginJob(DecodeJob{13, JobKind::Preview});
    EXPECT_EQ(core.PickJob(kNoLimit), (DecodeJob{14, JobKind::Sharp}));

    // One worker alone does everything, neighbours included.
    DecodePoolCore single = ListOf(20, 10);
    single.workers = 1;
    EXPECT_EQ(Drain(single, kNoLimit, [](const DecodeJob&) { return Img(); }).size(), 6u);
}

TEST(DecodePoolCore, PassedOverPhotosAreNotDecoded) {
    // Paging from 5 to 9 before anything finished: the jobs then handed out are
    // the new photo's and those ahead, never those of the photos left behind.
    DecodePoolCore core = ListOf(30, 5);
    // Begins photo 5's preview before paging away.
    const DecodeTicket running = core.BeginJob(*core.PickJob(kNoLimit));
    // Stepping through 6, 7 and 8 without finishing anything marks them passed over, so they drop
    // out of 9's window behind.
    for (int index = 6; index <= 9; ++index) core.SetCurrent(index);
    auto decode = [](const DecodeJob&) { return Img(); };
    EXPECT_EQ(Drain(core, kNoLimit, decode), (std::vector<DecodeJob>{{9, JobKind::Preview},
                                                                      {10, JobKind::Preview},
                                                                      {11, JobKind::Preview},
                                                                      {12, JobKind::Preview}}));
    core.FinishJob(running, Img());  // the job begun for photo 5 ends: its image is not kept
    EXPECT_FALSE(core.Preview(5));

    // A photo that was shown is not passed over; turning back makes the skipped ones wanted.
    core.SetCurrent(10);
    EXPECT_EQ(Drain(core, kNoLimit, decode), (std::vector<DecodeJob>{{13, JobKind::Preview}}));  // 8 stays skipped
    // Making 8 current brings it and 7 and 6 back. Photos 9, 10 and 11 ahead are already decoded.
    core.SetCurrent(8);
    EXPECT_EQ(Drain(core, kNoLimit, decode),
              (std::vector<DecodeJob>{{8, JobKind::Preview}, {7, JobKind::Preview}, {6, JobKind::Preview}}));
}

// While prefetch is held, only the current photo's preview and sharp decode are done, and no
// thumbnails.
TEST(DecodePoolCore, HeldPrefetchDecodesOnlyTheCurrentPhoto) {
    DecodePoolCore core = ListOf(20, 10);
    core.HoldPrefetch();
    core.previews[11] = Img();  // a neighbour already there changes nothing
    EXPECT_EQ(Drain(core, kNoLimit, [](const DecodeJob&) { return Img(4000, 3000, true); }),
              (std::vector<DecodeJob>{{10, JobKind::Preview}, {10, JobKind::Sharp}}));
    EXPECT_FALSE(core.PickThumb(kNoLimit).has_value());
    core.SetCompare(3);  // a photo on screen beside it is not prefetch
    EXPECT_EQ(core.PickJob(kNoLimit), (DecodeJob{3, JobKind::Preview}));
    core.SetCompare(-1);

    core.ReleasePrefetch();
    // On release, neighbour work resumes at 9 because 11's preview is already cached.
    EXPECT_EQ(core.PickJob(kNoLimit), (DecodeJob{9, JobKind::Preview}));
    Drain(core, kNoLimit, [](const DecodeJob&) { return Img(); });
    // Thumbnails resume from the current photo once every neighbour is decoded.
    EXPECT_EQ(core.PickThumb(kNoLimit), 10);
}

// Uses two workers so that two running jobs fill the pool.
TEST(DecodePoolCore, StripThumbnailWorkWaitsForEveryDecodeJob) {
    DecodePoolCore core = ListOf(20, 10);
    core.workers = 2;
    Drain(core, kNoLimit, [](const DecodeJob&) { return Img(); });
    ASSERT_TRUE(core.PickThumb(kNoLimit).has_value());
    core.SetCurrent(16);  // new work appears
    EXPECT_FALSE(core.PickThumb(kNoLimit).has_value());
    // Beginning neighbour 17 by hand means the current photo's own job takes the second worker.
    const DecodeTicket neighbour = core.BeginJob(DecodeJob{17, JobKind::Preview});
    const DecodeTicket own = core.BeginJob(*core.PickJob(kNoLimit));
    // Nothing more may be handed out to decoders, yet work waits: still no thumbnail.
    EXPECT_FALSE(core.PickJob(kNoLimit).has_value());
    EXPECT_FALSE(core.PickThumb(kNoLimit).has_value());
    // Jobs made stale still count as running, so thumbnails keep waiting until both finish.
    core.DropDecoded();  // the running jobs turn stale but still run
    EXPECT_FALSE(core.PickThumb(kNoLimit).has_value());
    core.FinishJob(neighbour, Img());
    core.FinishJob(own, Img());
    Drain(core, kNoLimit, [](const DecodeJob&) { return Img(); });
    EXPECT_EQ(core.PickThumb(kNoLimit), 16);
}

// A thumb ticket reuses an already decoded image as its source. A preview with nonzero width and
// height is used as is. A preview without them falls back to the full image when fullIndex
// matches. A failed preview or an uncached photo gives no source.
TEST(DecodePoolCore, StripThumbnailTicketCarriesTheDecodedImage) {
    DecodePoolCore core = ListOf(20, 10);
    core.previews[10] = Img();
    core.previews[11] = Img(4000, 3000, false, false);  // a failed decode is no source
    // Copies a fresh Img and gives it nonzero dimensions.
    auto withPixels = std::make_shared<Image>(*Img());
    withPixels->width = 8;
    withPixels->height = 6;
    core.previews[9] = withPixels;
    core.fullImage = withPixels;
    core.fullIndex = 10;
    EXPECT_EQ(core.BeginThumb(9).decoded, withPixels);
    EXPECT_EQ(core.BeginThumb(10).decoded, withPixels);  // a preview without pixels: the full image
    EXPECT_FALSE(core.BeginThumb(11).decoded);
    EXPECT_FALSE(core.BeginThumb(12).decoded);
}
