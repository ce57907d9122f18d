/*
 * Tests navigation in two layers. Pure helpers turn paths, indices, timestamps and flags into
 * decisions: which folder and entry an opened file means, what a paging step does and toasts, when
 * and how far a crossfade runs, and how cached strip bitmaps follow their photos. A fixture then
 * runs OpenPath, GoTo and the sort switch on the process-wide viewer state over real files in a
 * scratch folder, saving and restoring the list view and options. The last test makes a real
 * Direct2D bitmap the frame on screen. It checks that a reload holds that frame and starts its
 * fade only once the next image is set.
 */
#include "viewer/navigation.h"

#include <gtest/gtest.h>

#include <d2d1_1.h>
#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <memory>

#include "base/clock.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "photo/photo_list.h"
#include "tests/photo/scratch_folder.h"
#include "viewer/app_state.h"
#include "viewer/folder_watch.h"

using Microsoft::WRL::ComPtr;

namespace {

// A rating of 3 and metadataKnown set mark entries that came from the list, so an inserted entry
// is told apart by its default 0 and false.
PhotoEntry Entry(const std::wstring& path, std::vector<std::wstring> companions = {}) {
    PhotoEntry entry;
    entry.path = path;
    entry.companions = std::move(companions);
    entry.rating = 3;
    entry.metadataKnown = true;
    return entry;
}

}  // namespace

// The last separator of either kind ends the folder. A drive root keeps its backslash, as in D:\,
// and a bare name gives the current folder.
TEST(Navigation, FolderOfFileListsTheDriveRootForAFileInIt) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
    } cases[] = {
        {L"D:\\Photos\\IMG_1.jpg", L"D:\\Photos"},
        {L"D:\\IMG_1.jpg", L"D:\\"},
        {L"IMG_1.jpg", L"."},
        {L"\\\\server\\share\\a.jpg", L"\\\\server\\share"},
        {L"D:/Photos/a.jpg", L"D:/Photos"},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderOfFile(c.path), c.folder) << c.path;
}

// SelectOpenedFile returns the index of the opened path, compared without letter case, or of the
// entry it is a companion of. A path not in the list is inserted at the front with default fields,
// shifting the others by one.
TEST(Navigation, OpenedFileSelectsItsEntryItsJpegOrIsInsertedFirst) {
    const std::vector<PhotoEntry> listed = {Entry(L"F:\\p\\IMG_1.jpg"),
                                            Entry(L"F:\\p\\IMG_3.jpg", {L"F:\\p\\IMG_3.CR3"}),
                                            Entry(L"F:\\p\\IMG_10.jpg")};
    struct Case {
        const wchar_t* path;
        int index;
        size_t size;
    } cases[] = {
        {L"F:\\p\\IMG_10.jpg", 2, 3},
        {L"f:\\P\\img_1.JPG", 0, 3},     // letter case does not matter
        {L"F:\\p\\IMG_3.CR3", 1, 3},     // a RAW companion opens its JPEG's entry
        {L"F:\\p\\notes.txt", 0, 4},     // left out by the listing: shown anyway, first
    };
    for (const Case& c : cases) {
        // A fresh copy per case, since an insert changes the list.
        std::vector<PhotoEntry> list = listed;
        EXPECT_EQ(SelectOpenedFile(list, c.path), c.index) << c.path;
        ASSERT_EQ(list.size(), c.size) << c.path;
    }
    // Checks the inserted entry itself and that IMG_1 moved to index 1.
    std::vector<PhotoEntry> list = listed;
    SelectOpenedFile(list, L"F:\\p\\notes.txt");
    EXPECT_EQ(list[0].path, L"F:\\p\\notes.txt");
    EXPECT_TRUE(list[0].companions.empty());
    EXPECT_EQ(list[0].rating, 0);
    EXPECT_FALSE(list[0].metadataKnown);
    EXPECT_EQ(list[1].path, L"F:\\p\\IMG_1.jpg");
}

