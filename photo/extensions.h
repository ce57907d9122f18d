// Photo file types, recognised by file extension alone: the 40 extensions the
// viewer lists, opens and registers for, the JPEG set and the camera-raw set.
#pragma once

#include <array>
#include <string>
#include <vector>

// Lower case, leading dot, in registration order. The camera-raw extensions are
// the last 23 entries.
extern const std::array<const wchar_t*, 40> kSupportedExtensions;
extern const std::array<const wchar_t*, 23> kRawExtensions;
extern const std::array<const wchar_t*, 4> kJpegExtensions;

// The extension of the path's last component from its last dot on, dot
// included, as the shell finds it (PathFindExtensionW); empty when none.
std::wstring PathExtension(const std::wstring& path);

// True when the extension is one of the 40 supported ones, ignoring case.
bool IsSupportedImage(const std::wstring& path);

// A new vector of the 40 supported extensions, in table order.
std::vector<std::wstring> SupportedExtensionList();

// Extension (lower-cased A-Z) in the JPEG set / in the camera-raw set.
bool IsJpegExt(const std::wstring& path);
bool IsRawExt(const std::wstring& path);
