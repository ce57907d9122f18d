#include "edit/engine/edit_store_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "edit/engine/filter_rules.h"
#include "edit/engine/recipe_text.h"

namespace {

const std::string kBom = "\xEF\xBB\xBF";

// Each entry as "<key> <recipe text>", in key order.
std::vector<std::string> Entries(const EditMap& map) {
    std::vector<std::string> out;
    for (const auto& [key, recipe] : map) out.push_back(Utf8FromWide(key) + " " + Utf8FromWide(RecipeToString(recipe)));
    return out;
}

EditMap MapOf(const std::vector<std::pair<std::wstring, std::wstring>>& entries) {
    EditMap map;
    for (const auto& [key, text] : entries) map.emplace(key, ParseRecipe(text));
    return map;
}

TEST(EditStoreMap, WritesOneLowerCasedLinePerPhotoInKeyOrder) {
    EditMap map;
    StoreRecipe(map, L"C:\\Photos\\A.jpg", ParseRecipe(L"exp=0.5;sat=0.2"));
    // Only A-Z are lowered: the capital U-umlaut stays as it is.
    StoreRecipe(map, L"C:\\\u00dcber\\B.JPG", ParseRecipe(L"con=0.3"));
    StoreRecipe(map, L"C:\\Photos\\_.jpg", ParseRecipe(L"rot=1"));
    EXPECT_EQ(EditsFileBytes(map), kBom +
                                       "c:\\photos\\_.jpg\trot=1\r\n"
                                       "c:\\photos\\a.jpg\texp=0.5;sat=0.2\r\n"
                                       "c:\\\xC3\x9C" "ber\\b.jpg\tcon=0.3\r\n");
    // Storing the default recipe erases the entry.
    StoreRecipe(map, L"c:\\PHOTOS\\a.JPG", Recipe());
    StoreRecipe(map, L"C:\\Photos\\_.jpg", ParseRecipe(L"sat=0.0001"));
    EXPECT_EQ(EditsFileBytes(map), kBom + "c:\\\xC3\x9C" "ber\\b.jpg\tcon=0.3\r\n");
    EXPECT_EQ(EditsFileBytes({}), kBom);
}

TEST(EditStoreMap, LoadingKeepsTheLaterOfTwoCasesAndCountsEveryDamagedLine) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> entries;
        size_t dropped;
    };
    const Case cases[] = {
        {"later line of the same key wins",
         kBom + "C:\\P\\A.jpg\texp=0.5\r\nc:\\p\\a.JPG\texp=-1\r\n", {"c:\\p\\a.jpg exp=-1"}, 0},
        {"no BOM, bare LF", "c:\\p\\a.jpg\tsat=0.2\n", {"c:\\p\\a.jpg sat=0.2"}, 0},
        // No TAB, the TAB first and a recipe with text it cannot read lose
        // text; an empty or identity recipe and a blank line lose nothing.
        {"damaged lines",
         kBom + "c:\\p\\no-tab exp=0.5\r\n\texp=0.5\r\nc:\\p\\empty.jpg\t\r\nc:\\p\\identity.jpg\texp=0.0001\r\n"
                "c:\\p\\junk.jpg\tnonsense;=;;\r\n\r\n \r\nc:\\p\\ok.jpg\texp=0.5\r\n\r\n",
         {"c:\\p\\ok.jpg exp=0.5"}, 3},
        {"a TAB inside the recipe text is the recipe's", "c:\\p\\a.jpg\texp=0.5\tsat=0.2\r\n",
         {"c:\\p\\a.jpg exp=0.5"}, 1},
        {"control characters are no path", "c:\\p\x01\\a.jpg\texp=0.5\r\nc:\\p\\b.jpg\texp=0.5\r\n",
         {"c:\\p\\b.jpg exp=0.5"}, 1},
        {"empty file", "", {}, 0},
        {"BOM only", kBom, {}, 0},
    };
    for (const Case& c : cases) {
        const EditsLoad load = EditsFromBytes(c.bytes);
        EXPECT_EQ(Entries(load.map), c.entries) << c.name;
        EXPECT_EQ(load.droppedLines, c.dropped) << c.name;
    }
}

