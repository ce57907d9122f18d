/*
 * Splits paths at the last '\' or '/' and compares keys by folding only ASCII A-Z, so results
 * never depend on the locale or on the system's case tables.
 */
#include "base/path.h"

namespace {

wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

}  // namespace

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

size_t LastSeparator(std::wstring_view path) { return path.find_last_of(L"\\/"); }

std::wstring FileNameOf(std::wstring_view path) {
    const size_t slash = LastSeparator(path);
    // L"C:\a\b.jpg" gives the name L"b.jpg" and the folder L"C:\a"; a path ending in a separator
    // gives an empty name.
    return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

std::wstring FolderOf(std::wstring_view path) {
    const size_t slash = LastSeparator(path);
    return std::wstring(slash == std::wstring_view::npos ? path : path.substr(0, slash));
}

std::wstring ToLowerPath(std::wstring_view path) {
    std::wstring lower(path);
    for (wchar_t& unit : lower) unit = FoldAscii(unit);
    return lower;
}

bool SamePathKey(std::wstring_view a, std::wstring_view b) {
    // Folding never changes how many units a path has, so keys of different lengths can never
    // match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}
