/*
 * Builds the install paths from shell known folders, resolving them again on each call, and
 * compares paths ordinally ignoring case. An empty known folder carries through UnderKnownFolder,
 * InstallFolderFrom and InstalledExePathIn as an empty result, so one unresolved folder empties
 * every path built on it.
 */
#include "system/install_locations.h"

#include <knownfolders.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <wrl/client.h>

#include "base/known_folder.h"

using Microsoft::WRL::ComPtr;

std::wstring UnderKnownFolder(const std::wstring& knownFolder, const wchar_t* tail) {
    if (knownFolder.empty()) return {};
    return knownFolder + tail;
}

std::wstring InstallFolderFrom(const std::wstring& userProgramFiles, const std::wstring& localAppData) {
    std::wstring base = userProgramFiles;
    // FOLDERID_UserProgramFiles is LocalAppData\Programs by default; some systems
    // (Wine) cannot resolve it at all.
    if (base.empty()) base = UnderKnownFolder(localAppData, L"\\Programs");
    if (base.empty()) return {};
    return base + L"\\" + kInstallFolderName;
}

bool SamePathIgnoringCase(const std::wstring& a, const std::wstring& b) {
    // The lengths are passed explicitly and the comparison is ordinal, so no locale rules apply.
    // Example: C:\A\QE.EXE matches c:\a\qe.exe, while a trailing backslash or a short 8.3 name
    // does not.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

std::wstring ModulePath() {
    std::wstring buffer(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // Trimmed to the length GetModuleFileNameW returns, which is 0 on failure and then gives an
    // empty path.
    buffer.resize(n);
    return buffer;
}

std::wstring InstallFolder() {
    std::wstring userProgramFiles = KnownFolderPath(FOLDERID_UserProgramFiles);
    // LocalAppData is only looked up when the per-user program-files folder did not resolve.
    std::wstring localAppData = userProgramFiles.empty() ? KnownFolderPath(FOLDERID_LocalAppData) : std::wstring();
    return InstallFolderFrom(userProgramFiles, localAppData);
}

std::wstring InstalledExePath() { return InstalledExePathIn(InstallFolder()); }

std::wstring InstalledExePathIn(const std::wstring& folder) {
    return folder.empty() ? std::wstring() : folder + L"\\" + kInstalledExeName;
}

bool IsRunningInstalledCopy() {
    std::wstring installed = InstalledExePath();
    // An empty installed path never matches, even when ModulePath is empty as well.
    return !installed.empty() && SamePathIgnoringCase(ModulePath(), installed);
}

std::wstring StartMenuShortcutPath() {
    return UnderKnownFolder(KnownFolderPath(FOLDERID_Programs), L"\\Quillmere.lnk");
}

std::wstring LegacyShortcutPath() {
    return UnderKnownFolder(KnownFolderPath(FOLDERID_Programs), L"\\镜匣.lnk");
}

bool CreateShortcut(const std::wstring& linkPath, const std::wstring& target) {
    ComPtr<IShellLinkW> link;
    // Creation fails without COM initialized on this thread, and then no shortcut is written.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) return false;
    link->SetPath(target.c_str());
    link->SetDescription(kProductName);
    link->SetIconLocation(target.c_str(), 0);
    ComPtr<IPersistFile> file;
    if (FAILED(link.As(&file))) return false;
    // Saving with TRUE makes linkPath the link's current file.
    return SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
}
