/*
 * Tests how the data folders are chosen. An override, read from QE_DATADIR or set directly,
 * replaces both the roaming and the local folder, and any trailing separators are removed when it
 * is set. With no override, each folder falls back to its own per-user folder, and the two share a
 * final name but differ. Each folder is created when it is asked for. EnvGuard and TempDataDir put
 * the variable and the override back after each test.
 */
#include "photo/data_dirs.h"

#include <gtest/gtest.h>

#include "base/file_exists.h"
#include "support/temp_data_dir.h"

namespace {

// Sets QE_DATADIR for one test and puts the previous value back.
class EnvGuard {
public:
    EnvGuard() {
        wchar_t buffer[4096];
        // The call returns the length without the terminator when the value fits, 0 when the
        // variable is unset, or the size needed when it does not fit, so only 1 to 4095 counts as
        // a saved value.
        DWORD n = GetEnvironmentVariableW(L"QE_DATADIR", buffer, 4096);
        had_ = n > 0 && n < 4096;
        if (had_) saved_.assign(buffer, n);
    }
    // A null value deletes the variable, so a variable that was unset before stays unset.
    ~EnvGuard() { SetEnvironmentVariableW(L"QE_DATADIR", had_ ? saved_.c_str() : nullptr); }
    void Set(const std::wstring& value) { SetEnvironmentVariableW(L"QE_DATADIR", value.c_str()); }
    void Clear() { SetEnvironmentVariableW(L"QE_DATADIR", nullptr); }

private:
    bool had_ = false;
    std::wstring saved_;
};

// Builds a path of exactly this many characters: "C:\", then filler, then a separator, so 8 gives
// "C:\dddd\"; the length must be at least 4.
std::wstring PathOfLength(size_t length) {
    std::wstring path = L"C:\\";
    path.append(length - path.size() - 1, L'd');
    path += L'\\';  // trailing separators are kept when read from the environment
    return path;
}

TEST(DataDirs, EnvironmentOverrideTakesOneTo1039Characters) {
    EnvGuard env;
    // Values of 1039 characters are accepted whole, including the trailing separator, while 1040
    // characters or an unset variable give an empty override.
    env.Set(PathOfLength(1039));
    EXPECT_EQ(DataDirOverrideFromEnvironment(), PathOfLength(1039));
    env.Set(PathOfLength(1040));
    EXPECT_EQ(DataDirOverrideFromEnvironment(), L"");
    env.Set(L"X");
    EXPECT_EQ(DataDirOverrideFromEnvironment(), L"X");
    env.Clear();
    EXPECT_EQ(DataDirOverrideFromEnvironment(), L"");
}

TEST(DataDirs, OverrideReplacesRoamingFolderAndDropsTrailingSeparators) {
    TempDataDir dir;  // restores the override afterwards
    // The trailing backslashes and the forward slash are all removed.
    SetDataDirOverride(L"D:\\Data\\\\/");
    EXPECT_EQ(CopyDataDirOverride(), L"D:\\Data");

    std::wstring sub = dir.path() + L"\\roaming";
    SetDataDirOverride(sub + L"\\");
    // With an override, the roaming folder is the override without its trailing separator, and it
    // is created on the call.
    EXPECT_EQ(RoamingDataDir(), sub);
    EXPECT_TRUE(PathExists(sub));

    SetDataDirOverride(L"");
    std::wstring roaming = RoamingDataDir();
    ASSERT_GE(roaming.size(), 7u);
    // Only the final path component is checked, because the parent folder differs per user.
    EXPECT_EQ(roaming.substr(roaming.size() - 7), L"\\Velisk");
    EXPECT_TRUE(PathExists(roaming));
}

TEST(LocalDataDir, IsTheOverrideWhenSetElseLocalVelisk) {
    TempDataDir dir;
    std::wstring sub = dir.path() + L"\\local";
    SetDataDirOverride(sub);
    EXPECT_EQ(LocalDataDir(), sub);
    EXPECT_TRUE(PathExists(sub));  // created on the call

    SetDataDirOverride(L"");
    std::wstring local = LocalDataDir();
    ASSERT_GE(local.size(), 7u);
    EXPECT_EQ(local.substr(local.size() - 7), L"\\Velisk");
    EXPECT_NE(local, RoamingDataDir());
    EXPECT_TRUE(PathExists(local));
}

}  // namespace
