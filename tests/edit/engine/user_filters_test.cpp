/*
 * Covers the user filter store as the program uses it: save, rename, delete and LUT import, all
 * persisted to filters.txt in a temporary data folder. Each test starts and ends with
 * ResetUserFilters, so the process-wide list starts out empty, and Reloaded stands for a restart
 * by dropping that list and reading the file again. Hold keeps a file open, which makes the final
 * replacing move fail. The tests then check that a failed change leaves the in-memory list, the
 * file and any LUT copies as they were. A damaged file is listed but never written.
 */
#include "edit/engine/user_filters.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/ui_language.h"
#include "base/file_exists.h"
#include "base/scoped_win.h"
#include "edit/engine/cube_lut.h"
#include "edit/engine/filter_rules.h"
#include "edit/engine/recipe_text.h"
#include "support/scoped_ui_language.h"
#include "support/temp_data_dir.h"

namespace {

// The filters file must start with these three bytes, the UTF-8 byte order mark.
const std::string kBom = "\xEF\xBB\xBF";

// A minimal 2x2x2 3D cube. A TITLE line is written only for a non-empty title, so "a\tb" produces
// a title that holds a TAB.
std::string CubeText(const std::string& title) {
    std::string text = title.empty() ? "" : "TITLE \"" + title + "\"\n";
    text += "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
    return text;
}

class UserFiltersTest : public ::testing::Test {
protected:
    // Resetting in both the constructor and the destructor keeps the shared list from leaking
    // between tests.
    UserFiltersTest() { ResetUserFilters(); }
    ~UserFiltersTest() override { ResetUserFilters(); }

    std::wstring FiltersFile() const { return dir_.File(L"filters.txt"); }
    // Imported LUTs are copied into the luts subfolder under the stem the recipe names.
    std::wstring LutCopy(const std::wstring& name) const { return dir_.File(L"luts\\" + name); }
    // What a restart of the program sees.
    std::vector<UserFilter> Reloaded() {
        ResetUserFilters();
        return LoadUserFilters();
    }
    // Sources go into their own subfolder, so a source and its copy in luts never share a path.
    // CreateDirectoryW failing because the folder already exists is harmless here.
    std::wstring Source(const std::wstring& name, const std::string& bytes) {
        CreateDirectoryW(dir_.File(L"sources").c_str(), nullptr);
        const std::wstring path = dir_.File(L"sources\\" + name);
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    TempDataDir dir_;
    // Simplified is set so that the error texts compared below are the ones produced.
    ScopedUiLanguage language_{kUiSimplified};
};

// Opened without delete sharing, the file cannot be replaced by the final move.
UniqueHandle Hold(const std::wstring& path) {
    // No FILE_SHARE_DELETE is passed, so the handle blocks the move until the UniqueHandle leaves
    // scope.
    return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST_F(UserFiltersTest, ASavedFilterKeepsItsLookAndSurvivesARestart) {
    EXPECT_TRUE(LoadUserFilters().empty());
    EXPECT_FALSE(UserFiltersDamaged());
    // This recipe carries rotation, flip, crop, straighten, aspect, a curve and a LUT, and a mask
    // is added below, so the test can show that only the geometry and the masks are dropped.
    Recipe recipe = ParseRecipe(L"exp=0.5;sat=-0.3;rot=1;flip=1;crop=0.1,0.1,0.5,0.5;straight=4;aspect=2;"
                                L"curve_rgb=0,0;0.5,0.6;1,1;lut=film.cube;lutamt=0.5");
    recipe.masks.resize(1);
    recipe.masks[0].kind = 1;
    ASSERT_TRUE(SaveRecipeAsFilter(L"暖色", recipe));
    // Leading and trailing spaces are kept in the name as given, not trimmed.
    ASSERT_TRUE(SaveRecipeAsFilter(L" second ", ParseRecipe(L"vib=0.2")));

    const std::vector<UserFilter> filters = Reloaded();
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].name, L"暖色");
    EXPECT_FALSE(filters[0].isLut);
    EXPECT_FALSE(filters[0].recipe.HasGeometry());
    EXPECT_TRUE(filters[0].recipe.masks.empty());
    EXPECT_EQ(filters[0].recipe.aspect, 0);
    // Comparing the text forms covers every field RecipeToString writes, and the saved recipe must
    // equal what MakeFilterRecipe makes of the original.
    EXPECT_EQ(RecipeToString(filters[0].recipe), RecipeToString(MakeFilterRecipe(recipe)));
    EXPECT_EQ(filters[1].name, L" second ");
    // Ids "<tick>-<n>", the second one numbered after the first.
    const std::wstring& id = filters[0].id;
    const size_t dash = id.find(L'-');
    ASSERT_NE(dash, std::wstring::npos);
    // The first non-digit must be the dash, so everything before it is the tick.
    EXPECT_EQ(id.find_first_not_of(L"0123456789"), dash);
    EXPECT_NE(filters[0].id, filters[1].id);

