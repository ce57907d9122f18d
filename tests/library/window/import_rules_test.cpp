/*
 * Tests the import rules that need no disk. These are the dated target folder for a FILETIME, the
 * key of a file, parsing imported.txt bytes, video extensions, trimming of source and target
 * roots, and putting DCIM paths first. They also cover tallying scan verdicts, the test report
 * text, and the decision taken when a device arrives. Most cases are tables run in a loop, with
 * the inputs streamed into the failure message so a failing row can be found. Times are FILETIME
 * counts, so the day arithmetic here works in 100 ns units.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/window/import_rules.h"

namespace {

// One day in 100 ns units: 86,400 s × 10,000,000.
constexpr int64_t kDay = 864'000'000'000;
// 2024-05-05 00:00 as a FILETIME count (days from 1601-01-01 to 2024-05-05).
constexpr int64_t kMay5 = 154'622LL * kDay;

// Trailing separators, backslash or slash and even doubled, are dropped before joining, and a bare
// drive gets a backslash. The last tick of a day, kMay5 + kDay - 1, still falls on 05-05, while
// kMay5 + kDay moves to 05-06. Time 0 is the FILETIME epoch, 1601-01-01.
TEST(ImportDateFolder, JoinsTheRootAndTheDay) {
    struct Case {
        const wchar_t* root;
        int64_t time;
        const wchar_t* folder;
    } cases[] = {
        {L"D:\\Photos", kMay5, L"D:\\Photos\\2024\\2024-05-05"},
        {L"D:\\Photos\\\\", kMay5 + kDay - 1, L"D:\\Photos\\2024\\2024-05-05"},
        {L"D:\\Photos/", kMay5 + kDay, L"D:\\Photos\\2024\\2024-05-06"},
        {L"E:\\", kMay5, L"E:\\2024\\2024-05-05"},
        {L"E:", kMay5, L"E:\\2024\\2024-05-05"},
        {L"X:\\a", 0, L"X:\\a\\1601\\1601-01-01"},
        {L"X:\\a", 153'795LL * kDay, L"X:\\a\\2022\\2022-01-29"},   // 2022-01-29
        {L"X:\\a", 153'095LL * kDay, L"X:\\a\\2020\\2020-02-29"},   // leap day
    };
    for (const Case& c : cases) EXPECT_EQ(ImportDateFolder(c.root, c.time), c.folder) << c.root << " " << c.time;
}

// The key joins the lower-cased file name, the size and the time with '|', as decimal numbers.
TEST(ImportKey, IsTheLowerCasedNameSizeAndTime) {
    EXPECT_EQ(ImportKey(L"E:\\DCIM\\100CAM\\IMG_0001.JPG", 2345678, 133588800000000000ull),
              L"img_0001.jpg|2345678|133588800000000000");
    // The folder is not part of the key.
    EXPECT_EQ(ImportKey(L"F:\\x\\IMG_0001.JPG", 1, 2), ImportKey(L"E:\\DCIM\\img_0001.jpg", 1, 2));
}

// Accepts CRLF, bare LF, a stray CR, blank lines and a missing final newline, with or without a
// leading byte-order mark. A blank line never becomes a key, so each input gives exactly two.
TEST(ImportedKeys, ReadLinesWithOrWithoutByteOrderMark) {
    for (const char* bytes : {"img_0001.jpg|1|2\r\nimg_0002.jpg|3|4\r\n", "\xEF\xBB\xBFimg_0001.jpg|1|2\r\nimg_0002.jpg|3|4",
                              "img_0001.jpg|1|2\n\n\r\nimg_0002.jpg|3|4\r\r\n"}) {
        const auto keys = ImportedKeysFromBytes(bytes);
        EXPECT_EQ(keys.size(), 2u) << bytes;
        EXPECT_TRUE(keys.count(L"img_0001.jpg|1|2")) << bytes;  // the first key survives the mark
        EXPECT_TRUE(keys.count(L"img_0002.jpg|3|4")) << bytes;
    }
    EXPECT_TRUE(ImportedKeysFromBytes("").empty());
    EXPECT_TRUE(ImportedKeysFromBytes("\xEF\xBB\xBF").empty());
    // The explicit length 12 counts the three encoded bytes plus the nine of ".jpg|1|2\n". The
    // expected key shows the three bytes decode to a single wide character.
    EXPECT_TRUE(ImportedKeysFromBytes(std::string("\xE5\x9B\xBE.jpg|1|2\n", 12)).count(L"\x56FE.jpg|1|2"));
}

// Extensions match in any case and only at the end of the final name. A bare extension, an
// extension on a folder, .mpeg, and a double extension ending in .jpg are all rejected.
TEST(ImportRules, VideoExtensionsAndPathTrimming) {
    for (const wchar_t* video : {L"a.MOV", L"b.mp4", L"c.M4v", L"D:\\x\\CLIP.MTS", L"e.m2ts", L"f.avi", L"g.3GP", L"h.mpg"})
        EXPECT_TRUE(IsVideoExtension(video)) << video;
    for (const wchar_t* other : {L"a.jpg", L"mts", L"D:\\x.mts\\file", L"a.mpeg", L"a.mp4.jpg"})
        EXPECT_FALSE(IsVideoExtension(other)) << other;
    // Source roots lose every trailing backslash, even after a drive letter, while a target root
    // keeps the one after a drive letter.
    EXPECT_EQ(TrimImportSource(L"E:\\"), L"E:");
    EXPECT_EQ(TrimImportSource(L"E:\\DCIM\\\\"), L"E:\\DCIM");
    EXPECT_EQ(TrimImportTarget(L"E:\\"), L"E:\\");
    EXPECT_EQ(TrimImportTarget(L"E:\\T\\"), L"E:\\T");
}

// A folder named DCIM, in any case, moves its paths ahead, while xdcim does not count. Each group
// keeps its input order, so backup, c and xdcim stay as they were.
TEST(ImportRules, DcimFirstKeepsTheOrderWithinBothParts) {
    std::vector<std::wstring> files = {L"E:\\backup\\a.jpg", L"E:\\DCIM\\100\\b.jpg", L"E:\\c.jpg",
                                       L"E:\\dcim\\d.jpg", L"E:\\xdcim\\e.jpg"};
    // The key function maps each element to the path that is tested.
    DcimFirstBy(files, [](const std::wstring& path) { return path; });
    EXPECT_EQ(files, (std::vector<std::wstring>{L"E:\\DCIM\\100\\b.jpg", L"E:\\dcim\\d.jpg", L"E:\\backup\\a.jpg",
                                                L"E:\\c.jpg", L"E:\\xdcim\\e.jpg"}));
}

// A non-zero reason marks the item skipped. The target folder is derived from the capture time
// under T:.
ImportItem Item(const wchar_t* path, int64_t capture, bool video, int reason = 0) {
    ImportItem item;
    item.path = path;
    item.capture = capture;
    item.isVideo = video;
    item.skipped = reason != 0;
    item.reason = reason;
    item.targetFolder = ImportDateFolder(L"T:", capture);
    return item;
}

// Trace: a, b and d are new, giving 3, of which a and d are photos and b is a video. c, e and f
// are skipped with reasons 1, 2 and 3. Among the new items, b and d share the latest capture and
// d, coming later, wins. c is later still, but being skipped it is never considered.
TEST(ImportRules, TallyCountsEveryVerdictAndTheLaterNewestWins) {
    ImportScanResult result;
    TallyImportItem(result, Item(L"a.jpg", kMay5 + 5, false));
    TallyImportItem(result, Item(L"b.mp4", kMay5 + kDay, true));
    TallyImportItem(result, Item(L"c.jpg", kMay5 + 2 * kDay, false, 1));  // skipped: never the newest
    TallyImportItem(result, Item(L"d.jpg", kMay5 + kDay, false));          // ties with b, comes later
    TallyImportItem(result, Item(L"e.jpg", kMay5, false, 2));
    TallyImportItem(result, Item(L"f.jpg", kMay5, false, 3));
    EXPECT_EQ(result.items.size(), 6u);
    EXPECT_EQ(result.newCount, 3);
    EXPECT_EQ(result.newPhotos, 2);
    EXPECT_EQ(result.newVideos, 1);
    EXPECT_EQ(result.skippedCount, 3);
    // Each reason feeds one of the three counters, so together they add up to the skipped count.
    EXPECT_EQ(result.skippedImported + result.skippedIdentical + result.skippedDuplicate, 3);
    EXPECT_EQ(result.newestCapture, kMay5 + kDay);
    EXPECT_EQ(result.newestFolder, L"T:\\2024\\2024-05-06");
    // Items stay in the order they were tallied.
    EXPECT_EQ(result.items[3].path, L"d.jpg");
}

// Tallies a new photo, a new video, a card duplicate with its match, and an already imported
// photo, then compares the report exactly. The figures 2, 0 and false appear as the three numbers
// of the second line, and 12.4 and 3.6 appear rounded as 12 and 4. Three items fall on 05-05 and
// one on 05-06.
TEST(ImportRules, TestReportBlockIsWrittenAsFormatted) {
    ImportScanResult first;
    ImportItem dup = Item(L"C:\\card\\backup\\IMG_0001.JPG", kMay5, false, 3);
    dup.match = L"C:\\card\\DCIM\\100CAM\\IMG_0001.JPG";
    TallyImportItem(first, Item(L"C:\\card\\DCIM\\100CAM\\IMG_0001.JPG", kMay5, false));
    TallyImportItem(first, Item(L"C:\\card\\DCIM\\100CAM\\CLIP.MP4", kMay5 + kDay, true));
    TallyImportItem(first, dup);
    TallyImportItem(first, Item(L"C:\\card\\old\\IMG_0100.JPG", kMay5, false, 1));
    // The second scan is a copy of the first, so both counts in the report agree.
    ImportScanResult second = first;
    ImportTestFigures figures{2, 0, false, 12.4, 3.6};
    const std::wstring text = ImportTestReportText(first, figures, second);
    EXPECT_EQ(text,
              L"第一次清点：4 个，新的 2（照片 1 视频 1），导入过 2（12 ms）\n"
              L"复制：成功 2，失败 0，取消 0（4 ms）；最新一天 T:\\2024\\2024-05-06\n"
              L"第一次跳过原因：导入过 1，图库/目标里已有 0，卡里重复 1\n"
              L"    跳过 IMG_0001.JPG（3）= C:\\card\\DCIM\\100CAM\\IMG_0001.JPG\n"
              L"    跳过 IMG_0100.JPG（1）= \n"
              L"第二次清点：4 个，新的 2，导入过 2（其中 记录 1，内容相同 0，卡里重复 1）\n"
              L"  T:\\2024\\2024-05-05 ← 3 个\n"
              L"  T:\\2024\\2024-05-06 ← 1 个\n");
}

// Bit i of the mask is drive letter 'A' + i. Among the masked drives with a DCIM folder, E: wins
// over M:. With the library flag set the card opens; without it a toast is shown. The open flag
// gives no action at all. The dialog flag turns an open into a toast after the dialog. No DCIM
// drive in the mask, a removal event, or a non-volume type all give None with letter 0.
TEST(DeviceArrival, OpensTheCardOverTheLibraryOrToasts) {
    // Builds the predicate that says which drive letters hold a DCIM folder.
    auto dcimOn = [](const std::wstring& letters) {
        return [letters](wchar_t letter) { return letters.find(letter) != std::wstring::npos; };
    };
    const uint32_t maskEM = (1u << 4) | (1u << 12);  // E: and M:
    struct Case {
        uint32_t event, type, mask;
        bool library, open, dialog;
        const wchar_t* dcim;
        DeviceArrivalAction action;
        wchar_t letter;
    } cases[] = {
        {kDeviceArrival, kDeviceTypeVolume, maskEM, true, false, false, L"M", DeviceArrivalAction::OpenCard, L'M'},
        {kDeviceArrival, kDeviceTypeVolume, maskEM, true, false, false, L"EM", DeviceArrivalAction::OpenCard, L'E'},
        {kDeviceArrival, kDeviceTypeVolume, maskEM, false, false, false, L"M", DeviceArrivalAction::Toast, L'M'},
        {kDeviceArrival, kDeviceTypeVolume, maskEM, true, true, false, L"M", DeviceArrivalAction::None, L'M'},
        // The manage-folders dialog open: only a toast, the card stays shut.
        {kDeviceArrival, kDeviceTypeVolume, maskEM, true, false, true, L"M", DeviceArrivalAction::ToastAfterDialog, L'M'},
        {kDeviceArrival, kDeviceTypeVolume, maskEM, false, false, true, L"M", DeviceArrivalAction::Toast, L'M'},
        {kDeviceArrival, kDeviceTypeVolume, maskEM, true, false, false, L"", DeviceArrivalAction::None, 0},
        {kDeviceArrival, kDeviceTypeVolume, 1u << 2, true, false, false, L"M", DeviceArrivalAction::None, 0},
        {0x8004, kDeviceTypeVolume, maskEM, true, false, false, L"M", DeviceArrivalAction::None, 0},  // removal
        {kDeviceArrival, 5, maskEM, true, false, false, L"M", DeviceArrivalAction::None, 0},          // not a volume
    };
    for (const Case& c : cases) {
        const DeviceArrivalDecision d = DecideDeviceArrival(c.event, c.type, c.mask, c.library, c.open, c.dialog,
                                                            dcimOn(c.dcim));
        EXPECT_EQ(d.action, c.action) << c.dcim << c.library << c.open << c.dialog;
        EXPECT_EQ(d.letter, c.letter) << c.dcim;
    }
}

}  // namespace
