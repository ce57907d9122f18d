// Album commands against a scratch catalog: the name proposal, adding, creating,
// renaming, deleting with the section kept on the album shown, and removing.
#include <gtest/gtest.h>

#include <functional>

#include "library/window/library_albums.h"
#include "library/window/library_actions_fixture.h"
#include "library/window/library_sections.h"

using AlbumsTest = LibraryActionsTest;

namespace {

// Names come back in catalog order, so comparing with this list checks the order of albums as well
// as their names.
std::vector<std::wstring> AlbumNames(const Catalog& catalog) {
    std::vector<std::wstring> names;
    for (const auto& album : catalog.albums) names.push_back(album.name);
    return names;
}

}  // namespace

// "新建相册" and "新建相册 2" are both taken, so the proposal skips them and lands on "新建相册 3". The card
// keeps the paths selected when it opened, a and b. Confirming after the selection has changed to
// c must still add a and b.
TEST_F(AlbumsTest, NewAlbumCardProposesTheFirstFreeNumberAndAddsThePhotosChosenWhenItOpened) {
    catalog.GetOrCreateAlbum(L"新建相册");
    catalog.GetOrCreateAlbum(L"新建相册 2");
    SelectTiles({L"D:\\a.jpg", L"D:\\b.jpg"});
    LibAddToAlbum(actions, L"");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_TRUE(cards[0].hasField);
    EXPECT_EQ(cards[0].maxLength, 100);
    EXPECT_EQ(cards[0].initialText, L"新建相册 3");
    EXPECT_EQ(cards[0].okLabel, L"新建");

    SelectTiles({L"D:\\c.jpg"});  // the selection changed while the card was open
    cards[0].onOk(L"旅行");
    ASSERT_NE(catalog.FindAlbum(L"旅行"), nullptr);
    EXPECT_EQ(catalog.FindAlbum(L"旅行")->members, (std::vector<std::wstring>{L"D:\\a.jpg", L"D:\\b.jpg"}));
    EXPECT_EQ(LastToast(), L"已新建相册「旅行」，加了 2 张");
    // The "album\t" line shows the new album was written to catalog.txt, not only changed in
    // memory.
    EXPECT_NE(CatalogBytes().find("album\t"), std::string::npos) << "saved";
    EXPECT_EQ(rebuilds, 1);
}

// With an empty selection there is nothing to add, so neither a card nor a toast appears.
TEST_F(AlbumsTest, NothingSelectedAsksNothing) {
    LibAddToAlbum(actions, L"");
    EXPECT_TRUE(cards.empty());
    EXPECT_TRUE(toasts.empty());
}

// Typing the name of an existing album does not make a second album. The photos are merged into
// the existing one, giving 1 + 2 = 3 members. Two toasts follow: first the notice about the name,
// then the usual count.
TEST_F(AlbumsTest, NamingANewAlbumAfterAnExistingOneAddsToIt) {
    catalog.AddPathsToAlbum(L"旅行", {L"D:\\x.jpg"});
    SelectTiles({L"D:\\a.jpg", L"D:\\b.jpg"});
    LibAddToAlbum(actions, L"");
    cards.at(0).onOk(L"旅行");
    EXPECT_EQ(catalog.albums.size(), 1u);
    EXPECT_EQ(catalog.FindAlbum(L"旅行")->members.size(), 3u);
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0], L"已经有叫「旅行」的相册了，照片加到了这个相册里");
    EXPECT_EQ(toasts[1], L"已加到「旅行」（2 张）");
    EXPECT_EQ(view.section, LibrarySection::All) << "the section does not change";
}

// Paths compare without regard to case, so d:\a.jpg matches the stored D:\A.jpg. Nothing is added,
// and the stored spelling stays as it was. Passing an album name skips the card altogether.
TEST_F(AlbumsTest, AddingMembersAgainChangesNothing) {
    catalog.AddPathsToAlbum(L"旅行", {L"D:\\A.jpg", L"D:\\b.jpg"});
    SelectTiles({L"d:\\a.jpg", L"D:\\b.jpg"});
    LibAddToAlbum(actions, L"旅行");
    EXPECT_TRUE(cards.empty());
    EXPECT_EQ(catalog.FindAlbum(L"旅行")->members, (std::vector<std::wstring>{L"D:\\A.jpg", L"D:\\b.jpg"}));
    EXPECT_EQ(LastToast(), L"这些照片已经在「旅行」里了");
}

