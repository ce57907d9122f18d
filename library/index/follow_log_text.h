// What follow-log.txt says, without any file: the event texts of the tracker and
// of the moves applied on the UI thread, the dated line each becomes, and when
// the log rotates. Plain C++.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Local date and time of the moment of writing.
struct FollowLogTime {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// A log of more than this many bytes is moved to follow-log.txt.old before the
// next line, so about the last 512 KiB to 1 MiB of events are kept.
inline constexpr uint64_t kFollowLogRotateBytes = 0x80000;
inline bool ShouldRotateFollowLog(uint64_t size) { return size > kFollowLogRotateBytes; }

// "YYYY-MM-DD hh:mm:ss", TAB, the text, CR LF, as UTF-8.
std::string FollowLogLine(const FollowLogTime& time, std::wstring_view text);

std::wstring FollowBackText(std::wstring_view path);      // found again at its own path
std::wstring FollowLostText(std::wstring_view path);      // missing for the first time
std::wstring FollowGaveUpText(std::wstring_view path);    // missing for more than 90 days, row dropped
std::wstring FollowRecognisedText(std::wstring_view oldPath, std::wstring_view newPath);
std::wstring FollowRecognisedByNameText(std::wstring_view oldPath, std::wstring_view newPath);
std::wstring FollowUncertainText(size_t lostCount, size_t candidateCount, std::wstring_view candidate);
std::wstring FollowNewPathTakenText(std::wstring_view oldPath, std::wstring_view newPath);
std::wstring FollowEditsNotWrittenText();
std::wstring FollowCatalogUnreadText();        // catalog.txt could not be read: nothing moved
std::wstring FollowCatalogNotWrittenText();    // catalog.txt not written: the recipes were moved back
std::wstring FollowMovedBackFailedText();      // catalog.txt not written and edits.txt not either: moved
