// The manage-folders dialog's model: rows of both forms, adding a folder,
// layout and hit codes, scrolling, keys, clicks and the closing fade.
#include <gtest/gtest.h>

#include "library/window/library_actions_fixture.h"
#include "library/window/library_folder_dialog.h"

using FolderDialogTest = LibraryActionsTest;

namespace {

const std::vector<std::wstring> kKnown = {L"C:\\Users\\me\\Pictures", L"C:\\Users\\me\\Desktop",
                                          L"C:\\Users\\me\\Downloads"};

// Reduces the dialog rows to (path, ticked) pairs for comparison.
std::vector<std::pair<std::wstring, bool>> Rows(const LibraryView& view) {
    std::vector<std::pair<std::wstring, bool>> rows;
    for (const FolderDialogRow& row : view.folderDialogRows) rows.emplace_back(row.path, row.ticked);
    return rows;
}

// The stub returns the same width for every string, so each button's width depends only on that
// number and the scale.
CardMetrics Metrics(float textWidth, bool english = false) {
    CardMetrics metrics;
    metrics.english = english;
    metrics.textWidth = [textWidth](const std::wstring&, int) { return textWidth; };
    return metrics;
}

// Coordinates are truncated to int before packing.
LPARAM Point(float x, float y) { return MAKELPARAM(static_cast<int>(x), static_cast<int>(y)); }

}  // namespace

// The first-run form lists the known folders, skips empty entries and ticks them all. The normal
// form lists the catalog folders first, ticked, then any known folder not already present,
// unticked. Presence ignores case and a trailing backslash, so Pictures appears only once.
TEST_F(FolderDialogTest, RowsOfBothForms) {
    OpenFolderDialogWith(view, {}, {kKnown[0], L"", kKnown[2]}, true, 5);
    EXPECT_EQ(Rows(view), (decltype(Rows(view)){{kKnown[0], true}, {kKnown[2], true}}));
    EXPECT_TRUE(view.folderDialogOpen);
    EXPECT_TRUE(view.folderDialogFirstRun);
    EXPECT_EQ(view.folderDialogAnimStart, 5);

    OpenFolderDialogWith(view, {L"D:\\Photos", L"c:\\users\\me\\pictures\\"}, kKnown, false, 6);
    EXPECT_EQ(Rows(view), (decltype(Rows(view)){{L"D:\\Photos", true},
                                                {L"c:\\users\\me\\pictures\\", true},
                                                {kKnown[1], false},
                                                {kKnown[2], false}}));
    EXPECT_FALSE(view.folderDialogFirstRun);
}

