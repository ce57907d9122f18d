// The library's input decisions without a window: selection by click, Shift,
// Ctrl and rubber band, the key table, the hover keys and the caption hit test
// against rectangles given by the test, the label popup and the segments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/window/library_commands.h"
#include "library/window/library_input.h"
#include "library/window/library_layout.h"
#include "library/window/library_rebuild.h"
#include "library/window/library_selection.h"
#include "support/scoped_ui_language.h"
#include "viewer/key_map.h"

namespace {

class LibraryInput : public testing::Test {
protected:
    // n tiles "t0", "t1", ... in one ungrouped run, laid out at scale 1.
    void MakeTiles(int n) {
        view.tiles.clear();
        for (int i = 0; i < n; ++i) view.tiles.push_back(LibTile{L"t" + std::to_wstring(i)});
        view.grouping = TileGrouping::None;
        // tilesVersion changes with each new tile list, as SegmentPress also bumps it when the
        // grouping changes.
        ++view.tilesVersion;
        // The 1106 px width at scale 1 sets the column count that the range and arrow checks below
        // read back from view.columns.
        LayoutLibraryGroups(view, LibraryLayoutEnv{1106, 800, 1, false});
        view.scrollY = view.scrollTarget = 0;  // the top row on screen, whatever end the layout chose
    }
    // Finds the group holding the index and returns its rect at scale 1; an index in no group
    // gives an empty rect.
    TileRect Rect(int index) const {
        for (const TileGroup& group : view.groups) {
            if (index >= group.first && index < group.first + group.count)
                return GroupTileRect(view, group, index - group.first, 1);
        }
        return {};
    }
    POINT Centre(int index) const {
        const TileRect r = Rect(index);
        return POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
    }
    std::vector<std::wstring> Selected() const { return SelectedTilePaths(view); }
    void Click(int tile, bool ctrl = false, bool shift = false) {
        // Tile -1 presses at (1000, 700), the point these tests use as empty grid; a press and
        // release with no move make a click.
        const POINT p = tile >= 0 ? Centre(tile) : POINT{1000, 700};
        GridPress(view, tile, ctrl, shift, p, 1);
        EndGridPress(view);
    }
    // A press on one tile, a drag to the other's centre, the release.
    size_t Band(int from, POINT to, bool ctrl = false) {
        GridPress(view, from, ctrl, false, Centre(from), 1);
        // The band starts only when RubberBandStarts accepts the distance from the press;
        // otherwise the release is a click and EndGridPress returns 0.
        if (RubberBandStarts(view, to, 1)) {
            view.rubberBand = true;
            UpdateRubberBandSelection(view, to, 1);
        }
        return EndGridPress(view);
    }

