// Colour management: the display's profile and conversion of decoded photos to it.
#pragma once

#include <string>

void SetColorManagement(bool on);
bool ColorManagementEnabled();
// Makes the profile at path (empty: none known) the display target.
void LoadDisplayProfile(const std::wstring& path);
std::wstring DisplayProfileName();
