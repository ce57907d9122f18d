/*
 * Sets up and clears away a real per-user installation around each test. SetUp skips unless
 * running under Wine or with QE_TEST_INSTALL set to 1. It then finds the install, Start-menu and
 * desktop folders and checks that no earlier installation, registration or viewer window is
 * present. Only after all that does it set armed_. TearDown does nothing unless armed_ is set, and
 * otherwise removes the registry entries, shortcuts and install folder.
 */
#include "tests/integration/install_fixture.h"

#include <windows.h>
#include <knownfolders.h>

#include <cstdlib>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_platform.h"
#include "tests/integration/qe_window.h"

void InstallFixture::SetUp() {
    const char* optIn = std::getenv("QE_TEST_INSTALL");
    if (!UnderWine() && !(optIn && std::string(optIn) == "1")) {
        GTEST_SKIP() << "installs for the current user; outside a Wine test prefix set QE_TEST_INSTALL=1";
    }
    ASSERT_TRUE(box_.ok());
    std::wstring base = Known(FOLDERID_UserProgramFiles);
    if (base.empty()) base = Known(FOLDERID_LocalAppData) + L"\\Programs";  // Wine cannot name it
    folder_ = base + L"\\Velisk";
    programs_ = Known(FOLDERID_Programs);
    desktop_ = Known(FOLDERID_Desktop);
    ASSERT_FALSE(programs_.empty());
    ASSERT_FALSE(desktop_.empty());
    ASSERT_FALSE(Exists(folder_)) << "an earlier installation is still there: " << Narrow(folder_);
    ASSERT_FALSE(KeyExists(kProgIdKey)) << "an earlier registration is still there";
    ASSERT_TRUE(TopLevelWindows(kViewerClass, 0).empty()) << "a viewer window is open";
    // Set last, so a failed assertion above leaves armed_ false and TearDown removes nothing that
    // existed before the test.
    armed_ = true;
}

void InstallFixture::TearDown() {
    if (!armed_) return;
    // Must run before Software\\Velisk is deleted below, because kCapsKey lies under it and its
    // value names are the extensions to clean.
    for (const std::wstring& ext : ValueNames(std::wstring(kCapsKey) + L"\\FileAssociations")) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, (L"Software\\Classes\\" + ext + L"\\OpenWithProgids").c_str(),
                           L"Velisk.Image");
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kProgIdKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, kAppKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Velisk");
    RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\RegisteredApplications", L"Velisk");
    DeleteFileW((programs_ + L"\\Quillmere.lnk").c_str());
    DeleteFileW((programs_ + L"\\镜匣.lnk").c_str());  // the shortcut's name in older versions
    DeleteFileW((desktop_ + L"\\Quillmere.lnk").c_str());
    // The program may still be ending and hold its file for a moment.
    for (int i = 0; i < 50 && Exists(folder_) && !RemoveTree(folder_); ++i) Sleep(100);
}
