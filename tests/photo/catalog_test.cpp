/*
 * Tests Catalog, the store of favourites, hidden paths, folders, excluded paths and albums kept in
 * catalog.txt under the data folder that TempDataDir redirects. Load reads the file with or
 * without a UTF-8 byte-order mark, and Save rewrites it in a fixed order through a path ending in
 * ".tmp" that must not be left behind. Any read failure sets readFailed, and after that every save
 * is refused so the file on disk keeps its bytes. When a change to albums or marks cannot be
 * written, it is undone by restoring a snapshot of the content taken before the change.
 */
#include "photo/catalog.h"

#include <windows.h>

#include <functional>

#include <gtest/gtest.h>

#include "base/file_exists.h"
#include "base/scoped_win.h"
#include "support/temp_data_dir.h"

namespace {

using Paths = std::vector<std::wstring>;

// UTF-8 byte-order mark: Save writes it at the start of every file, and Load accepts a file with
// or without it.
const std::string kBom = "\xEF\xBB\xBF";

// Keys out of write order, capitals in marked paths, folders without "setup",
// and lines the loader must skip.
const std::string kMessyCatalog =
    "fav\tD:\\Photos\\B.JPG\r\n"
    "album\tTrip\r\n"
    "in\tTrip\tD:\\Photos\\Beach.JPG\r\n"
    "FAV\tD:\\Photos\\Ignored.jpg\r\n"
    "fav\r\n"
    "in\tTrip\r\n"
    "colour\tred\r\n"
    "hide\tD:\\Photos\\Z.jpg\r\n"
    "folder\tD:\\Photos\r\n"
    "in\tEmpty\u00e9\t\r\n"
    "exclude\tD:\\Photos\\Private\r\n"
    "fav\tD:\\Photos\\A.JPG\textra\r\n"
    "importroot\tE:\\Import\r\n"
    "in\t\xE6\x97\x85\xE8\xA1\x8C\tC:\\\xE7\x85\xA7\\X.jpg\r\n"
    "folder\tc:\\More\r\n"
    "album\tNoMembers\r\n"
    "importroot\tE:\\Import2\r\n";

// Expected output: the BOM, CRLF line ends, an added setup line, lower-cased excluded, favourite
// and hidden paths, and albums in first-seen order each followed by its members. The "in" line
// with an empty member is kept as an empty member, while "in\tTrip" with no second tab was
// skipped, and NoMembers gets no member lines.
const std::string kMessyCatalogSaved = kBom +
    "setup\tdone\r\n"
    "importroot\tE:\\Import2\r\n"
    "folder\tD:\\Photos\r\n"
    "folder\tc:\\More\r\n"
    "exclude\td:\\photos\\private\r\n"
    "fav\td:\\photos\\a.jpg\r\n"
    "fav\td:\\photos\\b.jpg\r\n"
    "hide\td:\\photos\\z.jpg\r\n"
    "album\tTrip\r\n"
    "in\tTrip\tD:\\Photos\\Beach.JPG\r\n"
    "album\tEmpty\u00e9\r\n"
    "in\tEmpty\u00e9\t\r\n"
    "album\t\xE6\x97\x85\xE8\xA1\x8C\r\n"
    "in\t\xE6\x97\x85\xE8\xA1\x8C\tC:\\\xE7\x85\xA7\\X.jpg\r\n"
    "album\tNoMembers\r\n";

// Loads the messy file twice, once with and once without a BOM, and each pass must save the same
// bytes.
TEST(Catalog, LoadsAndSavesInItsOwnFormat) {
    TempDataDir dir;
    std::wstring path = dir.File(L"catalog.txt");
    // CatalogPath resolves inside the temporary data folder.
    EXPECT_EQ(CatalogPath(), path);
    for (std::string bytes : {kBom + kMessyCatalog, kMessyCatalog}) {
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        Catalog c;
        c.Load();
        EXPECT_FALSE(c.readFailed);
        EXPECT_TRUE(c.setupDone);  // from the folders alone
        // Favourite and hidden lookups ignore case, because stored paths are lower-cased.
        EXPECT_TRUE(c.IsFavorite(L"d:\\PHOTOS\\a.jpg"));
        EXPECT_FALSE(c.IsFavorite(L"D:\\Photos\\Ignored.jpg"));
        EXPECT_TRUE(c.IsHidden(L"D:\\Photos\\Z.JPG"));
        EXPECT_EQ(c.folders, (Paths{L"D:\\Photos", L"c:\\More"}));
        ASSERT_NE(c.FindAlbum(L"Trip"), nullptr);
        EXPECT_EQ(c.FindAlbum(L"trip"), nullptr);
        EXPECT_EQ(c.FindAlbum(L"Trip")->members, Paths{L"D:\\Photos\\Beach.JPG"});
        ASSERT_TRUE(c.Save());
        EXPECT_EQ(ReadFileBytes(path), kMessyCatalogSaved);
        EXPECT_FALSE(PathExists(path + L".tmp"));
    }
    // What was written loads to the same catalog and writes the same bytes.
    Catalog again;
    // A second load and save of the saved file proves the written format is stable.
    again.Load();
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(ReadFileBytes(path), kMessyCatalogSaved);
}

// A missing file is not a read failure, and Load clears content already in memory, such as the
// "stale" favourite. The third argument of SetFavorite and SetHidden decides whether to save:
// false leaves the file absent, true writes both marks. Unmarking with a different case still
// finds the favourite.
TEST(Catalog, MissingFileIsAnEmptyCatalogThatSavingCreates) {
    TempDataDir dir;
    Catalog c;
    c.favorites.insert(L"stale");
    c.Load();
    EXPECT_FALSE(c.readFailed);
    EXPECT_TRUE(c.favorites.empty());
    EXPECT_FALSE(c.setupDone);
    c.SetFavorite(L"C:\\P\\One.JPG", true, false);
    EXPECT_FALSE(PathExists(CatalogPath()));
    c.SetHidden(L"C:\\P\\Two.JPG", true, true);
    EXPECT_EQ(ReadFileBytes(CatalogPath()), kBom + "fav\tc:\\p\\one.jpg\r\nhide\tc:\\p\\two.jpg\r\n");
    c.SetFavorite(L"c:\\p\\ONE.jpg", false, true);
    EXPECT_EQ(ReadFileBytes(CatalogPath()), kBom + "hide\tc:\\p\\two.jpg\r\n");
}

// Three ways a load can fail: the file held open with no sharing, a line longer than 8191 units,
// and invalid UTF-8. Each one leaves readFailed set, and every later change is refused or not
// written, so the file keeps its bytes and no ".tmp" file is left.
TEST(Catalog, UnreadableCatalogIsNeverWrittenBack) {
    TempDataDir dir;
    std::wstring path = dir.File(L"catalog.txt");
    // 8200 characters plus the prefix go past the 8191-unit line limit.
    const std::string longLine = "fav\tC:\\" + std::string(8200, 'a') + "\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool lock;
    };
    const Case cases[] = {
        {"locked", kBom + "fav\tc:\\a.jpg\r\n", true},
        {"line over 8191 units", kBom + "fav\tc:\\a.jpg\r\n" + longLine, false},
        {"invalid utf-8", kBom + "fav\tc:\\\xFF.jpg\r\n", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        Catalog catalog;
        {
            // The inner scope closes the lock handle right after Load, before the saves are tried.
            UniqueHandle lock;
            if (c.lock) {
                // Share mode 0 makes any other open of the file fail while this handle lives.
                lock.reset(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                       nullptr));
                ASSERT_TRUE(lock) << c.name;
            }
            catalog.Load();
        }
        EXPECT_TRUE(catalog.readFailed) << c.name;
        EXPECT_TRUE(catalog.favorites.empty()) << c.name;
        catalog.SetFavorite(L"C:\\b.jpg", true, true);
        EXPECT_FALSE(catalog.AddPathsToAlbum(L"A", {L"C:\\b.jpg"}).saved) << c.name;
        // The failed add is undone, so album A does not exist in memory either.
        EXPECT_EQ(catalog.FindAlbum(L"A"), nullptr) << c.name;
        EXPECT_FALSE(catalog.DeleteAlbum(L"A")) << c.name;
        EXPECT_FALSE(catalog.Save()) << c.name;
        EXPECT_EQ(ReadFileBytes(path), c.bytes) << c.name;
        EXPECT_FALSE(PathExists(path + L".tmp")) << c.name;
    }
}

