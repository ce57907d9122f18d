/*
 * Exercises the photo list: pairing JPEGs with RAW companions, time sorting, rating and label from
 * sidecars, the star, reject and favourite filters with their labels, keeping the shown photo
 * across a rebuild, and the path helpers. Pure functions are driven with made-up paths and
 * lambdas. SetListFilter and RebuildList read process-wide state (ListSources, ListView,
 * ListState, PhotoListSettings), which PhotoListFixture saves and restores around each test. The
 * last test uses real files in a scratch folder through SystemPhotoListSources.
 */
#include "photo/photo_list.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "photo/xmp_sidecar.h"
#include "tests/photo/scratch_folder.h"
#include "support/scoped_ui_language.h"

namespace {

struct Expected {
    std::wstring path;
    std::vector<std::wstring> companions;
    bool operator==(const Expected&) const = default;
};

// Reduces entries to path and companions so a whole list compares in one EXPECT_EQ; rating, label
// and metadataKnown are checked on their own.
std::vector<Expected> Shape(const std::vector<PhotoEntry>& entries) {
    std::vector<Expected> shape;
    for (const PhotoEntry& entry : entries) shape.push_back({entry.path, entry.companions});
    return shape;
}

std::vector<std::wstring> PathsOf(const std::vector<PhotoEntry>& entries) { return PhotoListPaths(entries); }

PhotoEntry Rated(const std::wstring& path, int rating) {
    PhotoEntry entry;
    entry.path = path;
    entry.rating = rating;
    return entry;
}

// Swaps the process-wide list state, sources and view for one test.
class PhotoListFixture : public ::testing::Test {
protected:
    // All four pieces of shared state are copied, but only three are cleared; ListSources keeps
    // its current hooks, so each test sets the sources it uses. TearDown puts all four back after
    // the test body, whether or not its expectations held.
    void SetUp() override {
        savedSources_ = ListSources();
        savedView_ = ListView();
        savedState_ = ListState();
        savedOptions_ = PhotoListSettings();
        ListState() = {};
        ListView() = {};
        PhotoListSettings() = {};
    }
    void TearDown() override {
        ListSources() = savedSources_;
        ListView() = savedView_;
        ListState() = savedState_;
        PhotoListSettings() = savedOptions_;
    }

private:
    PhotoListSources savedSources_;
    PhotoListView savedView_;
    PhotoListState savedState_;
    PhotoListOptions savedOptions_;
};

}  // namespace

TEST(PhotoList, RawJpegPairing) {
    struct Case {
        std::vector<std::wstring> paths;
        bool pair;
        std::vector<Expected> expected;
    } cases[] = {
        {{L"D:\\f\\IMG_1.JPG", L"D:\\f\\img_1.CR3", L"D:\\f\\IMG_1.dng"},
         true,
         {{L"D:\\f\\IMG_1.JPG", {L"D:\\f\\img_1.CR3", L"D:\\f\\IMG_1.dng"}}}},
        {{L"D:\\f\\IMG_1.JPG", L"D:\\f\\img_1.CR3", L"D:\\f\\IMG_1.dng"},
         false,
         {{L"D:\\f\\IMG_1.JPG", {}}, {L"D:\\f\\img_1.CR3", {}}, {L"D:\\f\\IMG_1.dng", {}}}},
        // Natural order lists a.jpeg first: it takes the RAW, a.jpg stays alone.
        {{L"a.jpeg", L"a.jpg", L"a.nef"}, true, {{L"a.jpeg", {L"a.nef"}}, {L"a.jpg", {}}}},
        {{L"b.arw", L"b.nef"}, true, {{L"b.arw", {}}, {L"b.nef", {}}}},
        {{L"c.nef", L"c.png"}, true, {{L"c.nef", {}}, {L"c.png", {}}}},
        // A RAW listed before its JPEG still joins it; the JPEG keeps its place.
        {{L"d.cr2", L"d.jpe", L"e.jpg"}, true, {{L"d.jpe", {L"d.cr2"}}, {L"e.jpg", {}}}},
        // Same name in another folder is another photo.
        {{L"C:\\x\\f.jpg", L"C:\\y\\f.nef"}, true, {{L"C:\\x\\f.jpg", {}}, {L"C:\\y\\f.nef", {}}}},
        // A dot in a folder name is not an extension.
        {{L"C:\\g.jfif", L"C:\\g.nef\\h"}, true, {{L"C:\\g.jfif", {}}, {L"C:\\g.nef\\h", {}}}},
        {{}, true, {}},
    };
    // The first two cases share the same paths, so the case number is what tells a failure apart.
    int caseNumber = 0;
    for (const Case& c : cases) {
        std::vector<PhotoEntry> entries = BuildPhotoList(c.paths, c.pair);
        EXPECT_EQ(Shape(entries), c.expected) << "case " << caseNumber++;
        for (const PhotoEntry& entry : entries) {
            // Pairing reads no metadata, so every entry starts unrated with metadataKnown false.
            EXPECT_EQ(entry.rating, 0);
            EXPECT_FALSE(entry.metadataKnown);
        }
    }
}