// A line the reader cannot take whole costs only itself: it is counted (the
// store then keeps the file as it was before writing), what it did read is
// used, and every other line is used.
TEST(EditStoreMap, ALineThatLosesTextIsCountedAndTheRestLoads) {
    // A long path fits on one line: exactly the limit still loads.
    const std::string recipe = "\texp=0.5";
    const std::string key = "c:\\" + std::string(kMaxEditsLineUnits - 3 - 6 - recipe.size(), 'p') + "\\a.jpg";
    const std::string fits = key + recipe;
    ASSERT_EQ(fits.size(), kMaxEditsLineUnits);
    const struct Case {
        const char* name;
        std::string line;
        size_t dropped;
        std::vector<std::string> entries;  // besides b and c
    } cases[] = {
        {"exactly the limit", fits, 0, {key + " exp=0.5"}},
        // Never written by the program; reading it in pieces would store a cut recipe.
        {"one unit over the limit", fits + "y", 1, {}},
        {"invalid UTF-8", "c:\\x.jpg\texp=\xFF", 1, {}},
        {"a CR inside", "c:\\x.jpg\texp=1\rsat=1", 1, {}},
        {"no TAB", "c:\\x.jpg exp=0.5", 1, {}},
        {"the TAB first", "\texp=0.5", 1, {}},
        // A newer version's keys: the line's known items are still used.
        {"a key it does not know", "c:\\x.jpg\texp=0.5;grain=0.8;dehaze=0.3", 1, {"c:\\x.jpg exp=0.5"}},
        {"a value that is no number", "c:\\x.jpg\texp=bright;sat=0.5", 1, {"c:\\x.jpg sat=0.5"}},
        {"a value clamped into its range", "c:\\x.jpg\texp=9", 0, {"c:\\x.jpg exp=2"}},
        {"a recipe at its defaults", "c:\\x.jpg\texp=0;rot=4", 0, {}},
        {"a blank line", " \t ", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditsLoad load = EditsFromBytes(kBom + "c:\\b.jpg\texp=1\r\n" + c.line + "\r\nc:\\c.jpg\tsat=0.5\r\n");
        EXPECT_EQ(load.droppedLines, c.dropped);
        std::vector<std::string> expected{"c:\\b.jpg exp=1", "c:\\c.jpg sat=0.5"};
        expected.insert(expected.end(), c.entries.begin(), c.entries.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Entries(load.map), expected);
        // What is left is a store that writes and reads back whole.
        const std::optional<std::string> written = EditsFileBytes(load.map);
        ASSERT_TRUE(written);
        EXPECT_EQ(EditsFromBytes(*written).droppedLines, 0u);
    }
}

TEST(EditStoreMap, TheDamagedCopyIsNamedByTheLocalTime) {
    EXPECT_EQ(EditsDamagedCopyPath(L"C:\\D\\edits.txt", {2026, 3, 7, 9, 5, 1}),
              L"C:\\D\\edits.txt.damaged-20260307-090501");
}

TEST(EditStoreMap, EntriesThatCannotBeOneLineAreNotWritten) {
    EXPECT_FALSE(EditsFileBytes(MapOf({{L"c:\\a\tb.jpg", L"exp=0.5"}})));
    EXPECT_FALSE(EditsFileBytes(MapOf({{L"c:\\a\r\nb.jpg", L"exp=0.5"}})));
    EXPECT_FALSE(EditsFileBytes(MapOf({{L"", L"exp=0.5"}})));
    EXPECT_FALSE(EditsFileBytes(MapOf({{L"c:\\" + std::wstring(kMaxEditsLineUnits, L'a'), L"exp=0.5"}})));
}

TEST(EditStoreMap, MovesEntriesUnlessTheNewPathHasOneOrOnlyTheCaseDiffers) {
    EditMap map = MapOf({{L"c:\\a.jpg", L"exp=0.5"}, {L"c:\\b.jpg", L"exp=1"}, {L"c:\\c.jpg", L"sat=0.5"}});
    const int moved = MoveEntries(map, {
                                           {L"C:\\A.jpg", L"D:\\New\\A.jpg"},  // moved
                                           {L"c:\\b.jpg", L"c:\\c.jpg"},       // c keeps its own, b stays
                                           {L"c:\\c.jpg", L"C:\\C.JPG"},       // only the case differs
                                           {L"c:\\gone.jpg", L"c:\\x.jpg"},    // nothing stored
                                       });
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(Entries(map), (std::vector<std::string>{"c:\\b.jpg exp=1", "c:\\c.jpg sat=0.5", "d:\\new\\a.jpg exp=0.5"}));
}

TEST(EditStoreMap, APasteCarriesTheLookAndEveryTargetKeepsItsFramingAndMasks) {
    const std::wstring rad = L"mask=rad,0.5,0.5,0.3,0.2,30,0.5,0,0.2,0,0,0,0,0,0,0";
    const std::wstring lin = L"mask=lin,0,0,1,1,0,0,1,0,0,0,0,0.4,0,0,0";
    const Recipe copied =
        MakeFilterRecipe(ParseRecipe(L"exp=0.5;crop=0.1,0.1,0.5,0.5;" + rad + L";" + lin));
    const EditMap map = MapOf({
        {L"c:\\framed.jpg", L"sat=0.3;crop=0.2,0.2,0.6,0.6;" + lin},
        {L"c:\\plain.jpg", L"con=0.4"},
    });
    PastePlan plan = PlanPaste(map, {L"C:\\Framed.jpg", L"c:\\new.jpg", L"c:\\FRAMED.JPG", L""}, copied);
    EXPECT_EQ(Entries(plan.newMap), (std::vector<std::string>{
                                        "c:\\framed.jpg exp=0.5;crop=0.2,0.2,0.6,0.6;" + Utf8FromWide(lin),
                                        "c:\\new.jpg exp=0.5",
                                        "c:\\plain.jpg con=0.4",
                                    }));
    ASSERT_EQ(plan.snapshot.size(), 2u) << "a photo listed twice is pasted once; an empty path is none";
    ASSERT_TRUE(plan.snapshot.at(L"c:\\framed.jpg"));
    EXPECT_EQ(RecipeToString(*plan.snapshot.at(L"c:\\framed.jpg")), L"sat=0.3;crop=0.2,0.2,0.6,0.6;" + lin);
    EXPECT_FALSE(plan.snapshot.at(L"c:\\new.jpg"));
    // The undo puts back exactly what was there, whatever the photos hold by then.
    EditMap later = plan.newMap;
    StoreRecipe(later, L"c:\\new.jpg", ParseRecipe(L"exp=-1"));
    EXPECT_EQ(Entries(PlanUndo(later, plan.snapshot)), Entries(map));
}

TEST(EditStoreMap, PastingAnUneditedLookRemovesAnUnframedPhotosEntry) {
    const EditMap map = MapOf({{L"c:\\look.jpg", L"exp=0.5;sat=0.2"}, {L"c:\\framed.jpg", L"exp=0.5;rot=1"}});
    PastePlan plan = PlanPaste(map, {L"c:\\look.jpg", L"c:\\framed.jpg"}, MakeFilterRecipe(Recipe()));
    EXPECT_EQ(Entries(plan.newMap), std::vector<std::string>{"c:\\framed.jpg rot=1"});
    EXPECT_EQ(plan.snapshot.size(), 2u);
}

TEST(EditStoreMap, ACopiedLutOrBuiltInPresetTravelsWithThePaste) {
    for (const std::wstring look : {L"lut=film.cube;lutamt=0.6", L"filter=noir"}) {
        PastePlan plan = PlanPaste(MapOf({{L"c:\\a.jpg", L"rot=2"}}), {L"c:\\a.jpg"}, MakeFilterRecipe(ParseRecipe(look)));
        EXPECT_EQ(Entries(plan.newMap), std::vector<std::string>{"c:\\a.jpg " + Utf8FromWide(look) + ";rot=2"});
    }
}

}  // namespace
