/*
 * Checks where LocalDataDir points. With an override set, it returns that folder and creates it.
 * With the override cleared, it returns a per-user folder distinct from RoamingDataDir and creates
 * that too.
 */
#include "photo/local_data_dir.h"

#include <gtest/gtest.h>

#include "base/file_exists.h"
#include "photo/data_dirs.h"
#include "support/temp_data_dir.h"

namespace {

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