TEST(PhotoList, SortByTimeIsStableAndUnreadableTimesComeFirst) {
    std::vector<PhotoEntry> entries = BuildPhotoList({L"a.jpg", L"b.jpg", L"c.jpg", L"d.jpg", L"e.jpg"}, true);
    entries[0].companions = {L"zz.nef"};  // companions never influence the order
    // d.jpg's time 0 is the unreadable case and sorts first. Ties at 100 (b, e) and at 300 (a, c)
    // keep their listed order, giving d, b, e, a, c. If companions counted, zz.nef's time 1 would
    // lift a.jpg to the front.
    const std::map<std::wstring, uint64_t> times = {{L"a.jpg", 300}, {L"b.jpg", 100}, {L"c.jpg", 300},
                                                    {L"d.jpg", 0}, {L"e.jpg", 100}, {L"zz.nef", 1}};
    auto timeOf = [&](const std::wstring& path) { return times.at(path); };
    EXPECT_EQ(PathsOf(SortPhotoListBy(entries, timeOf)),
              (std::vector<std::wstring>{L"d.jpg", L"b.jpg", L"e.jpg", L"a.jpg", L"c.jpg"}));
    // SortPhotoList with false leaves the built order as it is.
    EXPECT_EQ(PathsOf(SortPhotoList(entries, false)), PathsOf(entries));
}

TEST(PhotoList, SidecarMarksReadOncePerFolderFromTheRawCompanion) {
    std::vector<PhotoEntry> entries = BuildPhotoList(
        {L"C:\\s\\1.jpg", L"C:\\s\\1.nef", L"C:\\s\\2.jpg", L"C:\\n\\3.jpg", L"C:\\n\\4.jpg"}, true);
    // scans counts the calls for each folder, and asked records every owner whose marks are looked
    // up.
    std::map<std::wstring, int> scans;
    std::vector<std::wstring> asked;
    SidecarScanner scan = [&](const std::wstring& folder) -> SidecarLookup {
        ++scans[folder];
        if (folder != L"C:\\s") return {};  // no sidecars there: nothing is read
        return [&](const std::wstring& owner) {
            asked.push_back(owner);
            SidecarMarks marks;
            if (owner == L"C:\\s\\1.nef") marks = {-1, L"red", true};
            return marks;
        };
    };
    ApplySidecarMarks(entries, scan);
    // Each folder is scanned once, although C:\s holds three files and C:\n two. The empty lookup
    // for C:\n means 3.jpg and 4.jpg are never asked.
    EXPECT_EQ(scans, (std::map<std::wstring, int>{{L"C:\\s", 1}, {L"C:\\n", 1}}));
    // For the paired entry the RAW 1.nef is asked in place of 1.jpg; 2.jpg has no companion, so
    // its own path is asked.
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"C:\\s\\1.nef", L"C:\\s\\2.jpg"}));
    EXPECT_EQ(entries[0].rating, -1);
    EXPECT_EQ(entries[0].label, L"red");
    EXPECT_TRUE(entries[0].metadataKnown);
    // entries[1] is 2.jpg and entries[2] is 3.jpg: empty marks, or none read at all, leave
    // metadataKnown false.
    EXPECT_FALSE(entries[1].metadataKnown);
    EXPECT_FALSE(entries[2].metadataKnown);
}

