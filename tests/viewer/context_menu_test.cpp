/*
 * Tests the context menu as plain data. BuildContextMenuRows turns a ContextMenuState into rows
 * whose labels, hints, command numbers and enabled and checked flags are compared with tables, and
 * ToCardMenuItems maps those rows one to one onto card items. MenuCmdNeedsCheck, PlanMenuCmd and
 * RunMenuCmdChecked decide whether a command captured when the menu opened may still run on the
 * list as it is now. Rows are compared as sets of keys, so most tables say which rows are on, not
 * where. Each test pins the UI language its expected strings are written in.
 */
#include "viewer/context_menu.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/scoped_ui_language.h"
#include "support/temp_data_dir.h"
#include "viewer/app_state.h"
#include "viewer/key_map.h"

namespace {

// A row's identity in the tables: its command number, or the name of a row
// that runs no command.
std::wstring KeyOf(const ContextMenuRow& row) {
    // Submenu rows run no command, so they are told apart by size: exactly 11 children is the
    // filter submenu, and any other size is the marks one. Separators fall through to a dash.
    switch (row.kind) {
    case MenuRowKind::Command: return std::to_wstring(row.cmd);
    case MenuRowKind::AutoUpdate: return L"auto";
    case MenuRowKind::About: return L"about";
    case MenuRowKind::Submenu: return row.submenu.size() == 11 ? L"filter" : L"marks";
    case MenuRowKind::Separator: break;
    }
    return L"-";
}

// Keeps rows passing either test, enabled ones when enabled is set and checked ones when checked
// is set (the union if both). Separators never count, and rows sharing a key collapse into one
// entry.
std::set<std::wstring> Keys(const std::vector<ContextMenuRow>& rows, bool enabled, bool checked) {
    std::set<std::wstring> keys;
    for (const ContextMenuRow& row : rows) {
        if (row.kind == MenuRowKind::Separator) continue;
        if ((enabled && row.enabled) || (checked && row.checked)) keys.insert(KeyOf(row));
    }
    return keys;
}

// Looks only one level deep: commands inside a submenu are found by passing that submenu's rows.
// Returns null when no command row matches.
const ContextMenuRow* FindCmd(const std::vector<ContextMenuRow>& rows, int32_t cmd) {
    for (const ContextMenuRow& row : rows)
        if (row.kind == MenuRowKind::Command && row.cmd == cmd) return &row;
    return nullptr;
}

// A static empty row stands in when no marks submenu exists, so callers fail on its empty submenu
// instead of touching a null pointer.
const ContextMenuRow& Marks(const std::vector<ContextMenuRow>& rows) {
    for (const ContextMenuRow& row : rows)
        if (row.kind == MenuRowKind::Submenu && KeyOf(row) == L"marks") return row;
    static ContextMenuRow none;
    return none;
}

// A photo is shown and the list holds count photos; every other field keeps ContextMenuState's
// defaults.
ContextMenuState PhotoState(int count = 5) {
    ContextMenuState s;
    s.hasPhoto = true;
    s.photoCount = count;
    return s;
}

// Builds an expected key set from string literals.
std::set<std::wstring> Set(std::initializer_list<const wchar_t*> keys) {
    std::set<std::wstring> out;
    for (const wchar_t* k : keys) out.insert(k);
    return out;
}

TEST(ContextMenu, TopLevelRowsInOrderWithTheirHints) {
    // Language 0 is the one whose strings the expected table spells out.
    ScopedUiLanguage zh(0);
    ContextMenuState s = PhotoState();
    // With companions the delete-with-companions row appears; without them it is left out entirely
    // (see LabelsThatDependOnTheState).
    s.hasCompanions = true;
    const std::vector<ContextMenuRow> rows = BuildContextMenuRows(s);
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"编辑", L"E"}, {L"导出编辑后的照片…", L""}, {L"", L""},
        {L"复制图片", L"Ctrl+C"}, {L"复制文件路径", L""}, {L"拷贝编辑", L"Ctrl+Shift+C"},
        {L"粘贴编辑", L"Ctrl+Shift+V"}, {L"", L""},
        {L"在文件夹中显示", L"Ctrl+E"}, {L"用其他程序打开…", L""}, {L"打开其他照片…", L"Ctrl+O"}, {L"", L""},
        {L"放大到 1:1", L"Z / 双击"}, {L"全屏", L"F"}, {L"照片信息", L"I"}, {L"色彩管理", L"Ctrl+Shift+M"},
        {L"", L""},
        {L"幻灯片播放", L"Ctrl+Enter"}, {L"设为桌面背景", L""}, {L"打印…", L""}, {L"设为默认看图软件…", L""},
        {L"自动更新", L""}, {L"关于 Quillmere", L""}, {L"", L""},
        {L"向左旋转（只改显示）", L"Ctrl+["}, {L"向右旋转（只改显示）", L"Ctrl+]"}, {L"按文件名排序", L""},
        {L"按时间排序", L""}, {L"", L""},
        {L"打星 / 色标 / 拒绝", L""}, {L"筛选", L""}, {L"并排对比", L"C"}, {L"", L""},
        {L"删除", L"Delete"}, {L"删除（连同名 RAW 一起）", L"Shift+Delete"}, {L"撤销删除", L"Ctrl+Z"},
        {L"属性", L""}, {L"", L""},
        {L"快捷键一览", L"F1"},
    };
    // Sizes are checked first, so the loop never reads past either vector.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].label, expected[i].first);
        EXPECT_EQ(rows[i].hint, expected[i].second);
        // An empty expected label stands for a separator, and only a separator may have one.
        EXPECT_EQ(rows[i].kind == MenuRowKind::Separator, expected[i].first.empty());
    }
    // The 39 rows are 8 separators, 4 rows without a command (auto-update, about, marks and
    // filter) and these 27 command rows in menu order. So 20 and 21 are the two sort rows, 53 is
    // compare, 34 is undo and 19 is slideshow.
    const std::vector<int32_t> cmds = {56, 57, 22, 23, 24, 25, 26, 27, 28, 8, 13, 14, 15, 19, 30, 31, 35,
                                       18, 17, 20, 21, 53, 32, 33, 34, 29, 55};
    std::vector<int32_t> got;
    for (const ContextMenuRow& row : rows)
        if (row.kind == MenuRowKind::Command) got.push_back(row.cmd);
    EXPECT_EQ(got, cmds);
}

