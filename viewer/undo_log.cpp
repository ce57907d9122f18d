/*
 * Keeps the process-wide undo list and loads and saves it as undo.txt beside settings.ini through
 * the text store, using the undo_log_lines parser and formatter. If the file exists but cannot be
 * read, LoadUndoLog sets a blocked flag. While that flag is set, SaveUndoLog writes nothing and
 * SayUndoLogTroubleOnce shows a single toast about the problem.
 */
#include "viewer/undo_log.h"

#include <windows.h>

#include "base/path.h"
#include "i18n/message_format.h"
#include "viewer/hud_services.h"
#include "photo/data_dirs.h"
#include "photo/text_store.h"
#include "photo/write_failure.h"
#include "viewer/view_settings.h"

namespace {

// Set when undo.txt exists but could not be read; cleared by a later good load.
bool g_blocked = false;

uint64_t SystemTimeTicks() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // Joins the two 32-bit halves of FILETIME into one 100-nanosecond count, which ParseUndoLines
    // takes as the current time.
    return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

}  // namespace

std::vector<UndoEntry>& UndoList() {
    static std::vector<UndoEntry> list;
    return list;
}

std::wstring UndoLogPathFor(const std::wstring& settingsIniPath) {
    if (LastSeparator(settingsIniPath) == std::wstring::npos) return {};
    return FolderOf(settingsIniPath) + L"\\undo.txt";
}

std::wstring UndoLogPath() { return UndoLogPathFor(SettingsIniPath()); }

void LoadUndoLog() {
    const std::wstring path = UndoLogPath();
    if (path.empty()) return;
    TextFileLines file = ReadTextLines(path);
    if (file.status == TextReadStatus::Missing) return;
    if (file.status == TextReadStatus::Unreadable) {
        // Writing the list back would throw away entries we merely failed to read.
        g_blocked = true;
        return;
    }
    g_blocked = false;
    // A good load replaces the whole list, so any entries already in memory are dropped.
    UndoList() = ParseUndoLines(file.lines, SystemTimeTicks());
}

bool SaveUndoLog(unsigned long* error) {
    if (error) *error = 0;
    if (g_blocked) return false;
    const std::wstring path = UndoLogPath();
    if (path.empty()) return false;
    return WriteTextLines(path, FormatUndoLines(UndoList()), error);
}

std::wstring SaveUndoLogSayingWhy() {
    unsigned long error = 0;
    // While blocked, the save fails on purpose and SayUndoLogTroubleOnce reports it, so no
    // per-deletion failure text is returned.
    if (SaveUndoLog(&error) || g_blocked) return {};
    return StoreSaveFailureText(L"undo.txt", error);
}

std::wstring WithSaveFailure(const std::wstring& toast, const std::wstring& failure) {
    if (failure.empty()) return toast;
    if (toast.empty()) return failure;
    return TrF(L"{0}；{1}", toast, failure);
}

bool UndoLogBlocked() { return g_blocked; }

std::wstring UndoLogTroubleText(const std::wstring& path) {
    return TrF(L"读不出 {0}：之前的删除没法撤销，这次的删除关掉程序后也没法撤销", path);
}

void SayUndoLogTroubleOnce() {
    // The flag never resets, so the toast appears at most once per run even if a later load blocks
    // again.
    static bool said = false;
    if (said || !UndoLogBlocked()) return;
    said = true;
    ShowFailureToast(UndoLogTroubleText(UndoLogPath()));
}
