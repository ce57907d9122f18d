// The edit panel without a window: its layout arithmetic, the key map and the
// slider maths as tables, and the session driven by synthetic messages into
// EditPanelHandleMessage with an injected clock.
#include "edit/panel/edit_panel.h"

#include <windows.h>

#include <dwrite.h>
#include <gtest/gtest.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ui/card_dialog.h"
#include "ui/text_formats.h"
#include "base/clock.h"
#include "base/scoped_win.h"
#include "edit/engine/edit_store.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/slider_catalogue.h"
#include "edit/panel/edit_input.h"
#include "edit/panel/edit_session_fixture.h"
#include "support/scoped_ui_host.h"
#include "support/scoped_ui_language.h"
#include "support/temp_data_dir.h"
#include "viewer/app_state.h"

namespace {

// --- Layout ---

TEST(EditLayout, PreviewRectLeavesThePanelAndMargins) {
    // The host starts at scale 1, so every DIP constant below equals its pixel value; the later
    // switch to scale 2 doubles each of them.
    ScopedUiHost host;
    // At 1280 x 800 the preview keeps a 24 DIP margin left, right and bottom, stops 24 DIP short
    // of the 280 DIP side panel and starts 16 DIP below the 56 DIP top bar.
    const D2D1_RECT_F r = EditPreviewRect(1280, 800);
    EXPECT_FLOAT_EQ(r.left, 24);
    EXPECT_FLOAT_EQ(r.top, 56 + 16);
    EXPECT_FLOAT_EQ(r.right, 1280 - 280 - 24);
    EXPECT_FLOAT_EQ(r.bottom, 800 - 24);
    // Doubling the scale doubles every term: margin 24 to 48, top 72 to 144, panel 280 to 560.
    host.host().scale = 2;
    const D2D1_RECT_F big = EditPreviewRect(2560, 1600);
    EXPECT_FLOAT_EQ(big.left, 48);
    EXPECT_FLOAT_EQ(big.top, 144);
    EXPECT_FLOAT_EQ(big.right, 2560 - 560 - 48);
}

// Each case asserts the fitted rectangle: the photo is scaled by the smaller of the two
// area-to-photo ratios, capped at 1, and centred on both axes.
TEST(EditLayout, FitKeepsTheAspectCentresAndNeverEnlarges) {
    struct Case {
        double w, h;
        D2D1_RECT_F expected;
    };
    // The area's top-left corner is not the origin, so the centring offsets must include it.
    const D2D1_RECT_F area{100, 50, 500, 350};  // 400 x 300
    // Worked through the first case: 800 x 300 into 400 x 300 scales by min(0.5, 1, 1) = 0.5 to
    // 400 x 150, and its top becomes 50 + (300 - 150) / 2 = 125. The third case is capped at 1, so
    // 200 x 100 stays that size: left 100 + (400 - 200) / 2 = 200, top 50 + (300 - 100) / 2 = 150.
    const Case cases[] = {
        {800, 300, {100, 125, 500, 275}},  // wide: full width
        {300, 600, {225, 50, 375, 350}},   // tall: full height
        {200, 100, {200, 150, 400, 250}},  // small: 100 %, centred
        {400, 300, {100, 50, 500, 350}},   // exact
    };
    // The streamed size names the failing case, since the four EXPECTs share one loop.
    for (const Case& c : cases) {
        const D2D1_RECT_F r = FitRectKeepAspect(area, c.w, c.h);
        EXPECT_FLOAT_EQ(r.left, c.expected.left) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(r.top, c.expected.top) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(r.right, c.expected.right) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom) << c.w << " x " << c.h;
    }
}

// The opening animation moves the photo from its fit in the whole window to its fit in the
// preview; BlendRects interpolates each edge linearly by the given fraction.
TEST(EditLayout, HalfOpenPhotoLiesHalfwayBetweenTheTwoFits) {
    const D2D1_RECT_F window{0, 0, 1000, 800}, preview{24, 72, 696, 776};
    // Both fits use the same 3000 x 2000 photo. In the 1000 x 800 window it scales by 1/3, so the
    // two rectangles differ in both size and position.
    const D2D1_RECT_F f0 = FitRectKeepAspect(window, 3000, 2000), f1 = FitRectKeepAspect(preview, 3000, 2000);
    // At 0.5 every edge must be the mean of the two fits.
    const D2D1_RECT_F half = BlendRects(f0, f1, 0.5);
    EXPECT_FLOAT_EQ(half.left, (f0.left + f1.left) / 2);
    EXPECT_FLOAT_EQ(half.top, (f0.top + f1.top) / 2);
    EXPECT_FLOAT_EQ(half.right, (f0.right + f1.right) / 2);
    EXPECT_FLOAT_EQ(half.bottom, (f0.bottom + f1.bottom) / 2);
    // The end fractions must give back the two fits exactly, so the animation neither starts nor
    // ends with a jump.
    EXPECT_FLOAT_EQ(BlendRects(f0, f1, 0).left, f0.left);
    EXPECT_FLOAT_EQ(BlendRects(f0, f1, 1).right, f1.right);
}

// The mode is chosen from the ratio of destination size to source size, and reduced motion also
// turns off the costlier filter.
TEST(EditLayout, InterpolationFollowsTheScaleAndReducedMotion) {
    struct Case {
        double destination, source;
        bool reduced;
        D2D1_INTERPOLATION_MODE expected;
    };
    // The table fixes these thresholds. A source of 0 gives linear. A ratio below 0.8 (79 / 100)
    // gives high-quality cubic, but linear under reduced motion. From 0.8 up to 4.0 (400 / 100)
    // the mode is linear, and above 4 (401 / 100) it is nearest neighbour, so enlarged pixels stay
    // sharp.
    const Case cases[] = {
        {100, 0, false, D2D1_INTERPOLATION_MODE_LINEAR},
        {79, 100, false, D2D1_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC},
        {79, 100, true, D2D1_INTERPOLATION_MODE_LINEAR},
        {80, 100, false, D2D1_INTERPOLATION_MODE_LINEAR},
        {400, 100, false, D2D1_INTERPOLATION_MODE_LINEAR},
        {401, 100, false, D2D1_INTERPOLATION_MODE_NEAREST_NEIGHBOR},
    };
    // The streamed pair and flag identify the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(ChooseInterpolation(c.destination, c.source, c.reduced), c.expected)
            << c.destination << " / " << c.source << (c.reduced ? " reduced" : "");
}