TEST(ContextMenu, EnabledRowsPerViewerState) {
    ScopedUiLanguage zh(0);
    // Rows enabled in every state, with or without a photo.
    const std::set<std::wstring> always =
        Set({L"28", L"13", L"14", L"15", L"35", L"auto", L"about", L"20", L"21", L"filter", L"55"});
    // Rows that need a current photo; they join the always set in every case with hasPhoto.
    const std::set<std::wstring> photoRows = Set({L"56", L"22", L"23", L"24", L"26", L"27", L"8", L"30", L"31",
                                                  L"17", L"18", L"marks", L"32", L"29"});
    // a is taken by value, so each join returns a fresh union and leaves both inputs untouched.
    auto join = [](std::set<std::wstring> a, const std::set<std::wstring>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        ContextMenuState state;
        std::set<std::wstring> enabled;
    };
    // A default state with photoCount forced to 0 has no photo and nothing to undo, so only the
    // always set is enabled.
    ContextMenuState empty;
    empty.photoCount = 0;
    ContextMenuState emptyUndo = empty;
    emptyUndo.canUndoDelete = true;
    ContextMenuState emptyPasteUndo = empty;
    emptyPasteUndo.canUndoPaste = true;
    ContextMenuState one = PhotoState(1);
    ContextMenuState two = PhotoState(2);
    ContextMenuState rich = PhotoState(2);
    rich.photoHasEdits = rich.hasCopiedEdits = rich.hasCompanions = true;
    // Copied edits and an edited photo mean nothing without a photo.
    ContextMenuState emptyWithEdits = empty;
    emptyWithEdits.photoHasEdits = emptyWithEdits.hasCopiedEdits = true;
    // Each case adds only what its state unlocks. Undo (34) comes with either kind of undo,
    // slideshow (19) from one photo, and compare (53) from two. Export, paste edits and delete
    // with companions (57, 25, 33) come in the rich state. Edit flags without a photo add nothing.
    const Case kCases[] = {
        {"empty list", empty, always},
        {"empty list, deletion to undo", emptyUndo, join(always, Set({L"34"}))},
        {"empty list, paste to undo", emptyPasteUndo, join(always, Set({L"34"}))},
        {"empty list, copied edits", emptyWithEdits, always},
        {"one photo", one, join(join(always, photoRows), Set({L"19"}))},
        {"two photos", two, join(join(always, photoRows), Set({L"19", L"53"}))},
        {"edits, copied edits, companions", rich,
         join(join(always, photoRows), Set({L"19", L"53", L"57", L"25", L"33"}))},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Only enabled-ness is compared here; checked flags are ignored.
        EXPECT_EQ(Keys(BuildContextMenuRows(c.state), true, false), c.enabled);
    }
}

