// The worker of a batch export: photos written one after another into one
// folder, rendered through their recipes as new JPEG files or copied
// unchanged, never over an existing file; progress and the outcome go to the
// main window as toasts. One export runs at a time.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "edit/engine/export_render.h"
#include "edit/engine/recipe.h"

struct BatchExportItem {
    std::wstring path;
    Recipe recipe;  // rendered unless the job copies unchanged
};

// Built on the UI thread, moved to the worker, freed when the worker ends.
struct BatchExportJob {
    std::vector<BatchExportItem> items;
    std::wstring folder;  // without trailing separators
    bool copyUnchanged = false;
    HWND window = nullptr;  // receives the WM_TOAST messages
    ExportOptions options;
    bool sequenceNames = false;
    std::wstring namePrefix;  // of sequence names; may be empty
};

// Set from the start of the worker until just before its final toast.
bool IsExportBusy();
// Joins the previous (finished) export thread, sets the busy flag and starts
// the worker on job. When the system refuses the thread: false with its
// reason, the busy flag clear and the job dropped.
bool StartExportThread(std::unique_ptr<BatchExportJob> job, std::wstring& error);
// Waits for a running export to end; the window's shutdown calls it.
void JoinExportThread();

// The thread body; the job is freed when it returns.
void BatchExportWorker(std::unique_ptr<BatchExportJob> job);

// Tests: called on the export thread before its first photo, so a test can
// hold an export running; null for none.
void SetBatchExportStartHookForTesting(void (*hook)());
// Tests: every unchanged copy fails with this Win32 error; 0 copies for real.
void SetCopyFailureForTesting(DWORD error);

// Posts WM_TOAST with a heap copy of text that the window frees; frees it here
// when the post fails. progress: kept 600 s until the next line, else 4 s.
void PostToastMessage(HWND window, const std::wstring& text, bool progress);
