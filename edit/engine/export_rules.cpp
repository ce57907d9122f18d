/*
 * Pure arithmetic and string rules for an export, with no device or file access. They round the
 * effect graph's fractional size to whole pixels and fit it under a long-edge limit, and give the
 * watermark size from the output size. They also split a source path into folder and stem, and
 * build batch names: zero-padded sequence numbers, the batch folder without trailing separators,
 * and numbered candidates for names already taken.
 */
#include "edit/engine/export_rules.h"

#include <algorithm>
#include <cmath>

#include "base/path.h"

ExportSize ExportOutputSize(float renderedWidth, float renderedHeight, uint32_t maxEdge) {
    // A crop or straighten may leave 1199.995 where 1200 was meant.
    auto whole = [](float v) {
        // Adding 0.01 before the floor means 1199.995 becomes 1200.005 and floors to 1200, while
        // 1199.5 still gives 1199. The result is then clamped to between 1 and the uint32_t
        // maximum.
        double f = std::floor(double(v) + 0.01);
        return f < 1 ? 1u : f > 4294967295.0 ? 4294967295u : uint32_t(f);
    };
    ExportSize size{whole(renderedWidth), whole(renderedHeight), 1.0f};
    const uint32_t longEdge = std::max(size.width, size.height);
    if (maxEdge != 0 && longEdge > maxEdge) {
        size.scale = float(maxEdge) / float(longEdge);
        // Each side is rounded to the nearest whole pixel, with at least 1. For example, 5000 x 1
        // with maxEdge 1000 gives scale 0.2, and the height of 0.2 is raised from 0 to 1.
        auto scaled = [&](uint32_t v) { return std::max<uint32_t>(1, uint32_t(std::lround(double(v) * size.scale))); };
        size.width = scaled(size.width);
        size.height = scaled(size.height);
    }
    return size;
}

float WatermarkFontSize(uint32_t width, uint32_t height) {
    // The size is 2.2% of the long edge, with at least 12 px. An edge of 4000 gives 88, while 400
    // gives 8.8, which is raised to 12.
    return std::max(float(std::max(width, height)) * 0.022f, 12.0f);
}

ExportNameParts SplitExportSource(const std::wstring& source) {
    const size_t slash = source.find_last_of(L"\\/");
    ExportNameParts parts;
    // The folder keeps its trailing separator, so a file name can be appended directly. A bare
    // file name gives an empty folder.
    parts.folder = slash == std::wstring::npos ? std::wstring() : source.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? source : source.substr(slash + 1);
    // Only the file name is searched, so a dot in a folder name never counts. "a.b.jpg" gives the
    // stem "a.b", and a name without a dot is the whole stem.
    const size_t dot = name.rfind(L'.');
    parts.stem = dot == std::wstring::npos ? name : name.substr(0, dot);
    return parts;
}

std::wstring SequenceFileName(const std::wstring& prefix, uint32_t number, uint32_t total) {
    // For example, a total of 1500 pads number 7 to "0007", while a total of 20 still pads it to
    // "007".
    const size_t digits = std::max<size_t>(3, std::to_wstring(total).size());
    std::wstring index = std::to_wstring(number);
    if (index.size() < digits) index.insert(0, digits - index.size(), L'0');
    return prefix.empty() ? index : prefix + L" " + index;
}

std::wstring BatchExportFolder(const std::wstring& picked) {
    size_t end = picked.size();
    while (end > 0 && (picked[end - 1] == L'\\' || picked[end - 1] == L'/')) --end;
    return picked.substr(0, end);
}

std::wstring SequencePrefixOf(const std::wstring& folder) {
    std::wstring name = FileNameOf(folder);
    // A name with a colon second, as "D:" has, is not used as a prefix.
    if (name.size() > 1 && name[1] == L':') name.clear();
    return name;
}

BatchFileName BatchExportName(const std::wstring& photoPath, uint32_t number, uint32_t total, bool sequenceNames,
                              const std::wstring& prefix, bool copyUnchanged) {
    const std::wstring name = FileNameOf(photoPath);
    const size_t dot = name.rfind(L'.');
    BatchFileName result;
    result.base = sequenceNames ? SequenceFileName(prefix, number, total)
                                : (dot == std::wstring::npos ? name : name.substr(0, dot));
    result.extension = !copyUnchanged ? L".jpg" : (dot == std::wstring::npos ? L"" : name.substr(dot));
    return result;
}

std::wstring BatchCandidatePath(const std::wstring& folder, const BatchFileName& name, int counter) {
    std::wstring path = folder + L"\\" + name.base;
    // Counter 1 adds no number, and 2 gives "base 2.ext".
    if (counter >= 2) path += L" " + std::to_wstring(counter);
    return path + name.extension;
}