TEST(ContextMenu, CheckMarksFollowTheState) {
    ScopedUiLanguage zh(0);
    struct Case {
        const char* name;
        ContextMenuState state;
        std::set<std::wstring> checked;
    };
    // Both switches are cleared so that, with the other flags at their defaults, only the
    // sort-by-name row (20) remains ticked.
    ContextMenuState plain = PhotoState();
    plain.colorManagement = false;
    plain.autoUpdate = false;
    ContextMenuState all = PhotoState();
    // With every switch on and sortByTime set, the time row (21) replaces the name row (20), and
    // compareActive ticks the compare row (53).
    all.fullscreen = all.infoPanel = all.colorManagement = all.autoUpdate = all.sortByTime = all.compareActive = true;
    const Case kCases[] = {
        {"nothing on, sorted by name", plain, Set({L"20"})},
        {"everything on, sorted by time", all, Set({L"13", L"14", L"15", L"auto", L"21", L"53"})},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Keys(BuildContextMenuRows(c.state), false, true), c.checked);
    }
}

TEST(ContextMenu, MarksSubmenuTicksTheCurrentPhotosMarks) {
    ScopedUiLanguage zh(0);
    struct Case {
        const char* name;
        bool hasPhoto;
        int rating;
        bool favorite, autoAdvance;
        std::set<std::wstring> checked;
    };
    // Star rows run from 39 for no stars to 44 for five, so rating r ticks 39 + r (3 → 42).
    // Rejection (-1) ticks 49, the favourite ticks 52 and auto-advance ticks 51.
    const Case kCases[] = {
        {"no stars", true, 0, false, false, Set({L"39"})},
        {"three stars, favourite", true, 3, true, false, Set({L"42", L"52"})},
        {"five stars, auto-advance", true, 5, false, true, Set({L"44", L"51"})},
        {"rejected", true, -1, false, false, Set({L"49"})},
        // Without a photo only the auto-advance switch can be ticked.
        {"no photo", false, 0, true, true, Set({L"51"})},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ContextMenuState s = PhotoState();
        s.hasPhoto = c.hasPhoto;
        s.rating = c.rating;
        s.favorite = c.favorite;
        s.autoAdvance = c.autoAdvance;
        const ContextMenuRow& marks = Marks(BuildContextMenuRows(s));
        // The submenu keeps all 20 rows whether or not a photo is shown; only their enabled and
        // checked flags change.
        ASSERT_EQ(marks.submenu.size(), 20u);
        // The submenu row itself follows hasPhoto, even though one of its children stays usable.
        EXPECT_EQ(marks.enabled, c.hasPhoto);
        EXPECT_EQ(Keys(marks.submenu, false, true), c.checked);
        std::set<std::wstring> enabled = Keys(marks.submenu, true, false);
        EXPECT_EQ(enabled.size(), c.hasPhoto ? 16u : 1u);  // auto-advance is always enabled
    }
    const ContextMenuRow& marks = Marks(BuildContextMenuRows(PhotoState()));
    // Star labels repeat U+2605 once per star, and the digit key is the hint. Purple (67) has the
    // hint 0, while 68 has no hint at all.
    EXPECT_EQ(FindCmd(marks.submenu, 40)->label, L"\u2605");
    EXPECT_EQ(FindCmd(marks.submenu, 44)->label, L"\u2605\u2605\u2605\u2605\u2605");
    EXPECT_EQ(FindCmd(marks.submenu, 44)->hint, L"5");
    EXPECT_EQ(FindCmd(marks.submenu, 67)->label, L"紫色标");
    EXPECT_EQ(FindCmd(marks.submenu, 67)->hint, L"0");
    EXPECT_EQ(FindCmd(marks.submenu, 68)->hint, L"");
}

