/*
 * Turns library-state.txt bytes into a LibraryState and back into lines. ReadLibraryStateText
 * drops a UTF-8 byte order mark, splits the text at line feeds and hands each line, cut into
 * pieces when over-long, to ReadLine. ReadLine writes grouping, cell, top and expanded straight
 * into the state and keeps section, folder, album and sel in a RememberedSection.
 * PlaceRememberedSection must then run with the catalog's album names and library folders to turn
 * that record into the state's section, folder and sel. LibraryStateLines goes the other way.
 */
#include "library/window/library_state_text.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/number_format.h"
#include "base/utf8.h"
#include "library/window/library_sections.h"

namespace {

// The longest piece of a line handled as one line, as a line buffer of 8192 units reads it.
constexpr size_t kMaxPiece = 8191;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The leading decimal integer with an optional sign; 0 without digits. Saturates
// instead of overflowing, however many digits follow.
int32_t LeadingInteger(std::wstring_view text) {
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
        value = std::min<int64_t>(value * 10 + (text[at] - L'0'), int64_t{INT32_MAX} + 1);
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The leading decimal number (digits, an optional fraction); 0 without one, so
// words such as "nan" and "inf" read as 0.
double LeadingNumber(std::wstring_view text) {
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
    double value = 0;
    // No exponent is read, so "1e5" gives 1; a lone "." or no digits gives 0.
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) value = value * 10 + (text[at] - L'0');
    if (at < text.size() && text[at] == L'.') {
        // Each fraction digit weighs a tenth of the one before it: "12.5" gives 12 + 5 × 0.1 =
        // 12.5.
        double scale = 0.1;
        for (++at; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at, scale /= 10)
            value += (text[at] - L'0') * scale;
    }
    return negative ? -value : value;
}

void ReadLine(std::wstring_view line, RememberedSection& remembered, LibraryState& state) {
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.remove_suffix(1);
    const size_t tab = line.find(L'\t');
    // Lines without a tab are skipped; the key runs to the first tab, so the value keeps any later
    // tabs.
    if (line.empty() || tab == std::wstring_view::npos) return;
    const std::wstring_view key = line.substr(0, tab);
    const std::wstring value(line.substr(tab + 1));
    if (key == L"section") {
        remembered.section = LeadingInteger(value);
    } else if (key == L"folder") {
        remembered.folder = value;
    } else if (key == L"album") {
        remembered.album = value;
    } else if (key == L"sel") {
        remembered.sel = value;
    } else if (key == L"grouping") {
        state.grouping = std::clamp(LeadingInteger(value), 0, 2);
    } else if (key == L"cell") {
        const double cell = LeadingNumber(value);
        // "cell 500" gives 420, and "cell abc" reads as 0 and becomes 70.
        state.cellSize = std::isnan(cell) ? kMinCellSize : std::clamp(cell, kMinCellSize, kMaxCellSize);
    } else if (key == L"top") {
        state.top = value;
    } else if (key == L"expanded") {
        // Each "expanded" line adds one entry, and the set drops repeats; values are stored
        // exactly as written.
        state.expanded.insert(value);
    }
}

// The folder is the library folder or lies below it.
bool FolderIsUnder(const std::wstring& folder, const std::wstring& root) {
    // A root that trims to nothing matches no folder.
    if (TrimPathSeparators(root).empty()) return false;
    const std::wstring inside = FolderPrefixKey(folder);
    const std::wstring prefix = FolderPrefixKey(root);
    return inside.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

RememberedSection ReadLibraryStateText(std::string_view bytes, LibraryState& state) {
    // A leading UTF-8 byte order mark is dropped so that the first key still compares equal.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    const std::wstring text = WideFromUtf8(bytes);
    RememberedSection remembered;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        // end lies just past the line feed, or at the text's end for a last line without one.
        end = end == std::wstring::npos ? text.size() : end + 1;
        // A longer line is handled in pieces, each as a line of its own.
        for (size_t piece = start; piece < end; piece += kMaxPiece)
            ReadLine(std::wstring_view(text).substr(piece, std::min(kMaxPiece, end - piece)), remembered, state);
        // A 20000-unit line is read as pieces of 8191, 8191 and 3618 units; a later piece counts
        // only if it holds a tab of its own.
        start = end;
    }
    return remembered;
}

void PlaceRememberedSection(const RememberedSection& remembered, const std::vector<std::wstring>& albumNames,
                            const std::vector<std::wstring>& libraryFolders, LibraryState& state) {
    const int32_t section = remembered.section;
    // These fixed sections need no catalog and are taken as they stand.
    if (section >= LibrarySection::All && section <= LibrarySection::Similar) {
        state.section = section;
    } else if (AlbumIndexOfSection(section) >= 0) {
        // The number may be stale; the album's name says where it is now.
        for (size_t i = 0; i < albumNames.size(); ++i) {
            // The first album with the remembered name wins, whatever number the file gave.
            if (albumNames[i] != remembered.album) continue;
            const int32_t placed = AlbumSection(static_cast<int32_t>(i));
            // A negative AlbumSection leaves state.section as it was.
            if (placed >= 0) state.section = placed;
            break;
        }
    } else if (section == LibrarySection::Folder && !remembered.folder.empty()) {
        // A folder outside every current library folder is dropped, and the section stays what the
        // state held.
        for (const std::wstring& root : libraryFolders) {
            if (!FolderIsUnder(remembered.folder, root)) continue;
            state.section = LibrarySection::Folder;
            state.folder = remembered.folder;
            break;
        }
    }
    // A remembered sel replaces the state's sel only when it is not empty.
    if (!remembered.sel.empty()) state.sel = remembered.sel;
}

std::vector<std::wstring> LibraryStateLines(const LibraryState& state, const std::wstring& albumName) {
    std::vector<std::wstring> lines;
    // section, grouping and cell are always written; cell keeps one decimal place.
    lines.push_back(L"section\t" + WideDecimalText(state.section));
    if (!state.folder.empty()) lines.push_back(L"folder\t" + state.folder);
    if (!albumName.empty()) lines.push_back(L"album\t" + albumName);
    lines.push_back(L"grouping\t" + WideDecimalText(state.grouping));
    lines.push_back(L"cell\t" + WideFixedText(state.cellSize, 1));
    if (!state.top.empty()) lines.push_back(L"top\t" + state.top);
    if (!state.sel.empty()) lines.push_back(L"sel\t" + state.sel);
    // Expanded folders come out in the set's sorted order, one line each.
    for (const std::wstring& folder : state.expanded) lines.push_back(L"expanded\t" + folder);
    return lines;
}
