// Folder commands against a scratch catalog: removing a root with its
// exclusions, excluding and restoring subfolders, adding through the picker,
// applying the manage-folders dialog, and leaving a Folder section that left
// the library.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "library/window/library_actions_fixture.h"
#include "library/window/library_folders.h"
#include "library/window/library_sections.h"

using FoldersTest = LibraryActionsTest;
using Paths = std::vector<std::wstring>;
using Keys = std::set<std::wstring>;

// LibraryFolderKey lowercases a path and drops its trailing backslash, except on a drive root,
// where "D:\" stays "d:\". FolderKeyUnder is strict and needs a separator boundary: a key is not
// under itself, and "d:\r2\a" is not under "d:\r" although its text starts with it. The drive root
// already ends in a separator, so "d:\r" counts as under "d:\".
TEST_F(FoldersTest, FolderKeysAndLyingUnder) {
    EXPECT_EQ(LibraryFolderKey(L"D:\\Photos\\"), L"d:\\photos");
    EXPECT_EQ(LibraryFolderKey(L"D:\\"), L"d:\\");
    EXPECT_TRUE(FolderKeyUnder(L"d:\\r", L"d:\\r\\a"));
    EXPECT_TRUE(FolderKeyUnder(L"d:\\", L"d:\\r"));
    EXPECT_FALSE(FolderKeyUnder(L"d:\\r", L"d:\\r2\\a"));
    EXPECT_FALSE(FolderKeyUnder(L"d:\\r", L"d:\\r"));
}

// R and R2 share the text prefix "D:\R", so only d:\r\a and d:\r\a\b may go with R while d:\r2\c
// stays with R2. The root is passed with a trailing backslash and still matches the stored "D:\R".
TEST_F(FoldersTest, RemovingARootDropsItsExclusionsButNotThoseOfASiblingWithTheSamePrefix) {
    catalog.folders = {L"D:\\R", L"D:\\R2"};
    catalog.excluded = {L"d:\\r\\a", L"d:\\r\\a\\b", L"d:\\r2\\c"};
    ConfirmRemoveRoot(actions, L"D:\\R\\");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].title, L"从图库中移除「R」？");
    EXPECT_EQ(cards[0].okLabel, L"移除");
    cards[0].onOk(L"");
    EXPECT_EQ(catalog.folders, Paths{L"D:\\R2"});
    EXPECT_EQ(catalog.excluded, Keys{L"d:\\r2\\c"});
    EXPECT_TRUE(catalog.setupDone);
    EXPECT_EQ(rescans, 1);
    EXPECT_EQ(LastToast(), L"已从图库移除「R」（照片本身没动）");
    // CatalogBytes reads the saved file, so these two checks see the write on disk: R2 stays as a
    // tab-separated folder line and no line holds a dropped exclusion key.
    EXPECT_NE(CatalogBytes().find("folder\tD:\\R2"), std::string::npos);
    EXPECT_EQ(CatalogBytes().find("d:\\r\\a"), std::string::npos);
}

// The view shows D:\R\a\b. Removing its root, excluding it exactly, or excluding an ancestor typed
// in another letter case ("D:\R\A" keys to "d:\r\a") moves it to All; a sibling (c) or a folder
// sharing only the text prefix (b2) keeps the Folder section.
TEST_F(FoldersTest, AShownFolderThatLeavesTheLibrarySwitchesToAll) {
    struct Case {
        bool removeRoot;
        std::wstring folder;
        int32_t expected;
    } cases[] = {
        {true, L"D:\\R", LibrarySection::All},
        {false, L"D:\\R\\a\\b", LibrarySection::All},
        {false, L"D:\\R\\A", LibrarySection::All},
        {false, L"D:\\R\\c", LibrarySection::Folder},
        {false, L"D:\\R\\a\\b2", LibrarySection::Folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        catalog.folders = {L"D:\\R"};
        // Exclusions are cleared for each case, so the check after the loop sees only the last
        // case's key.
        catalog.excluded.clear();
        view.section = LibrarySection::Folder;
        view.folder = L"D:\\R\\a\\b";
        // Unlike the Confirm commands, these two act at once, without a card.
        if (c.removeRoot)
            RemoveLibraryRoot(actions, c.folder);
        else
            ExcludeLibrarySubfolder(actions, c.folder);
        EXPECT_EQ(view.section, c.expected);
        // The toast names the leaf of the path as passed, "A" for D:\R\A, not of the lowercased
        // key.
        EXPECT_EQ(LastToast(), L"已从图库移除「" + PathLeafName(c.folder) + L"」（照片本身没动）");
    }
    EXPECT_EQ(catalog.excluded, Keys{L"d:\\r\\a\\b2"});
}

TEST_F(FoldersTest, ExcludingASubfolderAsksFirstAndSavesItsKey) {
    catalog.folders = {L"D:\\R"};
    // The trailing backslash is dropped both for the title's leaf, "Sub", and for the saved key,
    // "d:\r\sub".
    ConfirmExcludeSubfolder(actions, L"D:\\R\\Sub\\");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].title, L"从图库中移除「Sub」？");
    EXPECT_TRUE(catalog.excluded.empty()) << "nothing before the card is confirmed";
    cards[0].onOk(L"");
    EXPECT_EQ(catalog.excluded, Keys{L"d:\\r\\sub"});
    EXPECT_NE(CatalogBytes().find("exclude\td:\\r\\sub"), std::string::npos);
    EXPECT_EQ(rescans, 1);
}