// RenamePath moves favourite and hidden marks and album members from the old path to the new one,
// matching the old path in any case, and leaves excluded paths and folders untouched. It returns
// true only when something moved. If the new path is already a member, the old entry is simply
// dropped. A second copy of the old path is removed instead of becoming a duplicate. A change of
// case alone counts as no change.
TEST(Catalog, RenamePathMovesMarksAndAlbumMembers) {
    struct Case {
        const char* name;
        Paths members;  // of album "A"; "X" is favourite and hidden
        const wchar_t* from;
        const wchar_t* to;
        bool changed;
        Paths after;
        bool favoriteMoved;
    };
    const Case cases[] = {
        {"marks and member move", {L"C:\\P\\X.jpg", L"C:\\P\\Q.jpg"}, L"c:\\p\\x.JPG", L"D:\\New\\Y.JPG",
         true, {L"D:\\New\\Y.JPG", L"C:\\P\\Q.jpg"}, true},
        {"new path already in album", {L"C:\\P\\X.jpg", L"d:\\new\\y.jpg"}, L"C:\\P\\X.jpg",
         L"D:\\New\\Y.JPG", true, {L"d:\\new\\y.jpg"}, true},
        {"old path twice", {L"C:\\P\\X.jpg", L"C:\\P\\Q.jpg", L"c:\\p\\x.jpg"}, L"C:\\P\\X.jpg",
         L"D:\\New\\Y.JPG", true, {L"D:\\New\\Y.JPG", L"C:\\P\\Q.jpg"}, true},
        {"only a case change", {L"C:\\P\\X.jpg"}, L"C:\\P\\X.jpg", L"c:\\p\\X.JPG", false,
         {L"C:\\P\\X.jpg"}, false},
        {"unmarked photo", {L"C:\\P\\Q.jpg"}, L"C:\\P\\Other.jpg", L"D:\\New\\Y.JPG", false,
         {L"C:\\P\\Q.jpg"}, false},
    };
    for (const Case& c : cases) {
        Catalog catalog;
        catalog.SetFavorite(L"C:\\P\\X.jpg", true, false);
        catalog.SetHidden(L"C:\\P\\X.jpg", true, false);
        catalog.excluded.insert(L"c:\\p\\x.jpg");
        catalog.folders.push_back(L"C:\\P\\X.jpg");
        catalog.GetOrCreateAlbum(L"A").members = c.members;
        EXPECT_EQ(catalog.RenamePath(c.from, c.to), c.changed) << c.name;
        EXPECT_EQ(catalog.FindAlbum(L"A")->members, c.after) << c.name;
        // The lower-case query shows the moved hidden mark is found ignoring case.
        EXPECT_EQ(catalog.IsFavorite(L"D:\\New\\Y.JPG"), c.favoriteMoved) << c.name;
        EXPECT_EQ(catalog.IsHidden(L"d:\\new\\y.jpg"), c.favoriteMoved) << c.name;
        EXPECT_NE(catalog.IsFavorite(L"C:\\P\\X.jpg"), c.favoriteMoved) << c.name;
        EXPECT_EQ(catalog.excluded.count(L"c:\\p\\x.jpg"), 1u) << c.name;
        EXPECT_EQ(catalog.folders, Paths{L"C:\\P\\X.jpg"}) << c.name;
    }
    // An album change alone counts as a change.
    Catalog catalog;
    catalog.GetOrCreateAlbum(L"A").members = {L"C:\\P\\X.jpg"};
    EXPECT_TRUE(catalog.RenamePath(L"C:\\P\\X.jpg", L"C:\\P\\W.jpg"));
}

