/*
 * Checks the self-test reporting pieces. Four recorders update one pair of pass and fail counters,
 * each with its own line form. A failure count maps to an exit code, and report text becomes UTF-8
 * with CR LF line ends. A work folder under the temporary folder deletes only the files it handed
 * out. The report file writes a byte order mark only when it creates the file, and file hashes
 * come out as decimal text, empty when the file cannot be read.
 */
#include "base/self_test_report.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/file_exists.h"
#include "base/scoped_win.h"
#include "tests/diagnostics/decoder_probe.h"
#include "support/temp_data_dir.h"

namespace {

// A unique work folder per test run, so parallel runs never share files.
std::wstring UniqueName(const wchar_t* stem) {
    return std::wstring(stem) + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
}

}  // namespace

TEST(SelfTestRecorders, EachKeepsItsOwnLineFormat) {
    int32_t passed = 0, failed = 0;
    std::wstring text;
    // The recorders hold references, so both counters add up across all four formats below: two
    // checks each, one passing and one failing, give the 4 and 4 at the end.
    TestLog log{passed, failed, text};
    log.Check(true, L"裁剪 a");
    log.Check(false, L"b");
    EXPECT_EQ(text, L"PASS 裁剪 a\nFAIL b\n");

    std::wstring checkText;
    TestCheck({passed, failed, checkText}, true, L"c");
    TestCheck({passed, failed, checkText}, false, L"d");
    EXPECT_EQ(checkText, L"OK   c\nFAIL d\n");  // "OK" padded to the width of "PASS "

    std::wstring reportText;
    ReportCheck({passed, failed, reportText}, true, L"e");
    ReportCheck({passed, failed, reportText}, false, L"");
    EXPECT_EQ(reportText, L"PASS e\nFAIL \n");

    // RecordTestResult appends one vector entry per check instead of text, and keeps a trailing
    // newline in the message as given.
    std::vector<std::wstring> lines;
    RecordTestResult({passed, failed, lines}, true, L"f");
    RecordTestResult({passed, failed, lines}, false, L"g\n");
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"[通过] f", L"[失败] g\n"}));

    EXPECT_EQ(passed, 4);
    EXPECT_EQ(failed, 4);
}

TEST(SelfTestRecorders, VerdictExitCodes) {
    EXPECT_EQ(VerdictExitCode(0), 0);
    // Any nonzero failure count maps to 1, which leaves 2 free for a report that could not be
    // written.
    EXPECT_EQ(VerdictExitCode(1), 1);
    EXPECT_EQ(VerdictExitCode(7), 1);
    EXPECT_EQ(kTestExitReportFailed, 2);
}

TEST(SelfTestFormatting, ReportBytesAreUtf8WithCrLf) {
    EXPECT_EQ(ReportBytes(L"PASS 水印\nFAIL x\n"), "PASS \xE6\xB0\xB4\xE5\x8D\xB0\r\nFAIL x\r\n");
    EXPECT_EQ(ReportBytes(L""), "");
    EXPECT_EQ(ReportBytesFromUtf8("a\nb"), "a\r\nb");
}

