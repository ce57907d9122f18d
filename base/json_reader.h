// A small reader of one JSON object given as bytes, for documents from outside
// (the update manifest): string members are unescaped into UTF-8, number members
// kept as their raw text, other values checked and skipped. The input is hostile:
// every read is bounds-checked, a text beyond kMaxJsonBytes is refused whole, and
// skipped values may nest at most kMaxJsonDepth levels below the member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

inline constexpr size_t kMaxJsonBytes = 1 << 20;
inline constexpr int kMaxJsonDepth = 16;

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // The whole text is one object, white space around it allowed. A later
    // member of the same key replaces an earlier string or number; a skipped
    // value (object, array, true, false, null) replaces nothing.
    bool ParseObject(std::map<std::string, std::string>& members);
    // One value at the current position, nested depth levels deep.
    bool SkipValue(int depth);
    // One string at the current position. A lone low surrogate escape and an
    // escaped NUL pass through as their bytes; a high surrogate must be paired.
    bool ReadString(std::string& out);
    bool ReadHex4(uint16_t& unit);
    void SkipSpace();
    size_t position() const { return pos_; }

private:
    static bool IsNumberByte(char c);
    bool ReadNumber(std::string& out);

    std::string_view text_;
    size_t pos_ = 0;
};
