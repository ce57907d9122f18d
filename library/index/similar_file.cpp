/*
 * Converts the fingerprint cache between bytes and a map keyed by lower-cased path. Parsing drops
 * a leading byte-order mark, cuts the bytes at LF and passes each line to ParseSimilarLine, which
 * keeps the line only when every field parses strictly; a bad line is skipped and parsing goes on.
 * Formatting writes the same seven fields, so a round trip keeps sizes, times, grids and validity,
 * with aspect and sharpness rounded to 5 and 4 decimals.
 */
#include "library/index/similar_file.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "base/number_format.h"
#include "base/path.h"
#include "base/utf8.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The whole field as an unsigned decimal; nothing for signs, spaces, other
// characters or a value past 64 bits.
std::optional<uint64_t> WholeUnsigned(std::string_view field) {
    // Only a digit may begin the field, so a sign, a space or an empty field is refused before
    // from_chars runs.
    if (field.empty() || field[0] < '0' || field[0] > '9') return std::nullopt;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // ec reports a value past 64 bits; the end check refuses text after the digits, so "12x" gives
    // nothing rather than 12.
    if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

// The whole field as a finite decimal number; "inf", "nan" and hex forms refused.
std::optional<float> WholeFinite(std::string_view field) {
    double value = 0;
    const auto [end, ec] =
        std::from_chars(field.data(), field.data() + field.size(), value, std::chars_format::general);
    // The general format still accepts "inf" and "nan", which isfinite refuses; 1e300 is a finite
    // double but an infinite float, hence the second check after narrowing.
    if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) return std::nullopt;
    const float narrowed = static_cast<float>(value);
    if (!std::isfinite(narrowed)) return std::nullopt;
    return narrowed;
}

int LowerHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;  // capitals too: the writer never makes them
}

template <size_t N>
bool ReadHex(std::string_view field, std::array<uint8_t, N>& out) {
    // Exactly two digits per byte, high digit first: "3f" gives 3 * 16 + 15 = 63; a field of any
    // other length is refused.
    if (field.size() != N * 2) return false;
    for (size_t i = 0; i < N; ++i) {
        const int high = LowerHexDigit(field[2 * i]), low = LowerHexDigit(field[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        out[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

constexpr size_t kFields = 7;

// One line without its line end; false when it is not usable.
bool ParseSimilarLine(std::string_view line, std::wstring& path, SimCacheEntry& entry) {
    std::array<std::string_view, kFields> fields;
    size_t count = 0;
    // Once seven fields are stored, finding another returns false before storing it, so the array
    // is never overrun; a trailing tab also counts as an eighth, empty field.
    for (size_t start = 0;;) {
        const size_t tab = line.find('\t', start);
        if (count == kFields) return false;
        fields[count++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (count != kFields) return false;
    const std::optional<uint64_t> size = WholeUnsigned(fields[1]), lastWrite = WholeUnsigned(fields[2]);
    const std::optional<float> aspect = WholeFinite(fields[3]), sharpness = WholeFinite(fields[4]);
    if (!size || !lastWrite || !aspect || !sharpness) return false;
    // The entry starts with an invalid feature; only an aspect above 0 reads the grids, so aspect
    // 0, as the formatter writes it, reads back as invalid and fields 5 and 6 are ignored.
    entry = SimCacheEntry{*size, *lastWrite, {}};
    if (*aspect > 0) {
        sim::Feature& f = entry.feature;
        if (!ReadHex(fields[5], f.gray) || !ReadHex(fields[6], f.color)) return false;
        f.valid = true;
        f.aspect = *aspect;
        f.sharpness = *sharpness;
    }
    path = WideFromUtf8(fields[0]);
    return true;
}

}  // namespace

SimCache ParseSimilarCacheText(std::string_view bytes) {
    if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
    SimCache cache;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        std::wstring path;
        SimCacheEntry entry;
        // Assignment rather than insert lets a later line replace an earlier one; keys are
        // lower-cased the same way the lookups are.
        if (ParseSimilarLine(line, path, entry)) cache[ToLowerPath(path)] = entry;
    }
    return cache;
}

std::string FormatSimilarCacheText(const std::vector<SimInput>& inputs,
                                   const std::vector<sim::Feature>& fingerprints) {
    std::string out(kBom);
    for (size_t i = 0; i < inputs.size(); ++i) {
        const SimInput& input = inputs[i];
        const sim::Feature none;
        const sim::Feature& f = i < fingerprints.size() ? fingerprints[i] : none;
        out += Utf8FromWide(input.path);
        out += '\t';
        out += DecimalText(input.size);
        out += '\t';
        out += DecimalText(input.lastWrite);
        out += '\t';
        // An invalid fingerprint is written as aspect 0 with empty grids, so the photo stays in
        // the cache as not fingerprintable and is not decoded again.
        out += FixedText(f.valid ? double(f.aspect) : 0.0, 5);
        out += '\t';
        out += FixedText(double(f.sharpness), 4);
        out += '\t';
        if (f.valid) out += HexLower(f.gray.data(), f.gray.size());
        out += '\t';
        if (f.valid) out += HexLower(f.color.data(), f.color.size());
        out += "\r\n";
    }
    return out;
}
