// The folders are the architecture: each one may include only the folders
// below it in the table, so a new back-edge is a red test instead of a review
// comment. The scan reads every #include "..." of the program's sources from
// QE_SOURCE_DIR (the repository as a Windows path); without it the scan is
// skipped and only the rule itself is checked.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One row per folder, lowest first: the folders its files may include besides
// their own. A row names only rows above it, which keeps the table acyclic.
struct LayerRow {
    std::string_view folder;
    std::vector<std::string_view> uses;
};

const std::vector<LayerRow>& LayerTable() {
    static const std::vector<LayerRow> table = {
        {"base", {}},
        {"i18n", {"base"}},
        {"photo", {"base", "i18n"}},
        {"ui", {"base", "i18n", "resources"}},
        {"edit/engine", {"base", "i18n", "photo"}},
        {"system", {"base", "i18n", "photo", "ui"}},
        {"library/index", {"base", "i18n", "photo", "edit/engine", "system"}},
        {"viewer", {"base", "i18n", "photo", "ui", "edit/engine", "system", "library/index"}},
        {"edit/panel", {"base", "i18n", "photo", "ui", "edit/engine", "system", "library/index", "viewer"}},
        {"library/window",
         {"base", "i18n", "photo", "ui", "edit/engine", "system", "library/index", "viewer", "edit/panel"}},
        {"diagnostics",
         {"base", "i18n", "photo", "ui", "edit/engine", "system", "library/index", "viewer", "edit/panel",
          "library/window"}},
        {"app",
         {"base", "i18n", "photo", "ui", "edit/engine", "system", "library/index", "viewer", "edit/panel",
          "library/window", "diagnostics", "resources"}},
        // The installer carries none of the viewer: its own rules, the
        // localisation and the install-location rules only (see kSingleFiles).
        {"setup", {"base", "i18n", "resources"}},
    };
    return table;
}

// Single headers a folder may include although their folder is not in its row.
struct SingleFile {
    std::string_view folder;
    std::string_view header;
};
constexpr std::array<SingleFile, 1> kSingleFiles = {{
    {"setup", "system/install_locations.h"},
}};

// The folder a repository-relative path belongs to: the longest row whose
// name is a leading part of it ("edit/panel/x.h" is edit/panel, not edit), or
// the first path element for a folder outside the table.
std::string FolderOf(std::string_view path) {
    std::string best;
    for (const LayerRow& row : LayerTable()) {
        const std::string_view name = row.folder;
        if (path.size() > name.size() && path.substr(0, name.size()) == name && path[name.size()] == '/' &&
            name.size() > best.size())
            best = std::string(name);
    }
    if (!best.empty()) return best;
    const size_t slash = path.find('/');
    return std::string(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash));
}

const LayerRow* RowOf(std::string_view folder) {
    for (const LayerRow& row : LayerTable())
        if (row.folder == folder) return &row;
    return nullptr;
}

// Whether a file in `fromFolder` may include `header` (a path from the
// repository root, or a bare name of the same folder).
bool IncludeAllowed(std::string_view fromFolder, std::string_view header) {
    if (header.find('/') == std::string_view::npos) return true;  // beside the including file
    const std::string target = FolderOf(header);
    if (target == fromFolder) return true;
    for (const SingleFile& single : kSingleFiles)
        if (single.folder == fromFolder && single.header == header) return true;
    const LayerRow* row = RowOf(fromFolder);
    if (!row) return false;
    return std::find(row->uses.begin(), row->uses.end(), target) != row->uses.end();
}

TEST(Layering, TheTableOnlyPointsDownward) {
    std::set<std::string_view> below;
    for (const LayerRow& row : LayerTable()) {
        for (std::string_view used : row.uses)
            EXPECT_TRUE(below.count(used) || used == "resources")
                << row.folder << " uses " << used << ", which is not a lower row";
        below.insert(row.folder);
    }
}

TEST(Layering, RuleAllowsOnlyTheListedArrows) {
    struct Case {
        std::string_view from;
        std::string_view header;
        bool allowed;
    };
    const Case cases[] = {
        {"photo", "app/main_window.h", false},
        {"photo", "base/utf8.h", true},
        {"photo", "photo_entry.h", true},
        {"ui", "viewer/app_state.h", false},
        {"ui", "i18n/translate.h", true},
        {"ui", "app/hud.h", false},
        {"app", "ui/draw.h", true},
        {"viewer", "library/index/file_tracker.h", true},
        {"viewer", "library/window/library_window.h", false},
        {"system", "viewer/app_state.h", false},
        {"diagnostics", "app/command_line.h", false},
        {"setup", "system/install_locations.h", true},
        {"setup", "system/install.h", false},
        {"base", "i18n/translate.h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IncludeAllowed(c.from, c.header), c.allowed) << c.from << " -> " << c.header;
}

std::wstring SourceDir() {
    wchar_t buffer[1024];
    const DWORD length = GetEnvironmentVariableW(L"QE_SOURCE_DIR", buffer, 1024);
    return length > 0 && length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

// The quoted includes of a source text with their line numbers.
std::vector<std::pair<int, std::string>> QuotedIncludes(const std::string& source) {
    std::vector<std::pair<int, std::string>> includes;
    std::istringstream lines(source);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] != '#') continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line.compare(i, 7, "include") != 0) continue;
        const size_t open = line.find('"', i + 7);
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos) includes.emplace_back(number, line.substr(open + 1, close - open - 1));
    }
    return includes;
}

TEST(Layering, EveryIncludeFollowsTheTable) {
    const std::wstring root = SourceDir();
    if (root.empty()) GTEST_SKIP() << "QE_SOURCE_DIR is not set";
    namespace fs = std::filesystem;
    ASSERT_TRUE(fs::is_directory(fs::path(root) / L"base")) << "QE_SOURCE_DIR does not hold the sources";

    size_t includes = 0;
    std::ostringstream refused;
    for (const LayerRow& row : LayerTable()) {
        const fs::path dir = fs::path(root) / fs::path(std::string(row.folder));
        std::error_code error;
        // A missing folder is a moved or renamed layer the table no longer
        // describes: skipping it would silently stop checking its files.
        EXPECT_TRUE(fs::is_directory(dir, error)) << "the table names " << row.folder << ", which is not a folder";
        if (!fs::is_directory(dir, error)) continue;
        for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
            const fs::path& path = it->path();
            const fs::path ext = path.extension();
            if (!it->is_regular_file() || (ext != L".cpp" && ext != L".h" && ext != L".inc")) continue;
            const std::string relative = fs::relative(path, root).generic_string();
            const std::string folder = FolderOf(relative);
            if (folder != row.folder) continue;  // edit/panel files are scanned under their own row, not edit's
            std::ifstream file(path, std::ios::binary);
            ASSERT_TRUE(file) << "cannot read " << relative;
            const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            for (const auto& [line, header] : QuotedIncludes(source)) {
                ++includes;
                if (!IncludeAllowed(folder, header))
                    refused << "\n  " << relative << ":" << line << " includes " << header << " (" << folder
                            << " may not use " << FolderOf(header) << ")";
            }
        }
    }
    EXPECT_GT(includes, 100u) << "too few includes found: the scan is broken";
    EXPECT_TRUE(refused.str().empty()) << "includes against the layering table:" << refused.str();
}

}  // namespace
