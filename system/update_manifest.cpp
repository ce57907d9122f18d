#include "system/update_manifest.h"

#include <iterator>

namespace {

constexpr int kMaxSkipDepth = 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

// ---- JsonReader

void JsonReader::SkipSpace() {
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
        ++pos_;
    }
}

bool JsonReader::IsNumberByte(char c) {
    return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

bool JsonReader::ReadNumber(std::string& out) {
    size_t start = pos_;
    while (pos_ < text_.size() && IsNumberByte(text_[pos_])) ++pos_;
    out.assign(text_.substr(start, pos_ - start));
    return pos_ > start;
}

bool JsonReader::ReadHex4(uint16_t& unit) {
    if (text_.size() - pos_ < 4) return false;
    uint16_t value = 0;
    for (int i = 0; i < 4; ++i) {
        char c = text_[pos_ + i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        value = static_cast<uint16_t>(value * 16 + digit);
    }
    pos_ += 4;
    unit = value;
    return true;
}

bool JsonReader::ReadString(std::string& out) {
    out.clear();
    if (pos_ >= text_.size() || text_[pos_] != '"') return false;
    ++pos_;
    for (;;) {
        if (pos_ >= text_.size()) return false;
        char c = text_[pos_++];
        if (c == '"') return true;
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos_ >= text_.size()) return false;
        char e = text_[pos_++];
        switch (e) {
            case '"': case '/': case '\\': out += e; break;
            case 'b': out += '\x08'; break;
            case 'f': out += '\x0C'; break;
            case 'n': out += '\x0A'; break;
            case 'r': out += '\x0D'; break;
            case 't': out += '\x09'; break;
            case 'u': {
                uint16_t unit = 0;
                if (!ReadHex4(unit)) return false;
                uint32_t cp = unit;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    uint16_t low = 0;
                    if (text_.size() - pos_ < 2 || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
                        return false;
                    pos_ += 2;
                    if (!ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    cp = (unit - 0xD800u) * 1024u + (low - 0xDC00u) + 0x10000u;
                }
                // A lone low surrogate and code point 0 pass through as bytes; the
                // manifest checks reject them in every member that matters.
                AppendUtf8(out, cp);
                break;
            }
            default: return false;
        }
    }
}

bool JsonReader::SkipValue(int depth) {
    if (depth > kMaxSkipDepth) return false;
    SkipSpace();
    if (pos_ >= text_.size()) return false;
    char c = text_[pos_];
    if (c == '"') {
        std::string dropped;
        return ReadString(dropped);
    }
    if (c == '[' || c == '{') {
        char closer = c == '[' ? ']' : '}';
        ++pos_;
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == closer) {
            ++pos_;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (c == '{') {
                std::string key;
                if (!ReadString(key)) return false;
                SkipSpace();
                if (pos_ >= text_.size() || text_[pos_] != ':') return false;
                ++pos_;
            }
            if (!SkipValue(depth + 1)) return false;
            SkipSpace();
            if (pos_ >= text_.size()) return false;
            if (text_[pos_] == closer) {
                ++pos_;
                return true;
            }
            if (text_[pos_] != ',') return false;
            ++pos_;
        }
    }
    for (std::string_view word : {"true", "false", "null"}) {
        if (text_.substr(pos_, word.size()) == word) {
            pos_ += word.size();
            return true;
        }
    }
    if (c == '-' || IsDigit(c)) {
        std::string dropped;
        return ReadNumber(dropped);
    }
    return false;
}

bool JsonReader::ParseObject(std::map<std::string, std::string>& members) {
    members.clear();
    SkipSpace();
    if (pos_ >= text_.size() || text_[pos_] != '{') return false;
    ++pos_;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        SkipSpace();
        return pos_ == text_.size();
    }
    for (;;) {
        std::string key;
        if (!ReadString(key)) return false;
        SkipSpace();
        if (pos_ >= text_.size() || text_[pos_] != ':') return false;
        ++pos_;
        SkipSpace();
        if (pos_ >= text_.size()) return false;
        char c = text_[pos_];
        std::string value;
        if (c == '"') {
            if (!ReadString(value)) return false;
            members[key] = value;
        } else if (c == '-' || IsDigit(c)) {
            ReadNumber(value);
            members[key] = value;
        } else if (!SkipValue(0)) {
            return false;
        }
        SkipSpace();
        if (pos_ >= text_.size()) return false;
        if (text_[pos_] == '}') {
            ++pos_;
            SkipSpace();
            return pos_ == text_.size();
        }
        if (text_[pos_] != ',') return false;
        ++pos_;
        SkipSpace();
    }
}

// ---- Manifest

bool ParseManifest(std::string_view body, Manifest& manifest) {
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
    if (!ParseDecimalU64(manifest.sizeText, size) || size < 1 || size > kMaxInstallerSize) return false;
    manifest.size = size;
    return IsLowerHex64(manifest.sha256);
}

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
                if (padding > 0) return std::nullopt;  // "=" only at the very end
                continue;
            }
            if (c != '=' || !last || i < 2) return std::nullopt;
            v[i] = 0;
            ++padding;
        }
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
            if (++digits > 9) return false;
            parts[part] = parts[part] * 10 + static_cast<uint64_t>(c - L'0');
        } else if (c == L'.') {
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
    if (name.size() < 5 || name.size() > 100) return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        bool ok = IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    std::string_view ext = name.substr(name.size() - 4);
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return ext[0] == '.' && lower(ext[1]) == 'e' && lower(ext[2]) == 'x' && lower(ext[3]) == 'e';
}

std::string HexLower(const unsigned char* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::string DecimalText(uint64_t value) {
    char buffer[24];
    size_t n = 0;
    do {
        buffer[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return std::string(std::make_reverse_iterator(buffer + n), std::make_reverse_iterator(buffer));
}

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