// Fixing the language fixes the unit text after the exposure time.
TEST(EditLayout, ExposureLineJoinsTheKnownParts) {
    ScopedUiLanguage language(kUiSimplified);
    // Present values are joined by a middle dot padded with three spaces on each side. A time
    // below one second is written as 1/N, so 1/250 gives "1/250".
    EXPECT_EQ(ExposureLine(200, 50, 2.8, 1.0 / 250), L"ISO 200   \u00B7   50 mm   \u00B7   f/2.8   \u00B7   1/250 秒");
    // A zero ISO, focal length or aperture counts as unknown and is left out, so no stray
    // separator remains; 0.5 s stays a decimal.
    EXPECT_EQ(ExposureLine(0, 0, 0, 0.5), L"0.5 秒");
    // The focal length keeps its decimal (23.5), and a whole aperture prints without one (f/8).
    EXPECT_EQ(ExposureLine(0, 23.5, 8, 0), L"23.5 mm   \u00B7   f/8");
    // With nothing known the line is empty, so the caller can skip it.
    EXPECT_EQ(ExposureLine(0, 0, 0, 0), L"");
}

// LayoutEditBar takes the bar width, the width of the caption buttons on the right and the
// measured label widths.
TEST(EditLayout, TabStripCentresThenMovesLeftButNeverOverTheOriginalButton) {
    ScopedUiHost host;
    // Every tab label is 28 wide, so every tab sits at its 64 DIP minimum and the strip is 256
    // wide.
    const EditBarTextWidths texts{28, 70, {28, 28, 28, 28}};
    // Wide: centred.
    EditBarLayout wide = LayoutEditBar(1600, 138, texts);
    // At 1600 the strip is centred: 800 - 128 = 672 to 800 + 128 = 928.
    EXPECT_FLOAT_EQ(wide.strip.left, 800 - 2 * 64);
    EXPECT_FLOAT_EQ(wide.tabs[3].right, 800 + 2 * 64);
    // The "原图" button takes 16 to 56, a 16 DIP margin on the left.
    EXPECT_FLOAT_EQ(wide.before.left, 16);
    EXPECT_FLOAT_EQ(wide.before.right, 56);
    // Done ends 16 DIP inside the 138 DIP caption buttons: 1600 - 16 - 138 = 1446.
    EXPECT_FLOAT_EQ(wide.done.right, 1600 - 16 - 138);
    EXPECT_FLOAT_EQ(wide.done.right - wide.done.left, 72);
    // Revert and More each stand 10 DIP left of the control after them. More is a fixed 30 DIP
    // square.
    EXPECT_FLOAT_EQ(wide.revert.right, wide.done.left - 10);
    EXPECT_FLOAT_EQ(wide.revert.right - wide.revert.left, 102);
    EXPECT_FLOAT_EQ(wide.more.right, wide.revert.left - 10);
    EXPECT_FLOAT_EQ(wide.more.right - wide.more.left, 30);
    EXPECT_TRUE(wide.beforeShown && wide.tabsShown && wide.moreShown && wide.revertShown && wide.doneShown);
    // Narrower: 12 DIP left of More.
    EditBarLayout mid = LayoutEditBar(800, 138, texts);
    EXPECT_LT(mid.strip.left, 400 - 128);
    EXPECT_FLOAT_EQ(mid.strip.right, mid.more.left - 12);
    // Narrower still: from 12 right of "原图" to 12 left of More, each tab
    // between its own label's width and the shared one.
    const EditBarTextWidths uneven{28, 70, {20, 40, 28, 28}};
    // At 690 the strip must also shrink. Tab 0 has a 20-wide label and so a 44 minimum, while tab
    // 1 has a 40-wide label plus 24 padding and stays at 64.
    EditBarLayout narrow = LayoutEditBar(690, 138, uneven);
    ASSERT_TRUE(narrow.revertShown);
    // Worked: the "原图" button ends at 56, plus 12 gives 68.
    EXPECT_FLOAT_EQ(narrow.strip.left, 68);
    EXPECT_FLOAT_EQ(narrow.strip.right, narrow.more.left - 12);
    // 40 + 24 = 64, and the shared upper bound max(64, 40 + 24) is also 64, so this tab can't give
    // up width.
    EXPECT_FLOAT_EQ(narrow.tabs[1].right - narrow.tabs[1].left, 64);
    EXPECT_GT(narrow.tabs[0].right - narrow.tabs[0].left, 44);
    EXPECT_LT(narrow.tabs[0].right - narrow.tabs[0].left, 64);
    EXPECT_FLOAT_EQ(narrow.tabs[3].right, narrow.strip.right);
}

// Sweeping the width down shows the order in which the bar gives way; each
// state is listed with the widest width it starts at. Letters: B "原图",
// T the tabs (c centred, l moved left, s shrunk), M More, R Revert, D Done.
TEST(EditLayout, TheBarGivesWayInItsOrder) {
    // The labels are uneven, as in the narrow case above, so the tabs can shrink.
    ScopedUiHost host;
    const EditBarTextWidths texts{28, 70, {20, 40, 28, 28}};
    // Turns a layout into a short code of the controls shown, with c, l or s after T.
    auto state = [](const EditBarLayout& l, double width) {
        std::string s;
        if (l.beforeShown) s += 'B';
        if (l.tabsShown) {
            s += 'T';
            bool shrunk = false;
            // A tab narrower than 64 DIP (less a small tolerance) means the strip has shrunk.
            // Otherwise the strip's centre is compared with the bar's centre to tell c from l.
            for (const D2D1_RECT_F& tab : l.tabs) shrunk |= tab.right - tab.left < 64 - 0.01f;
            const float centre = (l.strip.left + l.strip.right) / 2;
            s += shrunk ? 's' : std::fabs(centre - width / 2) < 0.01 ? 'c' : 'l';
        }
        if (l.moreShown) s += 'M';
        if (l.revertShown) s += 'R';
        if (l.doneShown) s += 'D';
        return s;
    };
    // Each entry records a state and the first width at which it appears. Since the sweep runs
    // downward, that is the widest width for the state.
    std::vector<std::pair<std::string, int>> seen;
    // Every whole width from 1300 down to 200, so no narrow band between states is missed.
    for (int width = 1300; width >= 200; --width) {
        const std::string now = state(LayoutEditBar(width, 138, texts), width);
        if (seen.empty() || seen.back().first != now) seen.emplace_back(now, width);
    }
    // Revert leaves first (669), then the "原图" button (557) and More (505). At 465 the tabs give
    // way entirely, which brings the "原图" button and More back. Those two then leave in turn, and
    // Done is last, gone below 241.
    const std::vector<std::pair<std::string, int>> expected = {
        {"BTcMRD", 1300}, {"BTlMRD", 1035}, {"BTsMRD", 713}, {"BTlMD", 669}, {"BTsMD", 601}, {"TlMD", 557},
        {"TsMD", 549},    {"TsD", 505},     {"BMD", 465},    {"MD", 333},    {"D", 281},     {"", 241},
    };
    EXPECT_EQ(seen, expected);
}

