#include "photo/data_dirs.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <mutex>

namespace {

// QE_DATADIR is read with a buffer of this many characters, terminator included.
constexpr DWORD kOverrideBufferChars = 1040;

struct OverrideCell {
    std::once_flag once;
    std::mutex mutex;
    std::wstring value;
};

OverrideCell& Cell() {
    static OverrideCell cell;
    // Taken before any read or replacement, so a later first read can never
    // overwrite a value set explicitly.
    std::call_once(cell.once, [] { cell.value = DataDirOverrideFromEnvironment(); });
    return cell;
}

}  // namespace

std::wstring DataDirOverrideFromEnvironment() {
    wchar_t buffer[kOverrideBufferChars];
    DWORD n = GetEnvironmentVariableW(L"QE_DATADIR", buffer, kOverrideBufferChars);
    // Too long a value returns the size it needs (>= the buffer); missing returns 0.
    if (n == 0 || n >= kOverrideBufferChars) return {};
    return std::wstring(buffer, n);
}

std::wstring CopyDataDirOverride() {
    OverrideCell& cell = Cell();
    std::lock_guard lock(cell.mutex);
    return cell.value;
}

void SetDataDirOverride(std::wstring_view text) {
    while (!text.empty() && (text.back() == L'\\' || text.back() == L'/')) text.remove_suffix(1);
    OverrideCell& cell = Cell();
    std::lock_guard lock(cell.mutex);
    cell.value.assign(text);
}

std::wstring RoamingDataDir() {
    std::wstring dir = CopyDataDirOverride();
    if (dir.empty()) {
        dir = KnownFolderPath(FOLDERID_RoamingAppData);
        if (dir.empty()) return {};
        dir += L"\\Velisk";
    }
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

std::wstring SettingsIniPath() {
    std::wstring dir = RoamingDataDir();
    return dir.empty() ? std::wstring() : dir + L"\\settings.ini";
}

std::wstring ToLowerPath(std::wstring_view path) {
    std::wstring lower(path);
    for (wchar_t& unit : lower) {
        if (unit >= L'A' && unit <= L'Z') unit = static_cast<wchar_t>(unit - L'A' + L'a');
    }
    return lower;
}

bool SamePathKey(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    auto fold = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}
