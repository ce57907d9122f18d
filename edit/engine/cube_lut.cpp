#include "edit/engine/cube_lut.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/number_format.h"
#include "photo/text_store_bytes.h"

namespace {

// The white space that separates tokens in the classic locale; the values
// themselves are ASCII, so nothing wider can be part of a valid line.
bool IsSeparator(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

class Tokens {
public:
    explicit Tokens(std::wstring_view text) : rest_(text) {}

    // The next token, empty at the end of the line.
    std::wstring_view Next() {
        SkipSeparators();
        size_t end = 0;
        while (end < rest_.size() && !IsSeparator(rest_[end])) ++end;
        std::wstring_view token = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return token;
    }
    void SkipSeparators() {
        while (!rest_.empty() && IsSeparator(rest_.front())) rest_.remove_prefix(1);
    }
    bool AtEnd() {
        SkipSeparators();
        return rest_.empty();
    }
    std::wstring_view& Rest() { return rest_; }

private:
    std::wstring_view rest_;
};

// The token as ASCII, for std::from_chars; nothing when it holds anything else.
std::optional<std::string> AsciiToken(std::wstring_view token) {
    std::string text;
    text.reserve(token.size());
    for (wchar_t c : token) {
        if (c <= 0 || c > 0x7E) return std::nullopt;
        text.push_back(static_cast<char>(c));
    }
    // A stream reads a leading plus sign; from_chars does not.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.erase(0, 1);
    return text;
}

// A whole token as a float. NaN and infinities read (and are refused by the caller).
bool ReadFloat(std::wstring_view token, float& value) {
    std::optional<std::string> text = AsciiToken(token);
    if (!text || text->empty()) return false;
    const char* end = text->data() + text->size();
    const std::from_chars_result result = std::from_chars(text->data(), end, value, std::chars_format::general);
    return result.ec == std::errc() && result.ptr == end;
}

bool ReadInt(std::wstring_view token, int32_t& value) {
    std::optional<std::string> text = AsciiToken(token);
    if (!text || text->empty()) return false;
    const char* end = text->data() + text->size();
    const std::from_chars_result result = std::from_chars(text->data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// Exactly three finite floats and nothing after them.
bool ReadTriple(Tokens& tokens, float (&values)[3]) {
    for (float& value : values) {
        if (!ReadFloat(tokens.Next(), value) || !std::isfinite(value)) return false;
    }
    return tokens.AtEnd();
}

// The line up to its first '#' outside double quotes, so a '#' in a quoted
// TITLE stays part of it.
std::wstring_view WithoutComment(std::wstring_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == L'"') quoted = !quoted;
        if (line[i] == L'#' && !quoted) return line.substr(0, i);
    }
    return line;
}

// After the keyword: white space, a quoted text, then only white space.
bool ReadTitle(Tokens& tokens, std::wstring& title) {
    tokens.SkipSeparators();
    std::wstring_view& rest = tokens.Rest();
    if (rest.empty() || rest.front() != L'"') return false;
    const size_t close = rest.find(L'"', 1);
    if (close == std::wstring_view::npos) return false;
    title.assign(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
    return tokens.AtEnd();
}

struct CubeReader {
    CubeLut lut;
    std::vector<float> numbers;
    size_t rowsExpected = 0;
    bool sizeSeen = false;
    bool minSeen = false;
    bool maxSeen = false;

    size_t Rows() const { return numbers.size() / 3; }

    CubeParseResult Line(std::wstring_view line) {
        Tokens tokens(WithoutComment(line));
        const std::wstring_view keyword = tokens.Next();
        if (keyword.empty()) return CubeParseResult::Ok;
        if (keyword == L"LUT_1D_SIZE") return CubeParseResult::OneDimensional;
        if (keyword == L"TITLE") return Verdict(ReadTitle(tokens, lut.title));
        if (keyword == L"LUT_3D_SIZE") {
            if (sizeSeen || Rows() > 0) return CubeParseResult::Invalid;
            int32_t size = 0;
            if (!ReadInt(tokens.Next(), size) || size < kMinCubeSize || size > kMaxCubeSize || !tokens.AtEnd()) {
                return CubeParseResult::Invalid;
            }
            lut.size = size;
            sizeSeen = true;
            rowsExpected = static_cast<size_t>(size) * size * size;
            numbers.reserve(rowsExpected * 3);
            return CubeParseResult::Ok;
        }
        if (keyword == L"DOMAIN_MIN" || keyword == L"DOMAIN_MAX") {
            const bool isMin = keyword == L"DOMAIN_MIN";
            bool& seen = isMin ? minSeen : maxSeen;
            if (seen || Rows() > 0) return CubeParseResult::Invalid;
            seen = true;
            return Verdict(ReadTriple(tokens, isMin ? lut.domainMin : lut.domainMax));
        }
        // Anything else is a data row, which a keyword this reader does not
        // know never reads as.
        if (!sizeSeen || Rows() >= rowsExpected) return CubeParseResult::Invalid;
        Tokens row(WithoutComment(line));
        float values[3];
        if (!ReadTriple(row, values)) return CubeParseResult::Invalid;
        numbers.insert(numbers.end(), values, values + 3);
        return CubeParseResult::Ok;
    }

    static CubeParseResult Verdict(bool ok) { return ok ? CubeParseResult::Ok : CubeParseResult::Invalid; }

    bool Complete() const {
        if (!sizeSeen || Rows() != rowsExpected) return false;
        for (int c = 0; c < 3; ++c) {
            const float span = lut.domainMax[c] - lut.domainMin[c];
            if (!(span > 0.0f) || !std::isfinite(span)) return false;
        }
        return true;
    }

    // File row k is red k mod N, green (k div N) mod N, blue k div N²; the
    // table puts it at (red·N + green)·N + blue.
    void FillTable() {
        const size_t n = static_cast<size_t>(lut.size);
        lut.table.assign(rowsExpected * 4, 1.0f);
        for (size_t k = 0; k < rowsExpected; ++k) {
            const size_t red = k % n, green = (k / n) % n, blue = k / (n * n);
            float* entry = &lut.table[((red * n + green) * n + blue) * 4];
            entry[0] = numbers[k * 3];
            entry[1] = numbers[k * 3 + 1];
            entry[2] = numbers[k * 3 + 2];
        }
    }
};

}  // namespace

CubeParseResult ParseCubeLines(const std::vector<std::wstring>& lines, CubeLut& out) {
    out = CubeLut();
    CubeReader reader;
    for (const std::wstring& line : lines) {
        if (line.size() > kMaxCubeLineUnits) return CubeParseResult::Invalid;
        const CubeParseResult result = reader.Line(line);
        if (result != CubeParseResult::Ok) return result;
    }
    if (!reader.Complete()) return CubeParseResult::Invalid;
    reader.FillTable();
    out = std::move(reader.lut);
    return CubeParseResult::Ok;
}

CubeParseResult ParseCubeBytes(std::string_view bytes, CubeLut& out) {
    out = CubeLut();
    std::optional<std::vector<std::wstring>> lines = ParseTextBytes(bytes, kMaxCubeLineUnits);
    if (!lines) return CubeParseResult::Invalid;
    return ParseCubeLines(*lines, out);
}

const wchar_t* CubeParseMessage(CubeParseResult result) {
    switch (result) {
        case CubeParseResult::Ok: return L"";
        case CubeParseResult::OneDimensional: return L"不支持 1D LUT，请选择 3D .cube 文件";
        case CubeParseResult::Invalid: break;
    }
    return L"LUT 文件格式无效";
}

std::wstring LutCacheKey(const std::wstring& path, uint32_t timeHigh, uint32_t timeLow, uint32_t sizeLow,
                         uint32_t sizeHigh) {
    return path + L":" + WideDecimalText(timeHigh) + L":" + WideDecimalText(timeLow) + L":" +
           WideDecimalText(sizeLow) + L":" + WideDecimalText(sizeHigh);
}