TEST(Navigation, FolderScanListsTheOpenedFileThenEntriesWithCompanions) {
    const std::vector<PhotoEntry> list = {Entry(L"a.jpg", {L"a.cr3", L"a.dng"}), Entry(L"b.jpg")};
    // The opened path comes first even when it appears again later, then each entry's path
    // followed by its companions. An empty opened path adds nothing.
    EXPECT_EQ(FolderScanPaths(list, L"a.cr3"),
              (std::vector<std::wstring>{L"a.cr3", L"a.jpg", L"a.cr3", L"a.dng", L"b.jpg"}));
    EXPECT_EQ(FolderScanPaths(list, L""), (std::vector<std::wstring>{L"a.jpg", L"a.cr3", L"a.dng", L"b.jpg"}));
}

TEST(Navigation, TitleIsTheFileNameOrTheProgram) {
    const std::vector<PhotoEntry> list = {Entry(L"C:\\x\\IMG_2.jpg"), Entry(L"rel/IMG_3.jpg")};
    // The title is the text after the last backslash or slash, a dash, then the program name.
    EXPECT_EQ(WindowTitleFor(list, 0), L"IMG_2.jpg - Quillmere");
    EXPECT_EQ(WindowTitleFor(list, 1), L"IMG_3.jpg - Quillmere");
    EXPECT_EQ(WindowTitleFor(list, -1), L"Quillmere");
    // An index outside the list, or an empty list, gives the program name alone.
    EXPECT_EQ(WindowTitleFor(list, 2), L"Quillmere");
    EXPECT_EQ(WindowTitleFor({}, 0), L"Quillmere");
}

TEST(Navigation, PagingClampsAndToastsAtTheEnds) {
    struct Case {
        int target, current, count;
        bool chromeHidden, slideshow;
        bool move;
        int index;
        const wchar_t* toast;
    } cases[] = {
        {5, 4, 12, false, false, true, 5, L""},
        {12, 11, 12, false, false, false, -1, L"已是最后一张"},
        {-1, 0, 12, false, false, false, -1, L"已是第一张"},
        {3, 3, 12, false, false, false, -1, L""},            // the current index: nothing, no toast
        {40, 3, 12, false, false, true, 11, L""},            // never wraps, lands on the last
        {2, 1, 12, true, false, true, 2, L"3 / 12"},         // chrome hidden: where you are
        {2, 1, 12, true, true, true, 2, L""},                // not during a slideshow
        {0, -1, 0, false, false, false, -1, L""},            // empty list
    };
    for (const Case& c : cases) {
        // PlanGoTo never wraps. A target past either end, with the current index already there,
        // gives no move and an end toast, while a far target from elsewhere clamps: 40 from 3 in a
        // list of 12 lands on 11. With the chrome hidden and no slideshow, the toast is the
        // 1-based position over the count, as in 3 / 12 for index 2.
        PageStep step = PlanGoTo(c.target, c.current, c.count, c.chromeHidden, c.slideshow);
        SCOPED_TRACE(testing::Message() << "target " << c.target << " current " << c.current);
        EXPECT_EQ(step.move, c.move);
        // The index is only meaningful when the step moves.
        if (c.move) {
            EXPECT_EQ(step.index, c.index);
        }
        EXPECT_EQ(step.toast, c.toast);
    }
}

