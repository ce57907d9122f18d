// library-state.txt from any bytes: reading never faults and gives a state within
// range (grouping 0..2, cell 70..420), the section is placed only where the catalog
// allows, and what was read writes and reads back to the same state.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "library/window/library_sections.h"
#include "library/window/library_state_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::string Bytes(const std::vector<std::wstring>& lines) {
    std::string bytes = "\xEF\xBB\xBF";
    for (const std::wstring& line : lines) bytes += Utf8FromWide(line) + "\r\n";
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::wstring> albums = {L"a", L"Trip"};
    const std::vector<std::wstring> folders = {L"D:\\", L"C:\\Photos\\", L""};
    LibraryState state;
    const RememberedSection remembered = ReadLibraryStateText(FuzzText(data, size), state);
    PlaceRememberedSection(remembered, albums, folders, state);
    FUZZ_CHECK(state.grouping >= 0 && state.grouping <= 2);
    FUZZ_CHECK(!std::isnan(state.cellSize) && state.cellSize >= 70 && state.cellSize <= 420);
    const int32_t album = AlbumIndexOfSection(state.section);
    FUZZ_CHECK((state.section >= 0 && state.section <= 3) || state.section == LibrarySection::Folder ||
               (album >= 0 && album < static_cast<int32_t>(albums.size())));
    FUZZ_CHECK(state.section == LibrarySection::Folder ? !state.folder.empty() : state.folder.empty());

    // Written and read again, the state stays (the cell to its one written decimal).
    const std::string written =
        Bytes(LibraryStateLines(state, album >= 0 ? albums[static_cast<size_t>(album)] : std::wstring()));
    LibraryState again;
    PlaceRememberedSection(ReadLibraryStateText(written, again), albums, folders, again);
    FUZZ_CHECK(again.section == state.section);
    FUZZ_CHECK(again.grouping == state.grouping);
    FUZZ_CHECK(std::fabs(again.cellSize - state.cellSize) <= 0.05 + 1e-9);
    return 0;
}