    const std::string bytes = ReadFileBytes(FiltersFile());
    EXPECT_EQ(bytes.substr(0, 3), kBom);
    // A saved line holds the F kind, the name and the recipe text, separated by TABs, and each
    // line ends in CRLF.
    EXPECT_NE(bytes.find("\tF\t" "\xE6\x9A\x96\xE8\x89\xB2" "\texp=0.5;"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    // Invalid names change nothing.
    for (const std::wstring& name : {std::wstring(), std::wstring(L"  "), std::wstring(201, L'x'),
                                     std::wstring(L"a\tb")}) {
        EXPECT_FALSE(SaveRecipeAsFilter(name, recipe));
    }
    EXPECT_EQ(LoadUserFilters().size(), 2u);
    // The bytes are unchanged, so a rejected name does not rewrite the file.
    EXPECT_EQ(ReadFileBytes(FiltersFile()), bytes);
}

TEST_F(UserFiltersTest, RenamingPersistsAndAnInvalidNameKeepsTheOld) {
    ASSERT_TRUE(SaveRecipeAsFilter(L"old", ParseRecipe(L"exp=1")));
    const UserFilter filter = LoadUserFilters()[0];
    // A newline is also refused, along with the same names Save rejects.
    for (const std::wstring& name : {std::wstring(), std::wstring(L"   "), std::wstring(201, L'x'),
                                     std::wstring(L"a\tb"), std::wstring(L"a\nb")}) {
        EXPECT_FALSE(RenameUserFilter(filter, name));
    }
    // An unknown id fails, and the name stays the same after a restart.
    EXPECT_FALSE(RenameUserFilter(L"no such id", L"new"));
    EXPECT_EQ(Reloaded()[0].name, L"old");
    EXPECT_TRUE(RenameUserFilter(filter, L"new"));
    EXPECT_EQ(Reloaded()[0].name, L"new");
    // Rename accepts either the filter itself or just its id.
    EXPECT_TRUE(RenameUserFilter(filter.id, L"newer"));
    EXPECT_EQ(Reloaded()[0].name, L"newer");
}

TEST_F(UserFiltersTest, ImportingOneCubeTwiceMakesTwoCopiesNamedAfterItsTitle) {
    const std::string cube = CubeText("Film Look");
    const std::wstring source = Source(L"film.cube", cube);
    std::wstring error = L"stale";
    // On success the error text is cleared; "stale" checks that it was not just left alone.
    ASSERT_TRUE(ImportLutAsFilter(source, error));
    EXPECT_TRUE(error.empty());
    // The second import of the same source gets its own copy, "film 2.cube", rather than reusing
    // the first.
    ASSERT_TRUE(ImportLutAsFilter(source, error));
    const std::vector<UserFilter> filters = Reloaded();
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_TRUE(filters[0].isLut);
    EXPECT_EQ(filters[0].name, L"Film Look");
    EXPECT_EQ(filters[0].recipe.lut, L"film.cube");
    // An imported filter holds only the LUT at full strength.
    EXPECT_EQ(filters[0].recipe.lutamt, 1.0f);
    EXPECT_EQ(filters[1].recipe.lut, L"film 2.cube");
    EXPECT_EQ(ReadFileBytes(LutCopy(L"film.cube")), cube);
    EXPECT_EQ(ReadFileBytes(LutCopy(L"film 2.cube")), cube);
    EXPECT_EQ(ReadFileBytes(source), cube);
    // The cache can load the new copy by the name the recipe carries.
    ASSERT_NE(LoadCubeLutCached(L"film 2.cube").lut, nullptr);

    // Without a title that can be a name, the copy's stem names the filter.
    ASSERT_TRUE(ImportLutAsFilter(Source(L"plain.cube", CubeText("")), error));
    // A title holding a TAB cannot be a name, so the copy's stem is used just as for a missing
    // title.
    ASSERT_TRUE(ImportLutAsFilter(Source(L"tab.cube", CubeText("a\tb")), error));
    const std::vector<UserFilter> more = LoadUserFilters();
    ASSERT_EQ(more.size(), 4u);
    EXPECT_EQ(more[2].name, L"plain");
    EXPECT_EQ(more[3].name, L"tab");
}

TEST_F(UserFiltersTest, AnImportThatCannotBeUsedSaysWhy) {
    std::wstring error;
    const struct Case {
        const wchar_t* name;
        std::string bytes;
        const wchar_t* error;
    } cases[] = {
        {L"bad.cube", "TITLE \"open\n" + CubeText(""), L"LUT 文件格式无效"},
        {L"1d.cube", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n", L"不支持 1D LUT，请选择 3D .cube 文件"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ImportLutAsFilter(Source(c.name, c.bytes), error));
        EXPECT_EQ(error, c.error);
    }
    // A file that does not exist reports the same text as malformed cube text.
    EXPECT_FALSE(ImportLutAsFilter(dir_.File(L"missing.cube"), error));
    EXPECT_EQ(error, L"LUT 文件格式无效");
    EXPECT_TRUE(LoadUserFilters().empty());
    // Failed imports do not create the filters file.
    EXPECT_FALSE(PathExists(FiltersFile()));

    // A list that cannot be saved: no filter and no copy are left behind.
    ASSERT_TRUE(WriteFileBytes(FiltersFile(), kBom + "1-1\tF\tgood\texp=1\r\n"));
    ResetUserFilters();
    ASSERT_EQ(LoadUserFilters().size(), 1u);
    {
        UniqueHandle held = Hold(FiltersFile());
        ASSERT_TRUE(held);
        // The LUT copy is made before the list is saved, so a failed save must also remove the
        // copy.
        EXPECT_FALSE(ImportLutAsFilter(Source(L"good.cube", CubeText("")), error));
    }
    EXPECT_EQ(error, L"无法保存滤镜");
    EXPECT_EQ(LoadUserFilters().size(), 1u);
    EXPECT_FALSE(PathExists(LutCopy(L"good.cube")));
}

// Deleting an imported filter deletes its copy in luts, not the source, and drops it from the LUT
// cache.
TEST_F(UserFiltersTest, DeletingALutFilterRemovesItsCopyAndLeavesTheSource) {
    const std::string cube = CubeText("Look");
    const std::wstring source = Source(L"look.cube", cube);
    std::wstring error;
    ASSERT_TRUE(ImportLutAsFilter(source, error));
    ASSERT_TRUE(SaveRecipeAsFilter(L"uses it", ParseRecipe(L"exp=1;lut=look.cube")));
    const std::vector<UserFilter> filters = LoadUserFilters();
    ASSERT_TRUE(PathExists(LutCopy(L"look.cube")));
    EXPECT_TRUE(DeleteUserFilter(filters[0]));
    EXPECT_FALSE(PathExists(LutCopy(L"look.cube")));
    EXPECT_EQ(ReadFileBytes(source), cube);
    EXPECT_EQ(LoadCubeLutCached(L"look.cube").lut, nullptr);
    // The filter naming it stays as it was and renders without the LUT.
    const std::vector<UserFilter> left = Reloaded();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].recipe.lut, L"look.cube");
    // The filter is gone now, so deleting by its old id fails.
    EXPECT_FALSE(DeleteUserFilter(filters[0].id));
    EXPECT_TRUE(DeleteUserFilter(left[0].id));
    EXPECT_TRUE(Reloaded().empty());

    // A copy already gone does not keep the filter; a copy that cannot be
    // deleted does, in memory and in the file.
    ASSERT_TRUE(ImportLutAsFilter(source, error));
    ASSERT_TRUE(ImportLutAsFilter(source, error));
    const std::vector<UserFilter> two = LoadUserFilters();
    // The copy is removed beforehand; Delete still succeeds because the copy is already gone.
    ASSERT_TRUE(DeleteFileW(LutCopy(L"look.cube").c_str()));
    EXPECT_TRUE(DeleteUserFilter(two[0]));
    const std::string before = ReadFileBytes(FiltersFile());
    {
        // The held copy cannot be deleted, so Delete fails and leaves the list entry, the file
        // bytes and the copy in place.
        UniqueHandle held = Hold(LutCopy(L"look 2.cube"));
        ASSERT_TRUE(held);
        EXPECT_FALSE(DeleteUserFilter(two[1]));
    }
    EXPECT_EQ(LoadUserFilters().size(), 1u);
    EXPECT_EQ(ReadFileBytes(FiltersFile()), before);
    EXPECT_TRUE(PathExists(LutCopy(L"look 2.cube")));
}

TEST_F(UserFiltersTest, ADamagedFileListsTheRestAndIsNeverWritten) {
    // The middle line has only two TABs, so it is damaged; the other two lines still load.
    const std::string bytes = kBom + "1-1\tF\tgood\texp=1\r\n1-2\tF\tonly two tabs\r\n1-3\tL\tfilm\tlut=f.cube\r\n";
    ASSERT_TRUE(WriteFileBytes(FiltersFile(), bytes));
    const std::vector<UserFilter> filters = LoadUserFilters();
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[1].name, L"film");
    EXPECT_TRUE(UserFiltersDamaged());
    std::wstring error;
    // While the list is damaged, every change is refused, so the file that still holds the bad
    // line is never rewritten.
    EXPECT_FALSE(SaveRecipeAsFilter(L"new", ParseRecipe(L"exp=1")));
    EXPECT_FALSE(RenameUserFilter(filters[0], L"renamed"));
    EXPECT_FALSE(DeleteUserFilter(filters[0]));
    // The import fails with the save error and takes its copy back out of luts.
    EXPECT_FALSE(ImportLutAsFilter(Source(L"x.cube", CubeText("")), error));
    EXPECT_EQ(error, L"无法保存滤镜");
    EXPECT_FALSE(PathExists(LutCopy(L"x.cube")));
    EXPECT_FALSE(SaveUserFilters());
    EXPECT_EQ(LoadUserFilters().size(), 2u);
    EXPECT_EQ(LoadUserFilters()[0].name, L"good");
    EXPECT_EQ(ReadFileBytes(FiltersFile()), bytes);
    // No temporary file is left beside the list.
    EXPECT_FALSE(PathExists(FiltersFile() + L".tmp"));
}

TEST_F(UserFiltersTest, AFailedFinalMoveKeepsFileAndList) {
    ASSERT_TRUE(SaveRecipeAsFilter(L"one", ParseRecipe(L"exp=1")));
    const std::vector<UserFilter> filters = LoadUserFilters();
    const std::string before = ReadFileBytes(FiltersFile());
    {
        UniqueHandle held = Hold(FiltersFile());
        ASSERT_TRUE(held);
        // Each of these changes reaches the final move and fails there, so none may stay in
        // memory.
        EXPECT_FALSE(SaveRecipeAsFilter(L"two", ParseRecipe(L"exp=1")));
        EXPECT_FALSE(RenameUserFilter(filters[0], L"renamed"));
        EXPECT_FALSE(DeleteUserFilter(filters[0]));
    }
    const std::vector<UserFilter> after = LoadUserFilters();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].name, L"one");
    EXPECT_EQ(ReadFileBytes(FiltersFile()), before);
    EXPECT_FALSE(PathExists(FiltersFile() + L".tmp"));
    // The list is not damaged: once the file is free, changes save again.
    EXPECT_TRUE(RenameUserFilter(filters[0], L"renamed"));
}

}  // namespace
