// Registering the installed viewer with the shell per user: a ProgId, an entry
// under Applications, capabilities announced under RegisteredApplications,
// Open-with entries for the 40 supported extensions and the uninstall entry.
// The rows and the deletions are built as data; the writer and remover take the
// root key as a parameter (HKEY_CURRENT_USER in the program, a scratch key in tests).
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr wchar_t kProgId[] = L"Velisk.Image";
inline constexpr wchar_t kProgIdKey[] = L"Software\\Classes\\Velisk.Image";
inline constexpr wchar_t kApplicationKey[] = L"Software\\Classes\\Applications\\qe.exe";
inline constexpr wchar_t kCompanyKey[] = L"Software\\Velisk";
inline constexpr wchar_t kCapabilitiesKey[] = L"Software\\Velisk\\Capabilities";
inline constexpr wchar_t kRegisteredApplicationsKey[] = L"Software\\RegisteredApplications";
inline constexpr wchar_t kRegisteredAppName[] = L"Velisk";
inline constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velisk";

// One value to write, below the root key. An empty name is the key's default value.
struct RegistryRow {
    std::wstring key;
    std::wstring name;
    DWORD type = REG_SZ;     // REG_SZ or REG_DWORD
    std::wstring text;       // REG_SZ data
    DWORD number = 0;        // REG_DWORD data
};

// One removal below the root key: a whole tree, or one value of a key.
struct RegistryDeletion {
    std::wstring key;
    std::wstring value;      // empty: delete the tree of key
};

// "\"<exe>\" \"%1\"".
std::wstring OpenCommand(const std::wstring& exePath);
// The rows in writing order, texts in the current UI language. EstimatedSize is
// present only when the program file's size is known.
std::vector<RegistryRow> RegistrationRows(const std::wstring& exePath, std::optional<uint64_t> fileSize);
// What unregistering removes, in order; per-extension keys keep other programs' values.
std::vector<RegistryDeletion> UnregistrationSteps();

// Writes every row, going on after a failure; true when every REG_SZ write succeeded.
bool WriteRegistryRows(HKEY root, const std::vector<RegistryRow>& rows);
// RegistrationRows of the program file, written below root.
bool RegisterApplicationUnder(HKEY root, const std::wstring& exePath);
// Every step of UnregistrationSteps below root; missing keys and values are no error.
void UnregisterApplicationUnder(HKEY root);

// The two above for HKEY_CURRENT_USER, then telling the shell associations changed.
bool RegisterApplication(const std::wstring& exePath);
void UnregisterApplication();