TEST(ContextMenu, StarsStayUntranslatedWhileLabelsFollowTheLanguage) {
    ScopedUiLanguage en(1);
    const std::vector<ContextMenuRow> rows = BuildContextMenuRows(PhotoState());
    // Under language 1 the copy row's label must differ from the Chinese one, while its shortcut
    // text stays identical.
    EXPECT_NE(FindCmd(rows, CmdCopyImage)->label, L"复制图片");
    EXPECT_EQ(FindCmd(rows, CmdCopyImage)->hint, L"Ctrl+C");
    // The three-star label is the same star string in every language.
    EXPECT_EQ(FindCmd(Marks(rows).submenu, 42)->label, L"\u2605\u2605\u2605");
}

TEST(ContextMenu, TheZoomHintsMouseWordFollowsTheLanguageAndItsKeyDoesNot) {
    // The named language constants pair each expected mouse word with its language, while the key
    // part "Z /" stays fixed.
    const struct {
        int language;
        const wchar_t* hint;
    } cases[] = {{kUiSimplified, L"Z / 双击"}, {kUiEnglish, L"Z / Double-Click"}, {kUiTraditional, L"Z / 按兩下"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ScopedUiLanguage language(c.language);
        const std::vector<ContextMenuRow> rows = BuildContextMenuRows(PhotoState());
        EXPECT_EQ(FindCmd(rows, CmdToggleZoomAtCenter)->hint, c.hint);
        // Fullscreen's hint is a bare key, so it must not change with the language.
        EXPECT_EQ(FindCmd(rows, CmdToggleFullscreen)->hint, L"F");
    }
}

TEST(ContextMenu, FilterSubmenuTicksTheActiveFilterAndNamesIt) {
    ScopedUiLanguage zh(0);
    // Filters 0 to 8 map to commands 58 to 66. Exactly one is ticked, 58 + filter (filter 3 → 61,
    // the "3 星以上" row), and all nine are enabled.
    for (int filter = 0; filter <= 8; ++filter) {
        SCOPED_TRACE(filter);
        ContextMenuState s;  // the filter is usable without a photo
        s.listFilter = filter;
        const std::vector<ContextMenuRow> rows = BuildContextMenuRows(s);
        // The filter submenu is found by KeyOf's size rule; if several matched, the last would
        // win.
        const ContextMenuRow* sub = nullptr;
        for (const ContextMenuRow& row : rows)
            if (row.kind == MenuRowKind::Submenu && KeyOf(row) == L"filter") sub = &row;
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->enabled);
        EXPECT_EQ(Keys(sub->submenu, false, true), Set({std::to_wstring(58 + filter).c_str()}));
        EXPECT_EQ(Keys(sub->submenu, true, false).size(), 9u);
        // With no filter the label is the bare word; any other filter appends a colon and a name,
        // checked here only as a prefix.
        if (filter == 0) EXPECT_EQ(sub->label, L"筛选");
        else EXPECT_EQ(sub->label.rfind(L"筛选：", 0), 0u) << sub->label;
        // The child labels do not change with the active filter.
        EXPECT_EQ(FindCmd(sub->submenu, 58)->label, L"全部");
        EXPECT_EQ(FindCmd(sub->submenu, 61)->label, L"3 星以上");
        EXPECT_EQ(FindCmd(sub->submenu, 66)->label, L"只看收藏");
    }
}

TEST(ContextMenu, LabelsThatDependOnTheState) {
    ScopedUiLanguage zh(0);
    ContextMenuState s = PhotoState();
    // fit=false turns the zoom row's label into the fit label, and a possible paste undo renames
    // the undo row and enables it.
    s.fit = false;
    s.canUndoPaste = true;
    std::vector<ContextMenuRow> rows = BuildContextMenuRows(s);
    EXPECT_EQ(FindCmd(rows, CmdToggleZoomAtCenter)->label, L"适合屏幕");
    EXPECT_EQ(FindCmd(rows, CmdUndo)->label, L"撤销粘贴编辑");
    EXPECT_TRUE(FindCmd(rows, CmdUndo)->enabled);
    EXPECT_EQ(FindCmd(rows, CmdDeleteWithCompanions), nullptr);  // no companions, no row
    s.canUndoPaste = false;
    s.canUndoDelete = true;
    rows = BuildContextMenuRows(s);
    EXPECT_EQ(FindCmd(rows, CmdUndo)->label, L"撤销删除");
}

