/*
 * Parses and checks the update manifest and the plain text records around it, without any Windows
 * calls. ParseManifest fills a Manifest from a JSON object, and BuildSignedText renders the bytes
 * its signature covers. DecodeBase64 turns the signature into raw bytes, while ParseVersion and
 * CompareVersions order version strings for the update decisions. The number, digest, name and
 * line rules are shared with the record readers in update_files.cpp.
 */
#include "system/update_manifest.h"

#include <map>

#include "base/json_reader.h"
#include "base/number_format.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns the index in the standard alphabet, and -1 for '=' and for every other character; the
// decoder sorts those cases out.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

// ---- Manifest

bool ParseManifest(std::string_view body, Manifest& manifest) {
    // Member values arrive as strings. A missing member returns false, but fields copied before it
    // stay written in manifest, so its contents mean nothing after a false result.
    std::map<std::string, std::string> members;
    JsonReader reader(body);
    if (!reader.ParseObject(members)) return false;
    std::string* fields[] = {&manifest.version, &manifest.url, &manifest.sizeText, &manifest.sha256,
                             &manifest.signature};
    const char* names[] = {"version", "url", "size", "sha256", "signature"};
    for (int i = 0; i < 5; ++i) {
        auto it = members.find(names[i]);
        if (it == members.end()) return false;
        *fields[i] = it->second;
    }
    uint64_t size = 0;
    // Size must be 1 to kMaxInstallerSize bytes, so "0" and anything over 512 MiB are refused even
    // though they parse.
    if (!ParseDecimalU64(manifest.sizeText, size) || size < 1 || size > kMaxInstallerSize) return false;
    manifest.size = size;
    return IsLowerHex64(manifest.sha256);
}

// The size is written from the parsed number rather than the received sizeText, and there is no
// newline after the digest.
std::string BuildSignedText(const Manifest& manifest) {
    std::string text = "quillmere-update\n";
    text += manifest.version;
    text += '\n';
    text += manifest.url;
    text += '\n';
    text += DecimalText(manifest.size);
    text += '\n';
    text += manifest.sha256;
    return text;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    // Length must be a positive multiple of 4. Each group of four characters yields three bytes,
    // minus one for each '='.
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t g = 0; g < text.size(); g += 4) {
        bool last = g + 4 == text.size();
        int v[4];
        int padding = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text[g + i];
            v[i] = Base64Value(c);
            if (v[i] >= 0) {
                // A real character after '=' in the last group, as in "xy=z", is refused.
                if (padding > 0) return std::nullopt;  // "=" only at the very end
                continue;
            }
            // '=' is allowed only in the last group and only in positions 2 and 3, so there are at
            // most two pads, each taken as 0 bits. For example, a last group "xyz=" gives padding
            // 1 and emits two bytes, and "xy==" emits one.
            if (c != '=' || !last || i < 2) return std::nullopt;
            v[i] = 0;
            ++padding;
        }
        // The four 6-bit values pack into 24 bits, and the bytes are emitted highest first.
        uint32_t bits = (static_cast<uint32_t>(v[0]) << 18) | (static_cast<uint32_t>(v[1]) << 12) |
                        (static_cast<uint32_t>(v[2]) << 6) | static_cast<uint32_t>(v[3]);
        out += static_cast<char>((bits >> 16) & 0xFF);
        if (padding < 2) out += static_cast<char>((bits >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(bits & 0xFF);
    }
    return out;
}

// ---- Versions and small checks

bool ParseVersion(std::wstring_view text, std::array<uint64_t, 4>& parts) {
    parts = {0, 0, 0, 0};
    if (text.empty()) return false;
    size_t part = 0;
    int digits = 0;
    for (wchar_t c : text) {
        if (c >= L'0' && c <= L'9') {
            // At most nine digits per part keeps each part below 10^9.
            if (++digits > 9) return false;
            parts[part] = parts[part] * 10 + static_cast<uint64_t>(c - L'0');
        } else if (c == L'.') {
            // An empty part, as in "1..2" or ".1", is refused, and so is a fifth part. The final
            // return refuses a trailing dot.
            if (digits == 0 || part == 3) return false;
            ++part;
            digits = 0;
        } else {
            return false;
        }
    }
    return digits > 0;
}

int CompareVersions(std::wstring_view a, std::wstring_view b) {
    std::array<uint64_t, 4> pa, pb;
    bool va = ParseVersion(a, pa);
    bool vb = ParseVersion(b, pb);
    // Parts compare numerically from the most significant, so "1.10" is greater than "1.9".
    if (va && vb) {
        for (int i = 0; i < 4; ++i) {
            if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
        }
        return 0;
    }
    if (va) return 1;
    if (vb) return -1;
    return 0;
}

bool ParseDecimalU64(std::string_view text, uint64_t& value) {
    // The 19-digit cap bounds the value by 10^19 - 1, which is below 2^64 (about 1.8×10^19).
    // Leading zeros and "0" are accepted.
    if (text.empty() || text.size() > 19) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (!IsDigit(c)) return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');  // 19 digits cannot overflow
    }
    value = v;
    return true;
}

bool IsLowerHex64(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!IsDigit(c) && !(c >= 'a' && c <= 'f')) return false;
    }
    return true;
}

bool IsValidInstallerName(std::string_view name) {
    // Five characters is the shortest name with one character before ".exe". Slash, backslash and
    // colon are not in the allowed set, so the name cannot leave the folder it is joined to.
    if (name.size() < 5 || name.size() > 100) return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        bool ok = IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    // The length is at least 5 here, so the last four characters exist.
    std::string_view ext = name.substr(name.size() - 4);
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return ext[0] == '.' && lower(ext[1]) == 'e' && lower(ext[2]) == 'x' && lower(ext[3]) == 'e';
}

// Examples: "a\r\nb\n" gives "a" and "b"; "a\n\n" gives "a" and ""; "\n" gives one empty line.
std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t lf = bytes.find('\n', start);
        size_t end = lf == std::string_view::npos ? bytes.size() : lf;
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}