// The edit bar's texts measured by DirectWrite in each language at two
// display scales, every width from 1280 down to 320 DIP.
TEST(EditLayout, NoTwoControlsOfTheBarMeetAtAnyWidthInAnyLanguage) {
    // A real DirectWrite factory, so MeasureEditBarTexts returns the widths of real glyphs in each
    // language's face.
    Microsoft::WRL::ComPtr<IDWriteFactory> factory;
    DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                        reinterpret_cast<IUnknown**>(factory.GetAddressOf()));
    ASSERT_NE(factory, nullptr);
    ScopedUiHost host;
    host.host().dwriteFactory = factory.Get();
    struct Language {
        int mode;
        const char* name;
    };
    // The three UI languages, whose labels differ most in width.
    static constexpr Language kLanguages[] = {{kUiSimplified, "zh"}, {kUiEnglish, "en"}, {kUiTraditional, "zh-Hant"}};
    for (const Language& language : kLanguages) {
        // 1.5 is checked as well as 1.0, so DIP-to-pixel rounding can't hide an overlap.
        for (const float scale : {1.0f, 1.5f}) {
            // The language is set inside the scale loop, so each pass measures in a known state.
            ScopedUiLanguage ui(language.mode);
            host.host().scale = scale;
            ReleaseTextFormats();  // built again in this language's face
            // Every width must be positive, or the overlap checks below would pass on empty
            // labels.
            const EditBarTextWidths t = MeasureEditBarTexts();
            ASSERT_GT(t.done, 0) << language.name;
            ASSERT_GT(t.revert, 0) << language.name;
            float widest = 0;
            for (const float tab : t.tabs) {
                ASSERT_GT(tab, 0) << language.name;
                widest = std::max(widest, tab);
            }
            // The caption width is rounded per button, as the caption buttons are: 138 at scale 1,
            // 3 x 69 = 207 at 1.5.
            const float caption = 3 * std::round(46 * scale);  // the windowed caption buttons
            // A step of 4 DIP keeps the three-language, two-scale sweep short while still passing
            // every state change.
            for (int dip = 1280; dip >= 320; dip -= 4) {
                // The layout works in pixels, so each DIP width is multiplied by the scale.
                const double width = dip * scale;
                const EditBarLayout l = LayoutEditBar(width, caption, t);
                const std::string where =
                    std::string(language.name) + " at " + std::to_string(dip) + " DIP, scale " + std::to_string(scale);
                // Gathered left to right in the bar's order, so that comparing each entry with the
                // one before checks order and gap together.
                std::vector<D2D1_RECT_F> shown;
                if (l.beforeShown) shown.push_back(l.before);
                if (l.tabsShown) shown.push_back(l.strip);
                if (l.moreShown) shown.push_back(l.more);
                if (l.revertShown) shown.push_back(l.revert);
                if (l.doneShown) shown.push_back(l.done);
                for (size_t i = 0; i < shown.size(); ++i) {
                    const D2D1_RECT_F& r = shown[i];
                    EXPECT_GE(r.left, 0) << where;
                    EXPECT_LE(r.right, width - caption) << where;
                    EXPECT_GE(r.top, 0) << where;
                    // Nothing may leave the 56 DIP bar.
                    EXPECT_LE(r.bottom, 56 * scale) << where;
                    // Controls stand in a row, in order, at least 10 DIP apart.
                    if (i > 0) {
                        EXPECT_GE(r.left - shown[i - 1].right, 10 * scale - 0.01f) << where << ", control " << i;
                    }
                }
                if (l.tabsShown) {
                    // The four tabs fill the strip side by side, none narrower
                    // than its label with its padding.
                    EXPECT_FLOAT_EQ(l.tabs[0].left, l.strip.left) << where;
                    EXPECT_FLOAT_EQ(l.tabs[3].right, l.strip.right) << where;
                    for (int i = 0; i < 4; ++i) {
                        const float w = l.tabs[i].right - l.tabs[i].left;
                        // The lower bound is the tab's own label plus 12 DIP padding on each side.
                        EXPECT_GE(w, t.tabs[i] + 24 * scale - 0.01f) << where << ", tab " << i;
                        // The upper bound is the 64 DIP minimum, or the widest label plus padding
                        // when that is wider.
                        EXPECT_LE(w, std::max(64 * scale, widest + 24 * scale) + 0.01f) << where << ", tab " << i;
                        if (i > 0) {
                            EXPECT_FLOAT_EQ(l.tabs[i].left, l.tabs[i - 1].right) << where;
                        }
                    }
                }
                // Revert is the first to go: while it is on the bar, so is everything else.
                if (l.revertShown) {
                    EXPECT_TRUE(l.beforeShown && l.tabsShown && l.moreShown && l.doneShown) << where;
                }
                // Done stays at every width checked, down to 320 DIP.
                EXPECT_TRUE(l.doneShown) << where;
                // Half a 1366 or a 1920 (150 %) screen and wider: only Revert may have left.
                if (dip >= 640) {
                    EXPECT_TRUE(l.beforeShown && l.tabsShown && l.moreShown) << where;
                }
            }
            // 683 DIP is half of a 1366-pixel screen at scale 1. There everything but Revert must
            // fit in each language.
            const EditBarLayout half = LayoutEditBar(683 * scale, caption, t);
            EXPECT_TRUE(half.beforeShown && half.tabsShown && half.moreShown && half.doneShown)
                << language.name << " at 683 DIP, scale " << scale;
        }
    }
    // Drops the formats built in the last language, so later tests build them in their own.
    ReleaseTextFormats();
}

// --- Pure input ---