TEST(Navigation, CrossfadeProgressAndWhenItRuns) {
    // Progress is (now minus start) over the duration, clamped to 0..1. With start 1000 and
    // duration 250, 1125 gives 125/250 = 0.5; a time before the start gives 0, and a zero duration
    // gives 1 at once.
    EXPECT_DOUBLE_EQ(CrossfadeProgressAt(1000, 1000, 250), 0.0);
    EXPECT_DOUBLE_EQ(CrossfadeProgressAt(1125, 1000, 250), 0.5);
    EXPECT_DOUBLE_EQ(CrossfadeProgressAt(990, 1000, 250), 0.0);
    EXPECT_DOUBLE_EQ(CrossfadeProgressAt(1250, 1000, 250), 1.0);
    EXPECT_DOUBLE_EQ(CrossfadeProgressAt(5000, 1000, 250), 1.0);
    EXPECT_DOUBLE_EQ(CrossfadeProgressAt(1000, 1000, 0), 1.0);

    // The baseline lets a crossfade run: the three flags that block one are false and the two it
    // needs are true. Each case below flips one and expects no crossfade.
    const CrossfadeInputs all{false, false, true, true, false};
    EXPECT_TRUE(ShouldCrossfade(all));
    CrossfadeInputs in = all;
    in.lastPhotoHasEdits = true;
    EXPECT_FALSE(ShouldCrossfade(in)) << "an edited photo leaves without a crossfade";
    in = all;
    in.reducedMotion = true;
    EXPECT_FALSE(ShouldCrossfade(in));
    in = all;
    in.slideshowRunning = true;
    EXPECT_FALSE(ShouldCrossfade(in));
    in = all;
    in.photoDrawnLastFrame = false;
    EXPECT_FALSE(ShouldCrossfade(in));
    in = all;
    in.hadBitmap = false;
    EXPECT_FALSE(ShouldCrossfade(in));
}

TEST(Navigation, OnlyWholeDecodedImagesWithinTheDeviceLimitBecomeBitmaps) {
    Image good;
    good.ok = true;
    good.width = 4;
    good.height = 2;
    // 4 x 2 pixels at 4 bytes each need exactly 32 bytes.
    good.pixels.resize(32);
    EXPECT_TRUE(CanUploadImage(&good, 8192));
    EXPECT_FALSE(CanUploadImage(nullptr, 8192));
    Image failed = good;
    failed.ok = false;
    EXPECT_FALSE(CanUploadImage(&failed, 8192));
    // A width of 4 exceeds a device limit of 3.
    EXPECT_FALSE(CanUploadImage(&good, 3)) << "wider than the device's largest bitmap";
    Image shortPixels = good;
    // 31 bytes is one short of 4 x 2 x 4.
    shortPixels.pixels.resize(31);
    EXPECT_FALSE(CanUploadImage(&shortPixels, 8192)) << "fewer bytes than width x height x 4 must not be read";
    Image empty = good;
    empty.width = 0;
    EXPECT_FALSE(CanUploadImage(&empty, 8192));
}

TEST(Navigation, StripBitmapsFollowTheirPhotosAndFarOnesGo) {
    const std::vector<PhotoEntry> before = {Entry(L"a"), Entry(L"b"), Entry(L"c")};
    const std::vector<PhotoEntry> after = {Entry(L"C"), Entry(L"a")};
    // Maps old index to new index for each path found in both lists, compared without letter case.
    // So c at 2 moves to C at 0, and b, being gone, has no entry.
    EXPECT_EQ(IndexMovesByPath(before, after), (std::map<int, int>{{0, 1}, {2, 0}}));

    std::map<int, int> strips = {{0, 0}, {10, 0}, {50, 0}, {51, 0}, {90, 0}, {91, 0}};
    // Entries more than 40 away from index 50 are dropped: 0 and 91 go, while 10 and 90, exactly
    // 40 away, stay.
    DropFarEntries(strips, 50, 40);
    std::vector<int> kept;
    for (const auto& entry : strips) kept.push_back(entry.first);
    EXPECT_EQ(kept, (std::vector<int>{10, 50, 51, 90}));
}

