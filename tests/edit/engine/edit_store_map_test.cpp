#include "edit/engine/edit_store_map.h"

#include <gtest/gtest.h>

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

TEST(EditStoreMap, LoadingDropsDamagedLinesAndKeepsTheLaterOfTwoCases) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"later line of the same key wins",
         kBom + "C:\\P\\A.jpg\texp=0.5\r\nc:\\p\\a.JPG\texp=-1\r\n", {"c:\\p\\a.jpg exp=-1"}},
        {"no BOM, bare LF", "c:\\p\\a.jpg\tsat=0.2\n", {"c:\\p\\a.jpg sat=0.2"}},
        {"damaged lines",
         kBom + "c:\\p\\no-tab exp=0.5\r\n\texp=0.5\r\nc:\\p\\empty.jpg\t\r\nc:\\p\\identity.jpg\texp=0.0001\r\n"
                "c:\\p\\junk.jpg\tnonsense;=;;\r\n\r\nc:\\p\\ok.jpg\texp=0.5\r\n",
         {"c:\\p\\ok.jpg exp=0.5"}},
        {"a TAB inside the recipe text is the recipe's", "c:\\p\\a.jpg\texp=0.5\tsat=0.2\r\n",
         {"c:\\p\\a.jpg exp=0.5"}},
        {"control characters are no path", "c:\\p\x01\\a.jpg\texp=0.5\r\nc:\\p\\b.jpg\texp=0.5\r\n",
         {"c:\\p\\b.jpg exp=0.5"}},
        {"empty file", "", {}},
        {"BOM only", kBom, {}},
    };
    for (const Case& c : cases) {
        const EditsLoad load = EditsFromBytes(c.bytes);
        EXPECT_EQ(Entries(load.map), c.entries) << c.name;
        EXPECT_EQ(load.droppedLines, 0u) << c.name << ": such lines disappear at the next write";
    }
}

// A line the reader cannot take costs only itself: it is counted (the store
// then keeps the file as it was before writing) and every other line is used.
TEST(EditStoreMap, AnOverLongOrInvalidLineIsDroppedAndCountedAndTheRestLoads) {
    // A long path and a recipe with many masks: exactly the limit still loads.
    const std::string key = "c:\\" + std::string(1000, 'p') + "\\a.jpg";
    const std::string recipe = "exp=0.5";
    const std::string fits = key + "\t" + recipe + ";" + std::string(kMaxEditsLineUnits - key.size() - recipe.size() - 2, 'x');
    ASSERT_EQ(fits.size(), kMaxEditsLineUnits);
    const struct Case {
        const char* name;
        std::string line;
        size_t dropped;
    } cases[] = {
        {"exactly the limit", fits, 0},
        // Never written by the program; reading it in pieces would store a cut recipe.
        {"one unit over the limit", fits + "y", 1},
        {"invalid UTF-8", "c:\\x.jpg\texp=\xFF", 1},
        {"a CR inside", "c:\\x.jpg\texp=1\rsat=1", 1},
    };
    for (const Case& c : cases) {
        const EditsLoad load = EditsFromBytes(kBom + "c:\\b.jpg\texp=1\r\n" + c.line + "\r\nc:\\c.jpg\tsat=0.5\r\n");
        EXPECT_EQ(load.droppedLines, c.dropped) << c.name;
        std::vector<std::string> expected{"c:\\b.jpg exp=1", "c:\\c.jpg sat=0.5"};
        if (c.dropped == 0) expected.push_back(key + " exp=0.5");
        EXPECT_EQ(Entries(load.map), expected) << c.name;
        // What is left is a store that writes and reads back whole.
        const std::optional<std::string> written = EditsFileBytes(load.map);
        ASSERT_TRUE(written) << c.name;
        EXPECT_EQ(EditsFromBytes(*written).droppedLines, 0u) << c.name;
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