// A pick that matches a row, ignoring case and a trailing backslash, ticks that row. D:\Photos2 is
// not D:\Photos and gets appended. Either way the scroll is set to 1e9, which layout later clamps
// to the bottom.
TEST_F(FolderDialogTest, AddingAListedFolderOnlyTicksItsRow) {
    struct Case {
        std::wstring picked;
        size_t rows;
        int ticked;  // the row ticked, or -1 for the appended one
    } cases[] = {
        {L"D:\\PHOTOS\\", 3, 0},
        {L"d:\\", 3, 1},
        {L"D:\\Photos2", 4, -1},
        {L"E:\\", 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        view.folderDialogRows = {{L"D:\\Photos", false}, {L"D:\\", false}, {kKnown[0], false}};
        view.folderDialogScroll = 0;
        AddFolderToDialog(view, c.picked);
        ASSERT_EQ(view.folderDialogRows.size(), c.rows);
        const size_t ticked = c.ticked < 0 ? c.rows - 1 : static_cast<size_t>(c.ticked);
        for (size_t i = 0; i < c.rows; ++i) EXPECT_EQ(view.folderDialogRows[i].ticked, i == ticked) << i;
        EXPECT_EQ(view.folderDialogScroll, 1e9);
    }
    AddFolderToDialog(view, L"");
    EXPECT_EQ(view.folderDialogRows.size(), 4u) << "a cancelled picker adds nothing";
}

// Card width is 600 DIP but at most the window minus 48 DIP; in English it is the text width + 60.
// The list shows rows·60 DIP, capped at height − 296 DIP and never under one row. The card adds
// 216 DIP below the list, and each button is max(text + 36, its minimum).
TEST_F(FolderDialogTest, LayoutWidthHeightAndButtons) {
    struct Case {
        double width, height;
        size_t rows;
        float scale, textWidth;
        bool english;
        float cardWidth, listHeight;
    } cases[] = {
        {1200, 900, 3, 1, 0, false, 600, 180},
        {1200, 900, 3, 2, 0, false, 1104, 308},  // the window minus 48 DIP; height - 296 DIP
        {500, 900, 3, 1, 0, false, 452, 180},
        {1200, 900, 3, 1, 700, true, 760, 180},  // English: the widest text + 60
        {1200, 400, 20, 1, 0, false, 600, 104},   // height - 296
        {1200, 300, 20, 1, 0, false, 600, 60},    // at least one row
        {1200, 900, 0, 1, 0, false, 600, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " rows " << c.rows);
        view.folderDialogRows.assign(c.rows, FolderDialogRow{L"D:\\x", true});
        view.folderDialogFirstRun = false;
        CardMetrics metrics = Metrics(c.textWidth, c.english);
        metrics.scale = c.scale;
        const FolderDialogLayout layout = LayoutFolderDialogWith(view, c.width, c.height, metrics);
        EXPECT_FLOAT_EQ(layout.card.right - layout.card.left, c.cardWidth);
        EXPECT_FLOAT_EQ(layout.list.bottom - layout.list.top, c.listHeight);
        EXPECT_FLOAT_EQ(layout.card.bottom - layout.card.top, c.listHeight + 216 * c.scale);
        EXPECT_FLOAT_EQ(layout.contentHeight, 60 * c.scale * c.rows);
        const float s = c.scale, extra = c.textWidth + 36 * s;
        EXPECT_FLOAT_EQ(layout.primaryButton.right - layout.primaryButton.left, std::max(extra, 96 * s));
        EXPECT_FLOAT_EQ(layout.cancelButton.right - layout.cancelButton.left, std::max(extra, 80 * s));
        EXPECT_FLOAT_EQ(layout.addButton.right - layout.addButton.left, std::max(extra, 136 * s));
        EXPECT_FLOAT_EQ(layout.primaryButton.bottom - layout.primaryButton.top, 36 * s);
        EXPECT_FLOAT_EQ(layout.primaryButton.right, layout.card.right - 24 * s);
        EXPECT_FLOAT_EQ(layout.cancelButton.right, layout.primaryButton.left - 10 * s);
        EXPECT_FLOAT_EQ(layout.addButton.left, layout.card.left + 24 * s);
    }
}

// Rows report their own index, and the gap between rows reports nothing. The cancel button exists
// only in the normal form, so in first run its spot reports nothing.
TEST_F(FolderDialogTest, HitCodesAndCancelOnlyInTheNormalForm) {
    view.folderDialogRows.assign(3, FolderDialogRow{L"D:\\x", true});
    const FolderDialogLayout layout = LayoutFolderDialogWith(view, 1200, 900, Metrics(0));
    auto centre = [](const D2D1_RECT_F& r, auto hit) { return hit((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    for (bool firstRun : {false, true}) {
        auto hit = [&](float x, float y) { return FolderDialogHitTest(layout, firstRun, x, y); };
        EXPECT_EQ(centre(layout.addButton, hit), kFolderDialogAdd);
        EXPECT_EQ(centre(layout.primaryButton, hit), kFolderDialogPrimary);
        EXPECT_EQ(centre(layout.cancelButton, hit), firstRun ? kFolderDialogNothing : kFolderDialogCancel);
        EXPECT_EQ(centre(layout.rows[2], hit), 2);
        EXPECT_EQ(hit(layout.list.left + 5, layout.rows[0].bottom + 2), kFolderDialogNothing) << "the gap";
        EXPECT_EQ(hit(5, 5), kFolderDialogNothing);
    }
}

// Each notch of 120 scrolls one 60 DIP row, so −240 gives 120. Layout clamps the stored scroll to
// 0..content − list; here that is 1200 − 104 = 1096, seen after laying out again.
TEST_F(FolderDialogTest, WheelScrollsARowPerNotchAndNeverPastTheLast) {
    view.folderDialogRows.assign(20, FolderDialogRow{L"D:\\x", true});
    view.folderDialogOpen = true;
    FolderDialogLayout layout = LayoutFolderDialogWith(view, 1200, 400, Metrics(0));  // 104 of 1200 shown
    EXPECT_TRUE(FolderDialogHandleMessageWith(actions, layout, WM_MOUSEWHEEL, MAKEWPARAM(0, -240), 0, 1));
    layout = LayoutFolderDialogWith(view, 1200, 400, Metrics(0));
    EXPECT_EQ(view.folderDialogScroll, 120);
    EXPECT_FLOAT_EQ(layout.rows[2].top, layout.list.top);
    view.folderDialogScroll = 1e9;
    layout = LayoutFolderDialogWith(view, 1200, 400, Metrics(0));
    EXPECT_EQ(view.folderDialogScroll, 1200 - 104);
    EXPECT_FLOAT_EQ(layout.rows[19].top + 60, layout.list.bottom);
    FolderDialogHandleMessageWith(actions, layout, WM_MOUSEWHEEL, MAKEWPARAM(0, 120 * 30), 0, 1);
    LayoutFolderDialogWith(view, 1200, 400, Metrics(0));
    EXPECT_EQ(view.folderDialogScroll, 0);
}

// Esc closes only the normal form and never changes catalog.folders. A right-button up is
// consumed, while WM_TIMER is left to the caller.
TEST_F(FolderDialogTest, KeysClicksAndTheClosingFade) {
    catalog.folders = {L"D:\\P"};
    catalog.setupDone = true;
    for (bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun);
        OpenFolderDialogWith(view, catalog.folders, {L"E:\\X"}, firstRun, 0);
        const FolderDialogLayout layout = LayoutFolderDialogWith(view, 1200, 900, Metrics(0));
        FolderDialogHandleMessageWith(actions, layout, WM_KEYDOWN, VK_ESCAPE, 0, 1);
        EXPECT_EQ(view.folderDialogClosing, !firstRun) << "Esc closes the normal form only";
        EXPECT_EQ(catalog.folders, (std::vector<std::wstring>{L"D:\\P"}));
        EXPECT_TRUE(FolderDialogHandleMessageWith(actions, layout, WM_RBUTTONUP, 0, 0, 1));
        EXPECT_FALSE(FolderDialogHandleMessageWith(actions, layout, WM_TIMER, 0, 0, 1));
    }
    // Clicks during the closing fade change nothing; the card goes 250 ms after closing starts.
    const FolderDialogLayout layout = LayoutFolderDialogWith(view, 1200, 900, Metrics(0));
    const D2D1_RECT_F row = layout.rows[1];
    FolderDialogHandleMessageWith(actions, layout, WM_LBUTTONDOWN, 0, Point(row.left + 5, row.top + 5), 1);
    EXPECT_FALSE(view.folderDialogRows[1].ticked);
    // The step reports the fade as still running at 249 ms and closes the dialog at 250.
    EXPECT_TRUE(FolderDialogAnimStep(view, view.folderDialogAnimStart + 249));
    EXPECT_TRUE(view.folderDialogOpen);
    FolderDialogAnimStep(view, view.folderDialogAnimStart + 250);
    EXPECT_FALSE(view.folderDialogOpen);

    // A click ticks a row; Enter applies.
    OpenFolderDialogWith(view, catalog.folders, {L"E:\\X"}, false, 0);
    // The earlier layout still fits, because the reopened dialog has the same two rows.
    FolderDialogHandleMessageWith(actions, layout, WM_LBUTTONDOWN, 0, Point(row.left + 5, row.top + 5), 1);
    EXPECT_TRUE(view.folderDialogRows[1].ticked);
    FolderDialogHandleMessageWith(actions, layout, WM_KEYDOWN, VK_RETURN, 0, 1);
    EXPECT_EQ(catalog.folders, (std::vector<std::wstring>{L"D:\\P", L"E:\\X"}));
    EXPECT_EQ(LastToast(), L"正在扫描新加的文件夹…");
    EXPECT_TRUE(view.folderDialogClosing);

    // The add button goes through the picker.
    OpenFolderDialogWith(view, catalog.folders, {}, false, 0);
    picked = L"F:\\New";
    const D2D1_RECT_F add = layout.addButton;
    // The add button opens the picker, and the picked folder is appended as a third row.
    FolderDialogHandleMessageWith(actions, layout, WM_LBUTTONDOWN, 0, Point(add.left + 5, add.top + 5), 1);
    EXPECT_EQ(pickerTitle, L"选一个放照片的文件夹（连同子文件夹一起加进图库）");
    ASSERT_EQ(view.folderDialogRows.size(), 3u);
    EXPECT_EQ(view.folderDialogRows[2].path, L"F:\\New");
}