// The new album is appended after 家, so it sits at index 1 and the view switches to
// AlbumSection(1). A second creation with the same name adds nothing and selects nothing; it only
// tells the user the name is taken.
TEST_F(AlbumsTest, EmptyAlbumIsCreatedAtTheEndAndShown) {
    catalog.GetOrCreateAlbum(L"家");
    NewEmptyAlbum(actions);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].initialText, L"新建相册");
    cards[0].onOk(L"旅行");
    EXPECT_EQ(AlbumNames(catalog), (std::vector<std::wstring>{L"家", L"旅行"}));
    EXPECT_EQ(view.section, AlbumSection(1));
    EXPECT_EQ(LastToast(), L"已新建相册「旅行」，在照片上右键「加到相册」往里放");
    EXPECT_NE(CatalogBytes().find("album\t"), std::string::npos);

    toasts.clear();
    selections.clear();
    CreateEmptyAlbum(actions, L"旅行");
    EXPECT_EQ(catalog.albums.size(), 2u);
    EXPECT_TRUE(selections.empty());
    EXPECT_EQ(LastToast(), L"已经有叫「旅行」的相册了");
}

// The 100 albums a0..a99 fill indexes 0 to 99, so "later" lands at index 100. Its section must not
// collide with Folder and must map back to index 100.
TEST_F(AlbumsTest, TheHundredAndFirstAlbumIsShownThroughTheOverflowSections) {
    for (int i = 0; i < 100; ++i) catalog.GetOrCreateAlbum(L"a" + std::to_wstring(i));
    CreateEmptyAlbum(actions, L"later");
    EXPECT_EQ(view.section, AlbumSection(100));
    EXPECT_NE(view.section, LibrarySection::Folder);
    EXPECT_EQ(AlbumIndexOfSection(view.section), 100);
}

