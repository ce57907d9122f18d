// The file side of ".cube" LUTs: reading one, the luts folder, and the cache
// that the effect graph of every thread loads LUTs through.
#include <windows.h>

#include <map>
#include <mutex>

#include "i18n/translate.h"
#include "edit/engine/cube_lut.h"
#include "edit/engine/filter_rules.h"
#include "photo/data_dirs.h"
#include "photo/text_store.h"

namespace {

// Enough for the files in use at once; past it the map starts over rather
// than tracking which entry was used last.
constexpr size_t kMaxCachedLuts = 16;

struct LutCacheEntry {
    std::wstring key;
    std::shared_ptr<const CubeLut> lut;
};

struct LutCache {
    std::mutex mutex;
    std::map<std::wstring, LutCacheEntry> entries;
};

LutCache& TheLutCache() {
    static LutCache cache;
    return cache;
}

}  // namespace

bool ParseCubeFile(const std::wstring& path, CubeLut& out, std::wstring& error) {
    out = CubeLut();
    CubeParseResult result = CubeParseResult::Invalid;
    const TextFileLines file = ReadTextLines(path, kMaxCubeLineUnits);
    if (file.status == TextReadStatus::Read) result = ParseCubeLines(file.lines, out);
    error = result == CubeParseResult::Ok ? std::wstring() : std::wstring(Tr(CubeParseMessage(result)));
    return result == CubeParseResult::Ok;
}

std::wstring LutFolderPath() {
    const std::wstring data = RoamingDataDir();
    if (data.empty()) return {};
    std::wstring folder = data + L"\\luts";
    // Failing here (the folder exists, or cannot be made) shows where it is used.
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

LoadedLut LoadCubeLutCached(const std::wstring& name) {
    if (!IsValidLutFileName(name)) return {};
    const std::wstring folder = LutFolderPath();
    if (folder.empty()) return {};
    const std::wstring path = folder + L"\\" + name;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return {};
    }
    LoadedLut loaded;
    loaded.key = LutCacheKey(path, data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime,
                             data.nFileSizeLow, data.nFileSizeHigh);
    LutCache& cache = TheLutCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto found = cache.entries.find(path);
    if (found != cache.entries.end() && found->second.key == loaded.key) {
        loaded.lut = found->second.lut;
        return loaded;
    }
    // Parsed under the lock: two threads missing the same file read it once.
    auto lut = std::make_shared<CubeLut>();
    std::wstring error;
    if (ParseCubeFile(path, *lut, error)) loaded.lut = std::move(lut);
    if (cache.entries.size() >= kMaxCachedLuts) cache.entries.clear();
    cache.entries[path] = LutCacheEntry{loaded.key, loaded.lut};
    return loaded;
}
