/*
 * Tests for DecodePool running its real worker threads against a DecodeBackend whose factory,
 * pixel budget, decoder and message post are all injected. The tests record which paths are
 * decoded with which box and mode and which messages are posted. They then block on the Recorder's
 * condition variable until the pool's getters show the expected state. A separate test checks that
 * the worker imaging factory asks for the newer WIC class first and falls back to the original
 * one.
 */
#include "photo/decode_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/scoped_win.h"

using Microsoft::WRL::ComPtr;

namespace {

// Shared with FakeCreate, and reset at the start of each case.
std::vector<GUID> askedClasses;
bool newerFactoryRegistered = false;
bool olderFactoryRegistered = false;

// Records every class asked for. It reports an unregistered class as REGDB_E_CLASSNOTREG, and
// otherwise creates an original WIC factory whichever class was requested.
HRESULT FakeCreate(REFCLSID clsid, REFIID iid, void** out) {
    askedClasses.push_back(clsid);
    *out = nullptr;
    const bool registered = IsEqualCLSID(clsid, CLSID_WICImagingFactory2) ? newerFactoryRegistered
                                                                          : olderFactoryRegistered;
    if (!registered) return REGDB_E_CLASSNOTREG;
    // Any real factory stands in for the registered class.
    return CoCreateInstance(CLSID_WICImagingFactory1, nullptr, CLSCTX_INPROC_SERVER, iid, out);
}

// One posted message, recorded with its arguments.
struct Post {
    UINT msg;
    WPARAM index;
    LPARAM kind;
};

// One call to the injected decoder, recorded with its arguments.
struct Decode {
    std::wstring path;
    uint32_t boxWidth, boxHeight;
    bool fullRequest;
    DecodeMode mode;
};

// Records what the pool's threads decode and post; waits are bounded so a
// broken pool fails the test instead of hanging it.
struct Recorder {
    // Guards posts and decodes, which worker threads append to while the test reads them.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Post> posts;
    std::vector<Decode> decodes;

    template <class Predicate>
    bool WaitFor(Predicate done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), done);
    }
    // The caller must already hold the mutex.
    int Count(UINT msg, WPARAM index, LPARAM kind) {
        int n = 0;
        for (const Post& post : posts) n += post.msg == msg && post.index == index && post.kind == kind;
        return n;
    }
};

// Real imaging factories, no memory limit, every post recorded; the test sets the decoder.
DecodeBackend RecordingBackend(Recorder& recorder) {
    DecodeBackend backend;
    backend.createFactory = [] { return CreateWorkerImagingFactory(); };
    backend.pixelBudget = [] { return std::numeric_limits<uint64_t>::max(); };
    backend.post = [&recorder](HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
        std::lock_guard lock(recorder.mutex);
        recorder.posts.push_back({msg, wParam, lParam});
        recorder.changed.notify_all();
    };
    return backend;
}

}  // namespace

TEST(DecodePool, WorkerFactoryFallsBackToTheOriginalImagingFactory) {
    // CoCreateInstance inside FakeCreate needs COM initialised on this thread.
    const ScopedComInit com(COINIT_MULTITHREADED);
    struct Case {
        bool newer, older;
        size_t asked;
        // Both classes registered means one request; only the original means two; neither means
        // two requests and no factory.
        bool created;
    } cases[] = {
        {true, true, 1, true},
        {false, true, 2, true},
        {false, false, 2, false},
    };
    for (const Case& c : cases) {
        askedClasses.clear();
        newerFactoryRegistered = c.newer;
        olderFactoryRegistered = c.older;
        ComPtr<IWICImagingFactory> factory = CreateWorkerImagingFactory(&FakeCreate);
        EXPECT_EQ(factory != nullptr, c.created);
        ASSERT_EQ(askedClasses.size(), c.asked);
        EXPECT_TRUE(IsEqualCLSID(askedClasses[0], CLSID_WICImagingFactory2));
        if (c.asked > 1) {
            EXPECT_TRUE(IsEqualCLSID(askedClasses[1], CLSID_WICImagingFactory1));
        }
    }
}