TEST(SelfTestWorkFolder, CleansUpListedFilesAndTheFolder) {
    std::wstring folderPath;
    std::wstring stray;
    {
        TestWorkFolder work(UniqueName(L"qe-recordertest-"));
        ASSERT_TRUE(work.ok());
        folderPath = work.path();
        EXPECT_EQ(folderPath.substr(0, TempFolderPath().size()), TempFolderPath());
        std::wstring a = work.File(L"a.txt");
        std::wstring b = work.File(L"b.txt");
        EXPECT_EQ(a, folderPath + L"\\a.txt");
        EXPECT_EQ(work.cleanUpList(), (std::vector<std::wstring>{a, b}));
        ASSERT_TRUE(WriteFileBytes(a, "x"));  // b is asked for but never made: deleting it is ignored
        // Passing the folder name back, with the temporary folder prefix cut off, opens the same
        // folder a second time.
        TestWorkFolder again(work.path().substr(TempFolderPath().size()));
        EXPECT_TRUE(again.ok());  // an existing folder is fine
    }
    EXPECT_FALSE(PathExists(folderPath));

    // Something not on the list keeps the folder, silently.
    TestWorkFolder work(UniqueName(L"qe-recordertest-"));
    ASSERT_TRUE(work.ok());
    stray = work.path() + L"\\stray.txt";
    ASSERT_TRUE(WriteFileBytes(stray, "y"));
    // The stray file leaves the folder non-empty, so removing it fails without any report, and the
    // folder and file are deleted by hand afterwards.
    work.CleanUp();
    EXPECT_TRUE(PathExists(stray));
    DeleteFileW(stray.c_str());
    RemoveDirectoryW(work.path().c_str());
}

TEST(SelfTestReportFile, WritesBomAndTextLikeAUtf8TextStream) {
    TestWorkFolder work(UniqueName(L"qe-recordertest-"));
    ASSERT_TRUE(work.ok());
    std::wstring path = work.File(L"report.txt");

    ASSERT_TRUE(WriteFileBytes(path, std::string(100, 'z')));  // a longer old report is replaced whole
    ReportFile report;
    ASSERT_TRUE(report.Open(path, ReportMode::Replace));
    EXPECT_TRUE(report.Write(L"通过 1\n"));
    EXPECT_TRUE(report.WriteBytes("raw\r\n"));
    EXPECT_TRUE(report.Close());
    // Expected: the UTF-8 mark, the Write text converted to UTF-8 with CR LF, then the raw bytes
    // unchanged, and nothing left of the older 100-byte content.
    EXPECT_EQ(ReadFileBytes(path), "\xEF\xBB\xBF\xE9\x80\x9A\xE8\xBF\x87 1\r\nraw\r\n");

    std::wstring log = work.File(L"log.txt");
    for (int i = 0; i < 2; ++i) {  // the mark only when the file is new
        ReportFile append;
        ASSERT_TRUE(append.Open(log, ReportMode::Append));
        append.Write(L"line\n");
        EXPECT_TRUE(append.Close());
    }
    EXPECT_EQ(ReadFileBytes(log), "\xEF\xBB\xBFline\r\nline\r\n");

    ReportFile missing;
    // After a failed Open, Write and Close both report false.
    EXPECT_FALSE(missing.Open(work.path() + L"\\no-such-folder\\r.txt", ReportMode::Replace));
    EXPECT_FALSE(missing.Write(L"x"));
    EXPECT_FALSE(missing.Close());
}

TEST(SelfTestMeasurements, FileHashTextOfKnownContents) {
    TestWorkFolder work(UniqueName(L"qe-recordertest-"));
    ASSERT_TRUE(work.ok());
    std::wstring empty = work.File(L"empty.bin");
    std::wstring abc = work.File(L"abc.bin");
    std::wstring big = work.File(L"big.bin");
    ASSERT_TRUE(WriteFileBytes(empty, ""));
    ASSERT_TRUE(WriteFileBytes(abc, "abc"));
    std::string bigBytes(200000, '\0');  // crosses the read buffer's size
    for (size_t i = 0; i < bigBytes.size(); ++i) bigBytes[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(WriteFileBytes(big, bigBytes));

    EXPECT_EQ(FileHashText(empty), "1469598103934665603");
    EXPECT_EQ(FileHashText(abc), "16242233503745875709");
    // The large file's expected value comes from ContentHash over the same bytes in memory, so
    // reading in chunks must agree with hashing the whole buffer at once.
    EXPECT_EQ(HashFileContents(big), std::to_string(ContentHash(bigBytes)));
    EXPECT_EQ(FileHashText(work.path() + L"\\missing.bin"), "");
    EXPECT_EQ(FileHashText(work.path()), "");  // a folder is not a readable file
}
