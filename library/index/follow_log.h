// follow-log.txt in the local data folder: one dated line per conclusion of the
// file tracker and of the moves applied on the UI thread. Nothing reads it; it
// is for the user and for support.
#pragma once

#include <string>
#include <string_view>

// LocalDataDir() + "\follow-log.txt"; empty without a data folder.
std::wstring FollowLogPath();
// Appends one line (see follow_log_text.h), first moving a log grown past
// 512 KiB to follow-log.txt.old. Callable from any thread; a line that cannot
// be written is lost and nothing else depends on it.
void AppendFollowLog(std::wstring_view text);