TEST(ContextMenu, CardItemsCarryRowsSeparatorsAndSubmenus) {
    ScopedUiLanguage zh(0);
    const std::vector<ContextMenuRow> rows = BuildContextMenuRows(PhotoState());
    // The same path is passed for both path arguments; every row, separators included, must become
    // exactly one item in the same order.
    const std::vector<CardMenuItem> items = ToCardMenuItems(rows, L"C:\\a.jpg", L"C:\\a.jpg");
    ASSERT_EQ(items.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const CardMenuItem& item = items[i];
        const bool sep = rows[i].kind == MenuRowKind::Separator;
        EXPECT_EQ(item.separator, sep);
        // No item is a toggle, not even a checked one; checked is copied as it is.
        EXPECT_FALSE(item.toggle);
        if (sep) {
            // Separators carry no text and no action, yet they count as enabled.
            EXPECT_TRUE(item.label.empty() && item.shortcut.empty() && item.enabled && !item.action);
            continue;
        }
        EXPECT_EQ(item.label, rows[i].label);
        EXPECT_EQ(item.shortcut, rows[i].hint);
        EXPECT_EQ(item.enabled, rows[i].enabled);
        EXPECT_EQ(item.checked, rows[i].checked);
        EXPECT_EQ(item.submenu.size(), rows[i].submenu.size());
        // Submenu items open their children and carry no action; every other non-separator item
        // has one, disabled ones included.
        EXPECT_EQ(static_cast<bool>(item.action), rows[i].kind != MenuRowKind::Submenu);
    }
}

TEST(MenuCommandCheck, EveryCommandOnOnePhotoIsChecked) {
    // Commands that target the current photo and so are checked again before they run: the fixed
    // list plus the whole range 39 to 50.
    std::set<int32_t> expected = {17, 18, 22, 23, 24, 25, 26, 27, 29, 30, 31, 32, 33, 52, 67, 68};
    for (int32_t c = 39; c <= 50; ++c) expected.insert(c);
    std::set<int32_t> got;
    // Scanning -1 to 70 also shows that numbers outside any command need no check.
    for (int32_t c = -1; c <= 70; ++c)
        if (MenuCmdNeedsCheck(c)) got.insert(c);
    EXPECT_EQ(got, expected);
}

