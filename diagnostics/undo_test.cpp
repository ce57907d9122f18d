#include "diagnostics/undo_test.h"

#include <windows.h>

#include <vector>

#include "base/clock.h"
#include "base/utf8.h"
#include "diagnostics/self_test_report.h"
#include "photo/folder_listing.h"
#include "viewer/deletion.h"
#include "viewer/undo_log.h"
#include "viewer/undo_restore.h"

namespace {

std::wstring Decimal(int64_t value) {
    if (value < 0) return L"-" + Decimal(-value);
    std::wstring digits;
    do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool SameEntry(const UndoEntry& a, const UndoEntry& b) { return a.time == b.time && a.paths == b.paths; }

}  // namespace

std::wstring WholeMilliseconds(double ms) {
    return WideFromUtf8(FormatFixed(ms >= 0 ? ms : 0, 0));
}

std::wstring UndoTestLine(const UndoTestResult& r) {
    return L"复制 " + Decimal(r.copies) + L" 张；删除 ok=" + Decimal(r.deleted) + L" 进回收站=" + Decimal(r.recycled) +
           L" 删掉 " + Decimal(r.removed) + L" 张（" + WholeMilliseconds(r.deleteMs) + L" ms）；还原 binOk=" +
           Decimal(r.binOk) + L" restored=" + Decimal(r.restored) + L" skipped=" + Decimal(r.skipped) +
           L" notFound=" + Decimal(r.notFound) + L"（" + WholeMilliseconds(r.restoreMs) + L" ms）；现在在原处 " +
           Decimal(r.backInPlace) + L" 张\n";
}

int RunUndoTest(const std::wstring& folder, int count) {
    LoadUndoLog();
    const std::vector<UndoEntry> kept = UndoList();

    const std::wstring temp = TempFolderPath();
    const std::wstring work = temp + L"qe-undotest";
    CreateDirectoryW(work.c_str(), nullptr);
    if (temp.empty() || !HasRecycleBin(work)) return 1;

    UndoTestResult result;
    std::vector<std::wstring> copies;
    for (const std::wstring& source : ListImagesInFolder(folder)) {
        if (static_cast<int>(copies.size()) >= count) break;
        const size_t slash = source.rfind(L'\\');
        const std::wstring target = work + L"\\" + (slash == std::wstring::npos ? source : source.substr(slash + 1));
        if (CopyFileW(source.c_str(), target.c_str(), FALSE)) copies.push_back(target);
    }
    result.copies = static_cast<int32_t>(copies.size());

    const double t0 = NowMs();
    RecyclePathsAsync(copies, [&](const std::vector<std::wstring>& removed, bool allRecycled, bool) {
        result.removed = static_cast<int32_t>(removed.size());
        result.recycled = allRecycled;
        result.deleted = !removed.empty();
    });
    const double t1 = NowMs();

    // The deletion's own entry is the newest one; with a full list the count
    // does not grow, so the entry itself is compared.
    const std::vector<UndoEntry>& list = UndoList();
    const bool wroteEntry =
        list.size() > kept.size() || (!list.empty() && (kept.empty() || !SameEntry(list.back(), kept.back())));
    if (wroteEntry) {
        result.binOk = RestoreFromRecycleBin(list.back(), result.restored, result.skipped, result.notFound, nullptr);
    }
    const double t2 = NowMs();
    result.deleteMs = t1 - t0;
    result.restoreMs = t2 - t1;
    for (const std::wstring& copy : copies) result.backInPlace += Exists(copy) ? 1 : 0;

    UndoList() = kept;
    SaveUndoLog();

    ReportFile log;
    const bool logged = log.Open(temp + L"qe-undotest.txt", ReportMode::Append) && log.Write(UndoTestLine(result)) &&
                        log.Close();
    for (const std::wstring& copy : copies) DeleteFileW(copy.c_str());
    RemoveDirectoryW(work.c_str());
    return logged ? 0 : 2;
}