// Shows which album operations write the file and what they report.
TEST(Catalog, AlbumOperationsSaveAsTheySay) {
    TempDataDir dir;
    std::wstring path = CatalogPath();
    Catalog c;
    c.Load();

    // A missing album saves nothing, and GetOrCreateAlbum alone does not save either.
    EXPECT_EQ(c.RemovePathsFromAlbum(L"Nope", {L"C:\\a.jpg"}).count, 0);
    EXPECT_FALSE(PathExists(path));  // a missing album saves nothing
    c.GetOrCreateAlbum(L"Nope");
    EXPECT_FALSE(PathExists(path));

    // Paths that repeat within one call, ignoring case, are added once with their first spelling:
    // three paths, two added.
    EXPECT_EQ(c.AddPathsToAlbum(L"Trip", {L"C:\\A.jpg", L"c:\\a.JPG", L"C:\\B.jpg"}).count, 2);
    EXPECT_EQ(c.FindAlbum(L"Trip")->members, (Paths{L"C:\\A.jpg", L"C:\\B.jpg"}));
    // Deleting the file lets the next call show whether it saved.
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_EQ(c.AddPathsToAlbum(L"Trip", {L"c:\\b.JPG"}).count, 0);
    EXPECT_TRUE(PathExists(path));  // saved although nothing was added

    // A missing source album also reports NameTaken, and renaming to the album's own name counts
    // as Renamed.
    EXPECT_EQ(c.RenameAlbum(L"Missing", L"X"), Catalog::RenameResult::NameTaken);
    EXPECT_EQ(c.RenameAlbum(L"Trip", L"Nope"), Catalog::RenameResult::NameTaken);
    EXPECT_EQ(c.RenameAlbum(L"Trip", L"Trip"), Catalog::RenameResult::Renamed);
    EXPECT_EQ(c.RenameAlbum(L"Trip", L"Holiday"), Catalog::RenameResult::Renamed);
    // Removal matches members ignoring case, and a path that is not a member is not counted.
    const Catalog::AlbumChange removed = c.RemovePathsFromAlbum(L"Holiday", {L"c:\\A.JPG", L"C:\\none.jpg"});
    EXPECT_EQ(removed.count, 1);
    EXPECT_TRUE(removed.saved);

    // A second album named Nope is pushed next to the empty one made earlier; the final bytes show
    // DeleteAlbum removed both.
    c.albums.push_back({L"Nope", {L"C:\\dup.jpg"}});
    EXPECT_TRUE(c.DeleteAlbum(L"Nope"));
    EXPECT_EQ(ReadFileBytes(path), kBom + "album\tHoliday\r\nin\tHoliday\tC:\\B.jpg\r\n");
}

