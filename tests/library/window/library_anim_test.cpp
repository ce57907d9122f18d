// The library's animation step with an injected clock, and the bookkeeping of
// arriving thumbnails: entries, failures, the one repaint per burst and device loss.
#include <gtest/gtest.h>

#include <windows.h>
#include <d2d1_1.h>
#include <wrl/client.h>

#include <cmath>
#include <map>
#include <memory>

#include "base/scoped_win.h"
#include "library/window/library_anim.h"
#include "library/window/library_paint.h"
#include "support/offscreen_target.h"

namespace {

// Time stamps far in the past mean no content or scrollbar fade is running at the test clock. The
// tall content height leaves room to scroll.
LibraryView ShownView() {
    LibraryView view;
    view.shown = true;
    view.contentChangedAt = -1e9;
    view.scrollbarShownAt = -1e9;
    view.contentHeight = 10000;
    return view;
}

// The mouse sits at y 300, between the rubber-band zones, which end at 104 and begin at 608 for a
// 656-high client. The default dt is one 16 ms frame.
LibraryAnimInputs Tick(double now, double dt = 16) {
    LibraryAnimInputs in;
    in.now = now;
    in.dt = dt;
    in.clientHeight = 656;
    in.mouseY = 300;
    return in;
}

}  // namespace

// Each tick shrinks the remaining distance by a factor of e^(-dt/70). From 100 px it takes 70·ln
// 200 ≈ 371 ms to come within 0.5 px, then one more tick snaps to the target. The 2000 ms bound
// stops the loop if the glide never settles.
TEST(LibraryAnim, ScrollGlidesWithA70MsTimeConstantThenSnaps) {
    LibraryView view = ShownView();
    view.scrollTarget = 100;
    double now = 0;
    bool more = true;
    while (more && now < 2000) {
        now += 16;
        more = StepLibraryAnimation(view, Tick(now));
    }
    EXPECT_EQ(view.scrollY, 100) << "snapped exactly";
    // 70 ms × ln 200 ≈ 371 ms to come within half a pixel, plus the snapping tick.
    EXPECT_GE(now, 352);
    EXPECT_LE(now, 400);

    struct Case {
        const char* name;
        double distance;
        bool reduced;
    };
    // A distance of half a pixel is already within the snap range and lands in one step. Reduced
    // motion jumps any distance at once.
    const Case cases[] = {{"half a pixel snaps", 0.5, false}, {"reduced animation jumps", 300, true}};
    for (const Case& c : cases) {
        LibraryView v = ShownView();
        v.scrollTarget = c.distance;
        LibraryAnimInputs in = Tick(5000);
        in.reducedMotion = c.reduced;
        StepLibraryAnimation(v, in);
        EXPECT_EQ(v.scrollY, c.distance) << c.name;
    }
    // A default view is not shown, so the step neither moves it nor asks for a frame.
    LibraryView hidden;
    hidden.scrollTarget = 50;
    EXPECT_FALSE(StepLibraryAnimation(hidden, Tick(0))) << "nothing while the library is not shown";
    EXPECT_EQ(hidden.scrollY, 0);
}

// Each case changes one field of an idle view stepped at 1000 ms. contentChangedAt 900 is 100 ms
// ago, and fadeUntil 1100 is still ahead. scrollbarShownAt 0 is 1000 ms ago and still showing,
// while -200 is 1200 ms ago and gone.
TEST(LibraryAnim, FramesAreAskedForWhileSomethingFades) {
    struct Case {
        const char* name;
        void (*set)(LibraryView&);
        bool more;
    };
    const Case cases[] = {
        {"idle", [](LibraryView&) {}, false},
        {"content fading in", [](LibraryView& v) { v.contentChangedAt = 900; }, true},
        {"thumbnail fading", [](LibraryView& v) { v.fadeUntil = 1100; }, true},
        {"scrollbar still showing", [](LibraryView& v) { v.scrollbarShownAt = 0; }, true},
        {"scrollbar gone after 1200 ms", [](LibraryView& v) { v.scrollbarShownAt = -200; }, false},
        {"rubber band", [](LibraryView& v) { v.rubberBand = true; }, true},
    };
    for (const Case& c : cases) {
        LibraryView view = ShownView();
        c.set(view);
        EXPECT_EQ(StepLibraryAnimation(view, Tick(1000)), c.more) << c.name;
    }
}

