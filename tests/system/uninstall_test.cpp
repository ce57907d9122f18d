/*
 * Tests for uninstalling. `FolderRemovalCommand` builds a delayed `cmd.exe` command that removes
 * the install folder, or yields nothing when the folder path is unusable. `UninstallSelf` asks for
 * confirmation through a message-box hook that the test replaces, so the cancel path can be
 * checked without any real dialog.
 */
#include "system/uninstall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/install.h"
#include "system/install_messages.h"

namespace {

// The accepted command pauses two seconds and then removes the quoted folder recursively and
// quietly. Only an absolute local or UNC path whose last component is exactly the created folder
// name, with no quote or percent sign, is accepted.
TEST(FolderRemovalCommand, OnlyForAnAbsoluteVeliskFolderThatCannotBreakTheQuoting) {
    EXPECT_EQ(FolderRemovalCommand(L"C:\\Users\\u\\AppData\\Local\\Programs\\Velisk"),
              L"cmd.exe /c timeout /t 2 /nobreak >nul & rmdir /s /q "
              L"\"C:\\Users\\u\\AppData\\Local\\Programs\\Velisk\"");
    EXPECT_TRUE(FolderRemovalCommand(L"\\\\server\\share\\Velisk"));
    EXPECT_TRUE(FolderRemovalCommand(L"C:\\Users\\A & B\\Velisk"));  // '&' is harmless inside the quotes
    const wchar_t* refused[] = {
        L"",
        L"\\Velisk",                          // rootless: an unresolved known folder
        L"Programs\\Velisk",                  // relative
        L"C:Velisk",
        L"C:\\Users\\u",                      // not ours
        L"C:\\Users\\u\\Velisk\\",
        L"C:\\Users\\u\\Velisk2",
        L"C:\\Users\\u\\velisk",              // the folder is always created as "Velisk"
        L"C:\\a\" & rmdir /s /q \"C:\\Velisk",  // would close the quotes early
        L"C:\\%USERPROFILE%\\Velisk",         // the command processor expands it
    };
    // Each refused path must yield an empty result rather than a command.
    for (const wchar_t* folder : refused) EXPECT_FALSE(FolderRemovalCommand(folder)) << folder;
}

// Records every message the hook receives, with its box type, in order.
std::vector<std::pair<std::wstring, UINT>> g_shown;
// Answers every message box with Cancel.
int CancelEverything(HWND, const std::wstring& text, UINT type) {
    g_shown.emplace_back(text, type);
    return IDCANCEL;
}

TEST(UninstallSelf, CancellingTheQuestionChangesNothingAndExitsWithZero) {
    g_shown.clear();
    // While `answer` lives, install messages go to `CancelEverything` instead of real boxes.
    ScopedInstallMessageBox answer(CancelEverything);
    // Cancelling is not an error: the exit code is 0.
    EXPECT_EQ(UninstallSelf(), 0);
    ASSERT_EQ(g_shown.size(), 1u) << "only the question, no \"uninstalled\" message";
    EXPECT_EQ(g_shown[0].first, L"确定卸载 Quillmere 吗？\n（你的照片不会受影响）");
    EXPECT_EQ(g_shown[0].second, static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
}

}  // namespace
