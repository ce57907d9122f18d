#include "photo/color_management.h"

#include <atomic>

namespace {
std::atomic<bool> enabled{true};
}

void SetColorManagement(bool on) { enabled = on; }
bool ColorManagementEnabled() { return enabled; }
void LoadDisplayProfile(const std::wstring&) {}