// Restoring under "d:\r" drops d:\r\a and d:\r\a\b but not d:\r2\c. The second call finds nothing
// to drop and still rescans and toasts, so each call counts once: two rescans, two toasts.
TEST_F(FoldersTest, RestoringDropsTheExclusionsBeneathAndRescansEvenWhenThereWereNone) {
    catalog.folders = {L"D:\\R", L"D:\\R2"};
    catalog.excluded = {L"d:\\r\\a", L"d:\\r\\a\\b", L"d:\\r2\\c"};
    RestoreExcludedSubfolders(actions, L"d:\\r");
    EXPECT_EQ(catalog.excluded, Keys{L"d:\\r2\\c"});
    EXPECT_EQ(LastToast(), L"已恢复，正在重新扫描");
    RestoreExcludedSubfolders(actions, L"d:\\r");
    EXPECT_EQ(rescans, 2);
    EXPECT_EQ(toasts.size(), 2u);
    EXPECT_EQ(catalog.excluded, Keys{L"d:\\r2\\c"});
}

TEST_F(FoldersTest, AddingAFolderRestoresRefusesOrAbsorbs) {
    struct Case {
        std::wstring picked;
        Paths folders;
        Keys excluded;
        std::wstring toast;
        bool saved;
        int32_t section;
    } cases[] = {
        {L"D:\\R\\S", {L"D:\\R", L"E:\\X"}, {L"d:\\r2\\x"}, L"已把「S」恢复到图库", true, LibrarySection::Folder},
        {L"D:\\R\\S\\deep", {L"D:\\R", L"E:\\X"}, {L"d:\\r2\\x"}, L"已把「deep」恢复到图库", true, LibrarySection::Folder},
        {L"D:\\R\\T", {L"D:\\R", L"E:\\X"}, {L"d:\\r\\s", L"d:\\r2\\x"}, L"这个文件夹已经包含在图库里了", false,
         LibrarySection::All},
        {L"E:\\X", {L"D:\\R", L"E:\\X"}, {L"d:\\r\\s", L"d:\\r2\\x"}, L"这个文件夹已经在图库里了", false, LibrarySection::All},
        {L"e:\\x\\", {L"D:\\R", L"E:\\X"}, {L"d:\\r\\s", L"d:\\r2\\x"}, L"这个文件夹已经在图库里了", false, LibrarySection::All},
        {L"D:\\", {L"E:\\X", L"D:\\"}, {}, L"正在把这个文件夹加进图库…", true, LibrarySection::Folder},
        {L"F:\\New", {L"D:\\R", L"E:\\X", L"F:\\New"}, {L"d:\\r\\s", L"d:\\r2\\x"}, L"正在把这个文件夹加进图库…", true,
         LibrarySection::Folder},
        {L"", {L"D:\\R", L"E:\\X"}, {L"d:\\r\\s", L"d:\\r2\\x"}, L"", false, LibrarySection::All},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        // FromLines({}) clears the catalog for each case, and the save gives a file whose bytes
        // are the baseline for the cases that must not write.
        catalog.FromLines({});
        catalog.folders = {L"D:\\R", L"E:\\X"};
        catalog.excluded = {L"d:\\r\\s", L"d:\\r2\\x"};
        catalog.setupDone = true;
        ASSERT_TRUE(catalog.Save());
        const std::string before = CatalogBytes();
        toasts.clear();
        view.section = LibrarySection::All;
        view.folder.clear();
        const int rescansBefore = rescans;
        picked = c.picked;
        AddLibraryFolder(actions);
        EXPECT_EQ(pickerTitle, L"选一个放照片的文件夹（连同子文件夹一起加进图库）");
        EXPECT_EQ(catalog.folders, c.folders);
        EXPECT_EQ(catalog.excluded, c.excluded);
        EXPECT_EQ(LastToast(), c.toast);
        EXPECT_EQ(rescans - rescansBefore, c.saved ? 1 : 0);
        if (c.saved) {
            EXPECT_NE(CatalogBytes(), before);
        } else {
            EXPECT_EQ(CatalogBytes(), before) << "catalog.txt byte for byte unchanged";
        }
        EXPECT_EQ(view.section, c.section);
        if (c.section == LibrarySection::Folder) {
            EXPECT_EQ(view.folder, c.picked);
        }
    }
}

