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

namespace {

// The override, else the known folder + "\Velisk"; created one level deep.
std::wstring DataDirUnder(const GUID& knownFolder) {
    std::wstring dir = CopyDataDirOverride();
    if (dir.empty()) {
        dir = KnownFolderPath(knownFolder);
        if (dir.empty()) return {};
        dir += L"\\Velisk";
    }
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

}  // namespace

std::wstring RoamingDataDir() { return DataDirUnder(FOLDERID_RoamingAppData); }

std::wstring LocalDataDir() { return DataDirUnder(FOLDERID_LocalAppData); }

std::wstring SettingsIniPath() {
    std::wstring dir = RoamingDataDir();
    return dir.empty() ? std::wstring() : dir + L"\\settings.ini";
}