// The temporary file's name taken by a folder: catalog.txt cannot be replaced,
// so each album change reports it and leaves memory as the file holds it.
TEST(Catalog, AnAlbumChangeThatCannotBeSavedIsUndone) {
    TempDataDir dir;
    const std::wstring path = CatalogPath();
    Catalog c;
    c.Load();
    ASSERT_TRUE(c.AddPathsToAlbum(L"Trip", {L"C:\\A.jpg", L"C:\\B.jpg"}).saved);
    ASSERT_TRUE(c.AddPathsToAlbum(L"Home", {L"C:\\H.jpg"}).saved);
    const std::string saved = ReadFileBytes(path);
    // The content snapshot that every failed change must restore in memory.
    const CatalogContent before = c;
    // A folder on the temporary file's name makes each save fail.
    ASSERT_TRUE(CreateDirectoryW((path + L".tmp").c_str(), nullptr));

    struct Case {
        const char* name;
        std::function<bool()> change;  // true when it says it saved
    } cases[] = {
        {"add", [&] { return c.AddPathsToAlbum(L"Trip", {L"C:\\C.jpg"}).saved; }},
        {"add to a new album", [&] { return c.AddPathsToAlbum(L"New", {L"C:\\C.jpg"}).saved; }},
        {"remove", [&] { return c.RemovePathsFromAlbum(L"Trip", {L"C:\\a.jpg"}).saved; }},
        {"rename", [&] { return c.RenameAlbum(L"Trip", L"Holiday") != Catalog::RenameResult::NotSaved; }},
        {"delete", [&] { return c.DeleteAlbum(L"Home"); }},
        {"favourite", [&] {
             // Snapshot, change, then SaveOrUndo, which reports false here and restores the
             // snapshot.
             const CatalogContent kept = c;
             c.SetFavorite(L"C:\\A.jpg", true, false);
             return c.SaveOrUndo(kept);
         }},
    };
    for (const Case& k : cases) {
        EXPECT_FALSE(k.change()) << k.name;
        // Memory is compared through its written lines, so the order of albums and members counts
        // too.
        EXPECT_EQ(CatalogLines(c), CatalogLines(before)) << k.name;
        EXPECT_EQ(ReadFileBytes(path), saved) << k.name;
    }
}

// IsMarked ignores case and is true for favourites, hidden paths and album members.
// CollectMarkedPaths adds their lower-cased forms to the set it is given and keeps what was
// already there.
TEST(Catalog, MarkedPathsAreLowerCased) {
    Catalog c;
    c.SetFavorite(L"C:\\F.jpg", true, false);
    c.SetHidden(L"C:\\H.jpg", true, false);
    c.GetOrCreateAlbum(L"A").members = {L"C:\\Member.JPG"};
    EXPECT_TRUE(c.IsMarked(L"c:\\member.jpg"));
    EXPECT_TRUE(c.IsMarked(L"C:\\H.JPG"));
    EXPECT_FALSE(c.IsMarked(L"C:\\Other.jpg"));

    std::set<std::wstring> paths = {L"kept"};
    c.CollectMarkedPaths(paths);
    EXPECT_EQ(paths, (std::set<std::wstring>{L"kept", L"c:\\f.jpg", L"c:\\h.jpg", L"c:\\member.jpg"}));
}

}  // namespace
