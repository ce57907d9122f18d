// The library's chrome and the manage-folders dialog drawn on an off-screen
// target. Pixel checks prove the highlights land where input hit-tests; with
// QE_LIBRARY_CHROME_PNG, QE_FOLDER_DIALOG_PNG and QE_FOLDER_DIALOG_FIRST_RUN_PNG
// set, the frames are saved there to be looked at.
#include <gtest/gtest.h>

#include <windows.h>
#include <d2d1_1.h>
#include <dwrite.h>
#include <wrl/client.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/draw.h"
#include "ui/text_formats.h"
#include "base/clock.h"
#include "base/scoped_win.h"
#include "base/state_key.h"
#include "library/window/library_chrome.h"
#include "library/window/library_folder_dialog.h"
#include "library/window/library_sidebar.h"
#include "photo/catalog.h"
#include "photo/xmp_sidecar_text.h"
#include "support/offscreen_target.h"
#include "support/scoped_ui_host.h"

using Microsoft::WRL::ComPtr;

namespace {

// One frame size serves both the target and every layout call, so hit rectangles and pixels line
// up.
constexpr UINT kWidth = 1000, kHeight = 640;

// An off-screen frame the kit draws on at scale 1, with the library view and
// the catalog's albums put back afterwards.
class LibraryChromePaint : public ::testing::Test {
protected:
    // The UI kit is pointed at the off-screen surface at scale 1. TheLibraryView and TheCatalog's
    // albums are shared by every test, so they are saved here and restored in TearDown.
    void SetUp() override {
        if (!screen_.Create(kWidth, kHeight)) GTEST_SKIP() << "no Direct2D target";
        DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                            reinterpret_cast<IUnknown**>(dwrite_.GetAddressOf()));
        surface_ = screen_.Surface();
        RedirectUiSurface(&surface_);
        host_.host().dwriteFactory = dwrite_.Get();
        host_.host().scale = 1;
        host_.host().reducedMotion = true;
        savedView_ = TheLibraryView();
        savedAlbums_ = TheCatalog().albums;
        TheLibraryView() = LibraryView{};
    }
    // The redirect and the state are undone in TearDown, so the next test starts from the saved
    // view and albums.
    void TearDown() override {
        RedirectUiSurface(nullptr);
        ReleaseTextFormats();
        TheLibraryView() = savedView_;
        TheCatalog().albums = savedAlbums_;
    }

    void Begin() {
        screen_.target->BeginDraw();
        // The clear colour 0.1098 is also the level the folder-dialog test expects the scrim to
        // darken below.
        screen_.target->Clear(D2D1::ColorF(0.1098f, 0.1098f, 0.1098f, 1));
    }
    void End() { ASSERT_TRUE(SUCCEEDED(screen_.target->EndDraw())); }
    // Float coordinates are truncated to whole pixels.
    OffscreenPixel At(float x, float y) const { return screen_.Pixel(static_cast<UINT>(x), static_cast<UINT>(y)); }

    ScopedComInit com_{COINIT_APARTMENTTHREADED};
    OffscreenTarget screen_;
    ComPtr<IDWriteFactory> dwrite_;
    UiSurface surface_;
    ScopedUiHost host_;
    LibraryView savedView_;
    std::vector<CatalogContent::Album> savedAlbums_;
};

// A library folder with two subfolders, the first of them shown.
std::vector<SideItem> FolderSidebar(LibraryView& view) {
    view.folderTree[L"d:\\photos"] = {L"D:\\Photos", {L"d:\\photos\\2024", L"d:\\photos\\2023"}, 1234};
    view.folderTree[L"d:\\photos\\2024"] = {L"D:\\Photos\\2024", {}, 1000};
    view.folderTree[L"d:\\photos\\2023"] = {L"D:\\Photos\\2023", {}, 234};
    view.expanded.insert(L"d:\\photos");
    view.section = LibrarySection::Folder;
    view.folder = L"D:\\Photos\\2024";
    return SideItems(view, TheCatalog().albums, {L"D:\\Photos"}, 1);
}

// Non-folder rows carry an empty path, so a section alone finds them. The result may be null, so
// callers assert before using it.
const SideItem* Row(const std::vector<SideItem>& items, int32_t section, const std::wstring& path = L"") {
    for (const SideItem& item : items)
        if (item.section == section && item.path == path) return &item;
    return nullptr;
}

