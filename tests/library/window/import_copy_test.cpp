/*
 * Tests the import copy step in three ways: the rule ImportCopyVerified uses to accept a reported
 * copy, CopyImportItemsWith driven by the in-memory FakeCopier, and CopyImportItems run through
 * the real shell on a temporary data folder. With the fake, one item list can take every failure
 * route in a single run. The shell test checks that the last-write time survives the copy and that
 * a second copy into the same folder is renamed. It also checks that keys are appended to
 * imported.txt only for copies that succeed.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "library/window/import_copy.h"
#include "library/window/import_scan.h"
#include "support/temp_data_dir.h"

namespace {

// Each case pairs a shell record with the facts found at its new path. A case passes only with a
// success code, a non-empty new path, and an existing non-directory of the source size, 100. A
// renamed target still passes, so a different name alone does not fail the check.
TEST(ImportCopyVerified, OnlyAReportedSuccessfulFileOfTheSourceSize) {
    const FileOpRecord good{L"E:\\DCIM\\a.jpg", S_OK, L"T:\\2024\\2024-05-05\\a.jpg"};
    const FileOpRecord failed{L"E:\\DCIM\\a.jpg", E_ACCESSDENIED, L"T:\\2024\\2024-05-05\\a.jpg"};
    const FileOpRecord noPath{L"E:\\DCIM\\a.jpg", S_OK, L""};
    const FileOpRecord renamed{L"E:\\DCIM\\a.jpg", S_OK, L"T:\\2024\\2024-05-05\\a (2).jpg"};
    // Going by the cases below, the three facts read as exists, is a directory and size.
    const ImportFileFacts file{true, false, 100};
    struct Case {
        const char* name;
        const FileOpRecord* record;
        ImportFileFacts facts;
        bool verified;
    } cases[] = {
        {"copied", &good, file, true},
        {"renamed copy", &renamed, file, true},
        {"no record", nullptr, file, false},
        {"failed result", &failed, file, false},
        {"empty new path", &noPath, file, false},
        {"new path missing", &good, {false, false, 0}, false},
        {"a directory", &good, {true, true, 100}, false},
        {"another size", &good, {true, false, 99}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ImportCopyVerified(c.record, 100, c.facts), c.verified) << c.name;
}

// Copies on paper: folders whose name holds "bad" cannot be made, sources named
// "refused" cannot be queued, "lost" ones get no record, "renamed" ones land
// under another name; the facts are those of the recorded paths.
class FakeCopier final : public ImportCopier {
public:
    std::vector<std::wstring> prepared;
    // Records every folder it is asked for, so the test can check that each one is prepared once.
    bool PrepareFolder(const std::wstring& folder) override {
        prepared.push_back(folder);
        return folder.find(L"bad") == std::wstring::npos;
    }
    bool Queue(const std::wstring& source, const std::wstring& folder) override {
        if (source.find(L"refused") != std::wstring::npos) return false;
        queued_.push_back({source, folder});
        return true;
    }
    // Sets aborted before copying and still produces records for every queued source. This lets a
    // cancelled run also report verified copies.
    void Perform(std::vector<FileOpRecord>& records, bool& aborted) override {
        aborted = abort;
        for (const auto& [source, folder] : queued_) {
            if (source.find(L"lost") != std::wstring::npos) continue;
            const bool rename = source.find(L"renamed") != std::wstring::npos;
            // The target only has to be distinct per source and equal to the key stored in facts_.
            // It is not a real file name.
            const std::wstring target = folder + L"\\" + (rename ? L"x (2).jpg" : L"x.jpg") + source;
            // The shell reports the path in its own letter case.
            std::wstring reported = source;
            // Upper-casing the source means the records can only be matched to items if the
            // matching ignores case.
            for (wchar_t& c : reported) c = static_cast<wchar_t>(towupper(c));
            records.push_back({reported, S_OK, target});
            // Size 10 equals NewItem's size, so every recorded copy passes verification.
            facts_[target] = {true, false, 10};
        }
    }
    ImportFileFacts Facts(const std::wstring& path) override { return facts_.count(path) ? facts_[path] : ImportFileFacts{}; }
    bool abort = false;

private:
    std::vector<std::pair<std::wstring, std::wstring>> queued_;
    std::map<std::wstring, ImportFileFacts> facts_;
};

// Every item has size 10 and last-write 7, which is why the expected keys end in |10|7.
ImportItem NewItem(const wchar_t* path, const wchar_t* folder, bool skipped = false) {
    ImportItem item;
    item.path = path;
    item.size = 10;
    item.lastWrite = 7;
    item.targetFolder = folder;
    item.skipped = skipped;
    return item;
}

// Trace: skip.jpg is skipped and neither copied nor failed. a.jpg and renamed.jpg are copied.
// lost.jpg is queued but gets no record. refused.jpg cannot be queued. b.jpg and c.jpg fail
// because their folder cannot be made. That gives 2 copies and 4 failures.
TEST(CopyImportItems, VerifiesEveryQueuedCopyAndKeysOnlyTheGoodOnes) {
    ImportScanResult result;
    result.items = {NewItem(L"E:\\d\\a.jpg", L"T:\\1"), NewItem(L"E:\\d\\skip.jpg", L"T:\\1", true),
                    NewItem(L"E:\\d\\renamed.jpg", L"T:\\1"), NewItem(L"E:\\d\\lost.jpg", L"T:\\2"),
                    NewItem(L"E:\\d\\refused.jpg", L"T:\\2"), NewItem(L"E:\\d\\b.jpg", L"T:\\bad"),
                    NewItem(L"E:\\d\\c.jpg", L"T:\\bad")};
    FakeCopier copier;
    // With abort set, Perform reports a cancel even though it copies everything queued.
    copier.abort = true;
    // Starts at -1 to show the call overwrites the count rather than adding to it.
    int32_t failed = -1;
    bool cancelled = false;
    std::vector<std::wstring> keys;
    EXPECT_EQ(CopyImportItemsWith(copier, result, failed, cancelled, keys), 2);
    EXPECT_EQ(failed, 4);  // lost, refused and the two of the folder that could not be made
    EXPECT_TRUE(cancelled);
    // Only the two verified copies get keys, and they come in item order.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"a.jpg|10|7", L"renamed.jpg|10|7"}));
    // T:\bad appears once although two items target it. T:\1 is shared by a.jpg, skip.jpg and
    // renamed.jpg.
    EXPECT_EQ(copier.prepared, (std::vector<std::wstring>{L"T:\\1", L"T:\\2", L"T:\\bad"}));  // each once
}

TEST(CopyImportItems, TheShellRoadCopiesWithTimesRenamesOnAClashAndRecordsKeys) {
    // The shell copy runs with COM initialised in a single-threaded apartment on this thread.
    ScopedComInit com(COINIT_APARTMENTTHREADED);
    TempDataDir data;
    const std::wstring source = data.File(L"IMG_0001.JPG");
    ASSERT_TRUE(WriteFileBytes(source, "0123456789"));
    // A fixed last-write time is set on the source, so the copy can be checked for keeping it.
    FILETIME written{0x12345678, 0x01DA0000};
    HANDLE file = CreateFileW(source.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    const std::wstring folder = data.File(L"T\\2024\\2024-05-05");
    ImportScanResult result;
    ImportItem item = NewItem(source.c_str(), folder.c_str());
    // The same FILETIME packed into 64 bits, high word first, so the key carries exactly this
    // time.
    item.lastWrite = (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    result.items = {item};

    // The same item is copied twice. The first copy lands under its own name; the second clashes
    // with it and gets the (2) name.
    for (const wchar_t* expected : {L"IMG_0001.JPG", L"IMG_0001 (2).JPG"}) {
        int32_t failed = -1;
        // Starts true to show a run that is not cancelled clears it.
        bool cancelled = true;
        EXPECT_EQ(CopyImportItems(result, nullptr, true, failed, cancelled), 1) << expected;
        EXPECT_EQ(failed, 0);
        EXPECT_FALSE(cancelled);
        const std::wstring copy = folder + L"\\" + expected;
        EXPECT_EQ(ReadFileBytes(copy), "0123456789");
        WIN32_FILE_ATTRIBUTE_DATA facts{};
        ASSERT_TRUE(GetFileAttributesExW(copy.c_str(), GetFileExInfoStandard, &facts));
        EXPECT_EQ(facts.ftLastWriteTime.dwLowDateTime, written.dwLowDateTime);
        EXPECT_EQ(facts.ftLastWriteTime.dwHighDateTime, written.dwHighDateTime);
    }
    // The key uses the lower-cased file name. Both runs append it after a single byte-order mark,
    // yet LoadImportedList still yields one entry.
    const std::string key = "img_0001.jpg|10|" + std::to_string(item.lastWrite) + "\r\n";
    EXPECT_EQ(ReadFileBytes(data.File(L"imported.txt")), "\xEF\xBB\xBF" + key + key);
    EXPECT_EQ(LoadImportedList().size(), 1u);

    // A target on a drive that does not exist: every item fails, no key is added.
    result.items[0].targetFolder = L"Q:\\no-such-drive\\2024\\2024-05-05";
    // On an unreachable drive the item counts as failed and imported.txt stays exactly as it was.
    int32_t failed = 0;
    bool cancelled = false;
    EXPECT_EQ(CopyImportItems(result, nullptr, true, failed, cancelled), 0);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ReadFileBytes(data.File(L"imported.txt")), "\xEF\xBB\xBF" + key + key);
}

}  // namespace
