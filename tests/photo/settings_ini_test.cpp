// settings.ini is written through a copy moved over it: every writer of the file
// keeps it whole when the copy cannot be made or moved, and what a save wrote is
// what the next read in the same process sees.
#include "photo/settings_ini.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "base/file_exists.h"
#include "base/scoped_win.h"
#include "edit/panel/batch_export_card.h"
#include "photo/data_dirs.h"
#include "support/temp_data_dir.h"
#include "system/update_settings.h"
#include "viewer/view_settings.h"

namespace {

std::wstring ProfileText(const std::wstring& ini, const wchar_t* section, const wchar_t* key) {
    wchar_t text[256] = {};
    GetPrivateProfileStringW(section, key, L"<none>", text, 256, ini.c_str());
    return text;
}

int ProfileInt(const std::wstring& ini, const wchar_t* section, const wchar_t* key) {
    return int(GetPrivateProfileIntW(section, key, -99, ini.c_str()));
}

TEST(SettingsIni, KeepsWhatItDoesNotWriteAndReadsBackEverySave) {
    TempDataDir dir;
    const std::wstring ini = dir.File(L"settings.ini");
    const std::string hand = "; written by hand\r\n[view]\r\npairRawJpg=0\r\n[mine]\r\nnote=keep me\r\n";
    ASSERT_TRUE(WriteFileBytes(ini, hand));
    EXPECT_EQ(ProfileInt(ini, L"view", L"pairRawJpg"), 0);  // now known to the profile functions

    // Several saves in quick succession, each read back at once: a reader holding
    // on to an earlier file would see a stale value.
    for (int round = 1; round <= 3; ++round) {
        const SettingWrite writes[] = {
            {L"view", L"fullscreen", std::to_wstring(round)},
            {L"export", L"watermark", L"mark " + std::to_wstring(round)},
        };
        ASSERT_TRUE(WriteSettings(ini, writes)) << round;
        EXPECT_EQ(ProfileInt(ini, L"view", L"fullscreen"), round);
        EXPECT_EQ(ProfileText(ini, L"export", L"watermark"), L"mark " + std::to_wstring(round));
    }
    EXPECT_FALSE(PathExists(SettingsIniTemporaryPath(ini)));
    const std::string text = ReadFileBytes(ini);
    EXPECT_EQ(text.rfind("; written by hand\r\n[view]\r\npairRawJpg=0\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("[mine]\r\nnote=keep me\r\n"), std::string::npos) << text;
    EXPECT_EQ(ProfileText(ini, L"mine", L"note"), L"keep me");
    EXPECT_EQ(ProfileInt(ini, L"view", L"pairRawJpg"), 0);

    // A change by another hand between saves is what the next save starts from.
    ASSERT_TRUE(WriteFileBytes(ini, "[update]\r\nauto=0\r\n"));
    const SettingWrite one[] = {{L"view", L"infoPanel", L"1"}};
    ASSERT_TRUE(WriteSettings(ini, one));
    EXPECT_EQ(ReadFileBytes(ini), "[update]\r\nauto=0\r\n[view]\r\ninfoPanel=1\r\n");
}

TEST(SettingsIni, AMissingFileIsCreatedWithoutAByteOrderMarkOverALeftoverCopy) {
    TempDataDir dir;
    const std::wstring ini = dir.File(L"settings.ini");
    const std::wstring temp = SettingsIniTemporaryPath(ini);
    EXPECT_EQ(temp, ini + L".tmp");
    // What a run killed mid-save left behind, made read-only for good measure.
    ASSERT_TRUE(WriteFileBytes(temp, "[old]\r\nhalf="));
    ASSERT_TRUE(SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_READONLY));

    const SettingWrite writes[] = {{L"update", L"auto", L"0"}};
    ASSERT_TRUE(WriteSettings(ini, writes));
    EXPECT_EQ(ReadFileBytes(ini), "[update]\r\nauto=0\r\n");
    EXPECT_FALSE(PathExists(temp));

    EXPECT_FALSE(WriteSettings(L"", writes));
}

TEST(SettingsIni, AFailedSaveLeavesTheFileAndNoCopy) {
    TempDataDir dir;
    const std::wstring ini = dir.File(L"settings.ini");
    const std::wstring temp = SettingsIniTemporaryPath(ini);
    const std::string old = "[view]\r\nfullscreen=0\r\n";
    const SettingWrite writes[] = {{L"view", L"fullscreen", L"1"}};

    ASSERT_TRUE(WriteFileBytes(ini, old));
    {
        // Open without delete sharing: the copy is written but cannot take its place.
        UniqueHandle holder(
            CreateFileW(ini.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        EXPECT_FALSE(WriteSettings(ini, writes));
    }
    EXPECT_EQ(ReadFileBytes(ini), old);
    EXPECT_FALSE(PathExists(temp));
    EXPECT_EQ(ProfileInt(ini, L"view", L"fullscreen"), 0);

    // No folder to put either file in.
    EXPECT_FALSE(WriteSettings(dir.File(L"gone\\settings.ini"), writes));
    EXPECT_FALSE(PathExists(dir.File(L"gone")));
}

// Every save moment of the program, with the copy's name taken by a folder: the
// save fails and settings.ini keeps every byte. Each writer first succeeds once, so
// a row that wrote nothing at all could not pass.
TEST(SettingsIni, EveryWriterLeavesTheFileWholeWhenTheCopyCannotBeMade) {
    struct Row {
        const char* name;
        std::function<bool()> save;
        const wchar_t* section;
        const wchar_t* key;
    };
    const ExportSetting chosen[] = {{L"size", L"2"}, {L"names", L"1"}, {L"location", L"0"}, {L"watermark", L"m"}};
    const ExportSetting folder[] = {{L"dir", L"D:\\out"}};
    const Row rows[] = {
        {"view", [] { return SaveViewSettings(SettingsIniPath(), 37); }, L"view", L"editExpanded"},
        {"export card", [&] { return WriteExportSettings(chosen); }, L"export", L"location"},
        {"export folder", [&] { return WriteExportSettings(folder); }, L"export", L"dir"},
        {"update auto", [] { return SetAutoUpdate(false); }, L"update", L"auto"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDataDir dir;
        const std::wstring ini = SettingsIniPath();
        ASSERT_EQ(ini, dir.File(L"settings.ini"));
        const std::string old =
            "[view]\r\neditExpanded=1\r\n[export]\r\nlocation=1\r\ndir=C:\\in\r\n"
            "[update]\r\nauto=1\r\n";
        ASSERT_TRUE(WriteFileBytes(ini, old));
        const std::wstring before = ProfileText(ini, row.section, row.key);

        ASSERT_TRUE(row.save());
        EXPECT_NE(ProfileText(ini, row.section, row.key), before);

        ASSERT_TRUE(WriteFileBytes(ini, old));
        const std::wstring temp = SettingsIniTemporaryPath(ini);
        ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
        EXPECT_FALSE(row.save());
        EXPECT_EQ(ReadFileBytes(ini), old);
        EXPECT_EQ(ProfileText(ini, row.section, row.key), before);
        EXPECT_TRUE(FolderExists(temp));  // not ours to remove
    }
}

}  // namespace