TEST(PhotoList, FilterValues) {
    const std::vector<PhotoEntry> entries = {Rated(L"r", -1), Rated(L"z", 0), Rated(L"o", 1), Rated(L"t", 3),
                                             Rated(L"f", 5)};
    auto favourite = [](const std::wstring& path) { return path == L"z" || path == L"r"; };
    // A rating of -1 marks a rejected photo. The rows are: all; one to five stars and up; hide
    // rejected; only rejected; only favourites, in list order. With ratings -1, 0, 1, 3 and 5, the
    // two- and three-star rows agree, and so do the four- and five-star rows.
    const std::vector<std::wstring> expected[kListFilterCount] = {
        {L"r", L"z", L"o", L"t", L"f"},
        {L"o", L"t", L"f"},
        {L"t", L"f"},
        {L"t", L"f"},
        {L"f"},
        {L"f"},
        {L"z", L"o", L"t", L"f"},
        {L"r"},
        {L"r", L"z"},
    };
    for (int filter = 0; filter < kListFilterCount; ++filter)
        EXPECT_EQ(PathsOf(ApplyListFilter(entries, filter, favourite)), expected[filter]) << filter;
    // The favourites filter with a null callback keeps nothing.
    EXPECT_TRUE(ApplyListFilter(entries, 8, nullptr).empty());  // no catalog: no favourites
}

TEST(PhotoList, FilterLabels) {
    {
        ScopedUiLanguage simplified(kUiSimplified);
        const std::wstring expected[kListFilterCount] = {L"全部", L"1 星以上", L"2 星以上", L"3 星以上", L"4 星以上",
                                                         L"5 星以上", L"隐藏已拒绝", L"只看已拒绝", L"只看收藏"};
        for (int value = 0; value < kListFilterCount; ++value) EXPECT_EQ(FilterLabel(value), expected[value]);
        // A value past the last filter gives an empty label.
        EXPECT_EQ(FilterLabel(9), L"");
    }
    ScopedUiLanguage english(kUiEnglish);
    // English labels switch between Star and Stars by the count.
    EXPECT_EQ(FilterLabel(1), L"1 Star & Up");
    EXPECT_EQ(FilterLabel(4), L"4 Stars & Up");
}

TEST(PhotoList, IndexAfterRebuild) {
    const std::vector<PhotoEntry> old = BuildPhotoList({L"a", L"b", L"c", L"d", L"e"}, false);
    struct Case {
        std::vector<std::wstring> survivors;
        int oldCurrent;
        int expected;
    } cases[] = {
        {{L"a", L"c", L"E"}, 4, 2},          // same photo, letter case ignored
        {{L"a", L"d", L"e"}, 2, 1},          // the next survivor after it
        {{L"a", L"b"}, 3, 1},                // none after it: the nearest before
        {{L"x"}, 2, 0},                      // none at all
        {{L"b", L"d"}, -1, 0},               // nothing was shown: the first survivor
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexAfterRebuild(old, c.oldCurrent, BuildPhotoList(c.survivors, false)), c.expected)
            << c.oldCurrent;
}

