#include "photo/color_management.h"

#include <atomic>

namespace {
std::atomic<bool> enabled{true};
}

void SetColorManagement(bool on) { enabled = on; }
bool ColorManagementEnabled() { return enabled; }
void LoadDisplayProfile(const std::wstring&) {}
// No profile is loaded yet, so the target is the default.
std::wstring DisplayProfileName() { return L"sRGB"; }
