#include "app/startup.h"

#include <windows.h>
#include <d3d11.h>
#include <wrl/client.h>

#include <algorithm>

std::wstring MakeAbsolutePath(const std::wstring& path) {
    if (path.empty()) return path;
    wchar_t buffer[1040];
    DWORD n = GetFullPathNameW(path.c_str(), 1040, buffer, nullptr);
    // n >= 1040 means the buffer was too small and holds nothing usable.
    if (n == 0 || n >= 1040) return path;
    return std::wstring(buffer, n);
}

int DecodeThreadCount(unsigned logicalProcessors, bool seekPenalty) {
    if (seekPenalty) return 1;
    int count = logicalProcessors <= 1 ? 1 : static_cast<int>(logicalProcessors) - 1;
    return std::clamp(count, 1, 3);
}

void WarmUpD3D11Thread() {
    Microsoft::WRL::ComPtr<ID3D11Device> device;
    D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                      nullptr, 0, D3D11_SDK_VERSION, &device, nullptr, nullptr);
}
