// The update manifest and the small text rules the updater shares: the manifest's
// five members, the exact text that is signed, standard Base64, version parsing
// and comparison, and the checks for sizes, digests, installer names and record
// lines. Plain C++ over UTF-8 byte strings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Manifest {
    std::string version;
    std::string url;
    std::string sha256;
    std::string signature;  // still Base64
    std::string sizeText;   // as received
    uint64_t size = 0;
};

constexpr uint64_t kMaxInstallerSize = 536870912;  // 512 MiB

// The body must already be free of a byte-order mark.
bool ParseManifest(std::string_view body, Manifest& manifest);
// "quillmere-update\n" version "\n" url "\n" size (as a number) "\n" sha256.
std::string BuildSignedText(const Manifest& manifest);

// Standard Base64 (A-Z a-z 0-9 + /), padding only in the last group, no white
// space; nothing on any violation.
std::optional<std::string> DecodeBase64(std::string_view text);

// 1 to 4 dot-separated parts of 1 to 9 digits; missing parts are 0.
bool ParseVersion(std::wstring_view text, std::array<uint64_t, 4>& parts);
// -1, 0 or 1; an invalid version is less than a valid one, two invalid ones are equal.
int CompareVersions(std::wstring_view a, std::wstring_view b);

// 1 to 19 digits.
bool ParseDecimalU64(std::string_view text, uint64_t& value);
// Exactly 64 of 0-9, a-f.
bool IsLowerHex64(std::string_view text);
// 5 to 100 of A-Z a-z 0-9 . _ -, no "..", ending ".exe" in any case.
bool IsValidInstallerName(std::string_view name);

// Lines cut at LF, one trailing CR removed from each; no empty last line for a
// final LF; an empty input has no lines.
std::vector<std::string> SplitLines(std::string_view bytes);
