// "--importtest" seen from outside: the real qe.exe scans a generated card, copies
// the new files into dated folders of the target, scans again and appends its
// report to qe-importtest.txt in its temporary folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"

namespace {

// FILETIME counts 100 ns ticks, so one hour is 3600 × 10,000,000.
constexpr uint64_t kHour = 36'000'000'000ull;
// 2024-05-05 00:00 UTC as a FILETIME count; noon keeps the day in any nearby zone.
constexpr uint64_t kMay5 = 154'622ull * 24 * kHour;
// These are noon of 5 May and noon of 6 May.
constexpr uint64_t kMay5Noon = kMay5 + 12 * kHour;
constexpr uint64_t kMay6Noon = kMay5Noon + 24 * kHour;

ExitResult RunImportTest(const QeSandbox& sandbox, const std::wstring& source, const std::wstring& target) {
    ChildProcess child;
    std::wstring error;
    // TZ is set to UTC, so day folders follow the UTC times set here.
    if (!child.Start(sandbox.Viewer({L"--importtest", source, target}, {{L"TZ", L"UTC"}}), &error)) {
        ADD_FAILURE() << Narrow(error);
        return {};
    }
    return child.WaitForExit(120000);
}

bool MakeFolders(const std::wstring& path) {
    // The search starts past "C:\\", so the drive root is never created. For "C:\\a\\b" it makes
    // "C:\\a" and then the whole path. Errors for folders that already exist are ignored.
    for (size_t at = path.find(L'\\', 3); ; at = path.find(L'\\', at + 1)) {
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
        if (at == std::wstring::npos) break;
    }
    // Success is judged only by the folder existing at the end.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Bytes that begin and end like a JPEG, without EXIF, of the given size.
std::string JpegLike(size_t size, char fill) {
    std::string bytes = "\xFF\xD8\xFF\xE0";
    // The result is exactly `size` bytes: 4 head bytes, size − 6 fill bytes and 2 end bytes. For
    // example, 1001 gives 995 fill bytes.
    bytes.resize(size - 2, fill);
    return bytes + "\xFF\xD9";
}

uint64_t LastWrite(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // Returns 0 when the file cannot be read, which no fixture time equals.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

void PutFile(const std::wstring& path, const std::string& bytes, uint64_t lastWrite) {
    ASSERT_TRUE(MakeFolders(path.substr(0, path.rfind(L'\\'))));
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    // The last-write time is set after writing, since the write itself would update it.
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME time{static_cast<DWORD>(lastWrite), static_cast<DWORD>(lastWrite >> 32)};
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
}

std::vector<std::string> ReportLines(const std::wstring& path) {
    const auto bytes = ReadFileBytes(path);
    // Returns no lines when the file is missing or lacks the UTF-8 BOM.
    if (!bytes || bytes->rfind("\xEF\xBB\xBF", 0) != 0) return {};
    bool badEnding = false;
    std::vector<std::string> lines = SplitCrLfLines(bytes->substr(3), &badEnding);
    // Every line must end in CRLF.
    EXPECT_FALSE(badEnding);
    return lines;
}

// The line without its "（… ms）" figure, which differs from run to run.
std::string WithoutMs(std::string line) {
    const std::string end = " ms）";
    const size_t open = line.rfind("（");
    const size_t ms = line.find(end, open == std::string::npos ? 0 : open);
    // Everything from the last "（" through " ms）" is replaced. For example, "导入过 3（12 ms）" becomes
    // "导入过 3（… ms）".
    if (open != std::string::npos && ms != std::string::npos) line.replace(open, ms + end.size() - open, "（… ms）");
    return line;
}

std::vector<std::string> ImportedLines(const QeSandbox& sandbox) {
    const auto bytes = ReadFileBytes(sandbox.dataDir() + L"\\imported.txt");
    if (!bytes) return {};
    bool badEnding = false;
    std::string text = *bytes;
    // Unlike the report, the BOM is optional here and line endings go unchecked.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text = text.substr(3);
    return SplitCrLfLines(text, &badEnding);
}

TEST(ImportTestSwitch, CopiesTheNewFilesIntoDatedFoldersAndFindsNothingNewTheSecondTime) {
    QeSandbox sandbox;
    ASSERT_TRUE(sandbox.ok());
    const std::wstring card = sandbox.root().Join(L"card");
    const std::wstring target = sandbox.root().Join(L"T");
    const std::string one = JpegLike(1001, 'a');
    struct Fixture {
        std::wstring path;  // under the card
        std::string bytes;
        uint64_t time;
        bool isNew;
    };
    // "deep" plus 15 "\\d" gives 16 folder levels, and deep17 adds one more.
    std::wstring deep16 = L"deep", deep17;  // 16 and 17 folder levels below the card
    for (int i = 0; i < 15; ++i) deep16 += L"\\d";
    deep17 = deep16 + L"\\d";
    // Of the 11 files, LOST, .hidden.jpg and .thumbs are not counted, leaving 8. The 5 marked new
    // are 4 photos and 1 video. IMG_0004 (content already in the target), the backup copy and
    // IMG_0100 (recorded) are the 3 already imported.
    const std::vector<Fixture> files = {
        {L"DCIM\\100CAM\\IMG_0001.JPG", one, kMay5Noon, true},
        {L"DCIM\\100CAM\\IMG_0002.JPG", JpegLike(1002, 'b'), kMay5Noon + kHour, true},
        {L"DCIM\\100CAM\\IMG_0003.JPG", JpegLike(1003, 'c'), kMay6Noon, true},
        {L"DCIM\\100CAM\\IMG_0004.JPG", JpegLike(1004, 'd'), kMay5Noon, false},  // its bytes lie in T\old
        {L"DCIM\\100CAM\\CLIP0001.MP4", std::string(1500, 'v'), kMay5Noon + 2 * kHour, true},
        {L"backup\\IMG_0001.JPG", one, kMay5Noon + 3 * kHour, false},             // a copy on the card
        {L"old\\IMG_0100.JPG", JpegLike(1100, 'o'), kMay5Noon, false},            // imported before
        {deep16 + L"\\DEEP.JPG", JpegLike(1016, 'x'), kMay6Noon - kHour, true},
        {deep17 + L"\\LOST.JPG", JpegLike(1017, 'y'), kMay5Noon, false},
        {L".hidden.jpg", JpegLike(1018, 'h'), kMay5Noon, false},
        {L".thumbs\\t.jpg", JpegLike(1019, 't'), kMay5Noon, false},
    };
    for (const Fixture& f : files) PutFile(card + L"\\" + f.path, f.bytes, f.time);
    PutFile(target + L"\\old\\OLD_0004.JPG", JpegLike(1004, 'd'), kMay5Noon);
    // A record in the same form as the keys below: lowered name, size, time. It matches IMG_0100.
    ASSERT_TRUE(WriteFileBytes(sandbox.dataDir() + L"\\imported.txt",
                               "img_0100.jpg|1100|" + std::to_string(kMay5Noon) + "\r\n"));

    const ExitResult run = RunImportTest(sandbox, card, target);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0u);
    const std::wstring report = sandbox.tempDir() + L"\\qe-importtest.txt";
    std::vector<std::string> lines = ReportLines(report);
    ASSERT_EQ(lines.size(), 9u);
    const std::string c = Narrow(card), t = Narrow(target);
    EXPECT_EQ(WithoutMs(lines[0]), "第一次清点：8 个，新的 5（照片 4 视频 1），导入过 3（… ms）");
    // Only the counts before "（" are compared, since the rest varies.
    EXPECT_EQ(lines[1].substr(0, lines[1].find("（")), "复制：成功 5，失败 0，取消 0");
    EXPECT_EQ(lines[1].substr(lines[1].find("；")), "；最新一天 " + t + "\\2024\\2024-05-06");
    EXPECT_EQ(lines[2], "第一次跳过原因：导入过 1，图库/目标里已有 1，卡里重复 1");
    EXPECT_EQ(lines[3], "    跳过 IMG_0004.JPG（2）= " + t + "\\old\\OLD_0004.JPG");
    // Compared as a set, since these two lines may come in either order.
    const std::set<std::string> skipped(lines.begin() + 4, lines.begin() + 6);
    EXPECT_EQ(skipped, (std::set<std::string>{"    跳过 IMG_0001.JPG（3）= " + c + "\\DCIM\\100CAM\\IMG_0001.JPG",
                                              "    跳过 IMG_0100.JPG（1）= "}));
    EXPECT_EQ(lines[6], "第二次清点：8 个，新的 0，导入过 8（其中 记录 6，内容相同 2，卡里重复 0）");
    // The second scan groups all 8 by day. 5 May has 0001, 0002, 0004, CLIP, the backup and 0100,
    // which is 6. 6 May has 0003 and DEEP at 11:00, which is 2.
    EXPECT_EQ(lines[7], "  " + t + "\\2024\\2024-05-05 ← 6 个");
    EXPECT_EQ(lines[8], "  " + t + "\\2024\\2024-05-06 ← 2 个");

    // Every new file lies in its day's folder, byte for byte, with its source's time.
    for (const Fixture& f : files) {
        if (!f.isNew) continue;
        const std::wstring name = f.path.substr(f.path.rfind(L'\\') + 1);
        // Times before 6 May 00:00 belong to the 5 May folder.
        const std::wstring copy =
            target + (f.time < kMay5 + 24 * kHour ? L"\\2024\\2024-05-05\\" : L"\\2024\\2024-05-06\\") + name;
        EXPECT_EQ(ReadFileBytes(copy), f.bytes) << Narrow(copy);
        // Copies keep their source's last-write time.
        EXPECT_EQ(LastWrite(copy), f.time) << Narrow(copy);
    }
    const std::vector<std::string> keys = ImportedLines(sandbox);
    // The 5 new keys plus the IMG_0100 record written beforehand.
    ASSERT_EQ(keys.size(), 6u);
    const std::set<std::string> keySet(keys.begin(), keys.end());
    EXPECT_TRUE(keySet.count("img_0001.jpg|1001|" + std::to_string(kMay5Noon)));
    EXPECT_TRUE(keySet.count("clip0001.mp4|1500|" + std::to_string(kMay5Noon + 2 * kHour)));
    EXPECT_TRUE(keySet.count("deep.jpg|1016|" + std::to_string(kMay6Noon - kHour)));

    // Once more: nothing new, nothing copied, the report grows by one block.
    const ExitResult again = RunImportTest(sandbox, card, target);
    ASSERT_TRUE(again.exited);
    EXPECT_EQ(again.code, 0u);
    lines = ReportLines(report);
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(WithoutMs(lines[9]), "第一次清点：8 个，新的 0（照片 0 视频 0），导入过 8（… ms）");
    EXPECT_EQ(lines[10].substr(0, lines[10].find("（")), "复制：成功 0，失败 0，取消 0");
    EXPECT_EQ(ImportedLines(sandbox).size(), 6u);
}

TEST(ImportTestSwitch, MissingSourceMissingDriveAndAnUnopenableReport) {
    QeSandbox sandbox;
    ASSERT_TRUE(sandbox.ok());
    const std::wstring report = sandbox.tempDir() + L"\\qe-importtest.txt";
    // A missing card still exits 0, counting nothing.
    const ExitResult missing = RunImportTest(sandbox, sandbox.root().Join(L"no-card"), sandbox.root().Join(L"T"));
    ASSERT_TRUE(missing.exited);
    EXPECT_EQ(missing.code, 0u);
    std::vector<std::string> lines = ReportLines(report);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(WithoutMs(lines[0]), "第一次清点：0 个，新的 0（照片 0 视频 0），导入过 0（… ms）");

    // A target on a drive that does not exist: both new files fail, no key is kept.
    const std::wstring card = sandbox.root().Join(L"card");
    PutFile(card + L"\\DCIM\\A.JPG", JpegLike(500, 'a'), kMay5Noon);
    PutFile(card + L"\\DCIM\\B.JPG", JpegLike(600, 'b'), kMay5Noon);
    const ExitResult nowhere = RunImportTest(sandbox, card, L"Q:\\nowhere");
    ASSERT_TRUE(nowhere.exited);
    EXPECT_EQ(nowhere.code, 0u);
    lines = ReportLines(report);
    ASSERT_GE(lines.size(), 7u);
    const auto copy = std::find_if(lines.begin() + 1, lines.end(),
                                   [](const std::string& l) { return l.rfind("复制：成功 0，失败 2，", 0) == 0; });
    EXPECT_NE(copy, lines.end());
    // Failed copies leave no key.
    EXPECT_TRUE(ImportedLines(sandbox).empty());

    // The report's name taken by a folder: exit code 2.
    DeleteFileW(report.c_str());
    ASSERT_TRUE(CreateDirectoryW(report.c_str(), nullptr));
    const ExitResult blocked = RunImportTest(sandbox, card, sandbox.root().Join(L"T2"));
    ASSERT_TRUE(blocked.exited);
    EXPECT_EQ(blocked.code, 2u);
    // The folder is removed so it does not linger in the sandbox.
    RemoveDirectoryW(report.c_str());
}

}  // namespace
