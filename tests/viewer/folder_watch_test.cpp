#include "viewer/folder_watch.h"

#include <gtest/gtest.h>

TEST(FolderWatch, OnlyDriveLetterPathsHaveADevice) {
    EXPECT_EQ(DriveDeviceOfPath(L"C:\\photos\\a.jpg"), L"\\\\.\\C:");
    EXPECT_EQ(DriveDeviceOfPath(L"\\\\server\\share\\a.jpg"), L"");
    EXPECT_EQ(DriveDeviceOfPath(L"photos\\a.jpg"), L"");
    EXPECT_EQ(DriveDeviceOfPath(L""), L"");
    EXPECT_FALSE(DriveHasSeekPenalty(L"\\\\server\\share\\a.jpg"));
}
