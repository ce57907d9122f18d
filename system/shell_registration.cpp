/*
 * Builds the per-user shell registration as plain lists of registry rows and deletions, then
 * applies them below a given root key. RegistrationRows and UnregistrationSteps only compute data;
 * WriteRegistryRows and UnregisterApplicationUnder turn that data into registry calls.
 * RegisterApplication and UnregisterApplication run those calls against HKEY_CURRENT_USER and then
 * notify the shell. Because the lists are separate from the writing, the same rows can be checked
 * or written below any root.
 */
#include "system/shell_registration.h"

#include <shlobj.h>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "base/path.h"
#include "photo/extensions.h"
#include "system/install_locations.h"

namespace {

// An empty name becomes a null value name, which the registry calls treat as the key's default
// value.
const wchar_t* ValueName(const std::wstring& name) { return name.empty() ? nullptr : name.c_str(); }

}  // namespace

// The path is quoted so that spaces survive, and the shell puts the opened file at %1:
// C:\Apps\qe.exe gives "C:\Apps\qe.exe" "%1".
std::wstring OpenCommand(const std::wstring& exePath) { return L"\"" + exePath + L"\" \"%1\""; }

std::vector<RegistryRow> RegistrationRows(const std::wstring& exePath, std::optional<uint64_t> fileSize) {
    const std::wstring progId = kProgIdKey;
    const std::wstring app = kApplicationKey;
    const std::wstring caps = kCapabilitiesKey;
    const std::wstring uninstall = kUninstallKey;
    // The ",0" suffix selects the first icon resource of the program file.
    const std::wstring icon = exePath + L",0";
    const std::wstring command = OpenCommand(exePath);
    auto text = [](std::wstring key, std::wstring name, std::wstring data) {
        return RegistryRow{std::move(key), std::move(name), REG_SZ, std::move(data), 0};
    };
    auto number = [](std::wstring key, std::wstring name, DWORD data) {
        return RegistryRow{std::move(key), std::move(name), REG_DWORD, {}, data};
    };

    std::vector<RegistryRow> rows = {
        text(progId, L"", TrF(L"{0} 图片", kProductName)),
        text(progId + L"\\DefaultIcon", L"", icon),
        text(progId + L"\\shell\\open\\command", L"", command),
        text(progId + L"\\shell\\open", L"FriendlyAppName", kProductName),
        text(app, L"FriendlyAppName", kProductName),
        text(app + L"\\shell\\open\\command", L"", command),
        text(caps, L"ApplicationName", kProductName),
        text(caps, L"ApplicationDescription", Tr(L"秒开、全屏大图不卡的看图软件")),
        text(caps, L"ApplicationIcon", icon),
    };
    // Each extension gets three rows: a capability entry mapping it to the ProgId, an empty marker
    // under SupportedTypes, and an empty-data value named after the ProgId under the extension's
    // OpenWithProgids. That last value adds to the list without touching other programs' entries.
    for (const wchar_t* ext : kSupportedExtensions) {
        rows.push_back(text(caps + L"\\FileAssociations", ext, kProgId));
        rows.push_back(text(app + L"\\SupportedTypes", ext, L""));
        rows.push_back(text(std::wstring(L"Software\\Classes\\") + ext + L"\\OpenWithProgids", kProgId, L""));
    }
    // RegisteredApplications points at the Capabilities key by its path below the root.
    rows.push_back(text(kRegisteredApplicationsKey, kRegisteredAppName, caps));
    rows.push_back(text(uninstall, L"DisplayName", kProductName));
    rows.push_back(text(uninstall, L"DisplayIcon", exePath));
    rows.push_back(text(uninstall, L"DisplayVersion", kProgramVersion));
    rows.push_back(text(uninstall, L"InstallLocation", FolderOf(exePath)));
    rows.push_back(text(uninstall, L"UninstallString", L"\"" + exePath + L"\" --uninstall"));
    // The size is turned into kilobytes by a right shift of 10, so a 2,500,000-byte file gives
    // 2441.
    if (fileSize) rows.push_back(number(uninstall, L"EstimatedSize", static_cast<DWORD>(*fileSize & 0xFFFFFFFFu) >> 10));
    rows.push_back(number(uninstall, L"NoModify", 1));
    rows.push_back(number(uninstall, L"NoRepair", 1));
    return rows;
}

std::vector<RegistryDeletion> UnregistrationSteps() {
    std::vector<RegistryDeletion> steps = {
        {kProgIdKey, L""},
        {kApplicationKey, L""},
        {kCompanyKey, L""},
        {kRegisteredApplicationsKey, kRegisteredAppName},
    };
    // Only the ProgId value is removed from each extension's OpenWithProgids, so the key and other
    // programs' values stay. Deleting the company key's tree also removes Capabilities beneath it.
    for (const wchar_t* ext : kSupportedExtensions) {
        steps.push_back({std::wstring(L"Software\\Classes\\") + ext + L"\\OpenWithProgids", kProgId});
    }
    steps.push_back({kUninstallKey, L""});
    return steps;
}

bool WriteRegistryRows(HKEY root, const std::vector<RegistryRow>& rows) {
    bool allText = true;
    for (const RegistryRow& row : rows) {
        if (row.type == REG_DWORD) {
            // The results of DWORD writes are not counted toward the returned flag.
            RegSetKeyValueW(root, row.key.c_str(), ValueName(row.name), REG_DWORD, &row.number, sizeof(DWORD));
            continue;
        }
        // The byte size includes the terminating NUL: "abc" gives (3 + 1) × 2 = 8.
        DWORD bytes = static_cast<DWORD>((row.text.size() + 1) * sizeof(wchar_t));
        LSTATUS status = RegSetKeyValueW(root, row.key.c_str(), ValueName(row.name), REG_SZ, row.text.c_str(), bytes);
        if (status != ERROR_SUCCESS) allText = false;
    }
    return allText;
}

bool RegisterApplicationUnder(HKEY root, const std::wstring& exePath) {
    std::optional<uint64_t> size;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // The high and low halves form the 64-bit size. If the attributes can't be read, size stays
    // empty and the EstimatedSize row is left out.
    if (GetFileAttributesExW(exePath.c_str(), GetFileExInfoStandard, &data)) {
        size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    return WriteRegistryRows(root, RegistrationRows(exePath, size));
}

void UnregisterApplicationUnder(HKEY root) {
    for (const RegistryDeletion& step : UnregistrationSteps()) {
        if (step.value.empty()) RegDeleteTreeW(root, step.key.c_str());
        else RegDeleteKeyValueW(root, step.key.c_str(), step.value.c_str());
    }
}

bool RegisterApplication(const std::wstring& exePath) {
    bool ok = RegisterApplicationUnder(HKEY_CURRENT_USER, exePath);
    // The notification is sent whether or not every write succeeded, so the shell reloads whatever
    // associations were written.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return ok;
}

void UnregisterApplication() {
    UnregisterApplicationUnder(HKEY_CURRENT_USER);
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}
