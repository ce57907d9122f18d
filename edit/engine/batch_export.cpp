/*
 * Runs a batch export on one background thread. StartExportThread joins any earlier thread, raises
 * the busy flag and moves the job into BatchExportWorker. The worker exports each item through
 * ExportOne and posts progress and final toasts to the job's window. The busy flag, the thread
 * object and the two test hooks are file-wide state shared by the UI and worker threads.
 */
#include "edit/engine/batch_export.h"

#include <objbase.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "base/file_exists.h"
#include "base/messages.h"
#include "base/path.h"
#include "base/utf8.h"
#include "base/worker_threads.h"
#include "edit/engine/export_rules.h"
#include "photo/write_failure.h"

namespace {

// Raised by StartExportThread, lowered by the worker just before its final toast or by a failed
// start.
std::atomic<bool> busy{false};
std::atomic<void (*)()> startHook{nullptr};

// Never destroyed: a thread object still joinable at static destruction would
// end the process. The window's shutdown joins it.
std::thread& ExportThread() {
    static std::thread* thread = new std::thread;
    return *thread;
}

// Nonzero makes every CopyUnchanged return it instead of copying.
std::atomic<DWORD> copyFailure{0};

// Copies the photo byte for byte to a new file; 0, or the copy's error.
DWORD CopyUnchanged(const std::wstring& from, const std::wstring& to) {
    if (const DWORD forced = copyFailure.load()) return forced;
    // Fail-if-exists is TRUE, so an existing file is never overwritten; a file created after the
    // PathExists check comes back as ERROR_FILE_EXISTS.
    return CopyFileW(from.c_str(), to.c_str(), TRUE) ? 0 : GetLastError();
}

// Writes one photo under the first free name; "" on success, else its error.
std::wstring ExportOne(const BatchExportJob& job, const BatchExportItem& item, uint32_t number) {
    const BatchFileName name = BatchExportName(item.path, number, uint32_t(job.items.size()), job.sequenceNames,
                                               job.namePrefix, job.copyUnchanged);
    const std::wstring taken = Tr(L"目标文件已经存在，没有覆盖");
    // Names are tried with counters 1..999; a candidate naming the source itself or an existing
    // path is skipped.
    for (int counter = 1; counter <= 999; ++counter) {
        const std::wstring candidate = BatchCandidatePath(job.folder, name, counter);
        if (SamePathKey(candidate, item.path) || PathExists(candidate)) continue;
        if (job.copyUnchanged) {
            const DWORD error = CopyUnchanged(item.path, candidate);
            if (error == 0) return {};
            if (error == ERROR_FILE_EXISTS) continue;
            return WriteFailureReason(error, Tr(L"复制失败"));
        }
        const ExportResult result = RenderEditedToFile(item.path, item.recipe, candidate, job.options);
        if (result.ok) return {};
        // A render refused because the target exists is recognised by its translated message and
        // moves on to the next counter.
        if (result.message == taken) continue;
        return result.message.empty() ? Tr(L"读不出这张照片") : result.message;
    }
    return Tr(L"同名文件太多了");
}

}  // namespace

bool IsExportBusy() { return busy.load(); }

bool StartExportThread(std::unique_ptr<BatchExportJob> job, std::wstring& error) {
    // Joined first so the single static thread object is free to take a new thread; the previous
    // worker may still be finishing after clearing busy.
    JoinExportThread();
    busy = true;
    std::string reason;
    if (TryStartThread(ExportThread(), [owned = std::move(job)]() mutable { BatchExportWorker(std::move(owned)); },
                       &reason))
        return true;
    // Reached when the thread did not start; the job was owned by the lambda and is freed with it.
    busy = false;
    error = WideFromUtf8(reason);
    return false;
}

void JoinExportThread() {
    if (ExportThread().joinable()) ExportThread().join();
}

void BatchExportWorker(std::unique_ptr<BatchExportJob> job) {
    // Each worker thread has its own COM apartment; it is left only if initialisation succeeded.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    if (void (*hook)() = startHook.load()) hook();
    const size_t n = job->items.size();
    size_t exported = 0;
    std::wstring firstError;
    for (size_t j = 0; j < n; ++j) {
        const BatchExportItem& item = job->items[j];
        const std::wstring error = ExportOne(*job, item, uint32_t(j + 1));
        if (error.empty()) ++exported;
        else if (firstError.empty()) firstError = TrF(L"{0}：{1}", FileNameOf(item.path), error);
        // A progress toast follows every item except the last, whose place the final toast takes.
        if (j + 1 < n) PostToastMessage(job->window, TrF(L"正在导出 {0} / {1}…", j + 1, n), true);
    }
    if (SUCCEEDED(com)) CoUninitialize();

    const std::wstring text = exported == n
                                  ? TrN(L"已导出 {0} 张到「{1}」", int64_t(exported), FileNameOf(job->folder))
                                  : TrN(L"导出了 {1} / {0} 张，{2}", int64_t(n), exported, firstError);
    // Cleared before the post, so an export started from the final toast on is accepted.
    busy = false;
    PostToastMessage(job->window, text, false);
}

void SetBatchExportStartHookForTesting(void (*hook)()) { startHook = hook; }

void SetCopyFailureForTesting(DWORD error) { copyFailure = error; }

void PostToastMessage(HWND window, const std::wstring& text, bool progress) {
    // Ownership passes to the window on a successful post; a null window or failed post frees the
    // copy here.
    auto* heap = new std::wstring(text);
    if (!window || !PostMessageW(window, WM_TOAST, progress ? 1 : 0, reinterpret_cast<LPARAM>(heap))) delete heap;
}
