/*
 * Tests how the library index schedules thumbnails. The first test covers the worker count and
 * background limit chosen from the hardware thread count. The next two cover how RequestThumbnails
 * sorts paths into ready, in-progress and foreground-queued, and how it evicts ready thumbnails.
 * The last two start real workers on a LibraryIndex, with LibraryIndexProbe reaching into its
 * queues and seams and MessageCounter pumping the owner window's messages. In those tests results
 * arrive as posted messages, so each one is collected with TakeThumb while messages are pumped,
 * and every test stops the index before it ends.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "library/index/library_index.h"
#include "library/index/thumb_cache.h"
#include "support/temp_data_dir.h"
#include "tests/library/index/library_index_probe.h"
#include "tests/photo/photo_samples.h"

// The table gives 2 workers for up to 4 hardware threads, 4 for 6 and 8 for 10 or more. In every
// row the background limit is half the worker count.
TEST(ThumbWorkers, CountAndBackgroundLimitFollowTheHardwareThreads) {
    struct Case {
        unsigned hardware;
        int workers, limit;
    };
    const Case cases[] = {{0, 2, 1}, {1, 2, 1}, {2, 2, 1}, {4, 2, 1}, {6, 4, 2}, {10, 8, 4}, {12, 8, 4}, {16, 8, 4}};
    for (const Case& c : cases) {
        // A hardware count of 0 still gives two workers.
        EXPECT_EQ(ThumbWorkerCount(c.hardware), c.workers) << c.hardware;
        EXPECT_EQ(BackgroundThumbLimit(ThumbWorkerCount(c.hardware)), c.limit) << c.hardware;
    }
}

// The probe fills the in-progress set and the ready map directly, so no worker runs in this test.
TEST(ThumbRequests, OnlyPathsNeitherReadyNorInProgressAreQueued) {
    MessageCounter counter;
    LibraryIndex index;
    LibraryIndexProbe probe{index};
    probe.SetOwner(counter.hwnd());
    probe.InProgress().insert(L"second");
    probe.Ready()[L"third"] = std::make_shared<const Image>();
    // "second" is already being made and "third" is already ready, so only "first" joins the
    // foreground queue.
    index.RequestThumbnails({L"first", L"second", L"third"});
    EXPECT_EQ(std::vector<std::wstring>(probe.Foreground().begin(), probe.Foreground().end()),
              std::vector<std::wstring>{L"first"});
    counter.Drain();
    // The ready thumbnail is announced by a message posted straight away, without waiting for a
    // worker.
    EXPECT_EQ(counter.thumbsReady(), 1) << "posted at once for the ready one";

    // A second request replaces the first.
    index.RequestThumbnails({L"fourth"});
    // The foreground queue now holds only the new request; "first" is dropped, not kept alongside
    // it.
    EXPECT_EQ(std::vector<std::wstring>(probe.Foreground().begin(), probe.Foreground().end()),
              std::vector<std::wstring>{L"fourth"});
    counter.Drain();
    // No new ready message arrives, since "fourth" is not ready.
    EXPECT_EQ(counter.thumbsReady(), 1);

    // TakeThumb hands a thumbnail out once.
    EXPECT_NE(index.TakeThumb(L"third"), nullptr);
    // The first TakeThumb removed the entry, so a second call finds nothing.
    EXPECT_EQ(index.TakeThumb(L"third"), nullptr);
}

// The ready map starts with 201 entries, one more than the limit of 200 that triggers eviction.
TEST(ThumbRequests, AboveTwoHundredReadyOnlyTheRequestedStay) {
    LibraryIndex index;
    LibraryIndexProbe probe{index};
    for (int i = 0; i < 201; ++i) probe.Ready()[L"p" + std::to_wstring(i)] = std::make_shared<const Image>();
    std::vector<std::wstring> request;
    for (int i = 195; i < 205; ++i) request.push_back(L"p" + std::to_wstring(i));
    // Of the ten paths requested, p195 to p200 are ready, so they are kept and every other ready
    // entry is evicted. p201 to p204 were never ready, so they are queued.
    index.RequestThumbnails(request);
    EXPECT_EQ(probe.Ready().size(), 6u);  // p195..p200
    for (int i = 195; i <= 200; ++i) EXPECT_TRUE(probe.Ready().count(L"p" + std::to_wstring(i))) << i;
    EXPECT_EQ(probe.Foreground().size(), 4u);  // p201..p204

    // At 200 or fewer nothing is evicted.
    index.RequestThumbnails({L"other"});
    // Six ready entries is under the limit, so a request that names none of them evicts nothing.
    EXPECT_EQ(probe.Ready().size(), 6u);
}

class ThumbWorkerRuns : public ::testing::Test {
protected:
    // Messages from the index go to the counter's window, where tests pump them.
    void SetUp() override {
        ASSERT_NE(wic_.Factory(), nullptr);
        probe_.SetOwner(counter_.hwnd());
    }
    // Pumps messages until TakeThumb returns a thumbnail for the path. The assignment in the
    // predicate keeps that thumbnail for the caller.
    ImagePtr WaitForThumb(const std::wstring& path) {
        ImagePtr thumb;
        counter_.PumpUntil([&] { return (thumb = index_.TakeThumb(path)) != nullptr; });
        return thumb;
    }
    TempDataDir data_;
    WicForTest wic_;
    MessageCounter counter_;
    LibraryIndex index_;
    LibraryIndexProbe probe_{index_};
};

TEST_F(ThumbWorkerRuns, ForegroundThumbnailsAreMadeThenReadFromTheCache) {
    const std::wstring photo = data_.File(L"photo.jpg");
    const std::wstring broken = data_.File(L"broken.jpg");
    ASSERT_TRUE(WriteTestJpeg(wic_.Factory(), photo, 640, 480));
    ASSERT_TRUE(WriteFileBytes(broken, "not a photo"));
    probe_.FileStats()[photo] = {10, 20};
    std::atomic<int> loads{0};
    // Wraps the real loader so that every cache lookup is counted.
    probe_.Seams().loadThumb = [&](IWICImagingFactory* factory, const std::wstring& file) {
        ++loads;
        return LoadThumbFile(factory, file);
    };
    // The arguments (2, 1) match a row of the worker-count table.
    probe_.StartWorkers(2, 1);
    index_.RequestThumbnails({photo, broken});
    ImagePtr thumb = WaitForThumb(photo);
    ASSERT_NE(thumb, nullptr);
    EXPECT_TRUE(thumb->ok);
    EXPECT_EQ(thumb->width, 320u);
    EXPECT_NE(GetFileAttributesW(ThumbCachePath(photo, 10, 20, false).c_str()), INVALID_FILE_ATTRIBUTES);
    // A file that does not decode still produces an entry, a failed image, so the UI is not left
    // waiting on it.
    ImagePtr failed = WaitForThumb(broken);
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->ok);
    EXPECT_GE(counter_.thumbsReady(), 1);

    // Asked again, it comes from the cache file (full size unknown there).
    index_.RequestThumbnails({photo});
    ImagePtr again = WaitForThumb(photo);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->ok);
    // The cache file does not record the full width, so 0 shows that this one was read from the
    // file.
    EXPECT_EQ(again->fullWidth, 0u);
    index_.Stop();
    // Three loads: a cache miss for each of the two first requests, then the hit for the repeated
    // photo.
    EXPECT_EQ(loads, 3) << "each foreground item looks at its cache file first";
}

TEST_F(ThumbWorkerRuns, DuringAScanOnlyForegroundWorkRuns) {
    std::mutex made;
    std::vector<std::wstring> generated;
    // The seam records which paths were generated and returns an empty image, so no files are
    // needed.
    probe_.Seams().generateThumb = [&](IWICImagingFactory*, const std::wstring& path, uint64_t, uint64_t) {
        std::lock_guard lock(made);
        generated.push_back(path);
        return std::make_shared<const Image>();
    };
    {
        // The scan flag and the background queue are shared with the workers, so they are set
        // under the index's mutex.
        std::lock_guard lock(probe_.Mutex());
        probe_.ScanRunning() = true;
        probe_.Background().assign({L"C:\\bg1.jpg", L"C:\\bg2.jpg", L"C:\\bg3.jpg"});
    }
    probe_.StartWorkers(4, 2);
    index_.RequestThumbnails({L"C:\\visible.jpg"});
    // The foreground request is served even while the scan flag is set.
    ASSERT_NE(WaitForThumb(L"C:\\visible.jpg"), nullptr);
    {
        std::lock_guard lock(probe_.Mutex());
        // All three background paths are still queued: nothing was taken from them during the
        // scan.
        EXPECT_EQ(probe_.Background().size(), 3u);
    }
    {
        std::lock_guard lock(made);
        EXPECT_EQ(generated, std::vector<std::wstring>{L"C:\\visible.jpg"});
    }
    // The scan ends: the background queue is served.
    {
        std::lock_guard lock(probe_.Mutex());
        // Clearing the flag alone does not wake idle workers, so Notify follows.
        probe_.ScanRunning() = false;
    }
    probe_.Notify();
    // Four generations in total: the visible photo and the three background paths.
    EXPECT_TRUE(counter_.PumpUntil([&] {
        std::lock_guard lock(made);
        return generated.size() == 4;
    }));
    index_.Stop();
    // Stop has returned, so the queue can be read without the mutex.
    EXPECT_TRUE(probe_.Background().empty());
}