TEST(MenuCommandCheck, PlansAgainstTheListAsItIsNow) {
    struct Case {
        const char* name;
        int32_t cmd;
        const wchar_t* captured;
        const wchar_t* current;
        int index;
        MenuCmdStep step;
        int goTo;
    };
    // The captured and current paths are compared with ASCII-only case folding. Equal paths give
    // Verify in place. Otherwise index is where the captured photo now sits: a real index gives
    // GoThenVerify to it, and -1 gives PhotoGone. Commands outside the check set, or a capture
    // with no path, Run at once.
    const Case kCases[] = {
        {"same photo", CmdDelete, L"C:\\P\\a.jpg", L"C:\\P\\a.jpg", 0, MenuCmdStep::Verify, -1},
        {"same photo, other case", CmdDelete, L"C:\\P\\A.JPG", L"c:\\p\\a.jpg", 0, MenuCmdStep::Verify, -1},
        {"moved on, back to it", CmdDelete, L"C:\\P\\a.jpg", L"C:\\P\\b.jpg", 3, MenuCmdStep::GoThenVerify, 3},
        {"left the list", CmdDelete, L"C:\\P\\a.jpg", L"C:\\P\\b.jpg", -1, MenuCmdStep::PhotoGone, -1},
        {"purple label is checked", CmdLabelPurple, L"C:\\P\\a.jpg", L"C:\\P\\b.jpg", -1, MenuCmdStep::PhotoGone, -1},
        {"no label is checked", CmdClearLabel, L"C:\\P\\a.jpg", L"C:\\P\\b.jpg", 2, MenuCmdStep::GoThenVerify, 2},
        {"list command runs at once", CmdSortByTime, L"C:\\P\\a.jpg", L"C:\\P\\b.jpg", -1, MenuCmdStep::Run, -1},
        {"compare runs at once", CmdToggleCompare, L"C:\\P\\a.jpg", L"", -1, MenuCmdStep::Run, -1},
        {"no photo when opened", CmdCopyImage, L"", L"C:\\P\\b.jpg", -1, MenuCmdStep::Run, -1},
        {"non-ASCII letters are not folded", CmdDelete, L"C:\\P\\Ä.jpg", L"C:\\P\\ä.jpg", -1, MenuCmdStep::PhotoGone,
         -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The captured path fills both path fields of the capture, so the target-changed stop of
        // RunMenuCmdChecked cannot happen here.
        const MenuCmdPlan plan = PlanMenuCmd(MenuCmdCapture{c.cmd, c.captured, c.captured}, c.current, c.index);
        EXPECT_EQ(plan.step, c.step);
        EXPECT_EQ(plan.goToIndex, c.goTo);
    }
}

// The viewer's record, put back after each test.
class ContextMenuActions : public testing::Test {
protected:
    // The global list, current index and toast are saved here and restored in TearDown, so each
    // test may replace them freely without affecting tests that run later.
    void SetUp() override {
        saved_ = App().list.photos;
        savedCurrent_ = App().list.current;
        App().toastText.clear();
    }
    void TearDown() override {
        App().list.photos = saved_;
        App().list.current = savedCurrent_;
        App().toastText.clear();
    }
    void SetList(std::vector<std::wstring> paths, int current) {
        App().list.photos.clear();
        // Each entry gets only its path; the remaining fields are set to empty or zero values.
        for (auto& p : paths) App().list.photos.push_back(PhotoEntry{p, {}, 0, L"", false});
        App().list.current = current;
    }
    // These live for the whole test; ToggleAutoUpdate's settings.ini is read from data_'s folder.
    ScopedUiLanguage zh_{0};
    TempDataDir data_;
    std::vector<PhotoEntry> saved_;
    int savedCurrent_ = -1;
};

TEST_F(ContextMenuActions, ACommandOnAPhotoThatLeftTheListDoesNothing) {
    // The list holds only b.jpg, so the captured a.jpg has index -1. Each command plans PhotoGone,
    // shows the same toast and leaves the list and current index as they were.
    for (int32_t cmd : {int32_t{CmdDelete}, int32_t{CmdLabelPurple}, int32_t{CmdClearLabel}}) {
        SCOPED_TRACE(cmd);
        SetList({L"C:\\P\\b.jpg"}, 0);
        App().toastText.clear();
        RunMenuCmdChecked(MenuCmdCapture{cmd, L"C:\\P\\a.jpg", L"C:\\P\\a.jpg"});
        EXPECT_EQ(App().toastText, L"这张照片已经不在列表里了，没有执行");
        EXPECT_EQ(App().list.photos.size(), 1u);
        EXPECT_EQ(App().list.current, 0);
    }
}

TEST_F(ContextMenuActions, AChangedTargetStopsTheCommand) {
    // The current photo is the captured one, but the marks' target no longer is.
    SetList({L"C:\\P\\a.jpg", L"C:\\P\\b.jpg"}, 0);
    RunMenuCmdChecked(MenuCmdCapture{CmdLabelPurple, L"C:\\P\\a.jpg", L"C:\\P\\b.jpg"});
    EXPECT_EQ(App().toastText, L"照片列表刚刚变了，没有执行，请再操作一次");
}

TEST_F(ContextMenuActions, AutoUpdateSwitchWritesTheSettingAndSaysSo) {
    const std::wstring ini = data_.File(L"settings.ini");
    // Reads [update] auto from the test's settings.ini, and gives (none) when the key or the file
    // is missing.
    auto stored = [&] {
        wchar_t buf[16] = {};
        GetPrivateProfileStringW(L"update", L"auto", L"(none)", buf, 16, ini.c_str());
        return std::wstring(buf);
    };
    ASSERT_EQ(stored(), L"(none)");  // absent: on
    // From the absent default, the first toggle stores 0 and the second stores 1; each toast names
    // the new value.
    ToggleAutoUpdate();
    EXPECT_EQ(stored(), L"0");
    EXPECT_EQ(App().toastText, L"自动更新：关");
    ToggleAutoUpdate();
    EXPECT_EQ(stored(), L"1");
    EXPECT_EQ(App().toastText, L"自动更新：开（关掉 Quillmere 时安装新版本）");

    // A switch that could not be saved says so and claims no change.
    ASSERT_TRUE(CreateDirectoryW(data_.File(L"settings.ini.tmp").c_str(), nullptr));
    // A directory takes the temporary file's name, so saving fails, the stored value stays 1, and
    // the toast names the file that was not saved.
    ToggleAutoUpdate();
    EXPECT_EQ(stored(), L"1");
    EXPECT_EQ(App().toastText, L"没保存上：settings.ini");
    // Removed again before the data folder goes away.
    RemoveDirectoryW(data_.File(L"settings.ini.tmp").c_str());
}

}  // namespace
