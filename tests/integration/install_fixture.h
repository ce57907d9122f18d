// What the tests that install for real share: the current user's program folder,
// registry and Start menu are touched, which is the test prefix's own user under
// Wine, so these tests run there by default and anywhere else only with
// QE_TEST_INSTALL=1. SetUp refuses to start over an earlier installation or while
// a viewer window is open; TearDown removes every key, value, shortcut and file an
// installation writes, whatever the test left behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/integration/qe_sandbox.h"

// Keys and values the registration writes under HKEY_CURRENT_USER.
inline constexpr wchar_t kProgIdKey[] = L"Software\\Classes\\Velisk.Image";
inline constexpr wchar_t kAppKey[] = L"Software\\Classes\\Applications\\qe.exe";
inline constexpr wchar_t kCapsKey[] = L"Software\\Velisk\\Capabilities";
inline constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velisk";

class InstallFixture : public testing::Test {
protected:
    // Derived set-ups call this first and return when it skipped or failed
    // (IsSkipped() or HasFatalFailure()).
    void SetUp() override;
    void TearDown() override;

    QeSandbox box_;
    std::wstring folder_;    // the program folder an installation uses
    std::wstring programs_;  // the Start menu's programs folder
    std::wstring desktop_;
    bool armed_ = false;     // SetUp passed its checks, so whatever is there now is the test's own
};
