/*
 * Parses and writes library.txt line by line. ParseLibraryText strips a byte-order mark, splits
 * the bytes at LF, decodes each line and hands it to ParseLibraryLine, which finds up to five TABs
 * and reads the fields between them. The records are then ordered by SortByCaptureTime.
 * FormatLibraryText does the reverse: a BOM, then each record from FormatLibraryLine followed by
 * CR LF.
 */
#include "library/index/library_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/number_format.h"
#include "base/utf8.h"
#include "photo/xmp_sidecar_text.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// An optional sign, then leading digits; limited to the int64 range.
int64_t LeadingSigned(std::wstring_view field) {
    // Example: "-12x" reads 12 and returns -12. A magnitude beyond the int64 maximum is clamped to
    // the type's minimum or maximum according to the sign.
    bool negative = false;
    if (!field.empty() && (field[0] == L'-' || field[0] == L'+')) {
        negative = field[0] == L'-';
        field.remove_prefix(1);
    }
    uint64_t magnitude = LeadingUnsignedDecimal(field);
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (negative) return magnitude > kMax ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    return magnitude > kMax ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
}

}  // namespace

std::optional<LibraryRecord> ParseLibraryLine(std::wstring_view line) {
    while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n')) line.remove_suffix(1);
    if (line.empty()) return std::nullopt;
    // Only the first five TAB positions are recorded, so any later TAB stays inside the label.
    size_t tabs[5];
    size_t found = 0;
    for (size_t i = 0; i < line.size() && found < 5; ++i)
        if (line[i] == L'\t') tabs[found++] = i;
    if (found < 3) return std::nullopt;
    // Field k runs from just after TAB k to the next recorded TAB, or to the end of the line for
    // the last one found. In "p\t10\t20\t30", field 2, the capture time, is "30".
    auto field = [&](size_t k) {
        size_t begin = tabs[k] + 1;
        size_t end = k + 1 < found ? tabs[k + 1] : line.size();
        return line.substr(begin, end - begin);
    };
    LibraryRecord record;
    record.path.assign(line.substr(0, tabs[0]));
    record.size = LeadingUnsignedDecimal(field(0));
    record.lastWrite = LeadingUnsignedDecimal(field(1));
    record.captureTime = LeadingSigned(field(2));
    // The rating is read only when there is a fourth TAB; the clamp turns 9 into 5 and -7 into -1.
    if (found >= 4) record.rating = static_cast<int32_t>(std::clamp<int64_t>(LeadingSigned(field(3)), -1, 5));
    if (found >= 5) record.label.assign(line.substr(tabs[4] + 1));
    return record;
}

std::vector<LibraryRecord> ParseLibraryText(std::string_view bytes) {
    if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
    std::vector<LibraryRecord> records;
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // A last line without an LF is still read. Its CR, like that of every other line, is
        // removed by ParseLibraryLine.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (std::optional<LibraryRecord> record = ParseLibraryLine(WideFromUtf8(line)))
            records.push_back(std::move(*record));
    }
    SortByCaptureTime(records);
    return records;
}

std::wstring FormatLibraryLine(const LibraryRecord& r) {
    std::wstring line = r.path;
    line += L'\t';
    line += std::to_wstring(r.size);
    line += L'\t';
    line += std::to_wstring(r.lastWrite);
    line += L'\t';
    line += std::to_wstring(r.captureTime);
    line += L'\t';
    line += std::to_wstring(r.rating);
    line += L'\t';
    // Only the label is normalised on output, so reading and then writing a line can change the
    // label's text, while the numbers come back as they were.
    line += NormalizeColorLabel(r.label);
    return line;
}

std::string FormatLibraryText(const std::vector<LibraryRecord>& records) {
    std::string bytes(kBom);
    for (const LibraryRecord& record : records) {
        bytes += Utf8FromWide(FormatLibraryLine(record));
        bytes += "\r\n";
    }
    return bytes;
}

void SortByCaptureTime(std::vector<LibraryRecord>& records) {
    std::stable_sort(records.begin(), records.end(), [](const LibraryRecord& a, const LibraryRecord& b) {
        return a.captureTime < b.captureTime;
    });
}