// Grouping 0 fills the first segment, and the hover value of 1 lights the third. The red filter is
// on and the label popup is open.
TEST_F(LibraryChromePaint, TopBarSidebarAndPopupHighlightTheirChoices) {
    TheCatalog().albums = {{L"旅行", {}}};
    LibraryView& view = TheLibraryView();
    const std::vector<SideItem> items = FolderSidebar(view);
    view.grouping = 0;
    view.ratingMask = 1u << 4;
    view.labelFilter = NormalizeColorLabel(L"Red");
    view.labelPopupOpen = true;
    view.hoverAnim[kHoverSegmentBase + 2] = 1;

    Begin();
    PaintLibraryTopBar(kWidth, kHeight);
    PaintLibrarySidebarRows(view, items, kHeight);
    PaintLabelPopup(kWidth, kHeight);
    End();
    screen_.SavePngTo(L"QE_LIBRARY_CHROME_PNG");

    // A colour filter selects no row; the folder row is not highlighted.
    const SideItem* shown = Row(items, LibrarySection::Folder, L"D:\\Photos\\2024");
    const SideItem* all = Row(items, LibrarySection::All);
    ASSERT_TRUE(shown && all);
    // Each row is sampled 3 px inside its left edge at mid-height, where any row highlight would
    // show.
    const float shownY = (shown->rect.top + shown->rect.bottom) / 2, allY = (all->rect.top + all->rect.bottom) / 2;
    EXPECT_EQ(At(shown->rect.left + 3, shownY).r, At(all->rect.left + 3, allY).r);

    const TopBarMetrics m = CurrentTopBarMetrics();
    const std::vector<SegmentItem> segments = SegmentBarItems(kWidth, m);
    const OffscreenPixel month = At(segments[0].rect.left + 5, segments[0].rect.top + 6);
    const OffscreenPixel day = At(segments[1].rect.left + 5, segments[1].rect.top + 6);
    const OffscreenPixel all3 = At(segments[2].rect.left + 5, segments[2].rect.top + 6);
    // The filled segment must be at least 20 levels brighter than an unselected one. Point (240,
    // 30) is bare bar, which must be darker than the segment group.
    EXPECT_GT(month.r, day.r + 20) << "the grouping's segment is filled";
    EXPECT_GT(all3.r, day.r) << "the hovered segment is lighter";
    EXPECT_GT(day.r, At(240, 30).r) << "the segment group lies on the bar";

    // The red cell of the popup is the chosen one: its corner is lighter than the yellow cell's.
    const std::vector<TileRect> cells = LabelPopupCells(kWidth, m);
    // cells[0] is the red cell and cells[1] the yellow one.
    EXPECT_GT(At(cells[0].left + 2, cells[0].top + 3).r, At(cells[1].left + 2, cells[1].top + 3).r + 10);

    // Without the colour filter the shown folder's row is.
    view.labelFilter = L"*";
    Begin();
    PaintLibrarySidebarRows(view, items, kHeight);
    End();
    // With the filter cleared, the shown folder's row must be at least 15 levels brighter than the
    // All row.
    EXPECT_GT(At(shown->rect.left + 3, shownY).r, At(all->rect.left + 3, allY).r + 15);
}

// The sidebar is copied from a layer while its key stays the same, so every
// change a user sees in it must change the key.
TEST_F(LibraryChromePaint, SidebarKeyChangesWithWhatTheRowsShow) {
    LibraryView& base = TheLibraryView();
    const std::vector<SideItem> baseItems = FolderSidebar(base);
    // Every change starts from a copy of this state, so the changes never add up.
    const LibraryView start = base;
    const SideItem* folder = Row(baseItems, LibrarySection::Folder, L"D:\\Photos");
    ASSERT_TRUE(folder && folder->hasChildren);
    const int32_t folderHit = folder->hitId;
    StateKey before, after;
    // Two keys built from identical inputs must compare equal, or the layer would be redrawn every
    // frame.
    SidebarStateKey(base, baseItems, kHeight, 1, before);
    SidebarStateKey(base, baseItems, kHeight, 1, after);
    EXPECT_TRUE(before == after) << "nothing changed, the layer is kept";

    struct Change {
        const char* what;
        std::function<void(LibraryView&, std::vector<SideItem>&, double&)> apply;
    };
    const Change changes[] = {
        {"a row's hover fades in", [&](LibraryView& v, auto&, double&) { v.hoverAnim[folderHit] = 0.5; }},
        {"another section shown", [](LibraryView& v, auto&, double&) { v.section = LibrarySection::All; }},
        {"a colour filter on", [](LibraryView& v, auto&, double&) { v.labelFilter = NormalizeColorLabel(L"Red"); }},
        {"a chevron turning", [](LibraryView& v, auto&, double&) { v.folderExpandAnim[L"d:\\photos"] = 0.5; }},
        {"a header button hovered", [](LibraryView& v, auto&, double&) { v.hoverSubButton = 7; }},
        {"the options button hovered", [](LibraryView& v, auto&, double&) { v.hoverAnim[kHoverOptions] = 1; }},
        {"the rows scrolled", [](LibraryView&, auto& items, double&) { for (SideItem& i : items) i.rect.top -= 3; }},
        {"a folder's count", [](LibraryView&, auto& items, double&) { items.back().count += 1; }},
        {"the window's height", [](LibraryView&, auto&, double& height) { height -= 20; }},
    };
    // Each change alters exactly one input. The key after it must differ from the unchanged key.
    for (const Change& change : changes) {
        LibraryView view = start;
        std::vector<SideItem> items = baseItems;
        double height = kHeight;
        change.apply(view, items, height);
        SidebarStateKey(view, items, height, 1, after);
        EXPECT_FALSE(before == after) << change.what;
    }
}

