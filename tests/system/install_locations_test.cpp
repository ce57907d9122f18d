/*
 * Tests where the installer puts things: the install folder chosen from known folders, the fixed
 * executable and shortcut names under it, path comparison, and shortcut creation read back through
 * the shell link interfaces. Some cases use the live known folders of the machine running the
 * tests, so an empty result there fails instead of skipping.
 */
#include "system/install_locations.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <wrl/client.h>

#include "base/path.h"
#include "base/scoped_win.h"
#include "photo/scratch_folder.h"

namespace {

TEST(InstallLocations, FolderFromKnownFoldersNeverBuildsARootlessPath) {
    struct Case {
        const wchar_t* userProgramFiles;
        const wchar_t* localAppData;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\Users\\u\\AppData\\Local\\Programs", L"C:\\L", L"C:\\Users\\u\\AppData\\Local\\Programs\\Velisk"},
        // The per-user program-files folder unresolved (Wine): its default place.
        {L"", L"C:\\users\\u\\AppData\\Local", L"C:\\users\\u\\AppData\\Local\\Programs\\Velisk"},
        {L"", L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(InstallFolderFrom(c.userProgramFiles, c.localAppData), c.expected);
    // An empty known folder gives an empty path, never the bare suffix.
    EXPECT_EQ(UnderKnownFolder(L"", L"\\Quillmere.lnk"), L"");
    EXPECT_EQ(UnderKnownFolder(L"C:\\P", L"\\Quillmere.lnk"), L"C:\\P\\Quillmere.lnk");
}

TEST(InstallLocations, PathRules) {
    EXPECT_TRUE(SamePathIgnoringCase(L"C:\\Users\\U\\Velisk\\QE.EXE", L"c:\\users\\u\\velisk\\qe.exe"));
    // Case is ignored, but a trailing space makes the paths differ.
    EXPECT_FALSE(SamePathIgnoringCase(L"C:\\Velisk\\qe.exe", L"C:\\Velisk\\qe.exe "));
    // The running test program is not the installed copy.
    EXPECT_FALSE(IsRunningInstalledCopy());
    EXPECT_NE(ModulePath().find(L"qe_unit_tests.exe"), std::wstring::npos);
}

TEST(InstallLocations, InstalledPathsEndWithTheirFixedNames) {
    const std::wstring folder = InstallFolder();
    ASSERT_FALSE(folder.empty()) << "under Wine the LocalAppData fallback must resolve";
    // The last 7 characters are the fixed folder name with its leading backslash, and the last 14
    // of the link are the shortcut name with its backslash.
    EXPECT_EQ(folder.substr(folder.size() - 7), L"\\Velisk");
    EXPECT_EQ(InstalledExePath(), folder + L"\\qe.exe");
    const std::wstring link = StartMenuShortcutPath();
    ASSERT_FALSE(link.empty());
    EXPECT_EQ(link.substr(link.size() - 14), L"\\Quillmere.lnk");
    // The older shortcut name sits in the same folder as the current shortcut.
    EXPECT_EQ(LegacyShortcutPath(), FolderOf(link) + L"\\镜匣.lnk");
}

TEST(InstallLocations, ShortcutTargetsTheProgramWithItsFirstIcon) {
    const ScopedComInit com(COINIT_APARTMENTTHREADED);
    {
        ScratchFolder folder;
        const std::wstring link = folder / L"Quillmere.lnk";
        const std::wstring target = ModulePath();
        ASSERT_TRUE(CreateShortcut(link, target));
        // A second call over the same path must succeed, replacing the link.
        ASSERT_TRUE(CreateShortcut(link, target)) << "an existing link is replaced";

        Microsoft::WRL::ComPtr<IShellLinkW> shell;
        ASSERT_TRUE(SUCCEEDED(
            CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&shell))));
        Microsoft::WRL::ComPtr<IPersistFile> file;
        ASSERT_TRUE(SUCCEEDED(shell.As(&file)));
        // The link is loaded from disk, so the checks see what was written, not an object still in
        // memory.
        ASSERT_TRUE(SUCCEEDED(file->Load(link.c_str(), STGM_READ)));
        wchar_t text[MAX_PATH] = {};
        ASSERT_TRUE(SUCCEEDED(shell->GetPath(text, MAX_PATH, nullptr, 0)));
        EXPECT_TRUE(SamePathIgnoringCase(text, target));
        ASSERT_TRUE(SUCCEEDED(shell->GetDescription(text, MAX_PATH)));
        EXPECT_STREQ(text, L"Quillmere");
        int icon = -1;
        ASSERT_TRUE(SUCCEEDED(shell->GetIconLocation(text, MAX_PATH, &icon)));
        EXPECT_TRUE(SamePathIgnoringCase(text, target));
        // Icon index 0 means the executable's first icon.
        EXPECT_EQ(icon, 0);
    }
}

}  // namespace
