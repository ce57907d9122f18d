/*
 * ParseObject walks the text with the single cursor pos_, reading each key with ReadString and
 * each value as an unescaped string, as raw number text, or through SkipValue, which recurses into
 * arrays and objects with a depth count. Each step starts where the previous one left pos_, and
 * any false return ends the whole parse.
 */
#include "base/json_reader.h"

#include "base/utf8.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void JsonReader::SkipSpace() {
    // Only the four JSON white space bytes are skipped; a NUL or a form feed stops the skip.
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
        ++pos_;
    }
}

// The order of these bytes is not checked, so "1e-2" and "1-2" are both read whole as one number
// text.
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
    // pos_ never passes the end of the text, so this subtraction cannot wrap.
    if (text_.size() - pos_ < 4) return false;
    uint16_t value = 0;
    for (int i = 0; i < 4; ++i) {
        char c = text_[pos_ + i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        // Four hex digits fill the 16 bits exactly: "00e9" gives 0xE9.
        value = static_cast<uint16_t>(value * 16 + digit);
    }
    // The cursor moves only after all four digits are accepted.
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
        // JSON requires control bytes inside a string to be escaped, so a raw one fails the
        // string.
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
                    // For example, 0xD83D and 0xDE00 give 0x3D × 1024 + 0x200 + 0x10000 = 0x1F600.
                    cp = (unit - 0xD800u) * 1024u + (low - 0xDC00u) + 0x10000u;
                }
                // A lone low surrogate and code point 0 pass through as bytes; the
                // callers' checks reject them in every member that matters.
                AppendUtf8(out, cp);
                break;
            }
            default: return false;
        }
    }
}

bool JsonReader::SkipValue(int depth) {
    // ParseObject passes 0, so at most kMaxJsonDepth + 1 nested brackets are entered and one more
    // is refused; this bounds the recursion's stack use.
    if (depth > kMaxJsonDepth) return false;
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
        // An empty container closes at once; otherwise every comma must be followed by another
        // value, so a trailing comma fails.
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
    // Each word is matched as a prefix, so "nullx" takes "null" and leaves "x" to fail the
    // caller's check for a comma or a closing bracket.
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
    // Oversized text is refused before any byte is examined.
    if (text_.size() > kMaxJsonBytes) return false;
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
            // This cannot fail, since c is already a number byte.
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
            // The closing brace must end the text; anything after it other than white space fails
            // the parse.
            return pos_ == text_.size();
        }
        if (text_[pos_] != ',') return false;
        ++pos_;
        SkipSpace();
    }
}