TEST(PhotoList, PlanListFilter) {
    ScopedUiLanguage simplified(kUiSimplified);
    const std::vector<PhotoEntry> shown = {Rated(L"a", 0), Rated(L"b", 2), Rated(L"c", 4)};
    auto rebuild = [&](int filter) { return ApplyListFilter(shown, filter, nullptr); };

    // The first argument is the new filter and the second the one in use; equal values give
    // Unchanged.
    ListFilterPlan same = PlanListFilter(3, 3, shown, 1, rebuild);
    EXPECT_EQ(same.outcome, ListFilterPlan::Outcome::Unchanged);

    // No photo is rated -1, so hiding the rejected keeps all three: index 1 stays and the toast
    // counts 3.
    ListFilterPlan hide = PlanListFilter(6, 0, shown, 1, rebuild);
    EXPECT_EQ(hide.outcome, ListFilterPlan::Outcome::Applied);
    EXPECT_EQ(hide.list.size(), 3u);
    EXPECT_EQ(hide.index, 1);
    EXPECT_EQ(hide.toast, L"筛选：隐藏已拒绝（3 张）");

    // Nothing is rated -1, so the plan is refused and the toast names the filter instead of giving
    // a list.
    ListFilterPlan rejected = PlanListFilter(7, 0, shown, 1, rebuild);
    EXPECT_EQ(rejected.outcome, ListFilterPlan::Outcome::Refused);
    EXPECT_EQ(rejected.toast, L"没有符合「只看已拒绝」的照片");

    ListFilterPlan stars = PlanListFilter(3, 0, shown, 1, rebuild);  // b filtered away, c follows
    EXPECT_EQ(PathsOf(stars.list), std::vector<std::wstring>{L"c"});
    // c is the only survivor, so it sits at index 0.
    EXPECT_EQ(stars.index, 0);
    EXPECT_EQ(stars.toast, L"筛选：3 星以上（1 张）");

    ListFilterPlan all = PlanListFilter(0, 3, shown, 0, rebuild);
    // Going back to filter 0 uses its own toast wording rather than the filter's label.
    EXPECT_EQ(all.toast, L"显示全部照片（3 张）");
}

TEST_F(PhotoListFixture, SetListFilterRebuildsTheWatchedFolderOrRefuses) {
    ScopedUiLanguage simplified(kUiSimplified);
    // Any asked folder lists 1.jpg, 1.nef, 2.jpg and 3.jpg. Pairing folds 1.nef into 1.jpg, so
    // three entries are shown.
    ListSources().listFolder = [](const std::wstring& folder) {
        return std::vector<std::wstring>{folder + L"\\1.jpg", folder + L"\\1.nef", folder + L"\\2.jpg",
                                         folder + L"\\3.jpg"};
    };
    // The sidecars give 1.nef five stars and 3.jpg two; 2.jpg has none, so it stays at rating 0.
    ListSources().scanSidecars = [](const std::wstring&) -> SidecarLookup {
        return [](const std::wstring& owner) {
            if (owner == L"P:\\w\\1.nef") return SidecarMarks{5, L"", true};
            if (owner == L"P:\\w\\3.jpg") return SidecarMarks{2, L"", true};
            return SidecarMarks{};
        };
    };
    std::vector<PhotoEntry> shown = BuildFolderListWith(L"P:\\w", {}, ListSources());
    int current = 1;
    std::vector<std::wstring> toasts;
    int selects = 0;
    // These hooks stand in for the window. selectAfterRebuild stores the new list and index, so
    // the later checks see what the window would show.
    ListView().watchedFolder = [] { return std::wstring(L"P:\\w"); };
    ListView().photos = [&]() -> const std::vector<PhotoEntry>& { return shown; };
    ListView().current = [&] { return current; };
    ListView().showToast = [&](const std::wstring& text) { toasts.push_back(text); };
    ListView().selectAfterRebuild = [&](std::vector<PhotoEntry> list, int index) {
        ++selects;
        shown = std::move(list);
        current = index;
    };

    SetListFilter(7);  // nothing rejected: refused, nothing changes
    EXPECT_EQ(ListState().listFilter, 0);
    EXPECT_EQ(selects, 0);
    EXPECT_EQ(shown.size(), 3u);

    SetListFilter(2);  // 2.jpg (shown) goes, 3.jpg follows it
    EXPECT_EQ(ListState().listFilter, 2);
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(PathsOf(shown), (std::vector<std::wstring>{L"P:\\w\\1.jpg", L"P:\\w\\3.jpg"}));
    EXPECT_EQ(shown[0].companions, std::vector<std::wstring>{L"P:\\w\\1.nef"});
    // current was 1, on 2.jpg; once it is filtered away, 3.jpg takes index 1.
    EXPECT_EQ(current, 1);

    SetListFilter(2);  // same filter: nothing
    EXPECT_EQ(selects, 1);
    // The refusal and the first change each raised one toast; repeating the filter raised none.
    EXPECT_EQ(toasts, (std::vector<std::wstring>{L"没有符合「只看已拒绝」的照片", L"筛选：2 星以上（2 张）"}));
}

