/*
 * Checks the text-line form of a catalog: CatalogFromLines parses tab-separated key and value
 * lines into a CatalogContent, and CatalogLines writes that content back in a fixed key order.
 * Unknown keys, keys in the wrong case and lines without a value are skipped. Favourite, hidden
 * and excluded paths come back lower-cased, while folders and album members keep their case.
 * Writing the parsed result a second time reproduces the same lines.
 */
#include "photo/catalog_lines.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::wstring>;

TEST(CatalogLines, ReadsKnownKeysAndWritesThemInTheirOrder) {
    const Lines read = {
        L"fav\tD:\\Photos\\B.JPG",
        L"in\tTrip\tD:\\Photos\\Beach.JPG",  // an album first seen through a member
        L"FAV\tD:\\Photos\\Ignored.jpg",     // keys are case-sensitive
        L"fav",                              // no value
        L"in\tTrip",                         // member line without a member
        L"colour\tred",                      // unknown key
        L"hide\tD:\\Photos\\Z.jpg",
        L"folder\tD:\\Photos",
        L"exclude\tD:\\Photos\\Private",
        L"fav\tD:\\Photos\\A.JPG\textra",    // extra fields are ignored
        L"importroot\tE:\\Import",
        L"album\tTrip",
        L"album\t\x65C5\x884C",
        L"importroot\tE:\\Import2",          // the last one wins
    };
    const CatalogContent content = CatalogFromLines(read);
    EXPECT_TRUE(content.setupDone);  // from the folders alone
    // Only the two lower-case "fav" lines with a value count, and the extra field after A.JPG is
    // dropped; the set orders a before b.
    EXPECT_EQ(content.favorites, (std::set<std::wstring>{L"d:\\photos\\a.jpg", L"d:\\photos\\b.jpg"}));
    // Trip is first created by its "in" line, so the later "album\tTrip" line finds it and adds no
    // second album.
    ASSERT_EQ(content.albums.size(), 2u);
    EXPECT_EQ(content.albums[0].members, Lines{L"D:\\Photos\\Beach.JPG"});  // case kept

    // Write order: a setup line, the last importroot, folders, excluded paths, favourites, hidden
    // paths, then each album in first-seen order followed by its members.
    const Lines written = {
        L"setup\tdone",
        L"importroot\tE:\\Import2",
        L"folder\tD:\\Photos",
        L"exclude\td:\\photos\\private",
        L"fav\td:\\photos\\a.jpg",
        L"fav\td:\\photos\\b.jpg",
        L"hide\td:\\photos\\z.jpg",
        L"album\tTrip",
        L"in\tTrip\tD:\\Photos\\Beach.JPG",
        L"album\t\x65C5\x884C",
    };
    EXPECT_EQ(CatalogLines(content), written);
    // Parsing the written lines and writing them again gives the same lines, and empty input
    // writes nothing, not even the setup line.
    EXPECT_EQ(CatalogLines(CatalogFromLines(written)), written);
    EXPECT_EQ(CatalogLines(CatalogFromLines({})), Lines{});
}

// GetOrCreateAlbum hands back the existing album rather than adding one, and FindAlbum matches
// only the exact case.
TEST(CatalogLines, AlbumsAreFoundByTheirExactName) {
    CatalogContent content;
    content.GetOrCreateAlbum(L"Trip").members.push_back(L"C:\\a.jpg");
    EXPECT_EQ(&content.GetOrCreateAlbum(L"Trip"), content.FindAlbum(L"Trip"));
    EXPECT_EQ(content.FindAlbum(L"trip"), nullptr);
    EXPECT_EQ(content.albums.size(), 1u);
}

}  // namespace
