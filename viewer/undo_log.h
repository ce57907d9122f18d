// The undo list of deletions and undo.txt, which keeps it across restarts for
// 24 hours: one line per deletion that recycled files, oldest first. The line
// format and the expiry rules are in undo_log_lines.h; the file goes through
// the text store (BOM, CR LF, written to ".tmp" and moved over).
// UI thread only.
#pragma once

#include <string>
#include <vector>

#include "viewer/undo_log_lines.h"

// The process-wide undo list, oldest first.
std::vector<UndoEntry>& UndoList();

// Folder of settings.ini + "\undo.txt"; empty when that path has no '\' or '/'.
std::wstring UndoLogPath();
std::wstring UndoLogPathFor(const std::wstring& settingsIniPath);

// Replaces the undo list with the entries of undo.txt that are at most 24 hours
// old. A missing file leaves the list as it is. A file that exists but cannot be
// read also leaves the list as it is and blocks every SaveUndoLog of this run, so
// a store we could not understand is never overwritten.
void LoadUndoLog();
// Brings the newest deletion back from the Recycle Bin and shows the result.
void UndoDelete();
// Writes the whole list to undo.txt; false when nothing was written (no path, the
// store was unreadable at load, or the write failed: the old file then stays).
// `error`, when given, receives the failed write's Win32 error (else 0).
bool SaveUndoLog(unsigned long* error = nullptr);
// SaveUndoLog for a deletion or an undo the user just made: empty when the list
// was written, else what to tell them, "没保存上：undo.txt" (naming a full disk).
// The list in memory still undoes this run's deletions; only a restart loses
// them. Empty too while undo.txt is unreadable: SayUndoLogTroubleOnce says that.
std::wstring SaveUndoLogSayingWhy();
// The toast of the deletion or undo whose save of undo.txt failed, with that
// failure joined to it ("{toast}；{failure}"): one toast, both readable. The
// failure alone when there is no toast; the toast alone when nothing failed.
std::wstring WithSaveFailure(const std::wstring& toast, const std::wstring& failure);
// True when the last LoadUndoLog found undo.txt present but unreadable.
bool UndoLogBlocked();
// Says, once per run, that undo.txt could not be read (UndoLogBlocked): the
// deletions it listed cannot be undone, and those of this run only until the
// program closes.
void SayUndoLogTroubleOnce();
std::wstring UndoLogTroubleText(const std::wstring& path);
