#include "ui/folder_picker.h"

#include <gtest/gtest.h>

namespace {

// The real dialog is only tried by hand; the override stands in for the user.
TEST(FolderPicker, OverrideAnswersForTheUser) {
    SetPickedFolderForTesting(L"C:\\exports");
    EXPECT_EQ(PickFolder(L"title", L""), L"C:\\exports");
    EXPECT_EQ(PickFolderPath(L"title", L"C:\\missing"), L"C:\\exports");
    SetPickedFolderForTesting(L"");  // a cancelled dialog
    EXPECT_EQ(PickFolderPath(L"title", L"C:\\"), L"");
    SetPickedFolderForTesting(std::nullopt);
}

}  // namespace
