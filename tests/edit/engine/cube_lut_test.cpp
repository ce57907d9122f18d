/*
 * Tests the .cube 3D LUT reader. ParseCubeBytes checks text line by line into a CubeLut whose
 * table holds RGBA floats with blue varying fastest, and it empties the target on refusal.
 * ParseCubeFile reads a file and gives a message in the current UI language. LutFolderPath makes a
 * luts folder in the data folder. LoadCubeLutCached looks a name up there and hands every caller,
 * on any thread, one shared parse per key of path, write time and size. The fixture points the
 * data folder at a temporary one and sets Simplified Chinese for its lifetime.
 */
#include "edit/engine/cube_lut.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "i18n/ui_language.h"
#include "support/scoped_ui_language.h"
#include "support/temp_data_dir.h"

namespace {

// "LUT_3D_SIZE 2" and its eight rows, row k being (k, 10 + k, 20 + k) / 100.
std::string SizeTwoBody() {
    // std::to_string prints six decimals, so each row is three plain decimal numbers.
    std::string text = "LUT_3D_SIZE 2\n";
    for (int k = 0; k < 8; ++k) {
        text += std::to_string(k / 100.0) + " " + std::to_string((10 + k) / 100.0) + " " +
                std::to_string((20 + k) / 100.0) + "\n";
    }
    return text;
}

// Rows that are all alike, for cases where only the count or layout matters.
std::string Rows(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += "0 0.5 1\n";
    return text;
}

// Parses into a LUT that is thrown away, keeping only the result.
CubeParseResult Parse(const std::string& bytes) {
    CubeLut lut;
    return ParseCubeBytes(bytes, lut);
}

TEST(CubeLut, ReadsCommentsTitleAndRowsIntoATableWithBlueFastest) {
    const std::string text =
        "# made by hand\n"
        "TITLE \"Test # LUT\" # comment\n"
        "LUT_3D_SIZE 2\n"
        "0 0 0 # black\n1 0 0 # red\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n0.25 0.5 0.75 # white\n";
    CubeLut lut;
    ASSERT_EQ(ParseCubeBytes(text, lut), CubeParseResult::Ok);
    EXPECT_EQ(lut.title, L"Test # LUT");
    EXPECT_EQ(lut.size, 2);
    ASSERT_EQ(lut.table.size(), 8u * 4);
    // File row k is red k mod 2, green (k div 2) mod 2, blue k div 4, stored at
    // (red·2 + green)·2 + blue.
    const auto entry = [&](int red, int green, int blue) { return &lut.table[((red * 2 + green) * 2 + blue) * 4]; };
    EXPECT_EQ(entry(1, 0, 0)[0], 1.0f);  // file row 1
    EXPECT_EQ(entry(0, 0, 1)[2], 1.0f);  // file row 4
    EXPECT_EQ(entry(0, 0, 1)[0], 0.0f);
    EXPECT_EQ(entry(1, 0, 0)[2], 0.0f);
    // Storage index 1 is red 0, green 0, blue 1, which is file row 4: the file steps red fastest
    // and the table steps blue fastest.
    EXPECT_EQ(lut.table[1 * 4 + 2], 1.0f);  // table entry 1 is blue 1
    const float* white = entry(1, 1, 1);
    EXPECT_EQ(white[0], 0.25f);
    EXPECT_EQ(white[1], 0.5f);
    EXPECT_EQ(white[2], 0.75f);
    // Every entry's fourth float, alpha, is 1.
    for (size_t i = 3; i < lut.table.size(); i += 4) EXPECT_EQ(lut.table[i], 1.0f);
    // With no DOMAIN lines the domain is 0..1.
    EXPECT_EQ(lut.domainMin[0], 0.0f);
    EXPECT_EQ(lut.domainMax[2], 1.0f);
}

TEST(CubeLut, RefusesWhatTheFormatDoesNotAllow) {
    const std::string body = SizeTwoBody();
    struct Case {
        const char* name;
        std::string text;
        CubeParseResult result;
    } cases[] = {
        {"size 2", body, CubeParseResult::Ok},
        {"BOM and CR LF", "\xEF\xBB\xBF" "LUT_3D_SIZE 2\r\n" + Rows(8), CubeParseResult::Ok},
        {"blank and white lines", "\n \t\nLUT_3D_SIZE 2\n\n" + Rows(8) + "\n", CubeParseResult::Ok},
        {"plus signs and exponents", "LUT_3D_SIZE +2\n" + Rows(7) + "+1e-1 .5 1.\n", CubeParseResult::Ok},
        {"no last line end", "LUT_3D_SIZE 2\n" + Rows(7) + "0 0 0", CubeParseResult::Ok},
        {"later title wins", "TITLE \"a\"\nTITLE \"\"\n" + body, CubeParseResult::Ok},
        {"size 1", "LUT_3D_SIZE 1\n0 0 0\n", CubeParseResult::Invalid},
        {"size 66", "LUT_3D_SIZE 66\n", CubeParseResult::Invalid},
        {"size 2.5", "LUT_3D_SIZE 2.5\n" + Rows(8), CubeParseResult::Invalid},
        {"size and more", "LUT_3D_SIZE 2 2\n" + Rows(8), CubeParseResult::Invalid},
        {"size missing", "LUT_3D_SIZE\n" + Rows(8), CubeParseResult::Invalid},
        {"size twice", "LUT_3D_SIZE 2\nLUT_3D_SIZE 2\n" + Rows(8), CubeParseResult::Invalid},
        {"no size", Rows(8), CubeParseResult::Invalid},
        {"a row before the size", "0 0 0\nLUT_3D_SIZE 2\n" + Rows(7), CubeParseResult::Invalid},
        {"size after the rows", "LUT_3D_SIZE 2\n" + Rows(8) + "LUT_3D_SIZE 2\n", CubeParseResult::Invalid},
        {"one row", "LUT_3D_SIZE 2\n" + Rows(1), CubeParseResult::Invalid},
        {"nine rows", "LUT_3D_SIZE 2\n" + Rows(9), CubeParseResult::Invalid},
        {"nan", "LUT_3D_SIZE 2\n" + Rows(7) + "0 nan 0\n", CubeParseResult::Invalid},
        {"infinity", "LUT_3D_SIZE 2\n" + Rows(7) + "0 inf 0\n", CubeParseResult::Invalid},
        {"too large for a float", "LUT_3D_SIZE 2\n" + Rows(7) + "0 1e39 0\n", CubeParseResult::Invalid},
        {"two numbers", "LUT_3D_SIZE 2\n" + Rows(7) + "0 0\n", CubeParseResult::Invalid},
        {"four numbers", "LUT_3D_SIZE 2\n" + Rows(7) + "0 0 0 0\n", CubeParseResult::Invalid},
        {"commas", "LUT_3D_SIZE 2\n" + Rows(7) + "0,0,0\n", CubeParseResult::Invalid},
        {"a bare word", "LUT\n" + body, CubeParseResult::Invalid},
        {"a lower-case keyword", "lut_3d_size 2\n" + Rows(8), CubeParseResult::Invalid},
        {"an unknown keyword", "LUT_3D_INPUT_RANGE 0 1\n" + body, CubeParseResult::Invalid},
        {"unclosed title", "TITLE \"open\n" + body, CubeParseResult::Invalid},
        {"title without quotes", "TITLE open\n" + body, CubeParseResult::Invalid},
        {"text after the title", "TITLE \"a\" b\n" + body, CubeParseResult::Invalid},
        {"1D", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n", CubeParseResult::OneDimensional},
        {"1D after 3D", body + "LUT_1D_SIZE 2\n", CubeParseResult::OneDimensional},
        {"empty", "", CubeParseResult::Invalid},
        {"invalid UTF-8", "TITLE \"\xC3\"\n" + body, CubeParseResult::Invalid},
        {"a line of 4094 units", "#" + std::string(4093, 'x') + "\n" + body, CubeParseResult::Ok},
        {"a line of 4095 units", "#" + std::string(4094, 'x') + "\n" + body, CubeParseResult::Invalid},
    };
    // The row count must be exactly size³, eight for size 2, and sizes 2 through 65 are taken. The
    // 4094-unit line is "#" plus 4093 characters before its line end; one more is refused.
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.result) << c.name;
}

TEST(CubeLut, TakesAnyRisingFiniteDomainOnce) {
    const std::string body = SizeTwoBody();
    struct Case {
        const char* name;
        std::string head;
        bool valid;
    } cases[] = {
        {"reversed", "DOMAIN_MIN 1 1 1\nDOMAIN_MAX 0 0 0\n", false},
        {"empty channel", "DOMAIN_MIN 0 0.5 0\nDOMAIN_MAX 1 0.5 1\n", false},
        {"infinite span", "DOMAIN_MIN -3e38 0 0\nDOMAIN_MAX 3e38 1 1\n", false},
        {"min twice", "DOMAIN_MIN 0 0 0\nDOMAIN_MIN 0 0 0\n", false},
        {"two values", "DOMAIN_MAX 1 1\n", false},
        {"nan", "DOMAIN_MAX 1 nan 1\n", false},
        {"wide", "DOMAIN_MIN -0.25 0.1 0\nDOMAIN_MAX 1.25 0.9 2\n", true},
    };
    // The domain must be finite and rise on every channel. The span 3e38 − (−3e38) is past float's
    // range. Each keyword may appear once, with exactly three values.
    for (const Case& c : cases) {
        CubeLut lut;
        EXPECT_EQ(ParseCubeBytes(c.head + body, lut) == CubeParseResult::Ok, c.valid) << c.name;
    }
    CubeLut lut;
    ASSERT_EQ(ParseCubeBytes("DOMAIN_MIN -0.25 0.1 0\nDOMAIN_MAX 1.25 0.9 2\n" + body, lut), CubeParseResult::Ok);
    EXPECT_EQ(lut.domainMin[0], -0.25f);
    EXPECT_EQ(lut.domainMin[1], 0.1f);
    EXPECT_EQ(lut.domainMax[2], 2.0f);
    // A domain line after the rows is refused.
    EXPECT_EQ(Parse(body + "DOMAIN_MIN 0 0 0\n"), CubeParseResult::Invalid);
}

TEST(CubeLut, ReadsTheLargestGridAndEmptiesTheTargetOnRefusal) {
    std::string text = "LUT_3D_SIZE 65\n";
    text.reserve(text.size() + 65 * 65 * 65 * 6);
    // 65³ = 274,625 rows. At four floats each, the table holds 1,098,500 values.
    for (int k = 0; k < 65 * 65 * 65; ++k) text += "0 0 0\n";
    CubeLut lut;
    ASSERT_EQ(ParseCubeBytes(text, lut), CubeParseResult::Ok);
    EXPECT_EQ(lut.table.size(), 1098500u);
    // One row too many is refused, and the refusal resets size, table and title of the LUT just
    // filled.
    EXPECT_EQ(ParseCubeBytes(text + "0 0 0\n", lut), CubeParseResult::Invalid);
    EXPECT_EQ(lut.size, 0);
    EXPECT_TRUE(lut.table.empty());
    EXPECT_TRUE(lut.title.empty());
}

class CubeLutFiles : public ::testing::Test {
protected:
    // Joins a name onto the luts folder with a backslash. Calling LutFolderPath also makes that
    // folder.
    std::wstring LutFile(const std::wstring& name) { return LutFolderPath() + L"\\" + name; }