TEST(EditKeys, TheKeyMap) {
    // One row of the key table: the virtual key, the Ctrl and Shift state, whether the press is an
    // auto-repeat and whether a drag is in progress.
    struct Case {
        WPARAM key;
        bool ctrl, shift, repeat, dragging;
        EditKey expected;
    };
    // Rules the table fixes: auto-repeat cancels Enter, Esc, Backspace and Ctrl+Shift+C but not
    // Ctrl+Z. A drag blocks Enter and undo, but not M. Ctrl turns a bare tab letter into nothing.
    // Ctrl+Y and Ctrl+Shift+Z both redo. F12 and L map to nothing.
    const Case cases[] = {
        {VK_RETURN, false, false, false, false, EditKey::kDone},
        {VK_RETURN, false, false, true, false, EditKey::kNone},
        {VK_ESCAPE, false, false, false, false, EditKey::kCancel},
        {VK_ESCAPE, false, false, true, false, EditKey::kNone},
        {VK_DELETE, false, false, false, false, EditKey::kDeleteMask},
        {VK_BACK, false, false, true, false, EditKey::kNone},
        {'A', false, false, false, false, EditKey::kAdjustTab},
        {'A', true, false, false, false, EditKey::kNone},
        {'F', false, false, false, false, EditKey::kFiltersTab},
        {'C', false, false, false, false, EditKey::kCropTab},
        {'C', true, true, false, false, EditKey::kCopyEdits},
        {'C', true, true, true, false, EditKey::kNone},
        {'C', true, false, false, false, EditKey::kNone},
        {'M', false, false, false, false, EditKey::kShowOriginal},
        {'M', false, false, false, true, EditKey::kShowOriginal},
        {'Z', true, false, false, false, EditKey::kUndo},
        {'Z', true, false, true, false, EditKey::kUndo},
        {'Z', true, true, false, false, EditKey::kRedo},
        {'Y', true, false, false, false, EditKey::kRedo},
        {'Z', false, false, false, false, EditKey::kNone},
        {'Z', true, false, false, true, EditKey::kNone},
        {VK_RETURN, false, false, false, true, EditKey::kNone},
        {VK_F1, false, false, false, false, EditKey::kShortcuts},
        {VK_F11, false, false, false, false, EditKey::kFullscreen},
        {VK_F12, false, false, false, false, EditKey::kNone},
        {'L', false, false, false, false, EditKey::kNone},
    };
    // The streamed flags describe the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(EditKeyFor(c.key, c.ctrl, c.shift, c.repeat, c.dragging), c.expected)
            << "key " << c.key << (c.ctrl ? " ctrl" : "") << (c.shift ? " shift" : "") << (c.repeat ? " repeat" : "")
            << (c.dragging ? " dragging" : "");
}

// The arguments are the value range, the track's ends, the pointer x, whether the knob was
// grabbed, and the pointer x and value at the press. Worked: 250 lies 150 / 200 = 0.75 along the
// track, so the value is -1 + 0.75 x 2 = 0.5.
TEST(EditSliders, ValueFromThePointer) {
    // Track 100..300 for -1..1: a jump lands where the pointer is.
    EXPECT_FLOAT_EQ(SliderValueAt(-1, 1, 100, 300, 250, false, 0, 0), 0.5f);
    // A pointer outside the track clamps to the range's ends.
    EXPECT_FLOAT_EQ(SliderValueAt(-1, 1, 100, 300, 50, false, 0, 0), -1.0f);
    EXPECT_FLOAT_EQ(SliderValueAt(-1, 1, 100, 300, 900, false, 0, 0), 1.0f);
    // A grabbed knob moves by the pointer's movement, whatever the press position.
    EXPECT_FLOAT_EQ(SliderValueAt(-1, 1, 100, 300, 215, true, 205, 0.5f), 0.6f);
    // 0.5 + 195 / 200 x 2 would be 2.45, which clamps to 1.
    EXPECT_FLOAT_EQ(SliderValueAt(-1, 1, 100, 300, 400, true, 205, 0.5f), 1.0f);
    // Within 1.2 % of the range around 0 it snaps to 0.
    EXPECT_FLOAT_EQ(SliderValueAt(-1, 1, 100, 300, 202, false, 0, 0), 0.0f);
    // For a 0..360 range the snap band is 4.32: 4 snaps to 0, 5 does not.
    EXPECT_FLOAT_EQ(SliderValueAt(0, 360, 0, 360, 4, false, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(SliderValueAt(0, 360, 0, 360, 5, false, 0, 0), 5.0f);
    // The inverse of the jump: 0.5 is 0.75 along the track, 100 + 0.75 x 200 = 250.
    EXPECT_FLOAT_EQ(SliderKnobX(-1, 1, 100, 300, 0.5f), 250);
}

// --- The session, driven by messages ---

LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0, bool* handled = nullptr) {
    LRESULT result = -1;
    const bool took = EditPanelHandleMessage(msg, wParam, lParam, result);
    if (handled) *handled = took;
    return result;
}

// Only whether the panel took the message, for tests that ignore the result.
bool Handled(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    bool handled = false;
    Send(msg, wParam, lParam, &handled);
    return handled;
}

// Packs x into the low word and y into the high word, as mouse messages carry them.
LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }


// The keyboard state GetKeyState reads, for the length of a scope.
class HeldKeys {
public:
    // Copies the thread's keyboard state and sets the 0x80 bit, which GetKeyState reads as down,
    // for each listed key, so the handler sees those modifiers held.
    explicit HeldKeys(std::initializer_list<int> keys) {
        GetKeyboardState(saved_);
        BYTE state[256];
        memcpy(state, saved_, sizeof state);
        for (int key : keys) state[key] = 0x80;
        SetKeyboardState(state);
    }
    // Puts back the state saved in the constructor, so the held keys don't leak into later tests.
    ~HeldKeys() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256];
};

// The tests below assert that this index is not negative before they use it.
int ExposureSlider() { return SliderIndexOfKey(L"exp"); }

TEST_F(EditSessionTest, HitTestIsTopmostFirstAndClippedRegionsAreDeadAboveTheScrollTop) {
    EditSession& s = TheEditSession();
    // Clipped regions are dead above max(scrollTop, 56); with 100 here the scroll top is the
    // bound.
    s.scrollTop = 100;
    RegisterButton(7, {0, 0, 50, 50});
    // Regions are searched from the last registered, so the later, smaller button wins where the
    // two overlap.
    RegisterButton(5, {0, 0, 20, 20});                 // drawn later: on top
    // The third argument marks the region as clipped by the scrolling panel.
    RegisterButton(100, {0, 80, 200, 160}, true);      // a section header partly scrolled under the top
    // A code-0 region takes the point, but the hit test reports it as 0, the same as nothing.
    RegisterButton(0, {150, 120, 200, 160});           // a swallowing area over it
    EXPECT_EQ(HitTestEditPanel(10, 10), 5);
    EXPECT_EQ(HitTestEditPanel(30, 30), 7);
    // y 90 lies inside the header's rectangle but above the bound of 100, so the point is dead.
    EXPECT_EQ(HitTestEditPanel(10, 90), 0);  // above max(scrollTop, 56)
    EXPECT_EQ(HitTestEditPanel(10, 100), 100);
    EXPECT_EQ(HitTestEditPanel(160, 130), 0);
    EXPECT_EQ(HitTestEditPanel(300, 300), 0);
    // max(10, 56) = 56, so y 85 is live for the clipped header.
    s.scrollTop = 10;  // the top bar's height still bounds it
    EXPECT_EQ(HitTestEditPanel(10, 50), 0);
    EXPECT_EQ(HitTestEditPanel(10, 85), 100);
}