    // Pins the UI language for the toast texts checked below.
    ScopedUiLanguage zh{0};
    LibraryView view;
};

using Paths = std::vector<std::wstring>;

// Shift with no anchor acts as a plain click and sets the anchor; Shift then extends from it
// (3..5) and moves only the focus. Ctrl toggles one tile and makes it the anchor, so Ctrl+Shift on
// 1 adds 1..4 to what is there. A click on empty grid keeps the selection when a modifier is held
// and clears selection, focus and anchor otherwise.
TEST_F(LibraryInput, ClicksWithShiftAndCtrlFollowTheAnchor) {
    MakeTiles(12);
    Click(3, false, true);  // Shift without an anchor: only that tile, anchored
    EXPECT_EQ(Selected(), (Paths{L"t3"}));
    EXPECT_EQ(view.anchor, 3);
    Click(5, false, true);
    EXPECT_EQ(Selected(), (Paths{L"t3", L"t4", L"t5"}));
    EXPECT_EQ(view.anchor, 3);
    EXPECT_EQ(view.focus, 5);
    Click(8, true);  // Ctrl toggles one tile and moves the anchor
    EXPECT_EQ(Selected(), (Paths{L"t3", L"t4", L"t5", L"t8"}));
    Click(4, true);
    EXPECT_EQ(Selected(), (Paths{L"t3", L"t5", L"t8"}));
    EXPECT_EQ(view.anchor, 4);
    Click(1, true, true);  // Ctrl+Shift adds the range from the anchor
    EXPECT_EQ(Selected(), (Paths{L"t1", L"t2", L"t3", L"t4", L"t5", L"t8"}));
    Click(-1, true);  // empty grid with a modifier keeps the selection
    Click(-1, false, true);
    EXPECT_EQ(Selected().size(), 6u);
    Click(-1);  // a plain click on empty grid clears it
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(view.focus, -1);
    EXPECT_EQ(view.anchor, -1);
    Click(7);
    EXPECT_EQ(Selected(), (Paths{L"t7"}));
}

// A move of 3 and 2 DIP sums to 5, not more than five, so the press stays a click on t0 and
// replaces t15. A band from t0 to t2 selects the three tiles it crosses, anchored at its start and
// focused at its end; with Ctrl it adds them to t15. After the release neither pressed nor the
// selection saved at the press remain.
TEST_F(LibraryInput, ARubberBandAddsWithCtrlReplacesWithoutAndNeedsMoreThanFiveDip) {
    MakeTiles(20);
    ASSERT_GE(view.columns, 3);
    SelectOnlyTile(view, 15);
    POINT small = Centre(0);
    small.x += 3;
    small.y += 2;  // 5 DIP in all: still a click
    EXPECT_EQ(Band(0, small), 0u);
    EXPECT_EQ(Selected(), (Paths{L"t0"}));

    SelectOnlyTile(view, 15);
    EXPECT_EQ(Band(0, Centre(2)), 3u);  // the first row's first three tiles replace the selection
    EXPECT_EQ(Selected(), (Paths{L"t0", L"t1", L"t2"}));
    EXPECT_EQ(view.anchor, 0);
    EXPECT_EQ(view.focus, 2);

    SelectOnlyTile(view, 15);
    EXPECT_EQ(Band(1, Centre(2), true), 3u);  // with Ctrl the earlier selection stays
    EXPECT_EQ(Selected(), (Paths{L"t1", L"t2", L"t15"}));
    EXPECT_EQ(view.anchor, 1);
    EXPECT_FALSE(view.pressed);
    EXPECT_TRUE(view.selectionAtPress.empty());
}

// The press point follows the grid, so scrolling 40 under a still pointer stretches the band 40
// high, enough to start it.
TEST_F(LibraryInput, TheBandStartScrollsWithTheGrid) {
    MakeTiles(60);
    const POINT still = Centre(0);
    GridPress(view, 0, false, false, still, 1);
    view.scrollY += 40;  // the grid scrolled up under a still pointer
    const TileRect band = RubberBandRect(view, still, 1);
    EXPECT_FLOAT_EQ(band.bottom - band.top, 40.f);
    EXPECT_TRUE(RubberBandStarts(view, still, 1));
}

TEST_F(LibraryInput, ABandOverManyTilesSaysHowManyWithGroupedDigits) {
    MakeTiles(1234);
    view.rubberBand = false;
    GridPress(view, 0, false, false, Centre(0), 1);
    view.rubberBand = true;
    // The end point is at the right edge of the first row's last column and the height of the last
    // row, so the band covers every column although the last row is partly empty.
    const TileRect last = Rect(1233), right = Rect(view.columns - 1);  // the last row is not full
    UpdateRubberBandSelection(view, POINT{static_cast<LONG>(right.right - 1), static_cast<LONG>(last.bottom - 1)}, 1);
    const size_t n = EndGridPress(view);
    EXPECT_EQ(n, 1234u);
    // The count shows with a comma between thousands.
    EXPECT_EQ(SelectedCountToast(n), L"已选中 1,234 张");
    EXPECT_EQ(view.focus, 1233);
}

TEST_F(LibraryInput, RightClickAndMenuKeyAndFocusMoves) {
    MakeTiles(10);
    // With its last argument false SelectTileRange selects a tile alone, with it true the range
    // from the anchor, 4..6 here. SelectForTileMenu keeps a selection holding the pressed tile and
    // otherwise selects that tile alone.
    SelectTileRange(view, 4, false);  // no anchor: 4 alone
    SelectTileRange(view, 6, true);
    SelectForTileMenu(view, 5);  // inside the selection: kept
    EXPECT_EQ(Selected().size(), 3u);
    SelectForTileMenu(view, 9);  // outside: alone
    EXPECT_EQ(Selected(), (Paths{L"t9"}));

    POINT centre{};
    // FocusedTileCentre and TileAtPoint agree: the centre of the focused t9 hits index 9.
    EXPECT_TRUE(FocusedTileCentre(view, 1, centre));
    EXPECT_EQ(TileAtPoint(view, centre.x, centre.y, 1), 9);
    ClearTileSelection(view);
    EXPECT_FALSE(FocusedTileCentre(view, 1, centre)) << "the menu key without focus opens nothing";

    // MoveTileFocus clamps 50 to the last index, 9; with its flag set it extends from the anchor 9
    // down to 7. An empty view has nowhere to move and returns false.
    EXPECT_TRUE(MoveTileFocus(view, 50, false));
    EXPECT_EQ(view.focus, 9);
    EXPECT_TRUE(MoveTileFocus(view, 7, true));
    EXPECT_EQ(Selected(), (Paths{L"t7", L"t8", L"t9"}));
    LibraryView empty;
    EXPECT_FALSE(MoveTileFocus(empty, 0, false));
}

// Runs the key through the shortcut table first, then lets the view decide.
LibraryKeyAction Key(const LibraryView& view, WPARAM key, bool ctrl = false, bool shift = false, bool repeat = false) {
    return DecideLibraryKey(view, key, LookupShortcut(key, ctrl, shift, repeat), ctrl, shift, repeat);
}

TEST_F(LibraryInput, KeysTable) {
    MakeTiles(30);
    const int32_t c = view.columns;
    ASSERT_GT(c, 1);
    for (int i = 0; i < 3; ++i) view.tiles[static_cast<size_t>(i)].rating = 3;
    SelectTileRange(view, 0, false);
    SelectTileRange(view, 2, true);

    // A digit clears the rating when every selected tile already has it (three at 3 give 0) and
    // sets it when any differs. Some digits give colour labels instead: '6' gives Red with the
    // flag set, '0' Purple.
    LibraryKeyAction a = Key(view, '3');
    EXPECT_EQ(a.kind, LibraryKeyKind::Rating);
    EXPECT_EQ(a.value, 0) << "all three already rated 3: cleared";
    view.tiles[1].rating = 2;
    EXPECT_EQ(Key(view, '3').value, 3);
    EXPECT_EQ(Key(view, VK_NUMPAD5).value, 5);
    a = Key(view, '6');
    EXPECT_EQ(a.kind, LibraryKeyKind::Label);
    EXPECT_EQ(a.label, L"Red");
    EXPECT_TRUE(a.flag);
    EXPECT_EQ(Key(view, '0').label, L"Purple");

    struct Case {
        WPARAM key;
        bool ctrl, shift;
        LibraryKeyKind kind;
    };
    // With three tiles selected Ctrl+Shift+C is None; further down, with one tile selected, it
    // gives CopyEdits. Ctrl+E does nothing without Shift, and F gives Fullscreen only without
    // Ctrl.
    const Case kCases[] = {
        {'A', true, false, LibraryKeyKind::SelectAll},   {'C', true, false, LibraryKeyKind::CopyFiles},
        {'C', true, true, LibraryKeyKind::None},         {'E', true, true, LibraryKeyKind::Export},
        {'E', true, false, LibraryKeyKind::None},        {'L', true, false, LibraryKeyKind::Hide},
        {'V', true, true, LibraryKeyKind::PasteEdits},   {'Z', true, false, LibraryKeyKind::Undo},
        {VK_DELETE, false, true, LibraryKeyKind::Delete}, {VK_F1, false, false, LibraryKeyKind::Shortcuts},
        {VK_OEM_2, false, true, LibraryKeyKind::Shortcuts}, {VK_ESCAPE, false, false, LibraryKeyKind::ClearSelection},
        {'F', false, false, LibraryKeyKind::Fullscreen}, {VK_F11, true, false, LibraryKeyKind::Fullscreen},
        {'F', true, false, LibraryKeyKind::None},        {VK_OEM_PERIOD, false, false, LibraryKeyKind::Favorite},
        {VK_APPS, false, false, LibraryKeyKind::None},   {'Q', true, false, LibraryKeyKind::None},
    };
    for (const Case& k : kCases) {
        EXPECT_EQ(Key(view, k.key, k.ctrl, k.shift).kind, k.kind) << k.key << " ctrl " << k.ctrl << " shift " << k.shift;
    }
    EXPECT_TRUE(Key(view, VK_DELETE, false, true).flag) << "Shift+Delete takes the RAW companions";
    EXPECT_FALSE(Key(view, VK_DELETE).flag);

    view.focus = 10;
    EXPECT_EQ(Key(view, VK_UP).value, 10 - c);
    EXPECT_EQ(Key(view, VK_DOWN).value, 10 + c);
    EXPECT_EQ(Key(view, VK_LEFT).value, 9);
    EXPECT_EQ(Key(view, VK_END).value, 29);
    EXPECT_TRUE(Key(view, VK_RIGHT, false, true).flag);
    EXPECT_EQ(Key(view, 'E').kind, LibraryKeyKind::Edit);
    EXPECT_EQ(Key(view, 'I').kind, LibraryKeyKind::Info);
    view.focus = -1;
    EXPECT_EQ(Key(view, VK_UP).value, 29) << "without focus every arrow goes to the last tile";
    EXPECT_EQ(Key(view, VK_LEFT).value, 29);
    EXPECT_EQ(Key(view, 'E').kind, LibraryKeyKind::None);
    EXPECT_EQ(Key(view, 'I').kind, LibraryKeyKind::None);

    EXPECT_TRUE(Key(view, 'L', true).flag) << "hides outside the Hidden section";
    view.section = LibrarySection::Hidden;
    EXPECT_FALSE(Key(view, 'L', true).flag);
    SelectOnlyTile(view, 4);
    EXPECT_EQ(Key(view, 'C', true, true).kind, LibraryKeyKind::CopyEdits);
    // Auto-repeat turns Ctrl+Shift+C and Ctrl+Shift+V into nothing, so holding the keys copies or
    // pastes only on the first press.
    EXPECT_EQ(Key(view, 'C', true, true, true).kind, LibraryKeyKind::None);
    EXPECT_EQ(Key(view, 'V', true, true, true).kind, LibraryKeyKind::None);
}

// The steps are not fixed: 150 goes to 180 or 125, while 400 reaches only 420 and 75 drops only to
// 70.
TEST_F(LibraryInput, PlusAndMinusScaleTilesWithinTheirLimitsAndCtrlASelectsAll) {
    view.cellSize = 150;
    EXPECT_DOUBLE_EQ(Key(view, VK_ADD).cellSize, 180);
    EXPECT_DOUBLE_EQ(Key(view, VK_OEM_MINUS).cellSize, 125);
    view.cellSize = 400;
    EXPECT_DOUBLE_EQ(Key(view, VK_OEM_PLUS).cellSize, 420);
    view.cellSize = 75;
    EXPECT_DOUBLE_EQ(Key(view, VK_SUBTRACT).cellSize, 70);

    MakeTiles(5);
    // Select all focuses and anchors the first tile.
    EXPECT_EQ(SelectAllTiles(view), 5u);
    EXPECT_EQ(Selected().size(), 5u);
    EXPECT_EQ(view.focus, 0);
    EXPECT_EQ(view.anchor, 0);
    EXPECT_EQ(SelectedCountToast(5), L"已选中 5 张");
}

// Rectangles for a 1280 x 800 window: a sidebar of n rows, a folders header
// with both buttons, three segments, the label button, the star filter and
// the options button.
LibraryHitGeometry Geometry(int rows) {
    LibraryHitGeometry g;
    g.width = 1280;
    g.height = 800;
    SideItem header;
    header.section = -1;
    header.headerKind = 2;
    header.rect = {12, 60, 220, 84};
    header.hitId = SideRowHitId(0);
    g.sideItems.push_back(header);
    for (int i = 1; i <= rows; ++i) {
        SideItem row;
        row.section = LibrarySection::Folder;
        // Only the last twenty rows are on screen, as after scrolling to the end.
        const float top = 90 + static_cast<float>((i - 1) % 20) * 30;
        row.rect = {12, top, 220, top + 28};
        row.hitId = SideRowHitId(i);
        row.path = L"D:\f" + std::to_wstring(i);
        if (i > rows - 20) g.sideItems.push_back(row);
    }
    g.segments = {{0, {600, 12, 660, 44}}, {1, {660, 12, 720, 44}}, {2, {720, 12, 780, 44}}};
    g.labelButton = {1000, 12, 1040, 44};
    g.starFilter = {1050, 12, 1150, 44};
    g.labelPopup = {900, 48, 1100, 100};
    g.optionsButton = {12, 760, 44, 792};
    return g;
}

// x 1275 falls in the scrollbar zone at the right edge; on the header, x 210 hits its end button
// and x 180 its menu button, while x 100 hits only the row. The checks after the table show that
// row keys as high as 1181 stay clear of the fixed hover keys and that a row's end-button key is
// not itself a row key.
TEST_F(LibraryInput, HoverKeysOfEveryControlStayApartWithAThousandSidebarRows) {
    const LibraryHitGeometry g = Geometry(1200);
    struct Case {
        POINT p;
        int32_t key;
        int32_t sub;
    };
    const int32_t row1181 = SideRowHitId(1181);  // the first of the last twenty rows, drawn at the top
    const Case kCases[] = {
        {{1275, 400}, kHoverScrollbar, -1},
        {{20, 770}, kHoverOptions, -1},
        {{100, 770}, -1, -1},
        {{630, 20}, kHoverSegmentBase + 0, -1},
        {{770, 20}, kHoverSegmentBase + 2, -1},
        {{100, 95}, row1181, -1},
        {{100, 70}, SideRowHitId(0), -1},
        {{210, 70}, SideRowHitId(0), SideEndButtonKey(SideRowHitId(0))},
        {{180, 70}, SideRowHitId(0), SideMenuButtonKey(SideRowHitId(0))},
        {{600, 400}, -1, -1},
    };
    for (const Case& c : kCases) {
        const LibraryHover hover = LibraryHoverAt(view, g, c.p);
        EXPECT_EQ(hover.key, c.key) << c.p.x << "," << c.p.y;
        EXPECT_EQ(hover.subButton, c.sub) << c.p.x << "," << c.p.y;
    }
    EXPECT_TRUE(IsSideRowKey(row1181));
    EXPECT_NE(row1181, kHoverScrollbar);
    EXPECT_NE(row1181, kHoverOptions);
    EXPECT_FALSE(IsSideRowKey(kHoverOptions));
    EXPECT_FALSE(IsSideRowKey(SideEndButtonKey(row1181)));

    LibraryView similar;
    similar.section = LibrarySection::Similar;
    similar.groups.resize(2);
    LibraryHitGeometry sg = g;
    sg.groupButtons = {{800, 100, 900, 130}, {800, 300, 900, 330}};
    // The point (850, 310) lies in the second group button, so the key is the base plus 1.
    EXPECT_EQ(LibraryHoverAt(similar, sg, POINT{850, 310}).key, kHoverGroupButtonBase + 1);
    EXPECT_EQ(LibraryHoverAt(similar, sg, POINT{630, 20}).key, -1) << "no segments in Similar";
    EXPECT_EQ(LibraryHoverAt(view, sg, POINT{850, 310}).key, -1) << "group buttons only in Similar";
}

TEST_F(LibraryInput, CaptionHitTestMarksTheControlsOfTheTopStrip) {
    const LibraryHitGeometry g = Geometry(3);
    struct Case {
        POINT p;
        bool control;
    };
    // The controls are the hot spots that hover also finds, while the header body and the free
    // parts of the top strip drag the window. The popup rectangle counts only while labelPopupOpen
    // is set, and a last argument of true makes every point a control.
    const Case kCases[] = {
        {{1010, 20}, true},  // label button
        {{1100, 20}, true},  // star filter
        {{650, 20}, true},   // a segment
        {{1275, 300}, true}, // scrollbar zone
        {{100, 100}, true},  // a sidebar row
        {{210, 70}, true},   // the header's plus button
        {{180, 70}, true},   // its dots button
        {{100, 70}, false},  // the header itself
        {{400, 20}, false},  // the rest of the top strip drags the window
        {{1275, 20}, false},
        {{950, 60}, false},  // the popup's place while it is closed
    };
    for (const Case& c : kCases) EXPECT_EQ(LibraryCaptionHitAt(view, g, c.p, false), c.control) << c.p.x << "," << c.p.y;
    view.labelPopupOpen = true;
    EXPECT_TRUE(LibraryCaptionHitAt(view, g, POINT{950, 60}, false));
    EXPECT_TRUE(LibraryCaptionHitAt(view, g, POINT{400, 20}, true)) << "the folder dialog or import card is open";
}

TEST_F(LibraryInput, SegmentsAndTheLabelPopup) {
    view.grouping = TileGrouping::Day;
    const int32_t version = view.tilesVersion;
    // SegmentPress returns false for the segment already chosen and in Similar, leaving
    // tilesVersion; a real change sets the grouping, bumps tilesVersion, asks for a scroll reset
    // and records the passed time 5 as contentChangedAt.
    EXPECT_FALSE(SegmentPress(view, TileGrouping::Day, 5)) << "the selected segment";
    view.section = LibrarySection::Similar;
    EXPECT_FALSE(SegmentPress(view, TileGrouping::Month, 5));
    EXPECT_EQ(view.tilesVersion, version);
    view.section = LibrarySection::All;
    view.resetScroll = false;
    EXPECT_TRUE(SegmentPress(view, TileGrouping::Month, 5));
    EXPECT_EQ(view.grouping, TileGrouping::Month);
    EXPECT_EQ(view.tilesVersion, version + 1);
    EXPECT_TRUE(view.resetScroll);
    EXPECT_DOUBLE_EQ(view.contentChangedAt, 5);

    std::vector<TileRect> cells;
    // Six cells 25 wide at a step of 30 from x 900: 910 hits cell 0, 940 cell 1 and 1060 the last,
    // which spans 1050 to 1075. The chosen colour pressed again, or the last cell, shows all
    // labels.
    for (int i = 0; i < 6; ++i) cells.push_back({900.f + 30 * i, 50, 925.f + 30 * i, 75});
    view.labelPopupOpen = true;
    EXPECT_TRUE(LabelPopupPress(view, cells, POINT{910, 60}));
    EXPECT_FALSE(view.labelPopupOpen);
    const std::wstring red = view.labelFilter;
    EXPECT_NE(red, L"*");
    view.labelPopupOpen = true;
    EXPECT_TRUE(LabelPopupPress(view, cells, POINT{910, 60}));
    EXPECT_EQ(view.labelFilter, L"*") << "the same colour again shows all labels";
    // These two presses come with the popup already closed and still hit their cells.
    EXPECT_TRUE(LabelPopupPress(view, cells, POINT{940, 60}));
    EXPECT_TRUE(LabelPopupPress(view, cells, POINT{1060, 60}));
    EXPECT_EQ(view.labelFilter, L"*") << "the last cell shows all labels";
    view.labelPopupOpen = true;
    EXPECT_FALSE(LabelPopupPress(view, cells, POINT{400, 400}));
    EXPECT_FALSE(view.labelPopupOpen) << "a click outside only closes it";
}

// A press on a row whose section is zero or more resets the label filter to "*"; the import row
// keeps it and only asks to open import. On the shown folder, chevron and label both keep the
// section and rebuild only when a filter was on. On another folder the label switches and
// rebuilds, while the chevron at x 4 only unfolds. All clears the folder and rebuilds.
TEST_F(LibraryInput, ASectionRowShowsAllLabelsAgainAndTheTilesFollow) {
    SideItem folder;
    folder.section = LibrarySection::Folder;
    folder.path = L"D:\\P";
    folder.rect = {0, 100, 231, 132};
    folder.hasChildren = true;
    SideItem other = folder;
    other.path = L"D:\\Q";
    SideItem all;
    all.section = LibrarySection::All;
    all.rect = folder.rect;
    SideItem import = all;
    import.section = kImportRow;
    const POINT chevron{4, 116}, label{100, 116};
    struct Case {
        const SideItem* row;
        POINT p;
        bool filtered;  // a colour filter is on before the press
        bool rebuild, openImport;
        int32_t section;
        const wchar_t* folder;
    } cases[] = {
        {&folder, chevron, true, true, false, LibrarySection::Folder, L"D:\\P"},  // the section stays, the filter goes
        {&folder, label, true, true, false, LibrarySection::Folder, L"D:\\P"},    // the folder already shown
        {&folder, chevron, false, false, false, LibrarySection::Folder, L"D:\\P"},
        {&folder, label, false, false, false, LibrarySection::Folder, L"D:\\P"},
        {&other, label, true, true, false, LibrarySection::Folder, L"D:\\Q"},
        {&other, chevron, false, false, false, LibrarySection::Folder, L"D:\\P"},  // only unfolds
        {&all, label, false, true, false, LibrarySection::All, L""},
        {&import, label, true, false, true, LibrarySection::Folder, L"D:\\P"},    // the filter stays
    };
    for (const Case& c : cases) {
        LibraryView v;
        v.section = LibrarySection::Folder;
        v.folder = L"D:\\P";
        if (c.filtered) SetLabelFilter(v, 1);
        const std::wstring filter = v.labelFilter;
        const SideRowPress press = ApplySideRowPress(v, *c.row, 1, c.p, 5);
        SCOPED_TRACE(testing::Message() << "row " << c.row->section << " at x " << c.p.x << (c.filtered ? " filtered" : ""));
        EXPECT_EQ(press.rebuild, c.rebuild);
        EXPECT_EQ(press.openImport, c.openImport);
        EXPECT_EQ(v.labelFilter, c.row->section >= 0 ? std::wstring(L"*") : filter);
        EXPECT_EQ(v.section, c.section);
        EXPECT_EQ(v.folder, c.folder);
    }

    // The chevron of the folder shown, with only red photos showing: the rebuild brings every photo back.
    Catalog catalog;
    LibraryRecord red, plain;
    red.path = L"D:\\P\\a.jpg";
    red.captureTime = 1;
    red.label = L"Red";
    plain.path = L"D:\\P\\b.jpg";
    plain.captureTime = 2;
    const LibrarySources sources{.records = {red, plain}, .catalog = &catalog};
    const LibraryLayoutEnv env{1000, 800, 1, false};
    LibraryView v;
    v.section = LibrarySection::Folder;
    v.folder = L"D:\\P";
    SetLabelFilter(v, 1);
    RebuildLibraryView(v, sources, env);
    ASSERT_EQ(v.tiles.size(), 1u);
    if (ApplySideRowPress(v, folder, 1, chevron, 5).rebuild) RebuildLibraryView(v, sources, env);
    EXPECT_EQ(v.tiles.size(), 2u);
}

}  // namespace
