/*
 * Tests for shell registration. `RegistrationRows` builds the full ordered table of registry rows
 * for a program path and an optional file size. `WriteRegistryRows` writes that table,
 * `RegisterApplicationUnder` and `UnregisterApplicationUnder` work against a given root key, and
 * the live tests point them at a scratch key under HKEY_CURRENT_USER rather than the real hive.
 * The checks cover exact row order and texts in each UI language, that writes can be repeated, and
 * that removal deletes only the program's own values while leaving shared keys and other programs'
 * entries.
 */
#include "system/shell_registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "photo/extensions.h"
#include "support/scoped_ui_language.h"

namespace {

// A fixed per-user install path, so the expected command, icon and install-location strings can be
// spelled out exactly.
const std::wstring kExe = L"C:\\Users\\u\\AppData\\Local\\Programs\\Velisk\\qe.exe";
const std::wstring kProgIdKeyText = L"Software\\Classes\\Velisk.Image";
const std::wstring kAppKeyText = L"Software\\Classes\\Applications\\qe.exe";
const std::wstring kCapsText = L"Software\\Velisk\\Capabilities";
const std::wstring kUninstallText = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velisk";

// Builds a text row; the number field stays 0 because only `REG_DWORD` rows use it.
RegistryRow Sz(std::wstring key, std::wstring name, std::wstring data) {
    return {std::move(key), std::move(name), REG_SZ, std::move(data), 0};
}
// Builds a `DWORD` row with empty text, mirroring `Sz`.
RegistryRow Dword(std::wstring key, std::wstring name, DWORD data) {
    return {std::move(key), std::move(name), REG_DWORD, {}, data};
}

// Expected table in the exact order `RegistrationRows` must produce, since `ExpectSameRows`
// compares by index. `withSize` adds the `EstimatedSize` row, and the two texts are the only
// language-dependent values.
std::vector<RegistryRow> ExpectedRows(bool withSize, const std::wstring& progIdText, const std::wstring& description) {
    // The open command quotes both the program path and the `%1` placeholder, so paths with spaces
    // survive.
    const std::wstring command = L"\"" + kExe + L"\" \"%1\"";
    const std::wstring icon = kExe + L",0";
    std::vector<RegistryRow> rows = {
        Sz(kProgIdKeyText, L"", progIdText),
        Sz(kProgIdKeyText + L"\\DefaultIcon", L"", icon),
        Sz(kProgIdKeyText + L"\\shell\\open\\command", L"", command),
        Sz(kProgIdKeyText + L"\\shell\\open", L"FriendlyAppName", L"Quillmere"),
        Sz(kAppKeyText, L"FriendlyAppName", L"Quillmere"),
        Sz(kAppKeyText + L"\\shell\\open\\command", L"", command),
        Sz(kCapsText, L"ApplicationName", L"Quillmere"),
        Sz(kCapsText, L"ApplicationDescription", description),
        Sz(kCapsText, L"ApplicationIcon", icon),
    };
    // Each supported extension adds three rows in this order: a capability association, a
    // supported type, and an `OpenWithProgids` entry under the extension's own class key.
    for (const wchar_t* ext : kSupportedExtensions) {
        rows.push_back(Sz(kCapsText + L"\\FileAssociations", ext, L"Velisk.Image"));
        rows.push_back(Sz(kAppKeyText + L"\\SupportedTypes", ext, L""));
        rows.push_back(Sz(std::wstring(L"Software\\Classes\\") + ext + L"\\OpenWithProgids", L"Velisk.Image", L""));
    }
    rows.push_back(Sz(L"Software\\RegisteredApplications", L"Velisk", kCapsText));
    rows.push_back(Sz(kUninstallText, L"DisplayName", L"Quillmere"));
    rows.push_back(Sz(kUninstallText, L"DisplayIcon", kExe));
    rows.push_back(Sz(kUninstallText, L"DisplayVersion", L"0.7.0"));
    rows.push_back(Sz(kUninstallText, L"InstallLocation", L"C:\\Users\\u\\AppData\\Local\\Programs\\Velisk"));
    rows.push_back(Sz(kUninstallText, L"UninstallString", L"\"" + kExe + L"\" --uninstall"));
    // The low 32 bits of 0x1'0050'0000 bytes, in KiB.
    if (withSize) rows.push_back(Dword(kUninstallText, L"EstimatedSize", 0x00500000u >> 10));
    rows.push_back(Dword(kUninstallText, L"NoModify", 1));
    rows.push_back(Dword(kUninstallText, L"NoRepair", 1));
    return rows;
}

// The size is asserted first, so the loop never indexes past the end of `actual`; each field is
// then compared separately, so a failure names the exact field and row.
void ExpectSameRows(const std::vector<RegistryRow>& actual, const std::vector<RegistryRow>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        EXPECT_EQ(actual[i].key, expected[i].key);
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].type, expected[i].type);
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].number, expected[i].number);
    }
}

