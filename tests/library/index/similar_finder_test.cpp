/*
 * Tests SimilarFinder and its helpers with fingerprinting replaced by FakeFingerprints, so no
 * photo is decoded. MadeUpFeature derives a feature from the path, so two names differing only in
 * their last letter come out alike, and MakeInputs lays such pairs out one second apart, with an
 * hour between pairs. The fixture installs the fake in SetUp and clears both test hooks in
 * TearDown; the cache path resolves inside the fixture's TempDataDir, as the first fixture test
 * asserts. SimilarFinderProbe reads the finder's run counter and joins its worker, and the gate in
 * the fake holds a run midway, so progress and a superseded run can be observed.
 */
#include "library/index/similar_finder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "base/messages.h"
#include "base/path.h"
#include "support/temp_data_dir.h"
#include "tests/library/index/library_index_probe.h"

// Reads the finder's generation_ and worker_ directly; in these tests Generation goes up by one
// for each run that Start begins, and JoinWorker does nothing when no worker thread is joinable.
struct SimilarFinderProbe {
    SimilarFinder& finder;
    uint32_t Generation() const { return finder.generation_.load(); }
    void JoinWorker() {
        if (finder.worker_.joinable()) finder.worker_.join();
    }
};

namespace {

// Waits for cond with a deadline; the verdict is the last answer.
template <class Cond>
bool WaitFor(Cond cond, DWORD timeoutMs = 20000) {
    // Polls with SwitchToThread rather than sleeping; once past the deadline, the condition is
    // asked once more, so a change that lands at the last moment still counts.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!cond()) {
        if (GetTickCount64() >= deadline) return cond();
        SwitchToThread();
    }
    return true;
}

// A fingerprint made up from the path without its last letter and ".jpg", so
// "x1a.jpg" and "x1b.jpg" look alike and anything else does not.
sim::Feature MadeUpFeature(const std::wstring& path) {
    // Hashes the path minus its last five characters (the differing letter and ".jpg"); each grid
    // byte is then the top byte of a multiply-add step on that hash, so equal prefixes give equal
    // grids.
    uint64_t seed = 1469598103934665603ull;
    for (size_t i = 0; i + 5 < path.size(); ++i) seed = (seed ^ path[i]) * 1099511628211ull;
    sim::Feature f;
    f.valid = true;
    f.aspect = 1.5f;
    for (auto& v : f.gray) v = static_cast<uint8_t>((seed = seed * 6364136223846793005ull + 1) >> 56);
    for (auto& v : f.color) v = static_cast<uint8_t>((seed = seed * 6364136223846793005ull + 1) >> 56);
    // Sharpness is the code of the letter before ".jpg", so in each pair the 'b' photo is sharper
    // and becomes the keeper.
    f.sharpness = static_cast<float>(path[path.size() - 5]);
    return f;
}

// The fingerprints the tests hand out, with a count of calls per path and a gate
// that holds the paths holding `held` until it opens.
struct FakeFingerprints {
    std::mutex mutex;
    std::condition_variable cv;
    std::map<std::wstring, int> calls;
    std::wstring held;  // empty: nothing held
    bool open = false;
    // Number of calls that have reached the gate; WaitUntilHeld waits for it to become nonzero.
    int waiting = 0;

    // Counts every call, then blocks paths containing `held` until Open; the notify before the
    // wait lets WaitUntilHeld learn that a worker has reached the gate.
    sim::Feature operator()(const std::wstring& path) {
        std::unique_lock lock(mutex);
        ++calls[path];
        if (!held.empty() && path.find(held) != std::wstring::npos) {
            ++waiting;
            cv.notify_all();
            cv.wait(lock, [&] { return open; });
        }
        return MadeUpFeature(path);
    }
    int Calls() {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const auto& [path, count] : calls) n += count;
        return n;
    }
    // Gives up after 20 seconds and returns false; the tests ASSERT on it, so a worker that never
    // arrives fails the test instead of hanging it.
    bool WaitUntilHeld() {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(20), [&] { return waiting > 0; });
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
};