// Speed grows with depth into a zone. At y 94 the mouse is 10 DIP inside the upper zone, which
// ends at 104, and the view moves -10 px in 40 ms. At 618 it is 10 below 608 and moves +10. Far
// outside, the speed caps at 240 DIP, which is 480 px at scale 2. The scroll target follows the
// scroll position, and updateRubberBand runs only when the view actually moved.
TEST(LibraryAnim, RubberBandScrollsFasterNearTheEdgeUpTo240DipPer40Ms) {
    struct Case {
        double mouseY;
        float scale;
        double moved;  // in 40 ms, pixels
    };
    // Upper zone ends at (56 + 48) DIP, lower starts 48 DIP above the bottom (656 px high).
    const Case cases[] = {
        {300, 1, 0}, {94, 1, -10}, {-2000, 1, -240}, {618, 1, 10}, {5000, 1, 240}, {5000, 2, 480},
    };
    for (const Case& c : cases) {
        LibraryView view = ShownView();
        view.rubberBand = true;
        view.scrollY = view.scrollTarget = 3000;
        int updates = 0;
        LibraryAnimInputs in = Tick(1000, 40);
        in.mouseY = c.mouseY;
        in.scale = c.scale;
        in.updateRubberBand = [&] { ++updates; };
        EXPECT_TRUE(StepLibraryAnimation(view, in));
        EXPECT_DOUBLE_EQ(view.scrollY - 3000, c.moved) << "mouse y " << c.mouseY;
        EXPECT_EQ(view.scrollTarget, view.scrollY);
        EXPECT_EQ(updates, c.moved != 0 ? 1 : 0);
    }
    // At scrollY 0 with the mouse in the upper zone, scrolling cannot go negative.
    LibraryView top = ShownView();
    top.rubberBand = true;
    LibraryAnimInputs in = Tick(1000, 40);
    in.mouseY = 0;
    StepLibraryAnimation(top, in);
    EXPECT_EQ(top.scrollY, 0) << "clamped at the top";
}

// A 30 ms tick moves each value by 30/150 = 0.2 toward its target. Hovered 3000 rises from 0 to
// 0.2, and unhovered 3001 falls from 1 to 0.8. Expanded a clamps 0.9 + 0.2 at 1.0, and collapsed b
// falls from 0.5 to 0.3. Eleven more ticks are enough for everything to settle.
TEST(LibraryAnim, HoverAndChevronsMoveAtDtOver150WithoutOvershoot) {
    LibraryView view = ShownView();
    view.hoverKey = 3000;
    view.hoverAnim = {{3000, 0.0}, {3001, 1.0}, {3002, 0.0}};
    view.expanded = {L"d:\\a"};
    view.folderExpandAnim = {{L"d:\\a", 0.9}, {L"d:\\b", 0.5}};
    EXPECT_TRUE(StepLibraryAnimation(view, Tick(1000, 30)));
    EXPECT_DOUBLE_EQ(view.hoverAnim[3000], 0.2);
    EXPECT_DOUBLE_EQ(view.hoverAnim[3001], 0.8);
    EXPECT_DOUBLE_EQ(view.hoverAnim[3002], 0.0);
    EXPECT_DOUBLE_EQ(view.folderExpandAnim[L"d:\\a"], 1.0) << "no overshoot";
    EXPECT_DOUBLE_EQ(view.folderExpandAnim[L"d:\\b"], 0.3);
    for (int i = 0; i < 10; ++i) StepLibraryAnimation(view, Tick(1000, 30));
    EXPECT_FALSE(StepLibraryAnimation(view, Tick(1000, 30))) << "settled";
}

// The close starts at 1000. At 1100 the dialog is still open; at 1250, 250 ms in, it closes but
// still asks for one more frame. The tick after that asks for none.
TEST(LibraryAnim, ClosingFolderDialogEndsAfter250MsWithOneMoreFrame) {
    LibraryView view = ShownView();
    view.folderDialogOpen = true;
    view.folderDialogClosing = true;
    view.folderDialogAnimStart = 1000;
    EXPECT_TRUE(StepLibraryAnimation(view, Tick(1100)));
    EXPECT_TRUE(view.folderDialogOpen);
    EXPECT_TRUE(StepLibraryAnimation(view, Tick(1250)));
    EXPECT_FALSE(view.folderDialogOpen);
    EXPECT_FALSE(view.folderDialogClosing);
    EXPECT_FALSE(StepLibraryAnimation(view, Tick(1266)));
}