// In the Similar section no grouping segment is filled, even with grouping 0. So the first two
// segments match.
TEST_F(LibraryChromePaint, SimilarHighlightsNoSegment) {
    LibraryView& view = TheLibraryView();
    view.section = LibrarySection::Similar;
    view.grouping = 0;
    Begin();
    PaintLibraryTopBar(kWidth, kHeight);
    End();
    const std::vector<SegmentItem> segments = SegmentBarItems(kWidth, CurrentTopBarMetrics());
    EXPECT_EQ(At(segments[0].rect.left + 5, segments[0].rect.top + 6).r,
              At(segments[1].rect.left + 5, segments[1].rect.top + 6).r);
}

// The normal form lists the library folder. The first-run form starts with no library folders and
// offers the three suggested folders. Row 0 is hovered in both.
TEST_F(LibraryChromePaint, FolderDialogDrawsBothForms) {
    LibraryView& view = TheLibraryView();
    view.folderTree[L"d:\\photos"] = {L"D:\\Photos", {}, 1234};
    for (bool firstRun : {false, true}) {
        SCOPED_TRACE(firstRun);
        OpenFolderDialogWith(view, firstRun ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"D:\\Photos"},
                             {L"C:\\users\\me\\Pictures", L"C:\\users\\me\\Desktop", L"C:\\users\\me\\Downloads"},
                             firstRun, NowMs() - 1000);
        view.folderDialogHover = 0;
        Begin();
        PaintFolderDialog(kWidth, kHeight);
        End();
        screen_.SavePngTo(firstRun ? L"QE_FOLDER_DIALOG_FIRST_RUN_PNG" : L"QE_FOLDER_DIALOG_PNG");

        const FolderDialogLayout layout = LayoutFolderDialog(kWidth, kHeight);
        // The scrim must darken the corner below the clear colour, which is about 28 in the red
        // channel.
        EXPECT_LT(At(5, 5).r, 0.1098f * 255) << "the scrim darkens the library";
        const D2D1_RECT_F& primary = layout.primaryButton;
        const OffscreenPixel blue = At(primary.left + 8, (primary.top + primary.bottom) / 2);
        EXPECT_GT(blue.b, blue.r + 60) << "the primary button is blue";
        // The cancel button exists only in the normal form.
        const D2D1_RECT_F& cancel = layout.cancelButton;
        const OffscreenPixel inCancel = At(cancel.left + 8, (cancel.top + cancel.bottom) / 2);
        const OffscreenPixel card = At(layout.card.left + 12, layout.card.bottom - 12);
        // In the first-run form the cancel rectangle shows plain card colour; in the normal form a
        // button is drawn there.
        if (firstRun)
            EXPECT_EQ(inCancel.r, card.r);
        else
            EXPECT_NE(inCancel.r, card.r);
        // The first row's tick box: blue when ticked (the library folder, or Pictures in the first run).
        const D2D1_RECT_F& row = layout.rows[0];
        // The tick box is sampled 18 px in from the row's left edge and 6 px above its middle.
        const OffscreenPixel box = At(row.left + 18, (row.top + row.bottom) / 2 - 6);
        EXPECT_GT(box.b, box.r + 60);
        // The hovered row is lighter than the card behind the second row's edge.
        EXPECT_GT(At(row.left + 4, row.top + 10).r, At(layout.rows[1].left + 4, layout.rows[1].top + 10).r);
    }
}

}  // namespace