TEST_F(PhotoListFixture, RebuildListSources) {
    EXPECT_TRUE(RebuildList().empty());  // neither a watched folder nor a library list

    const std::set<std::wstring> gone = {L"L:\\1.jpg", L"L:\\2.nef"};
    ListSources().exists = [&](const std::wstring& path) { return !gone.count(path); };
    ListSources().scanSidecars = [](const std::wstring&) { return SidecarLookup(); };
    PhotoEntry deletedJpeg;
    deletedJpeg.path = L"L:\\1.jpg";
    deletedJpeg.companions = {L"L:\\1.cr2", L"L:\\1.dng"};
    PhotoEntry survivor = Rated(L"L:\\2.jpg", 4);
    survivor.metadataKnown = true;
    survivor.companions = {L"L:\\2.nef"};
    // The library list holds a deleted JPEG whose two RAWs remain, and a surviving JPEG whose only
    // companion is gone.
    ListState().librarySourceList = {deletedJpeg, survivor};
    ListView().listFromLibrary = [] { return true; };

    std::vector<PhotoEntry> rebuilt = RebuildList();
    // With its JPEG gone, each surviving companion becomes an entry of its own; the survivor drops
    // 2.nef because that file no longer exists.
    EXPECT_EQ(Shape(rebuilt), (std::vector<Expected>{{L"L:\\1.cr2", {}}, {L"L:\\1.dng", {}}, {L"L:\\2.jpg", {}}}));
    EXPECT_EQ(rebuilt[2].rating, 4);  // earlier marks stay without a sidecar
    EXPECT_TRUE(rebuilt[2].metadataKnown);

    ListState().listFilter = 1;
    // Filter 1 is one star and up: only 2.jpg, rated 4, passes, while the promoted RAWs are
    // unrated.
    EXPECT_EQ(PathsOf(RebuildList()), std::vector<std::wstring>{L"L:\\2.jpg"});
}

TEST(PhotoList, PlanSortByTime) {
    ScopedUiLanguage simplified(kUiSimplified);
    const std::vector<PhotoEntry> shown = BuildPhotoList({L"a", L"b", L"c"}, false);
    const std::map<std::wstring, uint64_t> times = {{L"a", 3}, {L"b", 1}, {L"c", 2}};
    auto timeOf = [&](const std::wstring& path) { return times.at(path); };
    auto byName = [] { return BuildPhotoList({L"a", L"c"}, false); };

    // Asking for the order already in use reports no change.
    EXPECT_FALSE(PlanSortByTime(true, true, shown, 0, timeOf, byName).changed);

    // Times b=1, c=2, a=3 give b, c, a, and the shown photo a moves from index 0 to index 2.
    SortPlan byTime = PlanSortByTime(true, false, shown, 0, timeOf, byName);
    EXPECT_EQ(PathsOf(byTime.list), (std::vector<std::wstring>{L"b", L"c", L"a"}));
    EXPECT_EQ(byTime.index, 2);
    EXPECT_EQ(byTime.toast, L"按时间排序");

    // The shown photo is missing from the re-read list: it is put first.
    SortPlan back = PlanSortByTime(false, true, shown, 1, timeOf, byName);
    // byName re-reads only a and c, so b, shown at index 1, goes ahead of them at index 0.
    EXPECT_EQ(PathsOf(back.list), (std::vector<std::wstring>{L"b", L"a", L"c"}));
    EXPECT_EQ(back.index, 0);
    EXPECT_TRUE(back.insertedCurrent);
    EXPECT_EQ(back.toast, L"按文件名排序");
}