TEST_F(EditSessionTest, SliderGrabbedAtTheKnobMovesRelativelyAndATrackClickJumps) {
    EditSession& s = TheEditSession();
    const int k = ExposureSlider();
    ASSERT_GE(k, 0);
    const SliderSpec& entry = SliderSpecAt(k);
    // The row rectangle and the track rectangle. The track is 920 to 1080, 160 px wide.
    RegisterSlider(k, {900, 200, 1100, 240}, {920, 220, 1080, 230});
    // Where the knob stands for value 0, computed the same way the panel draws it.
    const float knob = SliderKnobX(entry.min, entry.max, 920, 1080, 0);
    // Grab 5 px right of the knob: nothing moves until the pointer does.
    ASSERT_TRUE(Handled(WM_LBUTTONDOWN, MK_LBUTTON, Point(static_cast<int>(knob) + 5, 225)));
    // A slider drag is recorded as 200 plus its index.
    EXPECT_EQ(s.dragCode, 200 + k);
    EXPECT_FLOAT_EQ(s.working.sliders[k], 0);
    Send(WM_MOUSEMOVE, MK_LBUTTON, Point(static_cast<int>(knob) + 5 + 40, 225));
    // A 40 px move over the 160 px track is a quarter of the range, whatever the 5 px offset at
    // the press.
    EXPECT_NEAR(s.working.sliders[k], 40.0f / 160 * (entry.max - entry.min), 1e-4);
    Send(WM_LBUTTONUP, 0, Point(static_cast<int>(knob) + 45, 225));
    EXPECT_EQ(s.dragCode, 0);
    // The release records one undo step for the whole drag.
    EXPECT_EQ(s.undoStack.size(), 1u);
    // A click far from the knob jumps to the track position.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(1080, 225));
    EXPECT_FLOAT_EQ(s.working.sliders[k], entry.max);
    Send(WM_LBUTTONUP, 0, Point(1080, 225));
    EXPECT_EQ(s.undoStack.size(), 2u);
}

// A double-click sets the slider back to its default in a single undo step.
TEST_F(EditSessionTest, DoubleClickResetsInOneStepAndTheLutStrengthToOne) {
    EditSession& s = TheEditSession();
    const int k = ExposureSlider();
    s.working.sliders[k] = 1.5f;
    s.working.lutamt = 0.3f;
    RegisterSlider(k, {900, 200, 1100, 240}, {920, 220, 1080, 230});
    // A second slider row; a double-click on it is expected to set lutamt back to 1.
    RegisterSlider(35, {900, 300, 1100, 340}, {920, 320, 1080, 330});
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, Point(1000, 225));
    EXPECT_FLOAT_EQ(s.working.sliders[k], 0);
    // The double-click starts no drag, so the following button-up changes nothing.
    EXPECT_EQ(s.dragCode, 0);
    Send(WM_LBUTTONUP, 0, Point(1000, 225));
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, Point(1000, 325));
    EXPECT_FLOAT_EQ(s.working.lutamt, 1);
    // Each reset is its own step, holding the value from before it.
    ASSERT_EQ(s.undoStack.size(), 2u);
    EXPECT_FLOAT_EQ(s.undoStack[0].sliders[k], 1.5f);
    EXPECT_FLOAT_EQ(s.undoStack[1].lutamt, 0.3f);
}

TEST_F(EditSessionTest, ADragAwayAndBackRecordsNothingAndKeepsRedo) {
    EditSession& s = TheEditSession();
    const int k = ExposureSlider();
    const SliderSpec& entry = SliderSpecAt(k);
    s.working.sliders[k] = 1;
    // Seeds the redo stack, so that keeping it can be checked.
    s.redoStack.push_back(Recipe{});
    RegisterSlider(k, {900, 200, 1100, 240}, {920, 220, 1080, 230});
    // The knob's x at the starting value of 1.
    const int knob = static_cast<int>(SliderKnobX(entry.min, entry.max, 920, 1080, 1));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(knob, 225));
    Send(WM_MOUSEMOVE, MK_LBUTTON, Point(knob + 30, 225));
    EXPECT_GT(s.working.sliders[k], 1);
    Send(WM_MOUSEMOVE, MK_LBUTTON, Point(knob, 225));
    // Back at the start value, the release compares the recipes, finds no change and pushes
    // nothing, so redo survives.
    Send(WM_LBUTTONUP, 0, Point(knob, 225));
    EXPECT_FLOAT_EQ(s.working.sliders[k], 1);
    EXPECT_TRUE(s.undoStack.empty());
    EXPECT_EQ(s.redoStack.size(), 1u);
}

// TakeUndoSnapshot before a change and PushRecipeUndo after it make one step, if the recipe
// changed.
TEST_F(EditSessionTest, UndoKeepsTheLast200StepsAndANewChangeEmptiesRedo) {
    EditSession& s = TheEditSession();
    // 201 steps against a limit of 200, so the oldest is dropped.
    for (int i = 1; i <= 201; ++i) {
        TakeUndoSnapshot();
        s.working.sliders[0] = i / 1000.0f;
        PushRecipeUndo();
    }
    EXPECT_EQ(s.undoStack.size(), 200u);
    // The snapshot from before the first change was dropped, so undoing all 200 steps stops at
    // 0.001, not 0.
    for (int i = 0; i < 200; ++i) UndoEdit();
    EXPECT_FLOAT_EQ(s.working.sliders[0], 0.001f);  // the state after the first change
    // An undo on an empty stack leaves the recipe alone.
    UndoEdit();                                       // nothing more
    EXPECT_FLOAT_EQ(s.working.sliders[0], 0.001f);
    EXPECT_EQ(s.redoStack.size(), 200u);
    RedoEdit();
    EXPECT_FLOAT_EQ(s.working.sliders[0], 0.002f);
    // Any new step clears the redo stack.
    TakeUndoSnapshot();
    s.working.sliders[1] = 0.5f;
    PushRecipeUndo();
    EXPECT_TRUE(s.redoStack.empty());
    // A change below the recipe's tolerance is no step.
    TakeUndoSnapshot();
    // 0.0001 is within the recipe's tolerance, so the stack stays at 2: the redone step and the
    // 0.5 change.
    s.working.sliders[1] += 0.0001f;
    PushRecipeUndo();
    EXPECT_EQ(s.undoStack.size(), 2u);
}

