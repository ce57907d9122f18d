/*
 * Converts the fingerprint table between its rows and the bytes of its text file, and chooses the
 * byte ranges of a file that are hashed. Reading skips comment, short, over-long-path and
 * damaged-digest lines and lower-cases keys; writing refuses the whole table when any key or
 * digest would not read back the same. Rows follow moved files by re-keying, and the
 * candidate-hash cache is bounded by clearing it.
 */
#include "library/index/fingerprint_table.h"

#include "base/number_format.h"
#include "base/path.h"
#include "base/utf8.h"
#include "photo/text_store_bytes.h"

namespace {

// Path, size, modification time, fingerprint, lost since.
constexpr wchar_t kHeader[] = L"# Quillmere 指纹表 v1：路径\t大小\t修改时间\t指纹\t走失起始时间";

bool IsLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// A digest written in upper case is the same digest; anything else is damage.
std::optional<std::string> FingerprintFromField(std::wstring_view field) {
    // Exactly 64 hex digits; upper-case A to F fold to lower case, and any other character rejects
    // the field.
    if (field.size() != 64) return std::nullopt;
    std::string text(64, '0');
    for (size_t i = 0; i < 64; ++i) {
        wchar_t c = field[i];
        if (c >= L'A' && c <= L'F') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (!(c >= L'0' && c <= L'9') && !(c >= L'a' && c <= L'f')) return std::nullopt;
        text[i] = static_cast<char>(c);
    }
    return text;
}

}  // namespace

// Small files are hashed whole (nothing when empty); larger ones as a start, an end and a middle
// block starting at size/2 minus half a block, so it straddles the midpoint.
std::vector<FingerprintBlock> FingerprintBlocks(uint64_t size) {
    if (size <= kWholeFileFingerprintBytes) {
        if (size == 0) return {};
        return {{0, size}};
    }
    return {{0, kFingerprintBlockBytes},
            {size / 2 - kFingerprintBlockBytes / 2, kFingerprintBlockBytes},
            {size - kFingerprintBlockBytes, kFingerprintBlockBytes}};
}

std::string FingerprintSizeBytes(uint64_t size) {
    std::string bytes(8, '\0');
    // Little-endian: byte i holds bits 8i to 8i+7, e.g. size 258 gives 02 01 00 00 00 00 00 00.
    for (size_t i = 0; i < 8; ++i) bytes[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return bytes;
}

bool IsFingerprintText(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!IsLowerHexDigit(c)) return false;
    return true;
}

FingerprintRows FingerprintRowsFromLines(const std::vector<std::wstring>& lines) {
    FingerprintRows rows;
    for (const std::wstring& line : lines) {
        if (line.empty() || line[0] == L'#') continue;
        const std::vector<std::wstring> fields = SplitTabs(line);
        // Needs five tab fields and a non-empty path within kMaxFingerprintPathUnits; further
        // fields are ignored.
        if (fields.size() < 5 || fields[0].empty() || fields[0].size() > kMaxFingerprintPathUnits) continue;
        std::optional<std::string> fingerprint = FingerprintFromField(fields[3]);
        if (!fingerprint) continue;
        FingerprintRow row;
        row.size = LeadingUnsignedDecimal(fields[1]);
        row.lastWrite = LeadingUnsignedDecimal(fields[2]);
        row.fingerprint = std::move(*fingerprint);
        row.lostSince = LeadingUnsignedDecimal(fields[4]);
        // A later line with the same lower-cased path replaces an earlier one.
        rows.insert_or_assign(ToLowerPath(fields[0]), std::move(row));
    }
    return rows;
}

std::optional<FingerprintRows> FingerprintRowsFromBytes(std::string_view bytes) {
    std::optional<std::vector<std::wstring>> lines = ParseTextBytes(bytes, kMaxFingerprintLineUnits);
    // Bytes that ParseTextBytes rejects give no table at all, unlike a damaged line, which is only
    // skipped.
    if (!lines) return std::nullopt;
    return FingerprintRowsFromLines(*lines);
}

std::optional<std::string> FingerprintsFileBytes(const FingerprintRows& rows) {
    std::vector<std::wstring> lines;
    lines.reserve(rows.size() + 1);
    lines.emplace_back(kHeader);
    for (const auto& [key, row] : rows) {
        // A key that reads back as a comment or another key would change the table.
        if (key.empty() || key[0] == L'#' || key != ToLowerPath(key) || key.find(L'\t') != std::wstring::npos)
            return std::nullopt;
        if (!IsFingerprintText(row.fingerprint)) return std::nullopt;
        std::wstring line = key;
        line += L'\t';
        line += WideDecimalText(row.size);
        line += L'\t';
        line += WideDecimalText(row.lastWrite);
        line += L'\t';
        line.append(row.fingerprint.begin(), row.fingerprint.end());
        line += L'\t';
        line += WideDecimalText(row.lostSince);
        lines.push_back(std::move(line));
    }
    return FormatTextBytes(lines, kMaxFingerprintLineUnits);
}

bool RekeyFingerprintRows(FingerprintRows& rows, const std::vector<std::pair<std::wstring, std::wstring>>& pairs,
                          const LastWriteLookup& lastWriteAt) {
    bool changed = false;
    for (const auto& [oldPath, newPath] : pairs) {
        auto found = rows.find(ToLowerPath(oldPath));
        if (found == rows.end()) continue;
        // Moving the row out and erasing it before reinsertion leaves one row even when the new
        // path equals the old one.
        FingerprintRow row = std::move(found->second);
        rows.erase(found);
        changed = true;
        if (newPath.empty()) continue;
        if (std::optional<uint64_t> lastWrite = lastWriteAt(newPath)) row.lastWrite = *lastWrite;
        // A re-keyed row is no longer lost, and takes the new file's last-write time when
        // lastWriteAt knows it.
        row.lostSince = 0;
        rows.insert_or_assign(ToLowerPath(newPath), std::move(row));
    }
    return changed;
}

void RememberCandidateFingerprint(FingerprintTable& table, const std::wstring& key, CachedFingerprint entry) {
    // Clearing the whole cache once it exceeds kMaxCachedFingerprints bounds its size without
    // tracking age.
    if (table.hashCache.size() > kMaxCachedFingerprints) table.hashCache.clear();
    table.hashCache.insert_or_assign(key, std::move(entry));
}