std::vector<SimInput> MakeInputs(const std::wstring& prefix, int count, int firstIndex = 0) {
    std::vector<SimInput> inputs;
    for (int i = firstIndex; i < firstIndex + count; ++i) {
        // Pairs one second apart in time with alike fingerprints, pairs an hour apart.
        const std::wstring name = prefix + std::to_wstring(i / 2) + (i % 2 ? L"b" : L"a");
        // Index i becomes prefix + i/2 + 'a' or 'b', so 0 and 1 give prefix0a and prefix0b; size
        // is 1000 + i, lastWrite 5000 + i, and capture is i/2 hours plus i%2 seconds in 100 ns
        // units.
        inputs.push_back({L"C:\\shots\\" + name + L".jpg", 1000u + i, 5000u + i,
                          int64_t(i / 2) * 36'000'000'000 + (i % 2) * 10'000'000});
    }
    return inputs;
}

class SimilarFinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every fingerprint taken in this fixture's tests goes through fake_, ignoring the
        // factory, so calls can be counted and gated.
        SetSimFingerprintForTesting([this](IWICImagingFactory*, const std::wstring& path) { return fake_(path); });
    }
    void TearDown() override {
        // Resets both hooks so the tests outside this fixture get real fingerprinting and threads.
        SetSimFingerprintForTesting(nullptr);
        SetSimThreadsFailForTesting(false);
    }
    TempDataDir data_;
    FakeFingerprints fake_;
};

}  // namespace

TEST(SimilarFinderThreads, HalfTheHardwareThreadsOneToFour) {
    // Half the hardware threads, clamped to 1..4: 0 to 3 give 1, 4 gives 2, and 8 or more give 4.
    const std::pair<unsigned, int> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 4}, {16, 4}};
    for (const auto& [hardware, threads] : cases) EXPECT_EQ(SimFingerprintThreadCount(hardware), threads) << hardware;
}

TEST(SimilarFinderSignature, ChangesWithAnyFieldAndTheOrder) {
    const std::vector<SimInput> base = MakeInputs(L"s", 3);
    // The signature must match for an identically rebuilt list and differ when a time changes,
    // when a path changes only in case, when the order changes, or when the list is empty.
    const uint64_t signature = SimInputSignature(base);
    EXPECT_EQ(SimInputSignature(MakeInputs(L"s", 3)), signature);
    std::vector<SimInput> changed = base;
    changed[1].lastWrite++;
    EXPECT_NE(SimInputSignature(changed), signature);
    changed = base;
    changed[2].path = L"C:\\shots\\S1a.jpg";
    EXPECT_NE(SimInputSignature(changed), signature) << "case-sensitive";
    changed = base;
    std::swap(changed[0], changed[1]);
    EXPECT_NE(SimInputSignature(changed), signature);
    EXPECT_NE(SimInputSignature({}), signature);
}

TEST_F(SimilarFinderTest, CacheIsWrittenOnceAndServesLaterRunsInAnyCase) {
    const std::wstring cache = SimilarCachePath();
    ASSERT_EQ(cache, data_.File(L"similar.txt"));
    const std::vector<SimInput> inputs = MakeInputs(L"c", 6);
    std::vector<sim::Feature> features;
    // The first run fingerprints all six and groups the three pairs; the cache must equal the
    // formatted text, and the .tmp beside it must read as empty.
    const std::vector<SimGroup> groups = SimilarFinder::RunSync(inputs, cache, &features);
    EXPECT_EQ(fake_.Calls(), 6);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].paths, (std::vector<std::wstring>{inputs[0].path, inputs[1].path}));
    EXPECT_EQ(groups[0].keeper, 1) << "'b' is the sharper made-up photo";
    ASSERT_EQ(features.size(), 6u);
    EXPECT_EQ(features[4], MadeUpFeature(inputs[4].path));
    EXPECT_EQ(ReadFileBytes(cache), FormatSimilarCacheText(inputs, features));
    EXPECT_TRUE(ReadFileBytes(cache + L".tmp").empty());

    // Everything cached: nothing decoded, the file left as it is (the extra line would go on a rewrite).
    const std::string extra = "C:\\elsewhere.jpg\t1\t2\t0.00000\t0.0000\t\t\r\n";
    ASSERT_TRUE(WriteFileBytes(cache, ReadFileBytes(cache) + extra));
    std::vector<SimInput> otherCase = inputs;
    // Lowercased paths must still hit the cache, because entries are keyed by the path with ASCII
    // letters lowered.
    for (SimInput& input : otherCase) input.path = ToLowerPath(input.path);
    std::vector<sim::Feature> again;
    EXPECT_EQ(SimilarFinder::RunSync(otherCase, cache, &again).size(), 3u);
    EXPECT_EQ(fake_.Calls(), 6);
    EXPECT_EQ(again, features);
    // The extra line still being there shows the file was not rewritten when nothing needed
    // fingerprinting.
    EXPECT_NE(ReadFileBytes(cache).find(extra), std::string::npos);

    // One changed photo: only it is fingerprinted, and the file holds exactly this run's photos.
    std::vector<SimInput> changed = inputs;
    // A new lastWrite makes only this entry stale: one more call, and the rewritten file drops the
    // extra line.
    changed[3].lastWrite = 1;
    SimilarFinder::RunSync(changed, cache, &again);
    EXPECT_EQ(fake_.Calls(), 7);
    EXPECT_EQ(ReadFileBytes(cache), FormatSimilarCacheText(changed, again));
}