TEST(DecodePool, WorkersDecodeTheListAndPostEveryResult) {
    Recorder recorder;
    DecodeBackend backend = RecordingBackend(recorder);
    backend.decode = [&](IWICImagingFactory* factory, const std::wstring& path, uint32_t boxWidth,
                         uint32_t boxHeight, bool fullRequest, DecodeMode mode) {
        {
            std::lock_guard lock(recorder.mutex);
            recorder.decodes.push_back({path, boxWidth, boxHeight, fullRequest, mode});
        }
        Image image;
        // broken.jpg fails, to check that failures are posted and cached too.
        image.ok = factory != nullptr && path != L"broken.jpg";
        image.fullWidth = 4000;
        image.fullHeight = 3000;
        // The first photo's preview is provisional, so a sharp decode follows.
        image.needsSharp = mode == DecodeMode::Preview && path == L"0.jpg";
        return image;
    };

    DecodePool pool(backend);
    // The boxes checked below come from these arguments: 1600 x 900 for previews and sharp
    // decodes, and 8000 for full decodes.
    pool.Start(nullptr, 1600, 900, 8000, 2);
    pool.SetThumbSize(100);
    const std::vector<std::wstring> paths = {L"0.jpg", L"1.jpg", L"2.jpg", L"broken.jpg", L"4.jpg"};
    pool.SetList(paths, 0);

    // Settled means previews for 0 through 3 (photo 0 plus the three ahead), all five thumbs, and
    // photo 0's sharp decode done.
    auto settled = [&] {
        for (int i = 0; i <= 3; ++i)
            if (!pool.GetPreview(i)) return false;
        for (int i = 0; i < 5; ++i)
            if (!pool.GetThumb(i)) return false;
        return !pool.GetPreview(0)->needsSharp;
    };
    ASSERT_TRUE(recorder.WaitFor(settled));
    // Photo 4 is four places ahead of 0, one beyond the window.
    EXPECT_FALSE(pool.GetPreview(4));  // beyond the neighbour reach of photo 0
    EXPECT_FALSE(pool.GetPreview(3)->ok);
    EXPECT_FALSE(pool.GetThumb(3)->ok);

    pool.RequestFull(0);
    ASSERT_TRUE(recorder.WaitFor([&] { return pool.GetFull(0) != nullptr; }));
    pool.Stop();

    std::lock_guard lock(recorder.mutex);
    const LPARAM preview = DecodedKindParam(DecodedKind::Preview), full = DecodedKindParam(DecodedKind::Full);
    EXPECT_EQ(recorder.Count(WM_DECODED, 0, preview), 2);  // preview, then sharp
    EXPECT_EQ(recorder.Count(WM_DECODED, 0, full), 1);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(recorder.Count(WM_DECODED, i, preview), 1) << i;
    // Thumbnails are posted as WM_THUMB_READY with 0 as the kind parameter.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(recorder.Count(WM_THUMB_READY, i, 0), 1) << i;
    for (const Decode& decode : recorder.decodes) {
        switch (decode.mode) {
        case DecodeMode::Preview:
        case DecodeMode::Sharp:
            EXPECT_EQ(decode.boxWidth, 1600u);
            EXPECT_EQ(decode.boxHeight, 900u);
            EXPECT_FALSE(decode.fullRequest);
            break;
        case DecodeMode::Full:
            EXPECT_EQ(decode.boxWidth, 8000u);
            EXPECT_EQ(decode.boxHeight, 8000u);
            EXPECT_TRUE(decode.fullRequest);
            break;
        case DecodeMode::Thumbnail:
            // A thumb size of 100 gives a 200 x 100 box.
            EXPECT_EQ(decode.boxWidth, 200u);  // twice as wide as high
            EXPECT_EQ(decode.boxHeight, 100u);
            EXPECT_FALSE(decode.fullRequest);
            break;
        default:
            ADD_FAILURE() << "unexpected mode " << int(decode.mode);
        }
    }
}

TEST(DecodePool, StripThumbnailsOfDecodedPhotosDoNotOpenTheirFiles) {
    Recorder recorder;
    DecodeBackend backend = RecordingBackend(recorder);
    // Every decode opens its file; each one is counted by mode.
    backend.decode = [&](IWICImagingFactory*, const std::wstring& path, uint32_t boxWidth, uint32_t boxHeight,
                         bool fullRequest, DecodeMode mode) {
        {
            std::lock_guard lock(recorder.mutex);
            recorder.decodes.push_back({path, boxWidth, boxHeight, fullRequest, mode});
        }
        Image image;
        image.ok = true;
        image.fullWidth = 4000;
        image.fullHeight = 3000;
        // Previews are 400 x 300 and decoded thumbnails 40 x 30, so the size shows which source a
        // thumb came from.
        image.width = mode == DecodeMode::Thumbnail ? 40 : 400;
        image.height = mode == DecodeMode::Thumbnail ? 30 : 300;
        // Every byte is 200, so the first pixel shows whether a thumb kept the source's pixels.
        image.pixels.assign(size_t(image.width) * image.height * 4, 200);
        return image;
    };

    DecodePool pool(backend);
    pool.Start(nullptr, 1600, 900, 8000, 3);
    pool.SetThumbSize(60);
    pool.SetList({L"0.jpg", L"1.jpg", L"2.jpg", L"3.jpg", L"4.jpg", L"5.jpg"}, 0);
    ASSERT_TRUE(recorder.WaitFor([&] {
        for (int i = 0; i < 6; ++i)
            if (!pool.GetThumb(i)) return false;
        return true;
    }));
    pool.Stop();

    std::vector<std::wstring> openedForThumbnail;
    for (const Decode& decode : recorder.decodes)
        if (decode.mode == DecodeMode::Thumbnail) openedForThumbnail.push_back(decode.path);
    // Photos 0 to 3 have screen-size previews (the current one and its neighbours).
    EXPECT_EQ(openedForThumbnail, (std::vector<std::wstring>{L"4.jpg", L"5.jpg"}));
    // The thumb size of 60 gives a 120 x 60 box. Scaling 400 x 300 by min(120/400, 60/300) = 0.2
    // gives 80 x 60.
    for (int i = 0; i < 4; ++i) {
        ImagePtr thumb = pool.GetThumb(i);
        EXPECT_EQ(thumb->width, 80u) << i;  // 400 x 300 fitted into 120 x 60
        EXPECT_EQ(thumb->height, 60u) << i;
        EXPECT_EQ(thumb->pixels[0], 200) << i;
    }
}