// The three cases cover renames. A rename that changes only the case ("Travel") is applied and
// repaints once. Renaming to the same name changes nothing and repaints nothing. Renaming to
// another album's name ("home") is refused with a toast, yet still repaints once.
TEST_F(AlbumsTest, RenameCases) {
    struct Case {
        std::wstring to;
        std::vector<std::wstring> names;
        std::wstring toast;
        int repaints;
    } cases[] = {
        {L"Travel", {L"travel", L"home"}, L"", 1},
        {L"travel", {L"travel", L"home"}, L"", 0},
        {L"home", {L"travel", L"home"}, L"已经有叫「home」的相册了", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // FromLines with no lines empties the catalog, so each case starts from the same two
        // albums.
        catalog.FromLines({});
        catalog.GetOrCreateAlbum(L"travel");
        catalog.GetOrCreateAlbum(L"home");
        toasts.clear();
        cards.clear();
        repaints = 0;
        AskRenameAlbum(actions, L"travel");
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(cards[0].initialText, L"travel");
        cards[0].onOk(c.to);
        std::vector<std::wstring> expected = c.names;
        // Where no toast is expected, the rename succeeded and the first album carries the new
        // name.
        if (c.toast.empty()) expected[0] = c.to;
        EXPECT_EQ(AlbumNames(catalog), expected);
        EXPECT_EQ(LastToast(), c.toast);
        EXPECT_EQ(repaints, c.repaints);
    }
}

// The catalog holds 102 albums, a0..a101. Deleting one before the shown album shifts the shown
// section down by one: shown AlbumSection(3), deleting a1, ends on AlbumSection(2). Deleting the
// shown album falls back to All. Deleting a later one, or deleting while a folder is shown, leaves
// the section alone.
TEST_F(AlbumsTest, DeletingKeepsTheShownAlbumOnScreenOrLeavesIt) {
    struct Case {
        int32_t shownSection;
        std::wstring deleted;
        int32_t expected;
    } cases[] = {
        {AlbumSection(3), L"a1", AlbumSection(2)},        // moves up, stays shown
        {AlbumSection(3), L"a3", LibrarySection::All},    // the shown one goes
        {AlbumSection(1), L"a3", AlbumSection(1)},        // before the deleted one
        {LibrarySection::Folder, L"a100", LibrarySection::Folder},
        {AlbumSection(101), L"a100", AlbumSection(100)},  // across the overflow boundary
        {AlbumSection(100), L"a99", AlbumSection(99)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted + L" from " + std::to_wstring(c.shownSection));
        catalog.FromLines({});
        for (int i = 0; i < 102; ++i) catalog.GetOrCreateAlbum(L"a" + std::to_wstring(i));
        view.section = c.shownSection;
        // A folder path is set only for the Folder case, so that case has a complete folder view
        // to keep.
        view.folder = c.shownSection == LibrarySection::Folder ? L"D:\\Photos" : L"";
        ConfirmDeleteAlbum(actions, c.deleted);
        ASSERT_FALSE(cards.empty());
        EXPECT_EQ(cards.back().title, L"删除相册「" + c.deleted + L"」？");
        // Accepting the confirmation card is what performs the deletion.
        cards.back().onOk(L"");
        EXPECT_EQ(view.section, c.expected);
        EXPECT_EQ(catalog.albums.size(), 101u);
        EXPECT_EQ(catalog.FindAlbum(c.deleted), nullptr);
        EXPECT_EQ(LastToast(), L"已删除相册「" + c.deleted + L"」（照片本身没动）");
    }
}

// Deleting a name that no longer exists is silent. There is no toast and no rebuild.
TEST_F(AlbumsTest, DeletingAnAlbumThatIsGoneDoesNothing) {
    catalog.GetOrCreateAlbum(L"家");
    DeleteAlbumConfirmed(actions, L"旅行");
    EXPECT_EQ(catalog.albums.size(), 1u);
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(rebuilds, 0);
}

// d:\A.JPG matches the member D:\a.jpg without regard to case, while z.jpg is not a member. So the
// first case removes 1 and leaves 1, and the second removes 0 and leaves both. In either case the
// selection, focus and anchor are cleared.
TEST_F(AlbumsTest, RemovingTheSelectionCountsOnlyMembersAndClearsIt) {
    struct Case {
        std::vector<std::wstring> selected;
        int32_t left;
        std::wstring toast;
    } cases[] = {
        {{L"d:\\A.JPG", L"D:\\z.jpg"}, 1, L"已从「旅行」移除 1 张（照片本身还在）"},
        {{L"D:\\y.jpg", L"D:\\z.jpg"}, 2, L"已从「旅行」移除 0 张（照片本身还在）"},
    };
    for (const Case& c : cases) {
        catalog.FromLines({});
        catalog.GetOrCreateAlbum(L"家");
        catalog.AddPathsToAlbum(L"旅行", {L"D:\\a.jpg", L"D:\\b.jpg"});
        view.section = AlbumSection(1);
        SelectTiles(c.selected);
        // Focus and anchor are set to 0 so their reset to -1 can be seen.
        view.focus = view.anchor = 0;
        RemoveSelectionFromAlbum(actions);
        EXPECT_EQ(catalog.FindAlbum(L"旅行")->members.size(), static_cast<size_t>(c.left));
        EXPECT_TRUE(view.selected.empty());
        EXPECT_EQ(view.focus, -1);
        EXPECT_EQ(view.anchor, -1);
        EXPECT_EQ(LastToast(), c.toast);
    }
    toasts.clear();
    // Outside an album section the command does nothing, not even a toast.
    view.section = LibrarySection::All;
    RemoveSelectionFromAlbum(actions);
    EXPECT_TRUE(toasts.empty()) << "only inside an album";
}

// Every album command whose change catalog.txt does not take: the albums, the
// file, the section shown and the selection stay as they were, and the failure
// is the only toast.
TEST_F(AlbumsTest, AChangeThatCannotBeSavedChangesNothing) {
    catalog.AddPathsToAlbum(L"家", {L"D:\\h.jpg"});
    catalog.AddPathsToAlbum(L"旅行", {L"D:\\a.jpg", L"D:\\b.jpg"});
    // The file bytes and the in-memory lines are taken before saves are broken, as the baseline
    // that every case must leave untouched.
    const std::string saved = CatalogBytes();
    const std::vector<std::wstring> lines = catalog.ToLines();
    // From here on, every save of catalog.txt fails, which is the condition each case is run
    // under.
    BreakCatalogSaves();
    struct Case {
        const char* name;
        std::function<void()> command;
    } cases[] = {
        {"add to an album", [&] { LibAddToAlbum(actions, L"家"); }},
        {"add to a new album", [&] { NewAlbumNameConfirmed(actions, {L"D:\\c.jpg"}, L"新的"); }},
        {"create an empty album", [&] { CreateEmptyAlbum(actions, L"空的"); }},
        {"rename", [&] { RenameAlbumConfirmed(actions, L"旅行", L"出门"); }},
        {"delete the album shown", [&] { DeleteAlbumConfirmed(actions, L"旅行"); }},
        {"delete one before the album shown", [&] { DeleteAlbumConfirmed(actions, L"家"); }},
        {"remove from the album shown", [&] { RemoveSelectionFromAlbum(actions); }},
    };
    for (const Case& c : cases) {
        // 家 is at index 0 and 旅行 at index 1, so AlbumSection(1) shows 旅行. That makes "delete 旅行"
        // the shown album and "delete 家" the one before it.
        view.section = AlbumSection(1);
        // a.jpg is a member of 旅行 and c.jpg is not, giving the add and remove commands something
        // to change.
        SelectTiles({L"D:\\a.jpg", L"D:\\c.jpg"});
        // failures is cleared per case, so each command must produce exactly the one failure
        // message. rebuilds is compared with its count before the case because it accumulates
        // across cases.
        failures.clear();
        const int rebuildsBefore = rebuilds;
        c.command();
        EXPECT_EQ(catalog.ToLines(), lines) << c.name;
        EXPECT_EQ(CatalogBytes(), saved) << c.name;
        EXPECT_EQ(view.section, AlbumSection(1)) << c.name;
        EXPECT_EQ(view.selected.size(), 2u) << c.name;
        EXPECT_EQ(rebuilds, rebuildsBefore) << c.name;
        EXPECT_TRUE(toasts.empty()) << c.name << ": no success toast";
        EXPECT_EQ(failures, std::vector<std::wstring>{L"没保存上：catalog.txt"}) << c.name;
    }
}
