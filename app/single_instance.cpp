/*
 * Decides at start whether this process becomes the viewer or passes its path to a viewer already
 * running. On the receiving side it checks a WM_COPYDATA record before taking its path.
 * HandOffPayload builds the record that ClaimOrHandOff sends, and AcceptHandOff checks that same
 * layout: the tag, then UTF-16 units ending in one NUL.
 */
#include "app/single_instance.h"

#include "base/env_switch.h"
#include "base/messages.h"
#include "base/window_class.h"

std::optional<std::wstring> AcceptHandOff(const COPYDATASTRUCT* data) {
    if (!data || data->dwData != kCopyDataTag || !data->lpData) return std::nullopt;
    size_t units = data->cbData / 2;  // an odd byte count is divided down
    // At least one path unit plus its NUL. For example, cbData 10 gives 5 units, which is a 4-unit
    // path.
    if (units < 2 || units > 32768) return std::nullopt;
    const wchar_t* text = static_cast<const wchar_t*>(data->lpData);
    if (text[units - 1] != L'\0') return std::nullopt;
    return std::wstring(text, units - 1);
}

std::vector<wchar_t> HandOffPayload(const std::wstring& path) {
    std::vector<wchar_t> payload(path.begin(), path.end());
    payload.push_back(L'\0');
    return payload;
}

InstanceRole ClaimOrHandOff(const std::wstring& path, UniqueHandle& mutexOut) {
    mutexOut.reset(CreateMutexW(nullptr, FALSE, L"Local\\Velisk.Single"));
    // GetLastError is read straight after CreateMutexW. A failed create leaves mutexOut empty, so
    // existed is false and this process becomes the viewer.
    bool existed = mutexOut && GetLastError() == ERROR_ALREADY_EXISTS;
    bool multi = EnvironmentSwitch(L"QE_MULTI");
    if (!existed || multi) return InstanceRole::Viewer;
    HWND running = FindWindowW(kViewerWindowClass, nullptr);
    if (!running) return InstanceRole::Viewer;
    if (!path.empty()) {
        std::vector<wchar_t> payload = HandOffPayload(path);
        COPYDATASTRUCT data{};
        data.dwData = kCopyDataTag;
        data.cbData = static_cast<DWORD>(payload.size() * sizeof(wchar_t));
        data.lpData = payload.data();
        DWORD_PTR ignored = 0;
        // SMTO_ABORTIFHUNG and the 3000 ms limit stop a hung viewer from holding this start. The
        // reply is ignored, and the window is raised either way.
        SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                            3000, &ignored);
    }
    if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
    SetForegroundWindow(running);
    return InstanceRole::HandedOff;
}
