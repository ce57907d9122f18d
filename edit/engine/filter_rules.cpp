#include "edit/engine/filter_rules.h"

#include "edit/engine/recipe.h"
#include "edit/engine/white_space.h"

#include <initializer_list>
#include <string_view>
#include <utility>

namespace {

wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

// The extension the shell finds: from the last dot, none when a space follows it.
std::wstring_view ShellExtension(std::wstring_view name) {
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos) return {};
    const std::wstring_view extension = name.substr(dot);
    if (extension.find(L' ') != std::wstring_view::npos) return {};
    return extension;
}

// CreateFile opens a device, not a file in the folder, for these stems with
// any extension (a serial port would block the reading thread); blanks before
// the first dot do not change that.
bool IsDeviceStem(std::wstring_view name) {
    std::wstring_view stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
    for (const wchar_t* device : {L"con", L"prn", L"aux", L"nul", L"conin$", L"conout$"}) {
        if (EqualsIgnoringAsciiCase(stem, device)) return true;
    }
    if (stem.size() != 4) return false;
    const std::wstring_view prefix = stem.substr(0, 3);
    if (!EqualsIgnoringAsciiCase(prefix, L"com") && !EqualsIgnoringAsciiCase(prefix, L"lpt")) return false;
    const wchar_t digit = stem[3];
    return (digit >= L'0' && digit <= L'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;  // ¹ ² ³
}

}  // namespace

bool IsValidFilterName(const std::wstring& name) {
    if (name.empty() || name.size() > 200) return false;
    bool printable = false;
    for (wchar_t c : name) {
        if (c == L'\t' || c == L'\r' || c == L'\n') return false;
        printable = printable || !IsWhiteSpace(c);
    }
    return printable;
}

bool IsValidLutFileName(const std::wstring& name) {
    if (name.empty() || name.size() > 239 || name == L"." || name == L"..") return false;
    for (wchar_t c : name) {
        // Below 32: TAB, CR and LF would break the stored line, and a NUL would
        // cut the path short where the loader hands it to the system.
        if (c < 32 || c == L'\\' || c == L'/' || c == L':' || c == L';' || c == L'=') return false;
    }
    if (!EqualsIgnoringAsciiCase(ShellExtension(name), L".cube")) return false;
    return !IsDeviceStem(name);
}

Recipe MakeFilterRecipe(const Recipe& recipe) {
    Recipe filter = recipe;
    filter.ResetGeometry();
    filter.masks.clear();
    return filter;
}

void ApplyFilterToRecipe(Recipe& target, const Recipe& filter) {
    if (&target == &filter) return;
    Recipe result = filter;
    result.rot = target.rot;
    result.flip = target.flip;
    result.straight = target.straight;
    result.crop = target.crop;
    result.aspect = target.aspect;
    result.portrait = target.portrait;
    result.masks = std::move(target.masks);
    target = std::move(result);
}