TEST_F(EditSessionTest, UndoAcrossRevertRestoresTheEditWhileTheStoreKeepsTheDefault) {
    EditSession& s = TheEditSession();
    const Recipe edited = ParseRecipe(L"exp=1;sat=-1");
    // The store must hold the edit, so that Revert can be seen to remove it.
    ASSERT_TRUE(TheEditStore().Set(kPath, edited));
    s.storedRecipe = s.working = edited;
    // Revert clears the working recipe, the stored recipe and the store's entry together.
    RevertToOriginal();
    EXPECT_TRUE(s.working.IsIdentity());
    EXPECT_TRUE(s.storedRecipe.IsIdentity());
    EXPECT_EQ(TheEditStore().Find(kPath), nullptr);
    // Undo brings back only the working recipe; the store stays empty until a save.
    UndoEdit();
    EXPECT_TRUE(s.working.SameAs(edited));
    EXPECT_EQ(TheEditStore().Find(kPath), nullptr);
    // Cancel now asks (the working recipe differs from the stored default).
    Send(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(s.closing);
    EXPECT_TRUE(IsCardOpen());
}

TEST_F(EditSessionTest, KeysDoneCancelUndoRedoAndTheOriginalView) {
    EditSession& s = TheEditSession();
    TakeUndoSnapshot();
    s.working.sliders[0] = 0.5f;
    PushRecipeUndo();
    {
        // The handler reads Ctrl from the keyboard state, so it is held for this scope only.
        HeldKeys ctrl({VK_CONTROL});
        EXPECT_TRUE(Handled(WM_KEYDOWN, 'Z', 0));
        EXPECT_FLOAT_EQ(s.working.sliders[0], 0);
        EXPECT_TRUE(Handled(WM_KEYDOWN, 'Y', 0));
        EXPECT_FLOAT_EQ(s.working.sliders[0], 0.5f);
        // Bit 30 of lParam marks a key that was already down, that is, an auto-repeat, which undo
        // still honours.
        Send(WM_KEYDOWN, 'Z', 1 << 30);  // auto-repeat still undoes
        EXPECT_FLOAT_EQ(s.working.sliders[0], 0);
    }
    {
        // Ctrl+Shift+Z redoes, as Ctrl+Y did above.
        HeldKeys ctrlShift({VK_CONTROL, VK_SHIFT});
        Send(WM_KEYDOWN, 'Z', 0);
        EXPECT_FLOAT_EQ(s.working.sliders[0], 0.5f);
    }
    // M shows the original while held and makes no step.
    const size_t steps = s.undoStack.size();
    Send(WM_KEYDOWN, 'M', 0);
    EXPECT_TRUE(s.beforeKey);
    Send(WM_KEYUP, 'M', 0);
    EXPECT_FALSE(s.beforeKey);
    EXPECT_EQ(s.undoStack.size(), steps);
    // Esc auto-repeat does nothing; Enter saves and closes.
    Send(WM_KEYDOWN, VK_ESCAPE, 1 << 30);
    EXPECT_FALSE(s.closing);
    // Enter writes the working recipe to the store and closes with it.
    EXPECT_TRUE(Handled(WM_KEYDOWN, VK_RETURN, 0));
    EXPECT_TRUE(s.closing);
    ASSERT_NE(TheEditStore().Find(kPath), nullptr);
    EXPECT_TRUE(TheEditStore().Find(kPath)->SameAs(s.working));
    EXPECT_TRUE(s.closingRecipe.SameAs(s.working));
}

TEST_F(EditSessionTest, DoneThatCannotWriteKeepsThePanelOpenAndShutdownStoresTheEdit) {
    EditSession& s = TheEditSession();
    s.working = ParseRecipe(L"exp=1;sat=-1");
    // Storing an entry for another photo gives the directory an edits.txt, which the OPEN_EXISTING
    // open below needs.
    ASSERT_TRUE(TheEditStore().Set(L"C:\\Photos\\Other.jpg", ParseRecipe(L"exp=0.5")));
    {
        // Held open without sharing, as another program might.
        UniqueHandle held(CreateFileW(dir_.File(L"edits.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        // The save fails, so the panel stays open and editing, and the failure goes to the toast.
        Send(WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_FALSE(s.closing);
        EXPECT_TRUE(s.editing);
        EXPECT_EQ(App().toastText, L"编辑没存上：记录文件打不开");
    }
    // The window goes away with the panel open: the working recipe is stored without a question.
    ShutdownEditor();
    ASSERT_NE(TheEditStore().Find(kPath), nullptr);
    EXPECT_TRUE(TheEditStore().Find(kPath)->SameAs(s.working));
}

TEST_F(EditSessionTest, EscOnAnUnchangedRecipeClosesAtOnce) {
    EditSession& s = TheEditSession();
    // Stored and working are the same, so there is nothing to ask about.
    s.storedRecipe = s.working = ParseRecipe(L"exp=1");
    Send(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(s.closing);
    EXPECT_TRUE(s.closingRecipe.SameAs(s.storedRecipe));
    // There was no entry before, and Esc writes none.
    EXPECT_EQ(TheEditStore().Find(kPath), nullptr);  // nothing saved
}

TEST_F(EditSessionTest, EscEndsAnAddOrPickModeFirst) {
    EditSession& s = TheEditSession();
    // An unsaved change, so the third Esc has something to ask about.
    s.working.sliders[0] = 1;
    s.addMode = 1;
    // Each Esc ends only the innermost mode, one per press.
    Send(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(s.addMode, 0);
    s.pickMode = 2;
    Send(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(s.pickMode, 0);
    EXPECT_FALSE(s.closing);
    Send(WM_KEYDOWN, VK_ESCAPE, 0);  // only now the question
    EXPECT_TRUE(IsCardOpen());
    EXPECT_FALSE(s.closing);
}

TEST_F(EditSessionTest, EveryInputIsTakenAndARightClickOnlyActsOnUserFilters) {
    RegisterButton(7, {0, 0, 50, 50});
    // Whether or not a control is hit, the panel takes each of these, so nothing reaches the
    // viewer behind it.
    for (UINT msg : {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_CHAR, WM_KEYUP}) {
        EXPECT_TRUE(Handled(msg, 0, Point(10, 10))) << msg;
    }
    // (-1, -1) is the position of a context menu opened from the keyboard.
    EXPECT_TRUE(Handled(WM_CONTEXTMENU, 0, MAKELPARAM(-1, -1)));
    EXPECT_TRUE(Handled(WM_KEYDOWN, 'L', 0));
    EXPECT_TRUE(Handled(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), Point(10, 10)));
    EXPECT_FALSE(TheEditSession().closing);  // the right click on Done did nothing
    // Painting and sizing stay with the window.
    EXPECT_FALSE(Handled(WM_PAINT));
    EXPECT_FALSE(Handled(WM_SIZE));
    // With the panel not editing, even Enter passes through.
    TheEditSession().editing = false;
    EXPECT_FALSE(Handled(WM_KEYDOWN, VK_RETURN, 0));
}

TEST_F(EditSessionTest, TheWheelScrollsThePanelByRealNotches) {
    EditSession& s = TheEditSession();
    // No window: client points are screen points, and the client is 1 x 1, so every x is over the panel.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-30)), Point(0, 0));
    EXPECT_FLOAT_EQ(s.scroll[0], 15);
    // A full notch adds 60 more: 15 + 60 = 75.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), Point(0, 0));
    EXPECT_FLOAT_EQ(s.scroll[0], 75);
}

TEST_F(EditSessionTest, CursorShapes) {
    EditSession& s = TheEditSession();
    // The cursor follows the region's code: a slider row gives the arrow, a bar button the hand,
    // 700 the cross, 430 the horizontal resize, and a code-0 area the arrow.
    RegisterSlider(0, {0, 100, 100, 140}, {10, 120, 90, 130});
    RegisterButton(7, {200, 0, 260, 40});
    RegisterButton(700, {0, 200, 100, 300});
    RegisterButton(430, {0, 400, 100, 440});
    RegisterButton(0, {300, 300, 400, 400});
    EXPECT_EQ(EditPanelCursorAt(50, 120), IDC_ARROW);
    EXPECT_EQ(EditPanelCursorAt(210, 10), IDC_HAND);
    EXPECT_EQ(EditPanelCursorAt(50, 250), IDC_CROSS);
    EXPECT_EQ(EditPanelCursorAt(50, 420), IDC_SIZEWE);
    EXPECT_EQ(EditPanelCursorAt(350, 350), IDC_ARROW);
    // During a drag the drag's code sets the cursor, wherever the pointer is.
    s.dragCode = 700;
    EXPECT_EQ(EditPanelCursorAt(350, 350), IDC_HAND);
    s.dragCode = 430;
    EXPECT_EQ(EditPanelCursorAt(350, 350), IDC_SIZEWE);
    s.dragCode = 0;
    s.tab = 0;
    // In pick mode on tab 0, the preview shows a cross over the photo.
    s.pickMode = 1;
    s.previewRect = {300, 300, 400, 400};
    s.previewRectValid = true;
    EXPECT_EQ(EditPanelCursorAt(350, 350), IDC_CROSS);
    s.tab = 3;
    s.pickMode = 0;
    // Add mode on tab 3 also gives the cross over the preview, while the bar's buttons keep the
    // hand.
    s.addMode = 2;
    EXPECT_EQ(EditPanelCursorAt(350, 350), IDC_CROSS);
    EXPECT_EQ(EditPanelCursorAt(210, 10), IDC_HAND);
}

TEST_F(EditSessionTest, TabsSwitchByKeyAndByTheBarWithoutAnUndoStep) {
    EditSession& s = TheEditSession();
    // F, C and A pick tabs 1, 2 and 0; button 8 on the bar picks tab 3.
    Send(WM_KEYDOWN, 'F', 0);
    EXPECT_EQ(s.tab, 1);
    Send(WM_KEYDOWN, 'C', 0);
    EXPECT_EQ(s.tab, 2);
    RegisterButton(8, {100, 10, 160, 40});
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(120, 20));
    EXPECT_EQ(s.tab, 3);
    Send(WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(s.tab, 0);
    // The original button is held like a drag and makes no step.
    RegisterButton(1, {16, 12, 56, 44});
    // Pressing code 1 holds the original view through a drag of that code, and the release ends
    // it.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 20));
    EXPECT_TRUE(s.beforeHeld);
    EXPECT_EQ(s.dragCode, 1);
    Send(WM_LBUTTONUP, 0, Point(20, 20));
    EXPECT_FALSE(s.beforeHeld);
    EXPECT_TRUE(s.undoStack.empty());
}

// --- Animation, with the clock injected ---

TEST_F(EditSessionTest, OpenAndCloseTake250Ms) {
    EditSession& s = TheEditSession();
    // fakeNow is the clock the fixture injects. At the opening time the tick reports that it is
    // still animating.
    EXPECT_TRUE(EditPanelAnimTick(16));
    fakeNow += 249;
    EXPECT_TRUE(EditPanelAnimTick(16));
    // Exactly 250 ms after the start the opening is over.
    fakeNow += 1;
    // Without the hover for code 0 at full fade, the fade would keep the ticks going.
    s.hoverFade = {{0, 1.0}};  // the "no control" hover has faded in
    EXPECT_FALSE(EditPanelAnimTick(16));  // open, nothing else moving
    LeaveEditMode(false);
    EXPECT_TRUE(s.closing);
    fakeNow += 100;
    // 100 ms into the close the panel is still editing.
    EXPECT_TRUE(EditPanelAnimTick(16));
    EXPECT_TRUE(s.editing);
    fakeNow += 150;
    // At 250 ms the close finishes. The tick returns true once more so that the last frame is
    // drawn.
    EXPECT_TRUE(EditPanelAnimTick(16));  // the close ends, one more frame
    EXPECT_FALSE(s.editing);
    EXPECT_FALSE(s.closing);
    EXPECT_FALSE(EditPanelAnimTick(16));
}

TEST_F(EditSessionTest, TheOriginalShowsOnlyWhileMIsHeldEvenWhenItsKeyUpIsLost) {
    // Static, so the captureless lambda can read and change it and still convert to a function
    // pointer.
    static bool mHeld = true;
    SetKeyHeldForTesting([](int key) { return key == 'M' && mHeld; });
    // Removes the stub when the scope ends, even after a failed assertion.
    struct Restore {
        ~Restore() { SetKeyHeldForTesting(nullptr); }
    } restore;
    EditSession& s = TheEditSession();
    // Past the 250 ms opening, so only the original view keeps the ticks going.
    fakeNow += 250;
    s.hoverFade = {{0, 1.0}};
    Send(WM_KEYDOWN, 'M', 0);
    EXPECT_TRUE(EditPanelAnimTick(16));  // the ticks go on while the original shows
    EXPECT_TRUE(s.beforeKey);
    mHeld = false;  // released, and the window never gets the key-up
    // The tick checks whether M is still held. On finding it released it clears beforeKey and asks
    // for one more frame.
    EXPECT_TRUE(EditPanelAnimTick(16));  // one more frame, with the edit
    EXPECT_FALSE(s.beforeKey);
    EXPECT_FALSE(EditPanelAnimTick(16));
}

TEST_F(EditSessionTest, ReducedMotionOpensClosesAndFoldsInOneFrame) {
    EditSession& s = TheEditSession();
    // Under reduced motion, folds and the close finish in a single tick.
    Viewer().reducedMotion = true;
    s.sectionExpanded[0] = false;
    s.sectionOpen[0] = 1;
    EditPanelAnimTick(16);
    EXPECT_EQ(s.sectionOpen[0], 0);
    LeaveEditMode(false);
    EXPECT_TRUE(EditPanelAnimTick(16));
    EXPECT_FALSE(s.editing);
}

TEST_F(EditSessionTest, ALateTickEndsASectionWithoutOvershootAndHoversFadeTogether) {
    EditSession& s = TheEditSession();
    s.sectionExpanded[3] = true;
    s.sectionOpen[3] = 0;
    // A 300 ms tick overshoots the fold's length; the value clamps to exactly 1, and on the way
    // back to 0.
    EditPanelAnimTick(300);
    EXPECT_EQ(s.sectionOpen[3], 1);
    s.sectionExpanded[3] = false;
    EditPanelAnimTick(300);
    EXPECT_EQ(s.sectionOpen[3], 0);
    // Hover code 5, then 7: 5 fades out while 7 fades in, over 150 ms.
    s.hoverFade.clear();
    s.hoverCode = 5;
    // A hover fades over 150 ms, so one 150 ms tick brings code 5 to full.
    EditPanelAnimTick(150);
    EXPECT_EQ(s.hoverFade[5], 1);
    s.hoverCode = 7;
    // Halfway through, the old hover and the new one each stand at 0.5.
    EditPanelAnimTick(75);
    EXPECT_DOUBLE_EQ(s.hoverFade[5], 0.5);
    EXPECT_DOUBLE_EQ(s.hoverFade[7], 0.5);
    EditPanelAnimTick(75);
    EXPECT_EQ(s.hoverFade[5], 0);
    EXPECT_EQ(s.hoverFade[7], 1);
}

TEST_F(EditSessionTest, EveryTopBarPointIsAControlWhileClosing) {
    EditSession& s = TheEditSession();
    RegisterButton(7, {200, 10, 260, 40});
    // No control at (100, 20) while open.
    EXPECT_FALSE(IsOverEditControl(100, 20));
    EXPECT_TRUE(IsOverEditControl(210, 20));
    LeaveEditMode(false);
    // While closing, each top-bar point counts as a control, so the viewer takes no clicks through
    // the fading bar.
    EXPECT_TRUE(IsOverEditControl(100, 20));
    // Input while closing is swallowed without effect.
    EXPECT_TRUE(Handled(WM_KEYDOWN, 'F', 0));
    EXPECT_EQ(s.tab, 0);
    EXPECT_FALSE(Handled(WM_PAINT));
}

// --- More menu ---

TEST_F(EditSessionTest, MoreMenuEnablesExportUndoAndRedoByState) {
    EditSession& s = TheEditSession();
    // One character per item: '-' a separator, '1' enabled, '0' disabled.
    auto enabled = [](const std::vector<CardMenuItem>& items) {
        std::string flags;
        for (const CardMenuItem& item : items) flags += item.separator ? '-' : (item.enabled ? '1' : '0');
        return flags;
    };
    std::vector<CardMenuItem> items = MoreMenuItems(s);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].label, L"存为滤镜…");
    EXPECT_EQ(items[1].label, L"拷贝编辑");
    EXPECT_EQ(items[1].shortcut, L"Ctrl+Shift+C");
    EXPECT_EQ(items[2].label, L"导出编辑后的照片…");
    EXPECT_EQ(items[4].label, L"撤销");
    EXPECT_EQ(items[4].shortcut, L"Ctrl+Z");
    EXPECT_EQ(items[5].label, L"重做");
    EXPECT_EQ(items[5].shortcut, L"Ctrl+Shift+Z");
    // No edit and no history: save as filter and copy are on, while export, undo and redo are off.
    EXPECT_EQ(enabled(items), "110-00");
    TakeUndoSnapshot();
    s.working.sliders[0] = 0.5f;
    PushRecipeUndo();
    // In these three states export is enabled only while the slider change is in place.
    EXPECT_EQ(enabled(MoreMenuItems(s)), "111-10");
    UndoEdit();
    EXPECT_EQ(enabled(MoreMenuItems(s)), "110-01");
    items = MoreMenuItems(s);
    // The redo item's action redoes, as Ctrl+Shift+Z does.
    items[5].action();
    EXPECT_FLOAT_EQ(s.working.sliders[0], 0.5f);
}

TEST_F(EditSessionTest, MoreMenuCarriesRevertOnlyWhenTheBarHadNoRoomForIt) {
    EditSession& s = TheEditSession();
    auto revertItem = [](const std::vector<CardMenuItem>& items) -> const CardMenuItem* {
        for (const CardMenuItem& item : items)
            if (!item.separator && item.label == L"还原到原始") return &item;
        return nullptr;
    };
    std::vector<CardMenuItem> items;
    // The stored edit alone isn't enough; the item is added only when the bar has moved Revert
    // into More.
    s.storedRecipe = ParseRecipe(L"exp=1");
    items = MoreMenuItems(s);
    EXPECT_EQ(revertItem(items), nullptr);

    s.revertInMore = true;
    items = MoreMenuItems(s);
    // Two more items: a separator, then Revert.
    ASSERT_EQ(items.size(), 8u);
    EXPECT_TRUE(items[6].separator);
    ASSERT_EQ(revertItem(items), &items[7]);
    EXPECT_TRUE(items[7].enabled);
    // Chosen, it asks before clearing, as the button does.
    items[7].action();
    EXPECT_TRUE(IsCardOpen());
    EXPECT_FALSE(s.storedRecipe.IsIdentity());
    // Dismisses the question without reverting.
    CloseCard(false);

    // Disabled without edits, stored or working; a working edit enables it.
    s.storedRecipe = Recipe{};
    items = MoreMenuItems(s);
    ASSERT_NE(revertItem(items), nullptr);
    EXPECT_FALSE(revertItem(items)->enabled);
    s.working.sliders[0] = 0.5f;
    items = MoreMenuItems(s);
    ASSERT_NE(revertItem(items), nullptr);
    EXPECT_TRUE(revertItem(items)->enabled);
}

// --- Settings ---

TEST(EditExpanded, MaskRoundTrip) {
    // The mask is a saved setting, so it is put back at the end.
    const int saved = GetEditExpandedMask();
    // A negative mask reads back as 1, with only the first section expanded.
    SetEditExpandedMask(-1);
    EXPECT_EQ(GetEditExpandedMask(), 1);
    EXPECT_TRUE(TheEditSession().sectionExpanded[0]);
    EXPECT_FALSE(TheEditSession().sectionExpanded[1]);
    // Setting the mask also sets each section's open fraction to 0 or 1 at once, without a fold
    // animation.
    SetEditExpandedMask(1 << 4);
    EXPECT_TRUE(TheEditSession().sectionExpanded[kCurveSection]);
    EXPECT_FALSE(TheEditSession().sectionExpanded[0]);
    EXPECT_EQ(TheEditSession().sectionOpen[kCurveSection], 1);
    EXPECT_EQ(TheEditSession().sectionOpen[0], 0);
    // Only the low ten bits are kept: 0xFFFF reads back as 0x3FF.
    SetEditExpandedMask(0xFFFF);
    EXPECT_EQ(GetEditExpandedMask(), 0x3FF);
    // Restores the mask saved above, so later tests see the user's setting.
    SetEditExpandedMask(saved);
}

}  // namespace
