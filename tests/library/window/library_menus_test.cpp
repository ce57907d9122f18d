// The library's menus as rows: what each shows, enables and checks for a given
// view and catalog, and the rating filter menu's own actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/window/library_actions_fixture.h"
#include "library/window/library_menus.h"
#include "support/scoped_ui_language.h"

namespace {

// Checks the rows that BuildTileMenu, BuildFolderMenu, BuildAlbumMenu, BuildBlankMenu,
// BuildOptionsMenu and BuildRatingFilterMenu return: labels in order, separators, shortcuts,
// enabled and checked states, swatches and submenus, for given selections, sections and catalog
// contents. The fixture builds on LibraryActionsTest, whose view, catalog, actions and rebuilds
// counter the menus read and change. Helpers find a row by label, flatten labels with separators
// as "-", and collect a submenu's checked rows. Each test runs under a UI language pinned for the
// fixture's lifetime, so the expected labels are the Chinese ones.
class LibraryMenus : public LibraryActionsTest {
protected:
    const CardMenuItem* Find(const std::vector<CardMenuItem>& items, const std::wstring& label) const {
        for (const CardMenuItem& item : items) {
            // Separators are skipped because their label means nothing; the first match wins, and
            // nullptr marks a row the menu does not offer.
            if (!item.separator && item.label == label) return &item;
        }
        return nullptr;
    }
    static std::vector<std::wstring> Labels(const std::vector<CardMenuItem>& items) {
        std::vector<std::wstring> labels;
        // Separators become "-", so expected lists show where they fall.
        for (const CardMenuItem& item : items) labels.push_back(item.separator ? L"-" : item.label);
        return labels;
    }
    // The checked rows of a submenu.
    static std::vector<std::wstring> Checked(const CardMenuItem* menu) {
        std::vector<std::wstring> labels;
        // menu must be non-null; the tests call this only on rows they have just found.
        for (const CardMenuItem& item : menu->submenu) {
            if (item.checked) labels.push_back(item.label);
        }
        return labels;
    }
    // copied tells the menu that an edit has been copied, which is what enables pasting it.
    std::vector<CardMenuItem> TileMenu(bool copied = false) { return BuildTileMenu(view, catalog, copied); }

