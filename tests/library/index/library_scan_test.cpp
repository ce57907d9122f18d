/*
 * Tests the library scan at three levels: the plain rules (root normalising, skip rules, duplicate
 * removal, EXIF date text), the folder walk over a real temporary tree, and LibraryIndex scans
 * driven through LibraryIndexProbe. The index tests replace the date reader through probe.Seams(),
 * so no photo is decoded and each test can count which paths get opened. ScopedExclusions installs
 * the shared catalog's exclusions for one test and puts the saved set back when it ends. Most
 * scans run on the caller's thread through ScanNow; the last test starts the background scanner
 * and pumps messages until it finishes.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "base/clock.h"
#include "base/path.h"
#include "library/index/date_taken.h"
#include "library/index/library_file.h"
#include "library/index/library_index.h"
#include "photo/catalog.h"
#include "photo/metadata.h"
#include "photo/xmp_sidecar.h"
#include "support/temp_data_dir.h"
#include "tests/library/index/library_index_probe.h"
#include "tests/photo/photo_samples.h"

namespace {

// Keeps the records' order, so comparing the result checks the index's sort as well as its
// contents.
std::vector<std::wstring> PathsOf(const std::vector<LibraryRecord>& records) {
    std::vector<std::wstring> paths;
    for (const LibraryRecord& r : records) paths.push_back(r.path);
    return paths;
}

// A library folder under the test's data folder, with helpers to fill it.
class LibraryTree {
public:
    // Creates the "lib" folder under the data folder; if it already exists, CreateDirectoryW fails
    // and that failure is ignored.
    explicit LibraryTree(const TempDataDir& data) : root_(data.File(L"lib")) { CreateDirectoryW(root_.c_str(), nullptr); }
    const std::wstring& root() const { return root_; }
    // CreateDirectoryW makes one level at a time, so each backslash-separated part is created in
    // turn; "sub\\inner" creates root\sub, then root\sub\inner, and returns the latter.
    std::wstring Folder(const std::wstring& relative) const {
        std::wstring path = root_;
        size_t start = 0;
        // The "<=" lets the part after the last backslash run too; an empty relative path runs
        // once and returns the root followed by a backslash.
        while (start <= relative.size()) {
            size_t end = relative.find(L'\\', start);
            if (end == std::wstring::npos) end = relative.size();
            path += L"\\" + relative.substr(start, end - start);
            CreateDirectoryW(path.c_str(), nullptr);
            start = end + 1;
        }
        return path;
    }
    // A file of the given bytes (an undecodable photo by default) at root\relative.
    std::wstring File(const std::wstring& relative, const std::string& bytes = "not a photo") const {
        // The parent folders must already exist, so tests call Folder before placing a file in a
        // subfolder.
        std::wstring path = root_ + L"\\" + relative;
        WriteFileBytes(path, bytes);
        return path;
    }

private:
    std::wstring root_;
};

// The catalog's exclusions for one test.
class ScopedExclusions {
public:
    // Saves the catalog's current exclusions before replacing them, so that the destructor
    // restores them and one test's exclusions never reach later tests.
    explicit ScopedExclusions(std::set<std::wstring> excluded) : saved_(TheCatalog().excluded) {
        TheCatalog().excluded = std::move(excluded);
    }
    ~ScopedExclusions() { TheCatalog().excluded = saved_; }

private:
    std::set<std::wstring> saved_;
};

}  // namespace

TEST(LibraryScanRules, RootsKeepTheFirstOfOnePlaceAndDropFoldersInside) {
    struct Case {
        std::vector<std::wstring> folders;
        std::vector<std::wstring> roots;
    };
    // Spellings that differ only in case or a trailing backslash count as one place, and the first
    // spelling wins without its trailing backslash. A folder inside another root is dropped
    // whichever comes first. A drive root loses its backslash, while "\\\\" and "" give no root.
    // "Photos2" is not inside "Photos", because the match needs a separator.
    const Case cases[] = {
        {{L"D:\\Photos", L"d:\\photos\\", L"D:\\Photos\\2020"}, {L"D:\\Photos"}},
        {{L"D:\\Photos\\2020", L"D:\\Photos"}, {L"D:\\Photos"}},
        {{L"d:\\photos\\", L"D:\\Photos"}, {L"d:\\photos"}},
        {{L"X:\\", L"\\\\", L""}, {L"X:"}},
        {{L"D:\\Photos", L"D:\\Photos2"}, {L"D:\\Photos", L"D:\\Photos2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizeScanRoots(c.folders), c.roots);
}

TEST(LibraryScanRules, SkipRulesForFoldersFilesAndPlaceholders) {
    // Folders are skipped for dot names, including "." and "..", and for hidden, system or
    // reparse-point attributes; a name with a dot that does not start with one stays, and
    // read-only does not matter.
    EXPECT_TRUE(SkipScanFolder(L".", FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(SkipScanFolder(L"..", FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(SkipScanFolder(L".thumbnails", FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(SkipScanFolder(L"x", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(SkipScanFolder(L"x", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM));
    EXPECT_TRUE(SkipScanFolder(L"x", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    EXPECT_FALSE(SkipScanFolder(L"x.y", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    // Files are skipped only when hidden or system: a reparse-point file is still scanned, unlike
    // a reparse-point folder.
    EXPECT_TRUE(SkipScanFile(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(SkipScanFile(FILE_ATTRIBUTE_SYSTEM));
    EXPECT_FALSE(SkipScanFile(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE));
    // Each of these three raw attribute bits on its own counts as a placeholder; archive and
    // hidden do not.
    for (uint32_t attribute : {0x1000u, 0x40000u, 0x400000u}) EXPECT_TRUE(IsCloudPlaceholder(attribute));
    EXPECT_FALSE(IsCloudPlaceholder(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));

    // c:\a.JPG equals C:\A.jpg apart from case and is dropped, and the first spelling is the one
    // kept. The upper- and lower-case forms of the non-ASCII letter both stay.
    std::vector<ScanEntry> entries = {{L"C:\\A.jpg"}, {L"C:\\b.jpg"}, {L"c:\\a.JPG"}, {L"C:\\\u00c4.jpg"},
                                      {L"C:\\\u00e4.jpg"}};
    RemoveDuplicateScanPaths(entries);
    std::vector<std::wstring> kept;
    for (const ScanEntry& e : entries) kept.push_back(e.path);
    EXPECT_EQ(kept, (std::vector<std::wstring>{L"C:\\A.jpg", L"C:\\b.jpg", L"C:\\\u00c4.jpg", L"C:\\\u00e4.jpg"}));
}

TEST(LibraryScanRules, ExifDateTextAsLocalWallClockTime) {
    struct Case {
        const wchar_t* text;
        int64_t expected;
    };
    // Colons and dashes both separate fields, and repeated separators are tolerated, so the fourth
    // case matches the first. A date alone gives midnight: 132698970050000000 − 132698304000000000
    // = 666050000000 ticks, which is 66605 s, or 18:30:05. Zero means "no date" and covers a year
    // before 1900, impossible days, hour 24, month 13, short text, empty text and blanks.
    const Case cases[] = {
        {L"2021:07:04 18:30:05", 132698970050000000},
        {L"2021-07-04", 132698304000000000},
        {L"2021:07:04", 132698304000000000},
        {L"2021::07--04 18:30:05", 132698970050000000},
        {L"2024:02:29 00:00:00", 133536384000000000},
        {L"1899:12:31 10:00:00", 0},
        {L"0000:00:00 00:00:00", 0},
        {L"2021:02:30", 0},
        {L"2021:07:04 24:00:00", 0},
        {L"2021:13:01", 0},
        {L"2021:07", 0},
        {L"", 0},
        {L"    :  :     :  :  ", 0},
    };
    // The length of the text is printed, which tells apart failing cases that would otherwise look
    // alike.
    for (const Case& c : cases) EXPECT_EQ(ParseExifDateTime(c.text), c.expected) << std::wstring(c.text).size();
}

namespace {

// Answers only the DateTaken property; a null fill makes that lookup report "property not found"
// too, as a photo without the tag would.
class FakeDateSource : public MetadataSource {
public:
    explicit FakeDateSource(std::function<void(PROPVARIANT*)> fill) : fill_(std::move(fill)) {}
    HRESULT GetMetadataByName(const wchar_t* name, PROPVARIANT* value) override {
        if (std::wstring(name) != L"System.Photo.DateTaken" || !fill_) return WINCODEC_ERR_PROPERTYNOTFOUND;
        // The string fills allocate with CoTaskMemAlloc, so that the value can be released with
        // PropVariantClear.
        fill_(value);
        return S_OK;
    }

private:
    std::function<void(PROPVARIANT*)> fill_;
};

}  // namespace

TEST(LibraryScanDates, EachKindOfDateTakenValue) {
    const uint64_t utc = 132698970050000000;
    FakeDateSource fileTime([&](PROPVARIANT* v) {
        v->vt = VT_FILETIME;
        v->filetime = {static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)};
    });
    // A FILETIME value is taken as UTC and converted to local time, while text values are already
    // local wall-clock time and give exactly what ParseExifDateTime gives.
    EXPECT_EQ(DateTakenFromMetadata(fileTime), LocalFileTimeOf(utc));
    FakeDateSource wide([](PROPVARIANT* v) {
        v->vt = VT_LPWSTR;
        v->pwszVal = static_cast<wchar_t*>(CoTaskMemAlloc(64));
        wcscpy(v->pwszVal, L"2021-07-04");
    });
    EXPECT_EQ(DateTakenFromMetadata(wide), 132698304000000000);
    FakeDateSource narrow([](PROPVARIANT* v) {
        v->vt = VT_LPSTR;
        v->pszVal = static_cast<char*>(CoTaskMemAlloc(32));
        strcpy(v->pszVal, "2021:07:04 18:30:05");
    });
    EXPECT_EQ(DateTakenFromMetadata(narrow), 132698970050000000);
    FakeDateSource number([](PROPVARIANT* v) {
        v->vt = VT_UI4;
        v->ulVal = 20210704;
    });
    // A plain number is not a date type the reader accepts, so the result is 0.
    EXPECT_EQ(DateTakenFromMetadata(number), 0);
    FakeDateSource missing(nullptr);
    EXPECT_EQ(DateTakenFromMetadata(missing), 0);
}

TEST(LibraryScanDates, SamplePhotoDateComesFromItsExif) {
    const std::wstring samples = SamplePhotosDir();
    // The samples path is joined without a separator, so it must end with a backslash.
    if (samples.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    WicForTest wic;
    EXPECT_EQ(ReadPhotoDateTaken(wic.Factory(), samples + L"cameras\\Canon_40D.jpg"), 128566365610000000);
    // A missing file and a null factory both give 0 rather than an error.
    EXPECT_EQ(ReadPhotoDateTaken(wic.Factory(), samples + L"cameras\\missing.jpg"), 0);
    EXPECT_EQ(ReadPhotoDateTaken(nullptr, samples + L"cameras\\Canon_40D.jpg"), 0);
}

TEST(LibraryScanWalk, SkipsDotHiddenExcludedAndTooDeepFolders) {
    TempDataDir data;
    LibraryTree tree(data);
    tree.File(L"top.jpg");
    tree.File(L"notes.txt");
    tree.Folder(L"sub\\inner");
    tree.File(L"sub\\inner\\deep.png");
    tree.File(L"sub\\b.jpg");
    tree.Folder(L".cache");
    tree.File(L".cache\\dot.jpg");
    tree.Folder(L"Skip Me");
    tree.File(L"Skip Me\\excluded.jpg");
    tree.Folder(L"veiled");
    tree.File(L"veiled\\hidden-folder.jpg");
    // If the file system does not keep the hidden attribute, the checks below relax accordingly.
    SetFileAttributesW((tree.root() + L"\\veiled").c_str(), FILE_ATTRIBUTE_HIDDEN);
    std::wstring hiddenFile = tree.File(L"sub\\hidden.jpg");
    SetFileAttributesW(hiddenFile.c_str(), FILE_ATTRIBUTE_HIDDEN);
    std::wstring chain;
    // Builds "d\\d\\...\\d": 33 nested folders, each named d.
    for (int level = 1; level <= 33; ++level) chain += (level > 1 ? L"\\" : L"") + std::wstring(L"d");
    tree.Folder(chain);
    // Dropping the last two characters ("\\d") puts level32.jpg in the 32nd folder; the walk must
    // reach that folder but not the 33rd.
    tree.File(chain.substr(0, chain.size() - 2) + L"\\level32.jpg");
    tree.File(chain + L"\\level33.jpg");

    std::vector<ScanEntry> entries;
    // The exclusion is the lower-cased full path, while the folder on disk is "Skip Me"; the walk
    // still skips it.
    std::set<std::wstring> exclusions = {ToLowerPath(tree.root() + L"\\SKIP ME")};
    ScanFolderTree(tree.root(), entries, nullptr, exclusions, 0);
    std::vector<std::wstring> found;
    // Drops the root and its separator, so the checks below compare relative paths.
    for (const ScanEntry& e : entries) found.push_back(e.path.substr(tree.root().size() + 1));
    // The folder's own photos first; subfolders in listing order, depth first.
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), L"top.jpg");
    auto has = [&](const std::wstring& name) { return std::find(found.begin(), found.end(), name) != found.end(); };
    EXPECT_TRUE(has(L"sub\\b.jpg"));
    EXPECT_TRUE(has(L"sub\\inner\\deep.png"));
    EXPECT_TRUE(has(chain.substr(0, chain.size() - 2) + L"\\level32.jpg"));
    EXPECT_FALSE(has(chain + L"\\level33.jpg"));
    // Only photo files are listed; the text file is not, even though it sits at the root.
    EXPECT_FALSE(has(L"notes.txt"));
    EXPECT_FALSE(has(L".cache\\dot.jpg"));
    EXPECT_FALSE(has(L"Skip Me\\excluded.jpg"));
    // How this platform lists entries marked hidden decides these two.
    const DWORD folderAttributes = GetFileAttributesW((tree.root() + L"\\veiled").c_str());
    if (folderAttributes & FILE_ATTRIBUTE_HIDDEN) {
        EXPECT_FALSE(has(L"veiled\\hidden-folder.jpg"));
    }
    if (GetFileAttributesW(hiddenFile.c_str()) & FILE_ATTRIBUTE_HIDDEN) {
        EXPECT_FALSE(has(L"sub\\hidden.jpg"));
    }
    // The four that always appear are top.jpg, sub\b.jpg, sub\inner\deep.png and level32.jpg.
    EXPECT_EQ(found.size(), 4u + (has(L"veiled\\hidden-folder.jpg") ? 1 : 0) + (has(L"sub\\hidden.jpg") ? 1 : 0));

    // With the stop flag already set, the walk adds nothing at all.
    std::atomic<bool> stop{true};
    std::vector<ScanEntry> none;
    ScanFolderTree(tree.root(), none, &stop, {}, 0);
    EXPECT_TRUE(none.empty());
}

TEST(LibraryScan, FirstScanIndexesReadsSidecarsAndSavesSorted) {
    TempDataDir data;
    LibraryTree tree(data);
    std::wstring a = tree.File(L"a.jpg");
    std::wstring b = tree.File(L"b.jpg");
    // a is newer than b. The seam below returns no date taken, so the capture time falls back to
    // the local last-write time, and the records come out as b and then a.
    ASSERT_TRUE(SetLastWrite(a, 132698970050000000));
    ASSERT_TRUE(SetLastWrite(b, 132698304000000000));
    std::wstring error;
    ASSERT_TRUE(WriteXmpRatingLabel(a, true, 3, true, L"Blue", error));
    // An empty exclusion set keeps the catalog's own exclusions from hiding the temporary tree.
    ScopedExclusions none({});
    MessageCounter counter;
    LibraryIndex index;
    LibraryIndexProbe probe{index};
    // The counter's window receives the index's change messages, which are checked at the end of
    // the first scan.
    probe.SetOwner(counter.hwnd());
    std::map<std::wstring, int> opened;
    // Stands in for decoding: it counts the opens of each path and reports no date, so the capture
    // time comes from the write time.
    probe.Seams().readDateTaken = [&](IWICImagingFactory*, const std::wstring& path) {
        ++opened[path];
        return int64_t{0};
    };
    index.ScanNow({tree.root()});
    std::vector<LibraryRecord> records = index.Snapshot();
    ASSERT_EQ(PathsOf(records), (std::vector<std::wstring>{b, a}));
    EXPECT_EQ(records[0].captureTime, LocalFileTimeOf(132698304000000000));
    EXPECT_EQ(records[1].rating, 3);
    EXPECT_EQ(records[1].label, L"Blue");
    EXPECT_FALSE(index.IsScanning());
    EXPECT_EQ(index.ScannedCount(), 2u);
    EXPECT_EQ(opened[a], 1);
    // The scan saves library.txt in the data folder, and its bytes equal the formatted snapshot.
    EXPECT_EQ(ReadFileBytes(data.File(L"library.txt")), FormatLibraryText(records));
    EXPECT_TRUE(probe.Background().empty()) << "a scan on the caller's thread leaves no background work";
    EXPECT_TRUE(counter.PumpUntil([&] { return counter.changed() >= 1; }));

    // Again: the unchanged photo is not opened, its sidecar is read anew; the changed one is opened.
    ASSERT_TRUE(WriteXmpRatingLabel(a, true, 5, false, L"", error));
    // Moving b's write time by a single tick is enough for the next scan to treat b as changed;
    // the earlier write time still keeps a at index 1.
    ASSERT_TRUE(SetLastWrite(b, 132698304000000001));
    index.ScanNow({tree.root()});
    records = index.Snapshot();
    EXPECT_EQ(opened[a], 1);
    EXPECT_EQ(opened[b], 2);
    EXPECT_EQ(records[1].rating, 5);
}

TEST(LibraryScan, PathsRemovedDuringTheScanStayOut) {
    TempDataDir data;
    LibraryTree tree(data);
    std::wstring a = tree.File(L"a.jpg");
    std::wstring b = tree.File(L"b.jpg");
    ScopedExclusions none({});
    LibraryIndex index;
    LibraryIndexProbe probe{index};
    bool removed = false;
    probe.Seams().readDateTaken = [&](IWICImagingFactory*, const std::wstring&) {
        // The seam runs while the first photo is being recorded, after the walk has listed both
        // files.
        if (!removed) index.RemovePaths({b});  // listed by the walk already
        removed = true;
        return int64_t{0};
    };
    index.ScanNow({tree.root()});
    EXPECT_EQ(PathsOf(index.Snapshot()), std::vector<std::wstring>{a});
    // The next scan finds it again: the file still exists.
    index.ScanNow({tree.root()});
    EXPECT_EQ(index.Snapshot().size(), 2u);
}

TEST(LibraryScan, StopKeepsEveryRecordTheScanDidNotReach) {
    TempDataDir data;
    LibraryTree tree(data);
    for (int i = 0; i < 30; ++i) tree.File(L"p" + std::to_wstring(i) + L".jpg");
    std::vector<LibraryRecord> old;
    // A thousand records under a folder this scan does not cover; they must survive the scan
    // untouched.
    for (int i = 0; i < 1000; ++i) old.push_back({L"C:\\old\\" + std::to_wstring(i) + L".jpg", 1, 1, i, 0, L""});
    ASSERT_TRUE(WriteFileBytes(data.File(L"library.txt"), FormatLibraryText(old)));
    ScopedExclusions none({});
    LibraryIndex index;
    LibraryIndexProbe probe{index};
    // Loads the saved text into the index, so the old records are present before the scan starts.
    probe.Load();
    int opened = 0;
    probe.Seams().readDateTaken = [&](IWICImagingFactory*, const std::wstring&) {
        // Stopping on the tenth open means that no further photo is opened afterwards.
        if (++opened == 10) probe.SetStopFlag();
        return int64_t{0};
    };
    index.ScanNow({tree.root()});
    EXPECT_EQ(opened, 10);
    std::vector<LibraryRecord> records = index.Snapshot();
    // 1000 old records plus all 30 new files: the 20 files never opened are still listed.
    EXPECT_EQ(records.size(), 1010u);
    // Even after a stop, the saved file round-trips to exactly the snapshot.
    EXPECT_EQ(ParseLibraryText(ReadFileBytes(data.File(L"library.txt"))), records);
}

TEST(LibraryScan, PlaceholdersAreIndexedWithoutOpeningThem) {
    TempDataDir data;
    LibraryTree tree(data);
    std::wstring photo = tree.File(L"cloud.jpg");
    std::wstring error;
    ASSERT_TRUE(WriteXmpRatingLabel(photo, true, 4, false, L"", error));
    LibraryIndex index;
    LibraryIndexProbe probe{index};
    int opened = 0;
    probe.Seams().readDateTaken = [&](IWICImagingFactory*, const std::wstring&) {
        ++opened;
        return int64_t{1};
    };
    WicForTest wic;
    std::vector<LibraryRecord> records =
        probe.RecordEntries(wic.Factory(), {{photo, 0x400000, 5, 132698304000000000}, {photo, 0, 5, 7}});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(opened, 1) << "only the file whose data is on the disk";
    // The placeholder's capture time is its entry's time made local; the second entry's time is
    // the seam's 1.
    EXPECT_EQ(records[0].captureTime, LocalFileTimeOf(132698304000000000));
    EXPECT_EQ(records[0].rating, 0) << "no sidecar lookup either";
    EXPECT_EQ(records[1].captureTime, 1);
    EXPECT_EQ(records[1].rating, 4);
}

namespace {
// An atomic shared by the whole file; each test resets it before installing SteppingClock.
std::atomic<int64_t> fakeNowTicks{0};
// Each reading of the clock moves it on by 150 ms.
double SteppingClock() { return static_cast<double>(fakeNowTicks.fetch_add(150)); }
}  // namespace

TEST(LibraryScan, FirstScanPublishesPartialResultsAtMostEvery400Ms) {
    TempDataDir data;
    LibraryTree tree(data);
    for (int i = 0; i < 20; ++i) tree.File(L"p" + std::to_wstring(i) + L".jpg");
    ScopedExclusions none({});
    LibraryIndex index;
    LibraryIndexProbe probe{index};
    probe.Seams().readDateTaken = [](IWICImagingFactory*, const std::wstring&) { return int64_t{0}; };
    fakeNowTicks = 0;
    SetClockForTesting(SteppingClock);
    index.ScanNow({tree.root()});
    // The real clock comes back right after the scan, so no later code reads the fake one.
    SetClockForTesting(nullptr);
    // Each file reads the clock once (150 ms) and each publish once more: more
    // than 400 ms have passed at every third file, so 6 partial publishes and
    // the final one.
    int32_t generation = 0;
    EXPECT_EQ(index.Snapshot(&generation).size(), 20u);
    EXPECT_EQ(generation, 7);

    // A later scan publishes once.
    int32_t before = index.Generation();
    index.ScanNow({tree.root()});
    EXPECT_EQ(index.Generation(), before + 1);
}

TEST(LibraryScan, ARescanDuringAScanRunsWithTheScanningFlagSet) {
    TempDataDir data;
    LibraryTree tree(data);
    std::wstring photo = tree.File(L"a.jpg");
    ScopedExclusions none({});
    LibraryIndex index;
    LibraryIndexProbe probe{index};
    probe.SetFolders({tree.root()});
    // The scanning flag is set before the scanner starts.
    probe.ScanRunning() = true;
    std::atomic<int> calls{0};
    std::atomic<bool> scanningDuringSecond{false};
    // The seam runs on the scanner's thread, so the values it shares with the test are atomics.
    probe.Seams().readDateTaken = [&](IWICImagingFactory*, const std::wstring&) {
        if (++calls == 1) {
            // The file changes, so the next scan opens it again; the rescan comes mid-scan.
            WriteFileBytes(photo, "changed, and longer than before");
            index.Rescan({tree.root()});
        } else {
            scanningDuringSecond = index.IsScanning();
        }
        return int64_t{0};
    };
    // The scan runs in the background; the test pumps messages on its own thread until two reads
    // have happened and scanning has ended.
    probe.StartScanner();
    MessageCounter counter;
    EXPECT_TRUE(counter.PumpUntil([&] { return calls >= 2 && !index.IsScanning(); }));
    EXPECT_TRUE(scanningDuringSecond) << "the requested scan runs as a scan";
    // Stops the scanner before the index and the locals the seam captures go out of scope.
    index.Stop();
}
