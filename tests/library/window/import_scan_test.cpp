/*
 * Tests the scan that turns a card folder into import items, using real files in a temporary data
 * folder. It covers the walk of EnumMediaFiles, the content-hash lookup of ImportDedupIndex, and
 * how ScanImportSource sorts items into new ones and the three skip reasons. Tree writes folders
 * and files with chosen bytes and last-write times, because sizes and times decide which
 * candidates get hashed and which dated folder an item targets. Capture times are passed in local
 * time as LocalFileTimeOf gives them, while keys in imported.txt use the raw last-write time.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "base/path.h"
#include "library/index/date_taken.h"
#include "library/window/import_scan.h"
#include "support/temp_data_dir.h"

namespace {

// One second in 100 ns FILETIME units.
constexpr uint64_t kSecond = 10'000'000;
// 2024-05-05 12:00 UTC as a FILETIME count.
constexpr uint64_t kMay5Noon = 154'622ull * 864'000'000'000ull + 12ull * 3600 * kSecond;

// A tree of files under the test's data folder.
class Tree {
public:
    // Creates the root at once, so even an empty tree exists on disk.
    explicit Tree(const TempDataDir& data, const wchar_t* name) : root_(data.File(name)) { Folder(L""); }
    const std::wstring& root() const { return root_; }
    // Creates each level in turn, since CreateDirectoryW makes one folder per call. Failures for
    // levels that already exist are ignored, and an empty relative path just returns the root.
    std::wstring Folder(const std::wstring& relative) const {
        std::wstring path = root_;
        size_t start = 0;
        CreateDirectoryW(path.c_str(), nullptr);
        while (start < relative.size()) {
            size_t end = relative.find(L'\\', start);
            if (end == std::wstring::npos) end = relative.size();
            path += L"\\" + relative.substr(start, end - start);
            CreateDirectoryW(path.c_str(), nullptr);
            start = end + 1;
        }
        return path;
    }
    // Writes the bytes with the given last-write time; returns the full path.
    std::wstring File(const std::wstring& relative, const std::string& bytes, uint64_t lastWrite = kMay5Noon) const {
        // Creates the parent folders first, so nested names can be written in one call.
        const size_t slash = relative.rfind(L'\\');
        if (slash != std::wstring::npos) Folder(relative.substr(0, slash));
        const std::wstring path = root_ + L"\\" + relative;
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        // Reopens the file only to set its last-write time, which writing the bytes had just
        // changed.
        HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        // FILETIME stores the low 32 bits first, then the high.
        FILETIME time{static_cast<DWORD>(lastWrite), static_cast<DWORD>(lastWrite >> 32)};
        SetFileTime(file, nullptr, nullptr, &time);
        CloseHandle(file);
        return path;
    }

private:
    std::wstring root_;
};

std::vector<std::wstring> Names(const std::vector<FoundMediaFile>& files, const std::wstring& root) {
    std::vector<std::wstring> names;
    // Strips the root and its separator, so the assertions can use relative names.
    for (const FoundMediaFile& file : files) names.push_back(file.path.substr(root.size() + 1));
    return names;
}

// Files count as media by extension, in any case, so the .txt file is left out. Names starting
// with a dot and anything inside a dot folder or a hidden folder are skipped, while a hidden file
// itself is kept. found.jpg lies 16 folders down and is listed; lost.jpg lies 17 down and is not.
TEST(ImportScan, ListsMediaFilesOwnFilesFirstAndSkipsDotNamesAndHiddenFolders) {
    TempDataDir data;
    Tree card(data, L"card");
    card.File(L"sub\\b.jpg", "b");
    card.File(L"a.JPG", "a");
    card.File(L"CLIP.MTS", "m");
    card.File(L"notes.txt", "t");
    card.File(L".hidden.jpg", "h");
    card.File(L".trash\\c.jpg", "c");
    card.File(L"secret\\d.jpg", "d");
    SetFileAttributesW(card.Folder(L"secret").c_str(), FILE_ATTRIBUTE_HIDDEN);
    const std::wstring hiddenFile = card.File(L"e.jpg", "e");
    SetFileAttributesW(hiddenFile.c_str(), FILE_ATTRIBUTE_HIDDEN);
    std::wstring deep16, deep17;
    // The first 16 rounds fill deep16 and the last puts one level in deep17. Prefixing deep17 with
    // deep16 then gives 17 levels.
    for (int i = 0; i < 17; ++i) (i < 16 ? deep16 : deep17) += L"d\\";
    deep17 = deep16 + deep17;
    card.File(deep16 + L"found.jpg", "f");
    card.File(deep17 + L"lost.jpg", "l");

    std::atomic<bool> cancel{false};
    std::vector<FoundMediaFile> files;
    EnumMediaFiles(card.root(), files, cancel, 0);
    std::vector<std::wstring> names = Names(files, card.root());
    ASSERT_EQ(names.size(), 5u);
    // The first three results are the root's own files. They are sorted so the check does not rest
    // on the listing order.
    std::vector<std::wstring> own(names.begin(), names.begin() + 3);
    std::sort(own.begin(), own.end());
    EXPECT_EQ(own, (std::vector<std::wstring>{L"CLIP.MTS", L"a.JPG", L"e.jpg"}));  // the hidden file is taken
    // Then the sub-folders' files, 16 levels down but not 17; folder order is the listing's.
    std::vector<std::wstring> below(names.begin() + 3, names.end());
    std::sort(below.begin(), below.end());
    EXPECT_EQ(below, (std::vector<std::wstring>{deep16 + L"found.jpg", L"sub\\b.jpg"}));

    // With cancel already set, the walk returns nothing.
    cancel = true;
    files.clear();
    EnumMediaFiles(card.root(), files, cancel, 0);
    EXPECT_TRUE(files.empty());
}

ImportItem ItemOf(const std::wstring& path, uint64_t size, int64_t capture) {
    ImportItem item;
    item.path = path;
    item.size = size;
    item.capture = capture;
    return item;
}

// Trace: one.jpg and two.jpg share the item's 4 bytes, while odd.jpg has 5. So the item and both
// candidates are hashed, 3 in all, and two.jpg matches. The item's capture, 99 s off, does not
// matter while there are so few candidates.
TEST(FindIdenticalFile, HashesOnlyWhatCanBeEqual) {
    TempDataDir data;
    Tree target(data, L"target");
    Tree card(data, L"card");
    std::atomic<bool> cancel{false};
    // The item capture is the local-time form of kMay5Noon, the time Tree writes by default.
    const int64_t capture = LocalFileTimeOf(kMay5Noon);

    // Up to three candidates of the item's size: each is hashed, the equal one found.
    target.File(L"x\\one.jpg", "AAAA");
    const std::wstring same = target.File(L"x\\two.jpg", "BBBB");
    target.File(L"x\\odd.jpg", "CCCCC");
    {
        ImportDedupIndex index(nullptr, target.root(), cancel, {});
        const std::wstring item = card.File(L"DCIM\\p.jpg", "BBBB", kMay5Noon + 99 * kSecond);
        EXPECT_EQ(index.FindIdenticalFile(ItemOf(item, 4, capture + 99 * kSecond), index.sizeMap()), same);
        EXPECT_EQ(index.filesHashed(), 3);  // the item, one.jpg, two.jpg
        // Distinct sizes hash nothing.
        ImportDedupIndex fresh(nullptr, target.root(), cancel, {});
        const std::wstring lone = card.File(L"DCIM\\lone.jpg", "123456789");
        // No target file is 9 bytes long, so nothing is hashed at all.
        EXPECT_EQ(fresh.FindIdenticalFile(ItemOf(lone, 9, capture), fresh.sizeMap()), L"");
        EXPECT_EQ(fresh.filesHashed(), 0);
        // A file is never its own duplicate, even when it lies in the map.
        EXPECT_EQ(fresh.FindIdenticalFile(ItemOf(same, 4, capture), fresh.sizeMap()), L"");
    }

    // Four or more of that size: only candidates of the item's capture second.
    target.File(L"y\\three.jpg", "DDDD", kMay5Noon + 5 * kSecond);
    const std::wstring sameSecond = target.File(L"y\\four.jpg", "EEEE", kMay5Noon + 7 * kSecond);
    {
        ImportDedupIndex index(nullptr, target.root(), cancel, {});
        const std::wstring item = card.File(L"DCIM\\q.jpg", "EEEE");
        EXPECT_EQ(index.FindIdenticalFile(ItemOf(item, 4, capture + 7 * kSecond), index.sizeMap()), sameSecond);
        EXPECT_EQ(index.filesHashed(), 2);
        // 60 s later no candidate shares the second, so nothing new is hashed.
        EXPECT_EQ(index.FindIdenticalFile(ItemOf(item, 4, capture + 60 * kSecond), index.sizeMap()), L"");
        EXPECT_EQ(index.filesHashed(), 2);  // nobody at that second; the item's digest is cached anyway
    }

    // Two empty files are identical; a cancelled hash gives no digest.
    const std::wstring emptyTarget = target.File(L"z\\empty.jpg", "");
    {
        ImportDedupIndex index(nullptr, target.root(), cancel, {});
        const std::wstring empty = card.File(L"DCIM\\empty.jpg", "");
        // A zero-size item and an empty target file are found equal.
        EXPECT_EQ(index.FindIdenticalFile(ItemOf(empty, 0, capture), index.sizeMap()), emptyTarget);
        std::atomic<bool> cancelled{true};
        // An index whose cancel flag is already set refuses to hash.
        ImportDedupIndex stopped(nullptr, L"", cancelled, {});
        std::string digest;
        EXPECT_FALSE(stopped.FileSha256(empty, digest));
        EXPECT_TRUE(digest.empty());
    }
}

// Trace: the two IMG_0001 files hold the same bytes, and the camera copy is kept while the backup
// is its card duplicate, reason 3. IMG_0003 equals kept.jpg in the target, reason 2. IMG_0100 has
// 17 bytes and the default time, matching the key in imported.txt, reason 1. IMG_0002 and the clip
// are new, giving 3 new items: 2 photos and 1 video.
TEST(ImportScan, SortsOutImportedLibraryAndCardDuplicates) {
    TempDataDir data;
    Tree card(data, L"card");
    Tree target(data, L"target");
    const std::wstring camera = card.File(L"DCIM\\100CAM\\IMG_0001.JPG", "photo one");
    card.File(L"backup\\IMG_0001.JPG", "photo one", kMay5Noon + 3600 * kSecond);  // enumerated first
    card.File(L"DCIM\\100CAM\\IMG_0002.JPG", "photo two!", kMay5Noon + 86400 * kSecond);
    card.File(L"DCIM\\100CAM\\CLIP0001.MP4", "video", kMay5Noon);
    const std::wstring old = target.File(L"old\\kept.jpg", "already here");
    card.File(L"DCIM\\100CAM\\IMG_0003.JPG", "already here");
    card.File(L"old\\IMG_0100.JPG", "imported long ago");
    // imported.txt begins with a byte-order mark: its first key still counts.
    ASSERT_TRUE(WriteFileBytes(data.File(L"imported.txt"),
                               "\xEF\xBB\xBF" + std::string("img_0100.jpg|17|") + std::to_string(kMay5Noon) + "\r\n"));

    const std::atomic<bool> cancel{false};
    // The trailing backslash on the source must be trimmed, since each item path is cut at the
    // root length plus one.
    const ImportScanResult result = ScanImportSource(card.root() + L"\\", target.root(), cancel);
    ASSERT_EQ(result.items.size(), 6u);
    EXPECT_EQ(result.newCount, 3);
    EXPECT_EQ(result.newPhotos, 2);
    EXPECT_EQ(result.newVideos, 1);
    EXPECT_EQ(result.skippedImported, 1);
    EXPECT_EQ(result.skippedIdentical, 1);
    EXPECT_EQ(result.skippedDuplicate, 1);
    for (const ImportItem& item : result.items) {
        const std::wstring name = item.path.substr(card.root().size() + 1);
        if (name == L"backup\\IMG_0001.JPG") {
            EXPECT_EQ(item.reason, 3);
            EXPECT_EQ(item.match, camera);
        } else if (name == L"old\\IMG_0100.JPG") {
            EXPECT_EQ(item.reason, 1);
            EXPECT_EQ(item.match, L"");
        } else if (name == L"DCIM\\100CAM\\IMG_0003.JPG") {
            EXPECT_EQ(item.reason, 2);
            EXPECT_EQ(item.match, old);
        } else {
            EXPECT_FALSE(item.skipped) << name;
            // New items go to the folder of their local last-write day under the target root.
            EXPECT_EQ(item.targetFolder, ImportDateFolder(target.root(), LocalFileTimeOf(item.lastWrite)));
        }
    }
    // The DCIM files come first.
    EXPECT_TRUE(IsUnderDcim(result.items[0].path));
    // IMG_0002, written a day later, gives the newest capture.
    EXPECT_EQ(result.newestCapture, LocalFileTimeOf(kMay5Noon + 86400 * kSecond));
    // Only the final folder name is compared, since the two roots differ.
    EXPECT_EQ(FileNameOf(result.newestFolder), FileNameOf(ImportDateFolder(L"T:", result.newestCapture)));

    // A missing source still gives a result, with nothing in it.
    const ImportScanResult none = ScanImportSource(data.File(L"no-such-card"), target.root(), cancel);
    EXPECT_TRUE(none.items.empty());
    EXPECT_EQ(none.newCount + none.skippedCount, 0);
}

}  // namespace