    TempDataDir dir_;
    // Declared after dir_, so the language is restored before the data folder is dropped.
    ScopedUiLanguage language_{kUiSimplified};
};

TEST_F(CubeLutFiles, ParseCubeFileGivesTheMessageToShow) {
    CubeLut lut;
    std::wstring error;
    ASSERT_TRUE(WriteFileBytes(dir_.File(L"good.cube"), "TITLE \"Warm\"\n" + SizeTwoBody()));
    ASSERT_TRUE(ParseCubeFile(dir_.File(L"good.cube"), lut, error));
    EXPECT_EQ(lut.title, L"Warm");
    EXPECT_TRUE(error.empty());

    ASSERT_TRUE(WriteFileBytes(dir_.File(L"1d.cube"), "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n"));
    EXPECT_FALSE(ParseCubeFile(dir_.File(L"1d.cube"), lut, error));
    EXPECT_EQ(error, L"不支持 1D LUT，请选择 3D .cube 文件");
    // A refusal also clears the target LUT.
    EXPECT_EQ(lut.size, 0);

    // A missing file gets the same invalid-format message as bad content.
    EXPECT_FALSE(ParseCubeFile(dir_.File(L"missing.cube"), lut, error));
    EXPECT_EQ(error, L"LUT 文件格式无效");
    ASSERT_TRUE(WriteFileBytes(dir_.File(L"bad.cube"), "TITLE \"open\n" + SizeTwoBody()));
    EXPECT_FALSE(ParseCubeFile(dir_.File(L"bad.cube"), lut, error));
    EXPECT_EQ(error, L"LUT 文件格式无效");
    {
        // English holds only inside this block; the fixture's language returns after it.
        ScopedUiLanguage english(kUiEnglish);
        EXPECT_FALSE(ParseCubeFile(dir_.File(L"bad.cube"), lut, error));
        EXPECT_EQ(error, L"Invalid LUT file format");
    }
}

TEST_F(CubeLutFiles, TheFolderIsMadeInTheDataFolder) {
    const std::wstring folder = LutFolderPath();
    EXPECT_EQ(folder, dir_.File(L"luts"));
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(CubeLutFiles, TheCacheKeysAFileBySizeAndTimeAndKeepsFailuresToo) {
    // Names no file has: nothing is examined.
    for (const wchar_t* name : {L"", L"../evil.cube", L"x;exp=1.cube", L"missing.cube"}) {
        // Empty names, names with a path step or other characters, and names of no file all give
        // an empty key and no LUT.
        LoadedLut loaded = LoadCubeLutCached(name);
        EXPECT_TRUE(loaded.key.empty());
        EXPECT_EQ(loaded.lut, nullptr);
    }
    // A folder named like a LUT is refused too.
    CreateDirectoryW(LutFile(L"folder.cube").c_str(), nullptr);
    EXPECT_TRUE(LoadCubeLutCached(L"folder.cube").key.empty());

    const std::wstring path = LutFile(L"look.cube");
    const std::string good = "TITLE \"One\"\n" + SizeTwoBody();
    ASSERT_TRUE(WriteFileBytes(path, good));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    const LoadedLut first = LoadCubeLutCached(L"look.cube");
    // The key is the full path, the write time's high and low words, the byte size and a trailing
    // 0, joined by colons.
    EXPECT_EQ(first.key, path + L":" + std::to_wstring(data.ftLastWriteTime.dwHighDateTime) + L":" +
                             std::to_wstring(data.ftLastWriteTime.dwLowDateTime) + L":" +
                             std::to_wstring(good.size()) + L":0");
    ASSERT_NE(first.lut, nullptr);
    EXPECT_EQ(first.lut->title, L"One");
    // A second load returns the very same shared pointer.
    EXPECT_EQ(LoadCubeLutCached(L"look.cube").lut, first.lut);

    // The same size and time: the cache does not read the file again, whether
    // the entry holds a LUT or a failure.
    const auto rewriteKeepingTime = [&](const std::string& bytes) {
        // The file is reopened for attribute writes so its old write time can be set back, leaving
        // only the content changed.
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        UniqueHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &data.ftLastWriteTime));
    };
    std::string damaged = good;
    damaged[0] = 'X';
    // The damaged bytes have the same size and the time is put back, so the key is unchanged and
    // the cached LUT returns without a new read.
    rewriteKeepingTime(damaged);
    EXPECT_EQ(LoadCubeLutCached(L"look.cube").lut, first.lut);

