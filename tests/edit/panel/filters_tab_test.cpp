// The filters tab: the preview copy's size and averaging, each tile's look
// and selection, the tiles painted off screen (heading, strength row, tiles
// out of view), presses on the tiles, and the user-filter dialogs' bad input.
#include <gtest/gtest.h>
#include <wincodec.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/card_dialog.h"
#include "ui/draw.h"
#include "base/clock.h"
#include "base/scoped_win.h"
#include "edit/engine/filter_rules.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/user_filters.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_tools.h"
#include "edit/panel/filter_dialogs.h"
#include "edit/panel/filters_tab.h"
#include "photo/image.h"
#include "tests/edit/panel/tab_paint_fixture.h"
#include "support/offscreen_suite.h"
#include "support/scoped_ui_language.h"
#include "support/temp_data_dir.h"
#include "viewer/app_state.h"

namespace {

// A LUT of size 2 that keeps every colour.
const std::string kIdentityCube =
    "TITLE \"Plain\"\nLUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

// Builds a w by h BGRA image whose bytes record each pixel's position: byte 0 (blue) is x, byte 1
// (green) is y, byte 2 (red) is x + y, each cut to its low 8 bits, and alpha is opaque. An average
// taken by the code under test can then be traced back to the pixels it read.
std::shared_ptr<Image> MakeImage(uint32_t w, uint32_t h) {
    auto image = std::make_shared<Image>();
    image->ok = true;
    // Full and displayed sizes are set equal, so the image looks like a complete decode rather
    // than a reduced one.
    image->width = image->fullWidth = w;
    image->height = image->fullHeight = h;
    // Four bytes per pixel. The product is taken in size_t, so a large size does not wrap in
    // 32-bit arithmetic.
    image->pixels.resize(static_cast<size_t>(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &image->pixels[(static_cast<size_t>(y) * w + x) * 4];
            // The cast keeps the low byte, so for x = 300 the stored blue is 44. The preview test
            // below reads only positions under 256, where the byte equals the coordinate.
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x + y);
            p[3] = 255;
        }
    return image;
}

// A LUT-kind user filter whose id and name are both the given name. Its recipe carries only the
// LUT path, so choosing it leaves the other adjustments to the working recipe.
UserFilter LutFilter(const wchar_t* name, const wchar_t* lut) {
    UserFilter f;
    f.id = name;
    f.name = name;
    f.isLut = true;
    f.recipe.lut = lut;
    return f;
}

// A recipe-kind user filter whose recipe is parsed from recipe text. It is not a LUT, so its
// parsed sliders take the place of the working ones when its tile is chosen.
UserFilter RecipeFilter(const wchar_t* name, const wchar_t* recipe) {
    UserFilter f;
    f.id = name;
    f.name = name;
    f.recipe = ParseRecipe(recipe);
    return f;
}

// Paints the filters tab onto a 1200 by 900 offscreen surface and drives it through the panel's
// hit regions and mouse handler.
class FiltersTab : public OffscreenSuite<1200, 900> {
protected:
    // The horizontal span given to DrawFiltersTab. The vertical start is passed to each Paint
    // call.
    static constexpr float kLeft = 920, kRight = 1180;

    void SetUp() override {
        ResetUserFilters();
        EditSession& s = TheEditSession();
        s = EditSession{};
        s.editing = true;
        // The session's animation start is set 10000 ms before the clock's current time.
        s.animStart = NowMs() - 10000;
        s.tab = 1;
        RedirectToScreen();
    }
    // Any open card is closed first, so a test that fails while a dialog is up does not leave it
    // open for the next test.
    void TearDown() override {
        if (IsCardOpen()) CloseCard(false);
        RedirectUiSurface(nullptr);
        TheEditSession() = EditSession{};
        App().shown.Reset();
        ResetUserFilters();
    }