// OpenPath, GoTo and the sort switch on the process-wide viewer state, over a
// real folder (no window, no device: nothing is drawn).
class NavigationState : public testing::Test {
protected:
    void SetUp() override {
        savedView_ = ListView();
        savedOptions_ = PhotoListSettings();
        ASSERT_FALSE(folder_.path().empty());
        // IMG_3.CR3 shares its stem with IMG_3.jpg, so the listing pairs them. IMG_10 shows that
        // names sort by number, after IMG_3.
        const wchar_t* names[] = {L"IMG_1.jpg", L"IMG_2.jpg", L"IMG_10.jpg", L"IMG_3.jpg", L"IMG_3.CR3"};
        for (const wchar_t* name : names) ASSERT_TRUE(WriteFileBytes(folder_ / name, "not decoded here"));
        // Each test starts with an empty list, no toast and the chrome shown.
        ResetViewer();
    }
    void TearDown() override {
        StopFolderWatch();  // OpenPath started it on the scratch folder
        ResetViewer();
        ListView() = savedView_;
        PhotoListSettings() = savedOptions_;
        // The filter is cleared explicitly, since a test sets it.
        ListState().listFilter = 0;
    }
    static void ResetViewer() {
        AppState& app = App();
        app.list.photos.clear();
        app.list.current = -1;
        app.toastText.clear();
        app.stripBitmaps.clear();
        // A chrome target of 1 means the chrome is shown, which suppresses the position toast; a
        // test sets 0 to hide it.
        app.animation.chromeTarget = 1.0;
        // Empties the decode pool so no image from an earlier test can be shown.
        app.decodePool.SetList({}, -1);
    }
    static std::vector<std::wstring> Names() {
        std::vector<std::wstring> names;
        for (const PhotoEntry& entry : App().list.photos) names.push_back(FileNameOf(entry.path));
        return names;
    }
    static void SetWriteTime(const std::wstring& path, uint64_t time) {
        UniqueHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        // FILETIME takes the 64-bit count as low and high 32-bit halves. Only the last-write time
        // is set; creation and access are passed as null.
        FILETIME ft{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
        EXPECT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &ft));
    }

    ScratchFolder folder_;
    PhotoListView savedView_;
    PhotoListOptions savedOptions_;
};

TEST_F(NavigationState, OpeningARawCompanionWithAFilterActiveShowsItsJpegAmongAllPhotos) {
    ListState().listFilter = 7;  // only rejected photos: none here
    // Opening the RAW companion clears the filter so its JPEG can be shown, and selects IMG_3.jpg
    // at index 2 in number-aware name order.
    OpenPath(folder_ / L"IMG_3.CR3");
    EXPECT_EQ(ListState().listFilter, 0);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"IMG_1.jpg", L"IMG_2.jpg", L"IMG_3.jpg", L"IMG_10.jpg"}));
    EXPECT_EQ(App().list.current, 2);
    EXPECT_EQ(WindowTitleFor(App().list.photos, App().list.current), L"IMG_3.jpg - Quillmere");
    EXPECT_TRUE(App().view.fit);
    EXPECT_GE(App().navStartMs, 0.0);

    OpenPath(folder_ / L"missing.jpg");
    EXPECT_EQ(App().list.current, 2) << "a path that does not exist changes nothing";
    EXPECT_EQ(App().list.photos.size(), 4u);

    OpenPath(folder_.path());
    EXPECT_EQ(App().list.current, 0) << "a folder opens at its first photo";

    ScratchFolder empty;
    // An empty folder leaves an empty list and current at -1, and GoTo then neither moves nor
    // toasts.
    OpenPath(empty.path());
    EXPECT_TRUE(App().list.photos.empty());
    EXPECT_EQ(App().list.current, -1);
    GoTo(1);  // nothing to page through
    EXPECT_EQ(App().list.current, -1);
    EXPECT_TRUE(App().toastText.empty());
}

