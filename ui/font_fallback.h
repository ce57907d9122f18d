// Font choice for the UI kit's text formats where the platform cannot help:
// the UI face when it is installed, else the first installed stand-in; and a
// font fallback of the program's own for CJK text when the system's fallback
// maps CJK to no font at all (so CJK file names and texts in a Latin face do
// not turn into empty boxes). Where the UI face exists and the system fallback
// works, as on Windows, nothing here changes what DirectWrite does.
#pragma once

#include <dwrite_2.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

struct CodePointRange {
    uint32_t first;
    uint32_t last;
};

// Whether the code point lies in the CJK blocks the program's own fallback maps
// (ideographs, kana, hangul, CJK punctuation, full-width forms, the
// supplementary ideograph planes).
bool IsCjkCodePoint(uint32_t codePoint);

// CJK families tried in order for the program's own fallback.
std::span<const wchar_t* const> CjkFallbackFamilies();
// Stand-ins tried in order when the UI face is not installed.
std::span<const wchar_t* const> UiFaceStandIns(const std::wstring& uiFace);

// The first name for which installed() holds; empty when none does.
std::wstring FirstInstalledFamily(std::span<const wchar_t* const> names,
                                  const std::function<bool(const wchar_t*)>& installed);

// True when the system font collection of the factory has the family.
bool FontFamilyInstalled(IDWriteFactory* factory, const wchar_t* family);

// The family the text formats use: uiFace when installed, else a stand-in,
// else uiFace anyway.
std::wstring ResolveUiFamily(IDWriteFactory* factory, const std::wstring& uiFace);

// The program's own CJK fallback, or null when the system fallback already maps
// CJK (Windows), when the factory has no fallback support, or when no CJK
// family is installed. Built once per factory.
Microsoft::WRL::ComPtr<IDWriteFontFallback> ProgramFontFallback(IDWriteFactory* factory);

// True when the fallback maps the first character of text to a font.
bool FallbackMapsText(IDWriteFontFallback* fallback, const std::wstring& text, const wchar_t* baseFamily);
