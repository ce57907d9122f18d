/*
 * Answers questions about the machine the tests run on: whether it is Wine, where a known folder
 * lives, whether a path or a HKEY_CURRENT_USER key exists, and which value names a key holds. Each
 * failure comes back as false or empty rather than as an error.
 */
#include "tests/integration/qe_platform.h"

#include <shlobj.h>

#include "base/scoped_win.h"

bool UnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::wstring Known(const GUID& id) {
    UniqueCoTaskString raw;
    std::wstring path;
    // The returned string is also checked for null. Any failure leaves the path empty.
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, raw.put())) && raw) path = raw.get();
    return path;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool KeyExists(const std::wstring& key) {
    UniqueRegKey opened;
    return RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, opened.put()) == ERROR_SUCCESS;
}

std::vector<std::wstring> ValueNames(const std::wstring& key) {
    std::vector<std::wstring> names;
    UniqueRegKey opened;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, opened.put()) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // chars is reset before each call because RegEnumValueW overwrites it with the name's
        // length, without the NUL, and emplace_back uses that length.
        DWORD chars = 256;
        // Enumeration ends at the first result other than ERROR_SUCCESS, normally
        // ERROR_NO_MORE_ITEMS after the last value.
        if (RegEnumValueW(opened.get(), i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, chars);
    }
    return names;
}
