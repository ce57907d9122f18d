/*
 * Builds the event texts of the follow log and the dated UTF-8 line that each becomes. A path
 * event is a tag, a TAB and the path, and a move event adds the arrow field and the new path, so a
 * line splits on TABs into time, tag and paths. The remaining events are fixed sentences with no
 * path.
 */
#include "library/index/follow_log_text.h"

#include "base/number_format.h"
#include "base/utf8.h"

namespace {

// TAB, U+2192, TAB: keeps both paths whole fields of the line.
constexpr wchar_t kArrow[] = L"\t\u2192\t";

// Used by every path event. Any detail such as counts goes inside the tag, ahead of the single TAB
// before the path.
std::wstring Tagged(const wchar_t* tag, std::wstring_view path) {
    std::wstring text = tag;
    text += L'\t';
    text += path;
    return text;
}

std::wstring TaggedMove(const wchar_t* tag, std::wstring_view oldPath, std::wstring_view newPath) {
    std::wstring text = Tagged(tag, oldPath);
    text += kArrow;
    text += newPath;
    return text;
}

// Each field is zero-padded, so month 3 becomes "03" and every timestamp has the same width.
std::string TwoDigits(unsigned value) { return Utf8FromWide(ZeroPaddedDecimal(value, 2)); }

}  // namespace

std::string FollowLogLine(const FollowLogTime& t, std::wstring_view text) {
    std::string line = Utf8FromWide(ZeroPaddedDecimal(t.year, 4));
    // The date and time are joined by a space and closed by a TAB, which separates them from the
    // event text.
    line += '-' + TwoDigits(t.month) + '-' + TwoDigits(t.day) + ' ' + TwoDigits(t.hour) + ':' + TwoDigits(t.minute) +
            ':' + TwoDigits(t.second) + '\t';
    line += Utf8FromWide(text);
    line += "\r\n";
    return line;
}

std::wstring FollowBackText(std::wstring_view path) { return Tagged(L"回来了", path); }
std::wstring FollowLostText(std::wstring_view path) { return Tagged(L"走失", path); }
std::wstring FollowGaveUpText(std::wstring_view path) { return Tagged(L"走失超过 90 天，不再找", path); }

std::wstring FollowRecognisedText(std::wstring_view oldPath, std::wstring_view newPath) {
    return TaggedMove(L"认出", oldPath, newPath);
}

std::wstring FollowRecognisedByNameText(std::wstring_view oldPath, std::wstring_view newPath) {
    return TaggedMove(L"认出（按文件名）", oldPath, newPath);
}

std::wstring FollowUncertainText(size_t lostCount, size_t candidateCount, std::wstring_view candidate) {
    // The counts sit inside the tag, so the line still has exactly one TAB before the candidate
    // path.
    const std::wstring tag = L"不确定，没搬（" + WideDecimalText(lostCount) + L" 条走失记录、" +
                             WideDecimalText(candidateCount) + L" 个新文件指纹相同）";
    return Tagged(tag.c_str(), candidate);
}

std::wstring FollowNewPathTakenText(std::wstring_view oldPath, std::wstring_view newPath) {
    return TaggedMove(L"新路径已有记录，没搬", oldPath, newPath);
}

std::wstring FollowEditsNotWrittenText() { return L"edits.txt 写不进去，这次没搬"; }

std::wstring FollowCatalogUnreadText() { return L"catalog.txt 读不出来，这次没搬"; }

std::wstring FollowCatalogNotWrittenText() { return L"catalog.txt 写不进去，这次没搬（编辑已搬回原路径）"; }

std::wstring FollowMovedBackFailedText() {
    return L"catalog.txt 写不进去，edits.txt 也搬不回去：这次的搬动留在内存里，没存进 catalog.txt";
}
