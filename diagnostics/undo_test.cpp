/*
 * Copies up to count images from a folder into a work folder under the temporary folder, and sends
 * the copies to the recycle bin. It then restores them through the undo entry that the deletion
 * wrote, and times each of the two steps. A one-line summary is appended to a log in the temporary
 * folder. The undo list is saved back as it was before the run, and the copies and the work folder
 * are removed. The result is 1 when there is no temporary folder or HasRecycleBin reports false, 2
 * when the log could not be written, and 0 otherwise.
 */
#include "diagnostics/undo_test.h"

#include <windows.h>

#include <vector>

#include "base/clock.h"
#include "base/file_exists.h"
#include "base/number_format.h"
#include "base/path.h"
#include "base/self_test_report.h"
#include "photo/folder_listing.h"
#include "viewer/deletion.h"
#include "viewer/undo_log.h"
#include "viewer/undo_restore.h"

namespace {

// Two entries count as the same when both their time and their paths match.
bool SameEntry(const UndoEntry& a, const UndoEntry& b) { return a.time == b.time && a.paths == b.paths; }

}  // namespace

std::wstring WholeMilliseconds(double ms) {
    // A negative duration is shown as 0, and no decimals are written.
    return WideFixedText(ms >= 0 ? ms : 0, 0);
}

std::wstring UndoTestLine(const UndoTestResult& r) {
    auto flag = [](bool on) { return on ? L"1" : L"0"; };
    return L"复制 " + WideDecimalText(r.copies) + L" 张；删除 ok=" + flag(r.deleted) + L" 进回收站=" + flag(r.recycled) +
           L" 删掉 " + WideDecimalText(r.removed) + L" 张（" + WholeMilliseconds(r.deleteMs) + L" ms）；还原 binOk=" +
           flag(r.binOk) + L" restored=" + WideDecimalText(r.restored) + L" skipped=" + WideDecimalText(r.skipped) +
           L" notFound=" + WideDecimalText(r.notFound) + L"（" + WholeMilliseconds(r.restoreMs) + L" ms）；现在在原处 " +
           WideDecimalText(r.backInPlace) + L" 张\n";
}

int RunUndoTest(const std::wstring& folder, int count) {
    LoadUndoLog();
    // The undo list is copied here so that the run can put it back afterwards and leave the user's
    // history unchanged.
    const std::vector<UndoEntry> kept = UndoList();

    const std::wstring temp = TempFolderPath();
    const std::wstring work = temp + L"qe-undotest";
    CreateDirectoryW(work.c_str(), nullptr);
    if (temp.empty() || !HasRecycleBin(work)) return 1;

    UndoTestResult result;
    std::vector<std::wstring> copies;
    for (const std::wstring& source : ListImagesInFolder(folder)) {
        if (static_cast<int>(copies.size()) >= count) break;
        const std::wstring target = work + L"\\" + FileNameOf(source);
        // Passing FALSE lets a copy overwrite a file of the same name that a previous run left in
        // the work folder.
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
        // The restore uses the newest entry, which is the one the deletion just wrote.
        result.binOk = RestoreFromRecycleBin(list.back(), result.restored, result.skipped, result.notFound, nullptr);
    }
    const double t2 = NowMs();
    result.deleteMs = t1 - t0;
    result.restoreMs = t2 - t1;
    // backInPlace counts the copies that exist at their own paths again after the restore.
    for (const std::wstring& copy : copies) result.backInPlace += PathExists(copy) ? 1 : 0;

    // The saved list replaces the list as it is now, which drops the entry that the test added.
    UndoList() = kept;
    SaveUndoLog();

    ReportFile log;
    const bool logged = log.Open(temp + L"qe-undotest.txt", ReportMode::Append) && log.Write(UndoTestLine(result)) &&
                        log.Close();
    // The copies and the work folder are removed whether the log was written or not.
    for (const std::wstring& copy : copies) DeleteFileW(copy.c_str());
    RemoveDirectoryW(work.c_str());
    return logged ? 0 : 2;
}