// The fixture needs a Direct2D target and skips the test without one. ready_ stands in for decoded
// results keyed by path, and taken_ counts how often each path was asked for.
class ThumbArrival : public testing::Test {
protected:
    void SetUp() override {
        if (!screen_.Create(8, 8)) GTEST_SKIP() << "no Direct2D target";
        view_.shown = true;
    }
    // A decoded thumbnail, or one whose decode failed.
    static ImagePtr Thumb(bool ok) {
        auto image = std::make_shared<Image>();
        image->ok = ok;
        if (ok) {
            image->width = image->height = 2;
            image->pixels.assign(16, 0x80);
        }
        return image;
    }
    ThumbArrivalSources Sources(bool bitmapsFail = false) {
        ThumbArrivalSources sources;
        sources.take = [this](const std::wstring& path) {
            ++taken_[path];
            auto found = ready_.find(path);
            return found == ready_.end() ? nullptr : found->second;
        };
        // With bitmapsFail set, makeBitmap returns an empty pointer, acting out a bitmap that
        // cannot be made.
        sources.makeBitmap = [this, bitmapsFail](const Image& image) {
            Microsoft::WRL::ComPtr<ID2D1Bitmap> bitmap;
            if (bitmapsFail) return bitmap;
            const D2D1_BITMAP_PROPERTIES props = D2D1::BitmapProperties(
                D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
            screen_.target->CreateBitmap(D2D1::SizeU(image.width, image.height), image.pixels.data(), image.width * 4,
                                         props, &bitmap);
            return bitmap;
        };
        return sources;
    }

    // COM is declared first, so it is initialised before the off-screen target is created and
    // released after it.
    ScopedComInit com_{COINIT_APARTMENTTHREADED};
    OffscreenTarget screen_;
    LibraryView view_;
    std::map<std::wstring, ImagePtr> ready_;
    std::map<std::wstring, int> taken_;
};

// a arrives with a bitmap stamped 500. b failed, so it keeps an entry without a bitmap and is not
// requested again. c is not ready and gets no entry. d already had an entry, so take is never
// called for it. The wanted list itself is left alone.
TEST_F(ThumbArrival, ReadyThumbsBecomeEntriesFailuresStayWithoutBitmap) {
    view_.wantedThumbs = {L"a", L"b", L"c", L"d"};
    view_.tileBitmaps[L"d"] = TileBitmap{};
    ready_ = {{L"a", Thumb(true)}, {L"b", Thumb(false)}};
    EXPECT_TRUE(TakeArrivedThumbs(view_, Sources(), 500));
    ASSERT_EQ(view_.tileBitmaps.count(L"a"), 1u);
    EXPECT_TRUE(view_.tileBitmaps[L"a"].bitmap);
    EXPECT_EQ(view_.tileBitmaps[L"a"].arrivedAt, 500);
    ASSERT_EQ(view_.tileBitmaps.count(L"b"), 1u) << "a failed thumbnail keeps an entry";
    EXPECT_FALSE(view_.tileBitmaps[L"b"].bitmap);
    EXPECT_EQ(view_.tileBitmaps.count(L"c"), 0u) << "not ready yet";
    EXPECT_EQ(taken_.count(L"d"), 0u) << "an entry is never taken again";
    EXPECT_EQ(view_.wantedThumbs.size(), 4u);

}

// When a bitmap cannot be made, a gets no entry and the whole wanted list is cleared, so the next
// paint asks for a again.
TEST_F(ThumbArrival, ABitmapThatCannotBeMadeEmptiesTheWantedList) {
    view_.wantedThumbs = {L"a", L"b"};
    ready_ = {{L"a", Thumb(true)}, {L"b", Thumb(false)}};
    TakeArrivedThumbs(view_, Sources(true), 500);
    EXPECT_EQ(view_.tileBitmaps.count(L"a"), 0u) << "no entry: asked for again";
    EXPECT_EQ(view_.tileBitmaps.count(L"b"), 1u);
    EXPECT_TRUE(view_.wantedThumbs.empty()) << "so the next paint sends its list again";
}

// Arming succeeds only while no timer is armed, so a burst of arrivals shares one repaint.
// Clearing fadeTimerArmed lets the next arrival arm it again. DropTileBitmaps empties both the
// bitmaps and the wanted list, so after device loss every thumbnail is asked for afresh.
TEST_F(ThumbArrival, OneRepaintTimerPerBurstAndDeviceLossAsksAgain) {
    EXPECT_TRUE(ArmTileFadeTimer(view_));
    EXPECT_FALSE(ArmTileFadeTimer(view_)) << "armed already: the burst shares one repaint";
    EXPECT_FALSE(ArmTileFadeTimer(view_));
    view_.fadeTimerArmed = false;  // the timer fired
    EXPECT_TRUE(ArmTileFadeTimer(view_));
    LibraryView hidden;
    EXPECT_FALSE(ArmTileFadeTimer(hidden)) << "not while the viewer shows";

    view_.wantedThumbs = {L"a"};
    ready_ = {{L"a", Thumb(true)}};
    TakeArrivedThumbs(view_, Sources(), 0);
    ASSERT_FALSE(view_.tileBitmaps.empty());
    DropTileBitmaps(view_);
    EXPECT_TRUE(view_.tileBitmaps.empty());
    EXPECT_TRUE(view_.wantedThumbs.empty());
}