    bool HaveTarget() const { return static_cast<bool>(screen_.target); }
    // Returns the height reported for the tab's content, measured from top; a negative height
    // fails the calling test.
    static float Paint(float top) {
        const float height = PaintTabContent(screen_, [top] { return DrawFiltersTab(kLeft, kRight, top, 1); });
        EXPECT_GE(height, 0);
        return height;
    }
    // Empty when nothing registered that code in the last paint; tiles that were not drawn
    // register no region.
    static std::optional<HitRegion> RegionOf(int code) { return PanelRegionOf(code); }
    // Dereferences the region, so the code must have been painted first. The press lands on the
    // rect's centre, truncated to whole pixels.
    static void PressOn(int code) {
        const HitRegion r = *RegionOf(code);
        EditPanelMouseDown(static_cast<int>((r.rect.left + r.rect.right) / 2),
                           static_cast<int>((r.rect.top + r.rect.bottom) / 2), false);
    }
    // Writes the bytes into the temporary data directory and returns the path; a second call with
    // the same name overwrites the file.
    std::wstring Source(const std::wstring& name, const std::string& bytes) {
        const std::wstring path = dir_.File(name);
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    TempDataDir dir_;
    ScopedUiLanguage language_{kUiSimplified};
};

// The expected sizes fit a whole-number divisor per case: 9 for 4000 x 3000 (444 x 333), 2 for 500
// x 100 and 1 for 300 x 200, which is copied unchanged.
TEST_F(FiltersTab, ThePreviewCopyAveragesASparseGridOfEachBlock) {
    struct Case {
        uint32_t w, h, outW, outH;
    } cases[] = {{4000, 3000, 444, 333}, {500, 100, 250, 50}, {300, 200, 300, 200}};
    for (const Case& c : cases) {
        EditSession& s = TheEditSession();
        s.previewPixels.reset();
        App().shown.image = MakeImage(c.w, c.h);
        BuildPreviewPixels();
        // Streams the width so a failure names the case.
        ASSERT_TRUE(s.previewPixels) << c.w;
        EXPECT_EQ(s.filterThumbWidth, c.outW);
        EXPECT_EQ(s.filterThumbHeight, c.outH);
        EXPECT_EQ(s.previewPixels->bgra.size(), static_cast<size_t>(c.outW) * c.outH * 4);
    }
    // 4000 x 3000: a = 9, pixel (1, 1) averages x and y at 9 + 0, 4, 8; blue is x, green y.
    App().shown.image = MakeImage(4000, 3000);
    // The preview is built only once, so it must be cleared before each rebuild.
    TheEditSession().previewPixels.reset();
    BuildPreviewPixels();
    // Output pixel (1, 1) sits one row of 444 pixels plus one pixel in. It covers source block
    // 9..17 on both axes, sampled at 9, 13 and 17, so blue and green each come to 39 / 3 = 13.
    const uint8_t* p = &TheEditSession().previewPixels->bgra[(444 + 1) * 4];
    EXPECT_EQ(p[0], (9 + 13 + 17) / 3);
    EXPECT_EQ(p[1], (9 + 13 + 17) / 3);

    // Made once: a later, different photo does not replace it while the panel is open.
    App().shown.image = MakeImage(100, 100);
    // No reset here, so the 444-wide copy from the 4000 x 3000 image stays.
    BuildPreviewPixels();
    EXPECT_EQ(TheEditSession().filterThumbWidth, 444u);
    // The screen-size decode is preferred to the shown picture.
    TheEditSession().previewPixels.reset();
    // The shown image is still 4000 x 3000, yet the width becomes 480: the 960 x 480 screen image
    // with divisor 2.
    App().shown.screenImage = MakeImage(960, 480);
    BuildPreviewPixels();
    EXPECT_EQ(TheEditSession().filterThumbWidth, 480u);
    // Without pixels there is nothing to copy.
    TheEditSession().previewPixels.reset();
    App().shown.Reset();
    BuildPreviewPixels();
    EXPECT_FALSE(TheEditSession().previewPixels);
}

// Tiles 0 to 9 are the presets and user filters follow from 10, so Film is tile 10 and Warm is
// tile 11.
TEST(FilterTiles, EachTileShowsItsLookOnTheWorkingRecipe) {
    const std::vector<UserFilter> filters = {LutFilter(L"Film", L"film.cube"),
                                             RecipeFilter(L"Warm", L"temp=0.4;filter=vividwarm")};
    Recipe working = ParseRecipe(L"exp=0.5;filter=dramatic;lut=old.cube;lutamt=0.3;rot=1");
    const Recipe preset3 = FilterTileRecipe(working, 3, filters);
    EXPECT_EQ(preset3.filter, 3);
    EXPECT_TRUE(preset3.lut.empty());
    EXPECT_FLOAT_EQ(preset3.lutamt, 1.0f);
    // Slider 1 keeps the working exposure of 0.5, so a preset replaces only the filter and LUT
    // fields.
    EXPECT_FLOAT_EQ(preset3.sliders[1], 0.5f);
    const Recipe lut = FilterTileRecipe(working, 10, filters);
    EXPECT_EQ(lut.filter, 0);
    EXPECT_EQ(lut.lut, L"film.cube");
    EXPECT_FLOAT_EQ(lut.lutamt, 1.0f);
    EXPECT_FLOAT_EQ(lut.sliders[1], 0.5f);
    const Recipe warm = FilterTileRecipe(working, 11, filters);
    EXPECT_FLOAT_EQ(warm.sliders[1], 0.0f);  // adjustments replaced
    EXPECT_FLOAT_EQ(warm.sliders[14], 0.4f);
    EXPECT_EQ(warm.filter, 2);
    EXPECT_EQ(warm.rot, 1);  // geometry stays

    struct Case {
        const wchar_t* working;
        std::vector<int> selected;
    } cases[] = {
        {L"", {0}},
        {L"filter=vividcool;exp=1", {3}},
        {L"filter=vividcool;lut=film.cube", {10}},
        {L"lut=FILM.cube", {}},  // compared unit by unit
        {L"temp=0.4;filter=vividwarm;rot=2;crop=0.1,0.1,0.5,0.5", {2, 11}},
        {L"temp=0.4;filter=vividwarm;exp=0.1", {2}},
    };
    for (const Case& c : cases) {
        const Recipe r = ParseRecipe(c.working);
        std::vector<int> selected;
        // Twelve tiles: ten presets plus the two user filters.
        for (int t = 0; t < 12; ++t)
            if (FilterTileSelected(r, t, filters)) selected.push_back(t);
        // Converts wide to narrow one code unit at a time, which is enough for these ASCII
        // recipes.
        EXPECT_EQ(selected, c.selected) << std::string(c.working, c.working + wcslen(c.working));
    }
}

TEST(FilterTiles, DeletingAsksInTheWordingOfTheKind) {
    EXPECT_EQ(DeleteFilterQuestion(LutFilter(L"Film", L"film.cube")),
              L"删除「Film」？使用此 LUT 的照片将不再套用它。");
    EXPECT_EQ(DeleteFilterQuestion(RecipeFilter(L"Warm", L"temp=0.4")), L"删除「Warm」？照片的现有编辑会保留。");
}

// Visibility is strict at both edges: a tile whose bottom equals 56, or whose top equals 800, is
// out of view, while a tile reaching just one unit past either edge is in.
TEST(FilterTiles, VisibleOnlyBetweenTheTopBarAndTheBottom) {
    EXPECT_TRUE(FilterTileVisible(40, 158, 56, 800));
    EXPECT_FALSE(FilterTileVisible(-62, 56, 56, 800));
    EXPECT_TRUE(FilterTileVisible(799, 917, 56, 800));
    EXPECT_FALSE(FilterTileVisible(800, 918, 56, 800));
}

TEST_F(FiltersTab, WithoutUserFiltersThereIsNoHeadingAndNoStrengthRow) {
    if (!HaveTarget()) GTEST_SKIP() << "no Direct2D target (needs a display under Wine)";
    // The tiles step Dp(158) apart. At one pixel per dp, tile 5 starts at 860 (inside 900) and
    // tile 6 at 1018 (below the surface).
    const float height = Paint(Dp(70));
    // Six tiles reach into the 900 pixels; the rest are neither drawn nor clickable.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(RegionOf(300 + i)) << i;
    for (int i = 6; i < 10; ++i) EXPECT_FALSE(RegionOf(300 + i)) << i;
    EXPECT_FALSE(RegionOf(1000));
    EXPECT_FALSE(RegionOf(235));
    const HitRegion first = *RegionOf(300), button = *RegionOf(900);
    EXPECT_FLOAT_EQ(first.rect.top, Dp(70));
    EXPECT_FLOAT_EQ(first.rect.bottom - first.rect.top, Dp(118) + Dp(28));
    // The button follows the last tile straight away.
    EXPECT_FLOAT_EQ(button.rect.top, Dp(70) + 10 * Dp(158));
    // The height ends at the bottom of the 50 dp button, so the button is the last item in the
    // tab.
    EXPECT_FLOAT_EQ(height, button.rect.top + Dp(50) - Dp(70));
    // Without a photo the tiles are plain grey fields.
    EXPECT_FALSE(TheEditSession().filterThumbBitmap);
}

TEST_F(FiltersTab, AUserFilterGetsTheHeadingAndALutItsStrengthRow) {
    if (!HaveTarget()) GTEST_SKIP() << "no Direct2D target (needs a display under Wine)";
    std::wstring error;
    ASSERT_TRUE(ImportLutAsFilter(Source(L"plain.cube", kIdentityCube), error)) << std::string(error.begin(), error.end());
    App().shown.image = MakeImage(300, 200);
    // The start moves up by ten tile steps, so the heading and the LUT tile begin at Dp(70).
    Paint(Dp(70) - 10 * Dp(158));  // the presets scrolled out of view
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(RegionOf(300 + i)) << i;
    ASSERT_TRUE(RegionOf(1000));
    const HitRegion lut = *RegionOf(1000);
    EXPECT_FLOAT_EQ(lut.rect.top, Dp(70) + Dp(34));  // under the heading
    // Tiles out of view were not rendered: their caches made nothing.
    const EditSession& s = TheEditSession();
    // One cache per tile: ten presets and the imported LUT.
    ASSERT_EQ(s.filterThumbCaches.size(), 11u);
    ASSERT_TRUE(s.filterThumbBitmap);
    EXPECT_EQ(s.filterThumbCaches[0].context, nullptr);
    EXPECT_NE(s.filterThumbCaches[10].context, nullptr);

    // Choosing the LUT shows its strength at 100 %; preset 3 clears it again.
    const float scrolled = Dp(70) - 10 * Dp(158);
    // The working recipe gets the LUT path as stored in the filter list, read back through
    // LoadUserFilters.
    PressOn(1000);
    EXPECT_EQ(TheEditSession().working.lut, LoadUserFilters()[0].recipe.lut);
    // The strength row is a region of its own (code 235) and shows only after a repaint with a LUT
    // set.
    Paint(scrolled);
    ASSERT_TRUE(RegionOf(235));
    // These writes go straight into the recipe and push no undo step; only the three presses below
    // count.
    TheEditSession().working.lutamt = 0.4f;
    TheEditSession().working.sliders[1] = 0.7f;
    Paint(Dp(70));
    PressOn(303);
    const Recipe& w = TheEditSession().working;
    EXPECT_EQ(w.filter, 3);
    EXPECT_TRUE(w.lut.empty());
    EXPECT_FLOAT_EQ(w.lutamt, 1.0f);
    EXPECT_FLOAT_EQ(w.sliders[1], 0.7f);
    Paint(scrolled);
    // With the LUT cleared by preset 3, the strength row is gone.
    EXPECT_FALSE(RegionOf(235));
    // The LUT again: no preset, every slider as it was; each choice one undo step.
    PressOn(1000);
    EXPECT_EQ(TheEditSession().working.filter, 0);
    EXPECT_FLOAT_EQ(TheEditSession().working.sliders[1], 0.7f);
    // Three presses, three undo entries: LUT, preset 3, LUT.
    EXPECT_EQ(TheEditSession().undoStack.size(), 3u);
}

TEST_F(FiltersTab, TheCurrentLookSavedAsAFilterIsShownSelected) {
    if (!HaveTarget()) GTEST_SKIP() << "no Direct2D target (needs a display under Wine)";
    EditSession& s = TheEditSession();
    s.working = ParseRecipe(L"exp=0.6;filter=dramaticwarm;rot=1");
    ASSERT_TRUE(SaveRecipeAsFilter(L"Mine", s.working));
    Paint(Dp(70) - 10 * Dp(158));
    const std::vector<UserFilter> filters = LoadUserFilters();
    EXPECT_TRUE(FilterTileSelected(s.working, 10, filters));
    // The accent outline just outside the tile's image area.
    const HitRegion tile = *RegionOf(1000);
    const UINT x = static_cast<UINT>((tile.rect.left + tile.rect.right) / 2);
    // Samples 1.5 dp above the tile's region, where the selection outline is drawn. The outline
    // should be strongly blue and weakly red.
    const UINT y = static_cast<UINT>(tile.rect.top - Dp(1.5f));
    const OffscreenPixel p = screen_.Pixel(x, y);
    EXPECT_GT(p.b, 200);
    EXPECT_LT(p.r, 80);
}

TEST_F(FiltersTab, ABadCubeFileIsRefusedWithAMessageCardAndAddsNothing) {
    struct Case {
        const char* bytes;
        const wchar_t* message;
    } cases[] = {
        {"LUT_3D_SIZE 2\n0 0 0\n", L"LUT 文件格式无效"},
        {"LUT_1D_SIZE 2\n0 0 0\n1 1 1\n", L"不支持 1D LUT，请选择 3D .cube 文件"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same bad.cube.
        const std::wstring path = Source(L"bad.cube", c.bytes);
        std::wstring error;
        EXPECT_FALSE(ImportLutAsFilter(path, error));
        EXPECT_EQ(error, c.message);
        // The file-import path reports through a card rather than an error string. The card is
        // closed before the next case so IsCardOpen checks only that case.
        EXPECT_FALSE(ImportLutFile(path));
        EXPECT_TRUE(IsCardOpen());
        CloseCard(false);
        EXPECT_TRUE(LoadUserFilters().empty());
    }
}

TEST_F(FiltersTab, ABlankNameIsRefusedAndTheFilterKeepsItsName) {
    ASSERT_TRUE(SaveRecipeAsFilter(L"Mine", ParseRecipe(L"exp=0.5")));
    const std::wstring id = LoadUserFilters()[0].id;
    App().toastText.clear();
    for (const wchar_t* blank : {L"", L"   "}) {
        RenameFilterFromCard(id, blank);
        EXPECT_EQ(App().toastText, L"无法保存滤镜");
        EXPECT_EQ(LoadUserFilters()[0].name, L"Mine");
    }
    // The rename card itself does not confirm a blank text: it stays open.
    CardDialogSpec card;
    card.hasField = true;
    // CleanCardText reduces spaces to a blank text, which ConfirmBlocked refuses for a card with a
    // field.
    EXPECT_TRUE(ConfirmBlocked(card, CleanCardText(L"   ")));
    RenameFilterFromCard(id, L"Ours");
    EXPECT_EQ(LoadUserFilters()[0].name, L"Ours");
}

// A filters.txt with lines it cannot read is never written back: saving the
// working recipe as a filter says so, as the filters tab does, and the file stays.
TEST_F(FiltersTab, SavingAsAFilterOverADamagedFileSaysTheFileIsDamaged) {
    const std::wstring file = dir_.File(L"filters.txt");
    // A byte-order mark, one good line with four tab-separated fields, and one line with only two
    // tabs, which the loader skips.
    const std::string bytes = "\xEF\xBB\xBF" "1-1\tF\tgood\texp=1\r\n1-2\tF\tonly two tabs\r\n";
    ASSERT_TRUE(WriteFileBytes(file, bytes));
    // Only the readable line loads, which shows the damaged line was dropped rather than failing
    // the whole load.
    ASSERT_EQ(LoadUserFilters().size(), 1u);
    App().toastText.clear();
    SaveFilterFromCard(ParseRecipe(L"exp=0.5"), L"Mine");
    EXPECT_EQ(App().toastText, FiltersTroubleText(file));
    RenameFilterFromCard(L"1-1", L"Ours");
    EXPECT_EQ(App().toastText, FiltersTroubleText(file));
    EXPECT_EQ(LoadUserFilters().size(), 1u);
    // Neither the save nor the rename wrote the file: its bytes are exactly as written.
    EXPECT_EQ(ReadFileBytes(file), bytes);
}

}  // namespace