TEST_F(FoldersTest, ApplyingTheDialog) {
    struct Case {
        const char* what;
        bool firstRun;
        Paths before;
        std::vector<FolderDialogRow> rows;
        Paths after;
        std::wstring toast;
        bool saved;
    } cases[] = {
        {"a folder and its subfolder", false, {L"E:\\X"},
         {{L"D:\\P", true}, {L"D:\\P\\Sub\\", true}, {L"E:\\X", true}}, {L"D:\\P", L"E:\\X"},
         L"正在扫描新加的文件夹…", true},
        {"subfolder first", false, {L"E:\\X"}, {{L"D:\\P\\Sub", true}, {L"D:\\P", true}, {L"E:\\X", true}},
         {L"D:\\P", L"E:\\X"}, L"正在扫描新加的文件夹…", true},
        {"the same folder twice", false, {L"E:\\X"}, {{L"E:\\X", true}, {L"e:\\x\\", true}, {L"D:\\P", true}},
         {L"E:\\X", L"D:\\P"}, L"正在扫描新加的文件夹…", true},
        {"first run, nothing ticked", true, {}, {{L"D:\\P", false}, {L"E:\\X", false}}, {},
         L"还没选文件夹，可以随时在左边「添加文件夹…」", true},
        {"first run", true, {}, {{L"D:\\P", true}, {L"E:\\X", false}}, {L"D:\\P"}, L"正在查找照片…", true},
        {"unchanged", false, {L"D:\\P", L"E:\\X"}, {{L"d:\\p\\", true}, {L"E:\\X", true}, {L"F:\\Y", false}},
         {L"D:\\P", L"E:\\X"}, L"", false},
        {"removals only", false, {L"D:\\P", L"E:\\X", L"F:\\Y"}, {{L"D:\\P", false}, {L"E:\\X", false}, {L"F:\\Y", true}},
         {L"F:\\Y"}, L"已从图库移除 2 个文件夹（照片本身没动）", true},
        {"both", false, {L"D:\\P"}, {{L"D:\\P", false}, {L"E:\\X", true}}, {L"E:\\X"}, L"已更新图库里的文件夹", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        catalog.FromLines({});
        catalog.folders = c.before;
        // d:\p\old lies under D:\P and stays even in the cases that untick D:\P, unlike
        // RemoveLibraryRoot, which drops the exclusions of the root it removes.
        catalog.excluded = {L"d:\\p\\old"};
        catalog.setupDone = !c.firstRun;
        if (!c.firstRun) {
            ASSERT_TRUE(catalog.Save());
        }
        const std::string before = CatalogBytes();
        view.folderDialogRows = c.rows;
        view.folderDialogFirstRun = c.firstRun;
        view.folderDialogOpen = true;
        view.folderDialogClosing = false;
        toasts.clear();
        const int rescansBefore = rescans;
        const int animationsBefore = animations;
        ApplyFolderDialog(actions);
        EXPECT_EQ(catalog.folders, c.after);
        EXPECT_TRUE(catalog.setupDone);
        EXPECT_EQ(catalog.excluded, Keys{L"d:\\p\\old"}) << "the excluded set does not change";
        EXPECT_EQ(LastToast(), c.toast);
        EXPECT_LE(toasts.size(), 1u);
        EXPECT_EQ(rescans - rescansBefore, c.saved ? 1 : 0);
        if (c.saved) {
            // Every saved apply writes "setup", even the first run with nothing ticked, whose
            // folder list stays empty.
            EXPECT_NE(CatalogBytes().find("setup"), std::string::npos);
        } else {
            EXPECT_EQ(CatalogBytes(), before) << "catalog.txt untouched";
        }
        EXPECT_TRUE(view.folderDialogClosing);
        EXPECT_EQ(view.folderDialogAnimStart, 1234.0);
        EXPECT_EQ(animations - animationsBefore, 1);
    }
}

// The view shows D:\P\2024: with D:\P kept it stays, with only E:\X kept nothing holds it and the
// section falls back to All.
TEST_F(FoldersTest, ApplyingLeavesAFolderSectionOnlyWhenNoKeptFolderHoldsIt) {
    for (bool keep : {true, false}) {
        catalog.folders = {L"D:\\P", L"E:\\X"};
        catalog.setupDone = true;
        view.section = LibrarySection::Folder;
        view.folder = L"D:\\P\\2024";
        view.folderDialogRows = {{L"D:\\P", keep}, {L"E:\\X", !keep}};
        // With the dialog closed, an apply starts no fade, which the check after the loop
        // confirms.
        view.folderDialogOpen = false;
        ApplyFolderDialog(actions);
        EXPECT_EQ(view.section, keep ? LibrarySection::Folder : LibrarySection::All);
    }
    EXPECT_EQ(animations, 0) << "no fade without an open dialog";
}

// Every folder command whose change catalog.txt does not take: library and
// excluded folders, the setup flag and the import root stay as they were, no
// rescan, no section change, and the failure is the only toast.
TEST_F(FoldersTest, AChangeThatCannotBeSavedChangesNothing) {
    // The catalog is saved while saving still works; after BreakCatalogSaves every later save
    // fails, and each command is checked to leave memory as well as disk unchanged.
    catalog.folders = {L"D:\\R", L"E:\\X"};
    catalog.excluded = {L"d:\\r\\old"};
    catalog.importRoot = L"E:\\X\\Import";
    catalog.setupDone = true;
    ASSERT_TRUE(catalog.Save());
    BreakCatalogSaves();
    struct Case {
        const char* name;
        bool setupDone;
        std::function<void()> command;
    } cases[] = {
        {"remove a library folder", true, [&] { RemoveLibraryRoot(actions, L"D:\\R"); }},
        {"exclude a subfolder", true, [&] { ExcludeLibrarySubfolder(actions, L"D:\\R\\Sub"); }},
        {"restore the excluded", true, [&] { RestoreExcludedSubfolders(actions, L"d:\\r"); }},
        {"add a folder", true, [&] {
             picked = L"F:\\New";
             AddLibraryFolder(actions);
         }},
        {"restore an excluded folder by adding it", true, [&] {
             // D:\R\Old is under the excluded key d:\r\old, so this pick takes the restore path of
             // AddLibraryFolder rather than the add path.
             picked = L"D:\\R\\Old";
             AddLibraryFolder(actions);
         }},
        {"apply the dialog", true, [&] {
             view.folderDialogRows = {{L"D:\\R", false}, {L"E:\\X", true}, {L"F:\\New", true}};
             ApplyFolderDialog(actions);
         }},
        {"apply the first-run dialog", false, [&] {
             view.folderDialogRows = {{L"D:\\R", true}, {L"E:\\X", true}};
             view.folderDialogFirstRun = true;
             ApplyFolderDialog(actions);
         }},
    };
    for (const Case& c : cases) {
        catalog.setupDone = c.setupDone;
        const std::string saved = CatalogBytes();
        // ToLines is a snapshot of the in-memory catalog, so comparing it afterwards shows that a
        // failed save leaves no change in memory either, not only on disk.
        const std::vector<std::wstring> lines = catalog.ToLines();
        view.section = LibrarySection::Folder;
        // The shown folder lies under D:\R, which the remove and dialog cases take out, so a
        // change that went through would leave the Folder section.
        view.folder = L"D:\\R\\Old";
        view.folderDialogOpen = true;
        view.folderDialogClosing = view.folderDialogFirstRun = false;
        failures.clear();
        c.command();
        EXPECT_EQ(catalog.ToLines(), lines) << c.name;
        // Checked on its own because the first-run case starts with setupDone unset, and a
        // first-run apply that saved would set it.
        EXPECT_EQ(catalog.setupDone, c.setupDone) << c.name;
        EXPECT_EQ(CatalogBytes(), saved) << c.name;
        EXPECT_EQ(rescans, 0) << c.name;
        EXPECT_TRUE(selections.empty()) << c.name;
        EXPECT_EQ(view.section, LibrarySection::Folder) << c.name;
        EXPECT_TRUE(toasts.empty()) << c.name << ": no success toast";
        EXPECT_EQ(failures, std::vector<std::wstring>{L"没保存上：catalog.txt"}) << c.name;
    }
    // The flag is reset at the start of each case, so this reads the last one, the first-run
    // apply.
    EXPECT_TRUE(view.folderDialogClosing) << "the dialog closes also when its apply was not saved";
}