TEST(PhotoList, PathHelpers) {
    struct Under {
        const wchar_t* folder;
        const wchar_t* path;
        bool expected;
    } under[] = {
        {L"E:\\Photos", L"e:\\photos\\2024\\x.jpg", true},
        {L"E:\\Photos", L"E:\\Photos2\\x.jpg", false},
        {L"D:", L"D:\\x.jpg", true},
        {L"E:\\Photos\\", L"E:\\Photos", true},
        {L"", L"E:\\x.jpg", false},
        {L"E:\\Photos", L"", false},
    };
    // Matching ignores letter case but needs a separator after the folder: Photos2 is not under
    // Photos. A bare "D:" covers its root, a trailing backslash on the folder is ignored, and an
    // empty folder or path never matches.
    for (const Under& c : under) EXPECT_EQ(IsPathUnderFolder(c.folder, c.path), c.expected) << c.path;

    // Trailing backslashes are dropped, but a drive root keeps its backslash, and "D:" gains one.
    EXPECT_EQ(NormalizeDriveRoot(L"D:\\Photos\\\\"), L"D:\\Photos");
    EXPECT_EQ(NormalizeDriveRoot(L"D:"), L"D:\\");
    EXPECT_EQ(NormalizeDriveRoot(L"D:\\"), L"D:\\");
    EXPECT_EQ(ToLowerCopy(L"ABC\u00c9z"), L"abc\u00c9z");  // only A–Z fold

    // Pairing gives two entries: a.jpg with a.NEF, then b.jpg.
    const std::vector<PhotoEntry> list = BuildPhotoList({L"C:\\a.jpg", L"C:\\a.NEF", L"C:\\b.jpg"}, true);
    // Path lookups ignore letter case, and an empty path gives -1.
    EXPECT_EQ(IndexOfPath(list, L"c:\\B.JPG"), 1);
    EXPECT_EQ(IndexOfPath(list, L""), -1);
    EXPECT_EQ(IndexOfEntryContaining(list, L"C:\\A.nef"), 0);
    EXPECT_EQ(IndexOfEntryContaining(list, L"C:\\a.jpg"), -1);  // never by the entry's own path
    // The companion is returned when there is one; otherwise the entry's own path comes back.
    EXPECT_EQ(RawCompanion(list[0]), L"C:\\a.NEF");
    EXPECT_EQ(RawCompanion(list[1]), L"C:\\b.jpg");
}

TEST(PhotoList, FolderListWithRealFilesAndSidecars) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    for (const wchar_t* name : {L"a.jpg", L"a.nef", L"b.jpg"}) ASSERT_TRUE(WriteFileBytes(folder / name, "x"));
    std::wstring error;
    // The sidecar belongs to the RAW a.nef, yet the paired entry a.jpg shows its rating and label.
    ASSERT_TRUE(WriteXmpRatingLabel(folder / L"a.nef", true, 3, true, L"Red", error));
    // b.jpg becomes the older file, so the time order turns the name order round.
    {
        UniqueHandle file(
            CreateFileW((folder / L"b.jpg").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        FILETIME old{0x10000000, 0x01000000};
        // Only the last-write time is set; the two nullptr arguments leave the creation and access
        // times alone.
        SetFileTime(file.get(), nullptr, nullptr, &old);
    }

    const PhotoListSources sources = SystemPhotoListSources();
    // Against the later calls, the options read as pairing on, time order off, no filter. The next
    // call turns on time order, and the last uses filter 3, which keeps only a.jpg at three stars.
    std::vector<PhotoEntry> byName = BuildFolderListWith(folder.path(), {true, false, 0}, sources);
    EXPECT_EQ(Shape(byName), (std::vector<Expected>{{folder / L"a.jpg", {folder / L"a.nef"}}, {folder / L"b.jpg", {}}}));
    ASSERT_EQ(byName.size(), 2u);
    EXPECT_EQ(byName[0].rating, 3);
    EXPECT_EQ(byName[0].label, L"Red");
    EXPECT_TRUE(byName[0].metadataKnown);
    EXPECT_FALSE(byName[1].metadataKnown);

    // b.jpg's older write time puts it ahead of a.jpg.
    EXPECT_EQ(PathsOf(BuildFolderListWith(folder.path(), {true, true, 0}, sources)),
              (std::vector<std::wstring>{folder / L"b.jpg", folder / L"a.jpg"}));
    EXPECT_EQ(PathsOf(BuildFolderListWith(folder.path(), {true, false, 3}, sources)),
              std::vector<std::wstring>{folder / L"a.jpg"});
}