// Without any language scope the rows carry the Chinese texts; the English scope switches only the
// ProgId text and the description.
TEST(RegistrationRows, MatchTheTableRowByRowInEachLanguage) {
    // A size above 32 bits checks that `EstimatedSize` keeps only the low half before converting
    // to KiB.
    ExpectSameRows(RegistrationRows(kExe, 0x100500000ull),
                   ExpectedRows(true, L"Quillmere 图片", L"秒开、全屏大图不卡的看图软件"));
    {
        // Limited to this block, so the third comparison again sees the default language.
        ScopedUiLanguage english(kUiEnglish);
        ExpectSameRows(RegistrationRows(kExe, 0x100500000ull),
                       ExpectedRows(true, L"Quillmere Image", L"A fast photo viewer that opens instantly"));
    }
    // A program file whose size is unknown gets no EstimatedSize.
    ExpectSameRows(RegistrationRows(kExe, std::nullopt),
                   ExpectedRows(false, L"Quillmere 图片", L"秒开、全屏大图不卡的看图软件"));
}

// A key under HKCU\Software\QeTest that stands in for HKEY_CURRENT_USER, removed after.
class ScratchRegistryRoot {
public:
    // The name combines process id and tick count, so concurrent or repeated runs get distinct
    // keys. If creation fails, `key_` stays null, which each test asserts before use.
    ScratchRegistryRoot() {
        path_ = L"Software\\QeTest\\reg-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(GetTickCount64());
        RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.put(), nullptr);
    }
    ~ScratchRegistryRoot() {
        // The handle is closed before the tree is deleted.
        key_.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\QeTest");  // only when no other run left keys
    }
    HKEY get() const { return key_.get(); }

private:
    // Path relative to HKEY_CURRENT_USER, kept so the destructor can delete the whole tree.
    std::wstring path_;
    UniqueRegKey key_;
};

// Result of one registry read; `found` stays false when the value is missing or unreadable,
// leaving the other fields at their defaults.
struct ReadValue {
    bool found = false;
    DWORD type = 0;
    std::wstring text;
    DWORD number = 0;
};

// An empty value name is passed as null so the key's default value is read. `RRF_NOEXPAND` returns
// expandable strings unexpanded, so they compare against the table text. Values larger than the
// 4096-byte buffer fail and report not found.
ReadValue Read(HKEY root, const std::wstring& key, const std::wstring& name) {
    ReadValue value;
    BYTE buffer[4096] = {};
    DWORD bytes = sizeof(buffer);
    if (RegGetValueW(root, key.c_str(), name.empty() ? nullptr : name.c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                     &value.type, buffer, &bytes) != ERROR_SUCCESS) {
        return value;
    }
    value.found = true;
    // `REG_DWORD` goes to `number`; every other type is read as wide text from the zero-filled
    // buffer.
    if (value.type == REG_DWORD) value.number = *reinterpret_cast<DWORD*>(buffer);
    else value.text = reinterpret_cast<const wchar_t*>(buffer);
    return value;
}

// True only if the key can be opened for reading; the handle is closed when `opened` goes out of
// scope.
bool KeyExists(HKEY root, const std::wstring& key) {
    UniqueRegKey opened;
    return RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, opened.put()) == ERROR_SUCCESS;
}

