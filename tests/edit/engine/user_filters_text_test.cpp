/*
 * Covers the text-level parts of the filter store, with no files involved. FiltersFromLines and
 * FiltersFromBytes parse lines of the form "id TAB kind TAB name TAB recipe" into a FilterList.
 * FiltersFileBytes writes a list back, but only if it is not damaged. DrawFilterId picks ids the
 * list does not hold yet, and LutCopyStem turns a source path into a file name a recipe can carry.
 */
#include "edit/engine/user_filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/engine/recipe_text.h"

namespace {

const std::string kBom = "\xEF\xBB\xBF";

TEST(UserFiltersText, LinesLoadAndWriteBackWithoutGeometryOrMasks) {
    // Geometry is stripped on reading, and an unknown kind X is read as a plain filter.
    const FilterList list = FiltersFromLines({
        L"7-1\tF\t暖色\texp=0.5;rot=1;crop=0.1,0.1,0.5,0.5;straight=5",
        L"7-2\tL\tFilm\tlut=film.cube;lutamt=0.75",
        L"7-3\tX\tOther kind\tsat=0.5",
    });
    EXPECT_FALSE(list.damaged);
    ASSERT_EQ(list.filters.size(), 3u);
    EXPECT_EQ(list.filters[0].id, L"7-1");
    EXPECT_EQ(list.filters[0].name, L"暖色");
    EXPECT_FALSE(list.filters[0].isLut);
    EXPECT_EQ(RecipeToString(list.filters[0].recipe), L"exp=0.5");
    EXPECT_TRUE(list.filters[1].isLut);
    EXPECT_EQ(list.filters[1].recipe.lut, L"film.cube");
    EXPECT_FALSE(list.filters[2].isLut);
    // On writing, the BOM comes first, each line ends in CRLF, and X is written back as F.
    EXPECT_EQ(FiltersFileBytes(list), kBom + "7-1\tF\t\xE6\x9A\x96\xE8\x89\xB2\texp=0.5\r\n"
                                             "7-2\tL\tFilm\tlut=film.cube;lutamt=0.75\r\n"
                                             "7-3\tF\tOther kind\tsat=0.5\r\n");
}

TEST(UserFiltersText, ADamagedLineIsLeftOutAndTheListIsNeverWritten) {
    const struct Case {
        const char* name;
        std::wstring line;
    } cases[] = {
        {"two TABs", L"7-9\tF\tname"},
        {"empty line", L""},
        {"empty id", L"\tF\tname\texp=1"},
        {"empty name", L"7-9\tF\t\texp=1"},
        {"blank name", L"7-9\tF\t   \texp=1"},
        {"long name", L"7-9\tF\t" + std::wstring(201, L'n') + L"\texp=1"},
        {"L without a LUT", L"7-9\tL\tname\texp=1"},
        {"L with an invalid LUT name", L"7-9\tL\tname\tlut=../evil.cube"},
        {"id met before", L"7-1\tF\tagain\texp=1"},
    };
    for (const Case& c : cases) {
        // Each bad line sits between two good ones, to show that only it is lost.
        const FilterList list = FiltersFromLines({L"7-1\tF\tgood\texp=1", c.line, L"7-2\tF\tafter\tsat=1"});
        EXPECT_TRUE(list.damaged) << c.name;
        ASSERT_EQ(list.filters.size(), 2u) << c.name;
        EXPECT_EQ(list.filters[0].name, L"good") << c.name;
        EXPECT_EQ(list.filters[1].name, L"after") << c.name;
        // FiltersFileBytes returns an empty optional for a damaged list.
        EXPECT_FALSE(FiltersFileBytes(list).has_value()) << c.name;
    }
    // A TAB after the third belongs to the recipe text.
    EXPECT_FALSE(FiltersFromLines({L"7-1\tF\tname\texp=1\tsat=1"}).damaged);
    // Empty input is an empty list, not damage. A stray CR before CRLF, and a final line ending in
    // a bare CR, are also read without damage.
    EXPECT_FALSE(FiltersFromBytes("").damaged);
    EXPECT_FALSE(FiltersFromBytes("7-1\tF\tgood\texp=1\r\r\n7-2\tF\tok\texp=1\r").damaged);
}

// A line the reader cannot take costs only itself: the other filters are
// listed, and the file that still holds the line is never written.
TEST(UserFiltersText, AnUnreadableLineHidesOnlyItself) {
    const struct Case {
        const char* name;
        std::string line;
    } cases[] = {
        {"invalid UTF-8", "7-5\tF\tname\texp=\xFF"},
        {"over-long", "7-5\tF\tname\texp=1;" + std::string(kMaxFiltersLineUnits, 'x')},
        {"a CR inside", "7-5\tF\tna\rme\texp=1"},
    };
    for (const Case& c : cases) {
        const FilterList list = FiltersFromBytes(kBom + "7-1\tF\tgood\texp=1\r\n" + c.line + "\r\n7-2\tF\tafter\tsat=1\r\n");
        EXPECT_TRUE(list.damaged) << c.name;
        ASSERT_EQ(list.filters.size(), 2u) << c.name;
        EXPECT_EQ(list.filters[0].name, L"good") << c.name;
        EXPECT_EQ(list.filters[1].name, L"after") << c.name;
        EXPECT_FALSE(FiltersFileBytes(list).has_value()) << c.name;
    }
}

// After a restart of the system the tick count starts over: an id the file
// already holds is drawn again rather than damaging the file.
TEST(UserFiltersText, IdsAreDrawnAgainWhileTheListHoldsThem) {
    std::vector<UserFilter> filters(2);
    filters[0].id = L"5000-1";
    filters[1].id = L"5000-2";
    // The counter advances on every draw. From 0 it tries 5000-1 and 5000-2, finds both taken and
    // returns 5000-3, leaving the counter at 3. The next draw uses 4 even with a new tick.
    uint64_t counter = 0;
    EXPECT_EQ(DrawFilterId(5000, counter, filters), L"5000-3");
    EXPECT_EQ(counter, 3u);
    EXPECT_EQ(DrawFilterId(5001, counter, filters), L"5001-4");
    counter = 0;
    // The largest uint64 tick is written in full.
    EXPECT_EQ(DrawFilterId(18446744073709551615ull, counter, {}), L"18446744073709551615-1");
}

// The extension is dropped case-insensitively, and a name with several dots loses only the last
// part. Path separators of either kind end the folder part. Each character in ; = < > " | ? * or
// TAB becomes an underscore, and a stem that is empty or holds only spaces becomes LUT. A stem is
// cut to 160 units. When the part before the first dot is a device name, even one with a trailing
// space, an underscore is added after it. A surrogate pair that would end at unit 161 is dropped
// whole, so the result is 159 units long.
TEST(UserFiltersText, CopyStemsAreFileNamesARecipeMayCarry) {
    const struct Case {
        std::wstring source;
        std::wstring stem;
    } cases[] = {
        {L"C:\\looks\\Film Look.cube", L"Film Look"},
        {L"C:/looks/a.b.CUBE", L"a.b"},
        {L"noext", L"noext"},
        {L"C:\\looks\\x;exp=1<>\"|?*.cube", L"x_exp_1______"},
        {L"C:\\looks\\tab\there.cube", L"tab_here"},
        {L"C:\\looks\\.cube", L"LUT"},
        {L"C:\\looks\\   .cube", L"LUT"},
        {L"C:\\looks\\\u3000.cube", L"LUT"},
        {L"C:\\looks\\" + std::wstring(170, L'x') + L".cube", std::wstring(160, L'x')},
        // Device names: Windows would open the device, not a file in the folder.
        {L"C:\\looks\\CON.cube", L"CON_"},
        {L"C:\\looks\\nul.cube", L"nul_"},
        {L"C:\\looks\\COM1.cube", L"COM1_"},
        {L"C:\\looks\\aux.warm.cube", L"aux_.warm"},
        {L"C:\\looks\\prn .cube", L"prn_ "},
        {L"C:\\looks\\console.cube", L"console"},
        // A pair of surrogates is never cut in half; a half alone is replaced.
        {L"C:\\looks\\" + std::wstring(159, L'x') + L"\U0001F600.cube", std::wstring(159, L'x')},
        {L"C:\\looks\\a\xD800" L"b.cube", L"a_b"},
        {L"C:\\looks\\\U0001F600.cube", L"\U0001F600"},
    };
    // The source length is streamed, since the wide path itself may not print.
    for (const Case& c : cases) EXPECT_EQ(LutCopyStem(c.source), c.stem) << c.source.size();
}

}  // namespace