TEST_F(NavigationState, PagingStopsAtTheEndsWithAToast) {
    // IMG_2 is index 1 of the four photos.
    OpenPath(folder_ / L"IMG_2.jpg");
    ASSERT_EQ(App().list.current, 1);
    GoTo(App().list.current + 1);
    EXPECT_EQ(App().list.current, 2);
    EXPECT_TRUE(App().toastText.empty()) << "the chrome is shown: no position toast";
    GoTo(3);
    // From the last index, 3, a target of 4 cannot move and gives the end toast.
    GoTo(4);
    EXPECT_EQ(App().list.current, 3);
    EXPECT_EQ(App().toastText, L"已是最后一张");
    GoTo(0);
    App().toastText.clear();
    GoTo(-1);
    EXPECT_EQ(App().list.current, 0);
    EXPECT_EQ(App().toastText, L"已是第一张");
    // Hiding the chrome makes each move report its 1-based position over the count.
    App().animation.chromeTarget = 0;
    GoTo(2);
    EXPECT_EQ(App().toastText, L"3 / 4");
    EXPECT_EQ(App().shown.shownIndex, -1) << "nothing decoded yet: nothing shown";
}

TEST_F(NavigationState, SortingByTimeKeepsTheShownPhotoAndByNameRestoresTheListing) {
    // The times run opposite to the name order, with IMG_1 newest and IMG_10 oldest, so a time
    // sort, oldest first, reverses the list.
    SetWriteTime(folder_ / L"IMG_1.jpg", 130'000'040'000'000'000ULL);
    SetWriteTime(folder_ / L"IMG_2.jpg", 130'000'030'000'000'000ULL);
    SetWriteTime(folder_ / L"IMG_3.jpg", 130'000'020'000'000'000ULL);
    SetWriteTime(folder_ / L"IMG_10.jpg", 130'000'010'000'000'000ULL);
    PhotoListSettings().sortByTime = false;
    OpenPath(folder_ / L"IMG_2.jpg");
    // Strip bitmaps are keyed by list index; a null value is enough to see the key move with its
    // photo.
    App().stripBitmaps[1] = nullptr;  // the strip bitmap of IMG_2 must follow it

    SetSortByTime(true);
    EXPECT_TRUE(PhotoListSettings().sortByTime);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"IMG_10.jpg", L"IMG_3.jpg", L"IMG_2.jpg", L"IMG_1.jpg"}));
    EXPECT_EQ(App().list.current, 2);
    // IMG_2 moved from index 1 to 2, and its strip entry moved with it.
    EXPECT_EQ(App().stripBitmaps.count(2), 1u);
    EXPECT_EQ(App().stripBitmaps.count(1), 0u);
    EXPECT_EQ(App().toastText, L"按时间排序");
    ASSERT_FALSE(App().list.photos[1].companions.empty()) << "the RAW companion stays with its JPEG";

    // The name sort restores the listing order, and current follows IMG_2 back to 1.
    SetSortByTime(false);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"IMG_1.jpg", L"IMG_2.jpg", L"IMG_3.jpg", L"IMG_10.jpg"}));
    EXPECT_EQ(App().list.current, 1);
    EXPECT_EQ(App().toastText, L"按文件名排序");
}