    // A rewritten file is read again; a failed parse is kept as a failure.
    ASSERT_TRUE(WriteFileBytes(path, damaged + "\n"));
    const LoadedLut failed = LoadCubeLutCached(L"look.cube");
    EXPECT_NE(failed.key, first.key);
    EXPECT_EQ(failed.lut, nullptr);
    // Takes the failed file's write time, so the repaired file of the same length keeps the
    // failure's key and still gives no LUT.
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    std::string repaired = good + "\n";
    rewriteKeepingTime(repaired);
    EXPECT_EQ(LoadCubeLutCached(L"look.cube").lut, nullptr);

    // This content is one byte shorter than the cached failure, so the key differs and it is
    // parsed.
    ASSERT_TRUE(WriteFileBytes(path, "TITLE \"Two\"\n" + SizeTwoBody()));
    const LoadedLut second = LoadCubeLutCached(L"look.cube");
    ASSERT_NE(second.lut, nullptr);
    EXPECT_EQ(second.lut->title, L"Two");
    // The caller's LUT outlives its entry.
    EXPECT_EQ(first.lut->title, L"One");
}

TEST_F(CubeLutFiles, ThreadsShareOneParse) {
    ASSERT_TRUE(WriteFileBytes(LutFile(L"shared.cube"), SizeTwoBody()));
    std::vector<std::shared_ptr<const CubeLut>> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // Eight threads load the same name at once, and each stores the pointer it receives.
        threads.emplace_back([&seen, i] { seen[i] = LoadCubeLutCached(L"shared.cube").lut; });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_NE(seen[0], nullptr);
    // Every thread ends up with the same pointer.
    for (const auto& lut : seen) EXPECT_EQ(lut, seen[0]);
}

}  // namespace