    // Held for each test's lifetime, so every menu is built in one language.
    ScopedUiLanguage zh{0};
};

using Labels_ = std::vector<std::wstring>;

TEST_F(LibraryMenus, TileMenuForOneAndForThreePhotos) {
    // With a single photo the menu offers photo info and copying its edit, and export's first
    // entry counts one photo.
    SelectTiles({L"D:\\a.jpg"});
    view.focus = 0;
    std::vector<CardMenuItem> items = TileMenu();
    EXPECT_EQ(Labels(items), (Labels_{L"打开", L"播放幻灯片", L"照片信息", L"-", L"收藏 ❤", L"评分", L"颜色标签", L"加到相册",
                                      L"隐藏", L"-", L"复制", L"拷贝编辑", L"粘贴编辑", L"在文件夹中显示", L"导出", L"-",
                                      L"删除", L"-", L"快捷键一览"}));
    EXPECT_TRUE(Find(items, L"拷贝编辑")->enabled);
    EXPECT_FALSE(Find(items, L"粘贴编辑")->enabled);
    // Paste edit follows only the copied flag passed in.
    EXPECT_TRUE(Find(TileMenu(true), L"粘贴编辑")->enabled);
    EXPECT_EQ(Find(items, L"删除")->shortcut, L"Delete");
    EXPECT_EQ(Find(items, L"导出")->submenu[0].label, L"导出 1 张照片…");

    // With three selected, info goes away, copy edit is disabled, delete names the count, and
    // export gains an entry for unmodified originals.
    SelectTiles({L"D:\\a.jpg", L"D:\\b.jpg", L"D:\\c.jpg"});
    items = TileMenu();
    EXPECT_EQ(Find(items, L"照片信息"), nullptr);
    EXPECT_FALSE(Find(items, L"拷贝编辑")->enabled);
    EXPECT_NE(Find(items, L"删除 3 张照片"), nullptr);
    const CardMenuItem* exports = Find(items, L"导出");
    ASSERT_EQ(exports->submenu.size(), 2u);
    EXPECT_EQ(exports->submenu[0].label, L"导出 3 张照片…");
    EXPECT_EQ(exports->submenu[0].shortcut, L"Ctrl+Shift+E");
    EXPECT_EQ(exports->submenu[1].label, L"导出未修改的原片…");

    // With all three photos favourites, the favourite row turns into its removal.
    for (const wchar_t* path : {L"D:\\a.jpg", L"D:\\b.jpg", L"D:\\c.jpg"}) catalog.SetFavorite(path, true, false);
    EXPECT_NE(Find(TileMenu(), L"取消收藏"), nullptr);
}

TEST_F(LibraryMenus, KeepThisOneOnlyForAFocusedNonKeeperInSimilar) {
    SelectTiles({L"D:\\a.jpg", L"D:\\b.jpg"});
    // Tile 0 is the keeper, and the focused tile 1 is the one the menu is about.
    view.tiles[0].keeper = true;
    view.selected = {L"D:\\b.jpg"};
    view.focus = 1;
    EXPECT_EQ(Find(TileMenu(), L"留下这张"), nullptr) << "outside Similar";
    view.section = LibrarySection::Similar;
    EXPECT_NE(Find(TileMenu(), L"留下这张"), nullptr);
    view.selected = {L"D:\\a.jpg"};
    view.focus = 0;
    EXPECT_EQ(Find(TileMenu(), L"留下这张"), nullptr) << "the keeper";
}

TEST_F(LibraryMenus, RatingAndLabelMarksNeedEverySelectedTile) {
    SelectTiles({L"D:\\a.jpg", L"D:\\b.jpg"});
    // Both share rating 3, and their labels differ only in case, yet the red row is checked:
    // labels match regardless of case.
    view.tiles[0].rating = view.tiles[1].rating = 3;
    view.tiles[0].label = L"red";
    view.tiles[1].label = L"Red";
    std::vector<CardMenuItem> items = TileMenu();
    EXPECT_EQ(Checked(Find(items, L"评分")), (Labels_{L"★★★"}));
    EXPECT_EQ(Checked(Find(items, L"颜色标签")), (Labels_{L"红色标"}));
    // submenu[0] is the no-label row and submenu[1] the red one; only real colours carry a visible
    // swatch.
    const CardMenuItem& red = Find(items, L"颜色标签")->submenu[1];
    EXPECT_EQ(red.shortcut, L"6");
    EXPECT_GT(red.swatch.a, 0.f);
    EXPECT_EQ(Find(items, L"颜色标签")->submenu[0].swatch.a, 0.f);

    view.tiles[1].rating = 4;
    view.tiles[1].label = L"";
    items = TileMenu();
    EXPECT_TRUE(Checked(Find(items, L"评分")).empty());
    EXPECT_TRUE(Checked(Find(items, L"颜色标签")).empty());
    view.tiles[0].label = L"";
    // Rating -1 marks a rejected tile; with both labels empty, the no-label row is checked
    // instead.
    view.tiles[0].rating = -1;
    items = TileMenu();
    EXPECT_EQ(Checked(Find(items, L"颜色标签")), (Labels_{L"无色标签"}));
    EXPECT_TRUE(Checked(Find(items, L"评分")).empty()) << "a rejected tile marks no rating";
}

TEST_F(LibraryMenus, AlbumsSubmenuHiddenSectionAndAlbumSection) {
    SelectTiles({L"D:\\a.jpg"});
    EXPECT_EQ(Labels(Find(TileMenu(), L"加到相册")->submenu), (Labels_{L"新建相册…"}));
    catalog.GetOrCreateAlbum(L"Trip");
    catalog.GetOrCreateAlbum(L"Cats");
    catalog.GetOrCreateAlbum(L"Dogs");
    // AlbumSection(2) shows the third album created, Dogs, so adding to it is disabled.
    view.section = AlbumSection(2);
    std::vector<CardMenuItem> items = TileMenu();
    const CardMenuItem* albums = Find(items, L"加到相册");
    EXPECT_EQ(Labels(albums->submenu), (Labels_{L"新建相册…", L"-", L"Trip", L"Cats", L"Dogs"}));
    EXPECT_TRUE(albums->submenu[2].enabled);
    EXPECT_FALSE(albums->submenu[4].enabled) << "the album shown";
    EXPECT_NE(Find(items, L"从这个相册移除"), nullptr);
    EXPECT_NE(Find(items, L"隐藏"), nullptr);

    // In Hidden, photos cannot be hidden again or removed from an album, and unhide takes Ctrl+L.
    view.section = LibrarySection::Hidden;
    items = TileMenu();
    EXPECT_EQ(Find(items, L"从这个相册移除"), nullptr);
    EXPECT_EQ(Find(items, L"隐藏"), nullptr);
    EXPECT_EQ(Find(items, L"取消隐藏")->shortcut, L"Ctrl+L");
}

TEST_F(LibraryMenus, FolderMenuOffersTheRestoreOnlyOnARootWithExcludedSubfolders) {
    // Excluded paths are stored lowercased; only a and b\c lie under D:\Photos\, since photosx is
    // a different folder and e:\other another drive, which gives the count of 2.
    catalog.excluded = {L"d:\\photos\\a", L"d:\\photos\\b\\c", L"d:\\photosx\\d", L"e:\\other"};
    // The third argument marks the folder as a root and the fourth lists its photos; an empty list
    // disables the slideshow.
    std::vector<CardMenuItem> items = BuildFolderMenu(catalog, L"D:\\Photos\\", true, {});
    EXPECT_EQ(Labels(items), (Labels_{L"播放幻灯片", L"在资源管理器中打开", L"-", L"从图库中移除…",
                                      L"恢复已移除的子文件夹（2 个）", L"管理文件夹…"}));
    EXPECT_FALSE(items[0].enabled) << "no photos: no slideshow";
    // Not a root, so there is no restore row, even though b\c lies below it.
    EXPECT_EQ(Labels(BuildFolderMenu(catalog, L"D:\\Photos\\b", false, {PhotoEntry{L"D:\\Photos\\b\\x.jpg"}})),
              (Labels_{L"播放幻灯片", L"在资源管理器中打开", L"-", L"从图库中移除…", L"管理文件夹…"}));
    EXPECT_TRUE(BuildFolderMenu(catalog, L"D:\\Photos\\b", false, {PhotoEntry{L"D:\\Photos\\b\\x.jpg"}})[0].enabled);
    // A root with nothing excluded below it has five rows, without the restore.
    EXPECT_EQ(Labels(BuildFolderMenu(catalog, L"E:\\Else", true, {})).size(), 5u);

    catalog.GetOrCreateAlbum(L"Trip");
    // Album index 1 does not exist when there is one album, so the menu is empty.
    EXPECT_TRUE(BuildAlbumMenu(catalog, 1, {}).empty());
    items = BuildAlbumMenu(catalog, 0, {});
    EXPECT_EQ(Labels(items), (Labels_{L"播放幻灯片", L"重命名…", L"删除相册…"}));
    EXPECT_FALSE(items[0].enabled);
}

TEST_F(LibraryMenus, BlankAndOptionsMenus) {
    EXPECT_EQ(Labels(BuildBlankMenu()), (Labels_{L"导入…", L"管理文件夹…", L"-", L"快捷键一览", L"关于 Quillmere"}));
    // The first flag checks colour management, and the second checks automatic updates.
    std::vector<CardMenuItem> items = BuildOptionsMenu(true, false);
    EXPECT_EQ(Labels(items), (Labels_{L"导入…", L"管理文件夹…", L"-", L"设为默认看图软件…", L"色彩管理", L"自动更新", L"-",
                                      L"快捷键一览", L"关于 Quillmere"}));
    EXPECT_TRUE(Find(items, L"色彩管理")->checked);
    EXPECT_EQ(Find(items, L"色彩管理")->shortcut, L"Ctrl+Shift+M");
    EXPECT_FALSE(Find(items, L"自动更新")->checked);
    EXPECT_TRUE(Find(BuildOptionsMenu(false, true), L"自动更新")->checked);
}

TEST_F(LibraryMenus, RatingFilterItemsToggleInPlaceAndRemovingResetsBothFilters) {
    // Bit r of ratingMask stands for rating r, row 0 being unrated, so bit 2 checks the two-star
    // row.
    view.ratingMask = 1u << 2;
    view.labelFilter = L"red";
    view.scrollY = view.scrollTarget = 300;
    std::vector<CardMenuItem> items = BuildRatingFilterMenu(actions);
    EXPECT_EQ(Labels(items), (Labels_{L"未评分", L"★", L"★★", L"★★★", L"★★★★", L"★★★★★", L"-", L"移除筛选条件"}));
    EXPECT_TRUE(items[2].checked);
    EXPECT_FALSE(items[3].checked);
    // Each of the six rating rows toggles without closing the menu.
    for (int r = 0; r <= 5; ++r) EXPECT_TRUE(items[static_cast<size_t>(r)].toggle);
    EXPECT_FALSE(items[7].toggle) << "removing the filter closes the menu";

    // Clicking a checked row clears its bit, rebuilds the grid and scrolls back to the top.
    items[2].action();
    EXPECT_EQ(view.ratingMask, 0u);
    EXPECT_EQ(view.scrollY, 0);
    items[2].action();
    EXPECT_EQ(view.ratingMask, 1u << 2) << "two clicks leave the mask as it was";
    EXPECT_EQ(rebuilds, 2);
    // Removing resets both filters with one more rebuild.
    items[7].action();
    EXPECT_EQ(view.ratingMask, 0u);
    EXPECT_EQ(view.labelFilter, L"*");
    EXPECT_EQ(rebuilds, 3);
}

}  // namespace