namespace {

// The clock handed to SetClockForTesting, so crossfade time advances only when the test changes
// this value.
double g_fakeNow = 0;
double FakeNow() { return g_fakeNow; }

// A photo that is new to the list (an undo just brought it back) has nothing in
// the pool yet: the frame on screen stays, unfaded, until the photo's own image
// arrives (here a failed one: the test has no device to upload to), then fades.
TEST(Navigation, AReloadWithNothingDecodedKeepsThePreviousFrameUntilAnImageArrives) {
    // WIC objects are COM objects, so COM is initialised on this thread for the length of the
    // test.
    ScopedComInit com(COINIT_APARTMENTTHREADED);
    ComPtr<IWICImagingFactory> wic;
    ComPtr<IWICBitmap> pixels;
    ComPtr<ID2D1Factory1> factory;
    ComPtr<ID2D1RenderTarget> target;
    ComPtr<ID2D1DeviceContext> context;
    ComPtr<ID2D1Bitmap1> frame;
    const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
        96, 96);
    const D2D1_BITMAP_PROPERTIES1 bitmapProps = D2D1::BitmapProperties1(
        D2D1_BITMAP_OPTIONS_NONE, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
    // An 8 x 8 WIC bitmap serves as the render target, giving a device context that can make a
    // real ID2D1Bitmap1 to act as the frame on screen. If any step fails, the test is skipped.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic))) ||
        FAILED(wic->CreateBitmap(8, 8, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnDemand, &pixels)) ||
        FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, factory.GetAddressOf())) ||
        FAILED(factory->CreateWicBitmapRenderTarget(pixels.Get(), props, &target)) || FAILED(target.As(&context)) ||
        FAILED(context->CreateBitmap(D2D1::SizeU(8, 8), nullptr, 0, &bitmapProps, &frame))) {
        GTEST_SKIP() << "no Direct2D device context to make a bitmap with";
    }

    // Saved so they can be put back at the end, since App() and Viewer() are shared by the
    // process.
    AppState& app = App();
    ViewerExtras& viewer = Viewer();
    const std::vector<PhotoEntry> savedPhotos = app.list.photos;
    const int savedCurrent = app.list.current;
    const bool savedReduced = viewer.reducedMotion;
    app.list.photos = {Entry(L"C:\\p\\a.jpg"), Entry(L"C:\\p\\restored.jpg")};
    app.list.current = 1;
    // An empty pool means the reloaded photo has neither an image nor a thumbnail.
    app.decodePool.SetList({}, -1);  // nothing decoded, no thumbnail
    viewer.reducedMotion = false;
    g_fakeNow = 1000;
    SetClockForTesting(FakeNow);

    app.shown.bitmap = frame;
    viewer.photoDrawnLastFrame = true;
    viewer.lastPhotoRect = D2D1::RectF(10, 20, 300, 200);
    // The reload clears the shown bitmap and moves it into crossfadeBitmap, with the last photo
    // rectangle as crossfadeRect.
    ReloadCurrentPhoto();
    EXPECT_FALSE(app.shown.bitmap);
    EXPECT_EQ(viewer.crossfadeBitmap.Get(), frame.Get());
    EXPECT_FLOAT_EQ(viewer.crossfadeRect.right, 300);
    g_fakeNow += 5000;  // however long the decode takes
    // Progress stays 0 however long the decode takes, because the fade has not started yet.
    EXPECT_DOUBLE_EQ(CrossfadeProgress(), 0.0);
    EXPECT_EQ(viewer.crossfadeBitmap.Get(), frame.Get());

    auto failed = std::make_shared<Image>();
    failed->ok = false;
    // Setting an image, even a failed one, starts the fade at the current fake time, so 125 later
    // is half of the 250 duration.
    SetCurrentImage(failed, false);
    g_fakeNow += 125;
    EXPECT_DOUBLE_EQ(CrossfadeProgress(), 0.5);
    g_fakeNow += 200;
    // At 325 past the start the fade is complete, and the held frame has been released.
    EXPECT_DOUBLE_EQ(CrossfadeProgress(), 1.0);
    EXPECT_FALSE(viewer.crossfadeBitmap);

    // Under reduced motion the held frame is cut as soon as something else shows.
    viewer.reducedMotion = true;
    app.shown.bitmap = frame;
    viewer.photoDrawnLastFrame = true;
    // The reload still holds the frame under reduced motion; it is dropped without a fade when
    // SetCurrentImage runs.
    ReloadCurrentPhoto();
    EXPECT_EQ(viewer.crossfadeBitmap.Get(), frame.Get());
    SetCurrentImage(failed, false);
    EXPECT_FALSE(viewer.crossfadeBitmap);

    // Clears the test clock so later tests do not run on the fake time.
    SetClockForTesting(nullptr);
    viewer.reducedMotion = savedReduced;
    viewer.photoDrawnLastFrame = false;
    app.shown.Reset();
    app.list.photos = savedPhotos;
    app.list.current = savedCurrent;
}

}  // namespace