// The test executable's own path serves as the program, so a real file with a real size exists.
std::wstring ThisProgram() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Registers twice, checks every row, then unregisters twice, checking that foreign values in
// shared keys are kept.
TEST(ShellRegistration, WritesEveryRowAndRemovesOnlyItsOwnValues) {
    ScratchRegistryRoot root;
    ASSERT_NE(root.get(), nullptr);
    // Another program's entries in the shared keys.
    const std::wstring jpgOpenWith = L"Software\\Classes\\.jpg\\OpenWithProgids";
    // The byte count 2 is one wide NUL, an empty string.
    ASSERT_EQ(RegSetKeyValueW(root.get(), jpgOpenWith.c_str(), L"Other.Image", REG_SZ, L"", 2), ERROR_SUCCESS);
    // Four bytes cover the wide 'x' and its terminating NUL.
    ASSERT_EQ(RegSetKeyValueW(root.get(), L"Software\\RegisteredApplications", L"Other", REG_SZ, L"x", 4),
              ERROR_SUCCESS);

    const std::wstring exe = ThisProgram();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(exe.c_str(), GetFileExInfoStandard, &data));
    // The high and low size halves are combined the same way `RegistrationRows` expects a 64-bit
    // size.
    const std::vector<RegistryRow> rows = RegistrationRows(exe, (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    ASSERT_TRUE(RegisterApplicationUnder(root.get(), exe));
    ASSERT_TRUE(RegisterApplicationUnder(root.get(), exe));  // every write overwrites
    for (const RegistryRow& row : rows) {
        // The name is narrowed character by character only for the trace text; the row index comes
        // from pointer distance into `rows`.
        SCOPED_TRACE(testing::Message() << "value \"" << std::string(row.name.begin(), row.name.end()) << "\" of row "
                                        << (&row - rows.data()));
        ReadValue value = Read(root.get(), row.key, row.name);
        ASSERT_TRUE(value.found);
        EXPECT_EQ(value.type, row.type);
        if (row.type == REG_SZ) EXPECT_TRUE(value.text == row.text);
        else EXPECT_EQ(value.number, row.number);
    }
    // The extension keys hold exactly the other program's value and ours.
    UniqueRegKey jpg;
    ASSERT_EQ(RegOpenKeyExW(root.get(), jpgOpenWith.c_str(), 0, KEY_READ, jpg.put()), ERROR_SUCCESS);
    DWORD values = 0;
    // Only the value count is requested; every other output is null.
    RegQueryInfoKeyW(jpg.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                     nullptr, nullptr);
    // Two values means the other program's `Other.Image` plus this program's ProgId entry, and
    // nothing else.
    EXPECT_EQ(values, 2u);

    UnregisterApplicationUnder(root.get());
    for (const RegistryRow& row : rows) {
        EXPECT_FALSE(Read(root.get(), row.key, row.name).found) << "row " << (&row - rows.data()) << " left behind";
    }
    // Keys used by this program alone must be gone entirely, not just emptied.
    for (const wchar_t* key : {L"Software\\Classes\\Velisk.Image", L"Software\\Classes\\Applications\\qe.exe",
                               L"Software\\Velisk",
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velisk"}) {
        EXPECT_FALSE(KeyExists(root.get(), key)) << "key left behind";
    }
    // Shared extension keys must survive even when this program's value was the only one in them.
    for (const wchar_t* ext : kSupportedExtensions) {
        EXPECT_TRUE(KeyExists(root.get(), std::wstring(L"Software\\Classes\\") + ext + L"\\OpenWithProgids"));
    }
    EXPECT_TRUE(Read(root.get(), jpgOpenWith, L"Other.Image").found);
    // A value beside this program's entry in `RegisteredApplications` keeps its data.
    EXPECT_EQ(Read(root.get(), L"Software\\RegisteredApplications", L"Other").text, L"x");

    UnregisterApplicationUnder(root.get());  // a second removal finds nothing and does no harm
    EXPECT_TRUE(Read(root.get(), jpgOpenWith, L"Other.Image").found);
}

// Failed `DWORD` writes do not fail the whole write, a failed text write does, and writing
// continues past a failure.
TEST(ShellRegistration, OnlyFailedTextWritesCountAsFailure) {
    ScratchRegistryRoot root;
    ASSERT_NE(root.get(), nullptr);
    // A key name component longer than 255 characters cannot be created.
    const std::wstring badKey = L"Software\\" + std::wstring(300, L'k');
    // Only the `DWORD` row fails here, so the result is still true.
    EXPECT_TRUE(WriteRegistryRows(root.get(), {Sz(L"Software\\A", L"v", L"1"), Dword(badKey, L"EstimatedSize", 7)}));
    // The first text row fails, so the result is false even though the second row is written.
    EXPECT_FALSE(WriteRegistryRows(root.get(), {Sz(badKey, L"v", L"1"), Sz(L"Software\\B", L"v", L"2")}));
    // Writing went on after the failure.
    EXPECT_EQ(Read(root.get(), L"Software\\B", L"v").text, L"2");
}

}  // namespace