TEST_F(SimilarFinderTest, InvalidFingerprintsAreCachedAndNeverGrouped) {
    SetSimFingerprintForTesting([this](IWICImagingFactory*, const std::wstring& path) {
        fake_(path);
        return sim::Feature{};
    });
    const std::vector<SimInput> inputs = MakeInputs(L"i", 4);
    // Invalid results are cached too, so the second run over the same four inputs decodes nothing
    // and still forms no group.
    EXPECT_TRUE(SimilarFinder::RunSync(inputs, SimilarCachePath()).empty());
    EXPECT_TRUE(SimilarFinder::RunSync(inputs, SimilarCachePath()).empty());
    EXPECT_EQ(fake_.Calls(), 4) << "an invalid result is not decoded again";
}

TEST_F(SimilarFinderTest, ThreadsThatCannotStartLeaveTheWorkToTheCaller) {
    SetSimThreadsFailForTesting(true);
    const std::vector<SimInput> inputs = MakeInputs(L"t", 9);
    std::vector<sim::Feature> features;
    // With the failure switch on, the caller's thread does all nine fingerprints; nine inputs make
    // four pairs and one lone photo, hence four groups.
    EXPECT_EQ(SimilarFinder::RunSync(inputs, L"", &features).size(), 4u);
    EXPECT_EQ(fake_.Calls(), 9);
    EXPECT_TRUE(ReadFileBytes(SimilarCachePath()).empty()) << "no cache path, no file";

    // A worker that cannot start: not finished, and the same list is tried again later.
    MessageCounter counter;
    SimilarFinder finder;
    // A worker that fails to start leaves the finder not done, and the next Start with the same
    // list runs it instead of treating the list as handled.
    finder.Start(counter.hwnd(), inputs);
    EXPECT_FALSE(finder.IsDone());
    SetSimThreadsFailForTesting(false);
    finder.Start(counter.hwnd(), inputs);
    SimilarFinderProbe{finder}.JoinWorker();
    EXPECT_TRUE(finder.IsDone());
    EXPECT_EQ(finder.ResultVersion(), 1u);
    EXPECT_EQ(finder.Groups().size(), 4u);
}

TEST_F(SimilarFinderTest, AnUnchangedListStartsNoRunAndAChangedOneDoes) {
    MessageCounter counter;
    SimilarFinder finder;
    SimilarFinderProbe probe{finder};
    std::vector<SimInput> inputs = MakeInputs(L"u", 4);
    finder.Start(counter.hwnd(), inputs);
    probe.JoinWorker();
    EXPECT_TRUE(finder.IsDone());
    EXPECT_EQ(finder.ResultVersion(), 1u);
    // The background result must equal a synchronous run without a cache over the same list.
    EXPECT_EQ(finder.Groups(), SimilarFinder::RunSync(inputs, L""));

    // The same list again starts nothing: the generation stays at 1.
    finder.Start(counter.hwnd(), inputs);
    EXPECT_EQ(probe.Generation(), 1u);
    EXPECT_TRUE(finder.IsDone());

    // A changed time, and then a mere swap of two inputs, each count as a new list.
    inputs[2].lastWrite++;
    finder.Start(counter.hwnd(), inputs);
    EXPECT_EQ(probe.Generation(), 2u);
    probe.JoinWorker();
    std::swap(inputs[0], inputs[3]);
    finder.Start(counter.hwnd(), inputs);
    EXPECT_EQ(probe.Generation(), 3u);
    probe.JoinWorker();
    EXPECT_EQ(finder.ResultVersion(), 3u);

    // After Stop nothing runs any more, and what had finished stays finished.
    finder.Stop();
    finder.Start(counter.hwnd(), MakeInputs(L"v", 2));
    EXPECT_EQ(probe.Generation(), 3u);
    EXPECT_TRUE(finder.IsDone());
}

