/*
 * Checks that automatic updating counts as on unless settings.ini holds auto=0 under its [update]
 * section, and that SetAutoUpdate writes that key with CRLF line ends.
 */
#include "system/update_settings.h"

#include <gtest/gtest.h>

#include "support/temp_data_dir.h"
#include "photo/data_dirs.h"

namespace {

TEST(UpdateSettings, OnUnlessTheStoredValueIsZero) {
    TempDataDir dir;
    EXPECT_TRUE(IsAutoUpdateOn());  // no settings.ini

    SetAutoUpdate(false);
    EXPECT_FALSE(IsAutoUpdateOn());
    EXPECT_NE(ReadFileBytes(SettingsIniPath()).find("[update]\r\nauto=0\r\n"), std::string::npos);
    SetAutoUpdate(true);
    EXPECT_TRUE(IsAutoUpdateOn());
    EXPECT_NE(ReadFileBytes(SettingsIniPath()).find("auto=1\r\n"), std::string::npos);

    // Any nonzero stored value, here 7, still reads as on; only zero turns updating off.
    ASSERT_TRUE(WriteFileBytes(SettingsIniPath(), "[update]\r\nauto=7\r\n"));
    EXPECT_TRUE(IsAutoUpdateOn());
    ASSERT_TRUE(WriteFileBytes(SettingsIniPath(), "[view]\r\nauto=0\r\n"));
    EXPECT_TRUE(IsAutoUpdateOn());  // another section's key
}

}  // namespace