TEST_F(SimilarFinderTest, ProgressComesEverySixteenFingerprintsAndAtTheEnd) {
    MessageCounter counter;
    {
        SimilarFinder finder;
        // With 37 inputs, progress messages come at 16 and 32 done and once at the end, 37.
        finder.Start(counter.hwnd(), MakeInputs(L"p", 37));
        SimilarFinderProbe{finder}.JoinWorker();
        EXPECT_EQ(finder.Progress(), std::make_pair(37, 37));
        counter.Drain();
        EXPECT_EQ(counter.similarProgress(), 3) << "at 16, 32 and the end";
    }

    // 20 cached and 12 to compute: done starts at 20, so 32 is reached.
    const std::vector<SimInput> cached = MakeInputs(L"q", 20);
    // Caches the 20 q photos, so the later run starts with done at 20 and fingerprints only the 12
    // n photos.
    SimilarFinder::RunSync(cached, SimilarCachePath());
    std::vector<SimInput> inputs = cached;
    for (const SimInput& input : MakeInputs(L"n", 12, 20)) inputs.push_back(input);
    // Set before Start so that every n path blocks in the fake; the leading backslash matches the
    // start of the file name, so the q paths pass.
    fake_.held = L"\\n";
    SimilarFinder finder;
    finder.Start(counter.hwnd(), inputs);
    ASSERT_TRUE(fake_.WaitUntilHeld());
    // With every n photo held, nothing new has finished, so progress reads 20 of 32.
    EXPECT_EQ(finder.Progress(), std::make_pair(20, 32));
    fake_.Open();
    SimilarFinderProbe{finder}.JoinWorker();
    counter.Drain();
    // Done climbs from 20 and reaches 32, giving one message at 32 and the final one: two more.
    EXPECT_EQ(counter.similarProgress(), 3 + 2);
    EXPECT_EQ(ParseSimilarCacheText(ReadFileBytes(SimilarCachePath())).size(), 32u);
}

TEST_F(SimilarFinderTest, ASupersededRunStoresNothingAndWritesNoCache) {
    MessageCounter counter;
    SimilarFinder finder;
    SimilarFinderProbe probe{finder};
    // Holds the old run at its first gated fingerprint, so a second Start arrives while that run
    // is still busy.
    fake_.held = L"\\old";
    const std::vector<SimInput> old = MakeInputs(L"old", 12);
    finder.Start(counter.hwnd(), old);
    ASSERT_TRUE(fake_.WaitUntilHeld());

    const std::vector<SimInput> fresh = MakeInputs(L"new", 6);
    // Start runs on its own thread, so the test can open the gate while that call is in progress,
    // but only after it has seen generation 2.
    std::thread second([&] { finder.Start(counter.hwnd(), fresh); });
    ASSERT_TRUE(WaitFor([&] { return probe.Generation() == 2; }));
    fake_.Open();
    second.join();
    probe.JoinWorker();

    // Only the fresh run publishes: version 1, groups equal to a direct run on fresh, and a cache
    // holding exactly the six fresh paths.
    EXPECT_EQ(finder.ResultVersion(), 1u);
    EXPECT_TRUE(finder.IsDone());
    EXPECT_EQ(finder.Groups(), SimilarFinder::RunSync(fresh, L""));
    int oldCalls = 0;
    for (const SimInput& input : old) oldCalls += fake_.calls[input.path];
    // Fewer than 12 old calls shows that the superseded run stopped early.
    EXPECT_LT(oldCalls, 12) << "the old run stopped fingerprinting";
    const SimCache cache = ParseSimilarCacheText(ReadFileBytes(SimilarCachePath()));
    EXPECT_EQ(cache.size(), fresh.size());
    for (const SimInput& input : fresh) EXPECT_TRUE(cache.count(ToLowerPath(input.path)));
}

TEST(SimilarSelfTest, UnknownTemporaryFolderEndsTheRunBeforeAnythingIsCreated) {
    TempDataDir data;
    const std::wstring report = data.File(L"report.txt");
    // An empty temporary folder makes the self-test return 2 before it creates the report or a
    // cache file in the current directory.
    EXPECT_EQ(RunSimilarSelfTestIn(report, L""), 2);
    EXPECT_EQ(GetFileAttributesW(report.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(L"qe-simtest-cache.txt"), INVALID_FILE_ATTRIBUTES);
}
