/*
 * Exercises the marks the viewer sets on its current photo. Star ratings, rejection and colour
 * labels are written into an XMP sidecar file beside the photo, while favourites go into the
 * catalog file instead. The fixture saves and restores the process-wide viewer state, empties the
 * catalog, switches the UI to Simplified Chinese so toast texts can be compared exactly, and
 * writes real photo files into a scratch folder. Each test shows photos, calls a marking function
 * on the current one, then checks the sidecar bytes, the updated entry and the toast. Pure helpers
 * for label planning, auto-advance and rating text are checked directly.
 */
#include "viewer/marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_exists.h"
#include "photo/catalog.h"
#include "photo/scratch_folder.h"
#include "support/scoped_ui_language.h"
#include "support/temp_data_dir.h"
#include "viewer/app_state.h"

namespace {

// A photo list of real files in a scratch folder, an isolated catalog and the
// viewer state restored afterwards.
class MarksTest : public testing::Test {
protected:
    // App() is shared by every test in the process, so the photo list, current index and toast
    // fields are copied here and put back in TearDown.
    void SetUp() override {
        AppState& app = App();
        savedPhotos_ = app.list.photos;
        savedCurrent_ = app.list.current;
        savedToast_ = app.toastText;
        savedStars_ = app.toastStars;
        // A fresh catalog keeps favourites set by one test from showing up in the next.
        TheCatalog() = Catalog{};
    }
    void TearDown() override {
        AppState& app = App();
        app.list.photos = savedPhotos_;
        app.list.current = savedCurrent_;
        app.toastText = savedToast_;
        app.toastStars = savedStars_;
        TheCatalog() = Catalog{};
        // ToggleAutoAdvance flips the setting, so it is only called when a test left it on.
        if (AutoAdvanceOn()) ToggleAutoAdvance();
    }

    // Creates the files and makes the first path the current photo.
    void ShowPhotos(const std::vector<PhotoEntry>& entries) {
        // The file contents are placeholders: the files only need to exist, and companion files
        // let a RAW+JPEG pair be formed.
        for (const PhotoEntry& e : entries) {
            WriteFileBytes(e.path, "jpeg");
            for (const std::wstring& c : e.companions) WriteFileBytes(c, "raw");
        }
        App().list.photos = entries;
        App().list.current = 0;
    }
    // Only the path is set; rating, label and metadataKnown keep their defaults.
    PhotoEntry Entry(const std::wstring& name) {
        PhotoEntry e;
        e.path = folder_ / name;
        return e;
    }
    // Always the first entry, even after a test moves list.current.
    PhotoEntry& Current() { return App().list.photos[0]; }
    // Sidecar names are given whole, as photo.jpg.xmp or IMG_3.xmp, because which form gets
    // written is what some tests check.
    std::string Sidecar(const std::wstring& name) { return ReadBytes(folder_ / name); }

    // Members are constructed in declaration order, so the UI language is set before the data and
    // scratch folders exist, and its scope ends after theirs.
    ScopedUiLanguage simplified_{kUiSimplified};
    TempDataDir dataDir_;
    ScratchFolder folder_;

private:
    std::vector<PhotoEntry> savedPhotos_;
    int savedCurrent_ = -1;
    std::wstring savedToast_;
    int savedStars_ = -1;
};

// A substring test, so assertions on the sidecar do not depend on attribute order or spacing.
bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(MarksTest, RatingIsWrittenFromTheTemplateAndTheSameKeyClearsIt) {
    ShowPhotos({Entry(L"photo.jpg")});
    // With no sidecar yet, SetRating creates one from a template, hence the xmpmeta root in the
    // fresh file.
    SetRating(3);
    std::string xmp = Sidecar(L"photo.jpg.xmp");
    EXPECT_TRUE(Holds(xmp, "<x:xmpmeta")) << xmp;
    EXPECT_TRUE(Holds(xmp, "xmp:Rating=\"3\"")) << xmp;
    EXPECT_EQ(Current().rating, 3);
    EXPECT_TRUE(Current().metadataKnown);
    EXPECT_EQ(App().toastStars, 3);
    EXPECT_EQ(App().toastText, L"★★★☆☆");

    // A rating of 0 is written as Rating="0" rather than by removing the attribute. A toastStars
    // of -1 means the toast shows text without stars.
    SetRating(0);  // what the key handler sends for the same star key again
    EXPECT_TRUE(Holds(Sidecar(L"photo.jpg.xmp"), "xmp:Rating=\"0\""));
    EXPECT_EQ(Current().rating, 0);
    EXPECT_EQ(App().toastText, L"清除星级");
    EXPECT_EQ(App().toastStars, -1);
}

TEST_F(MarksTest, RejectAndUnrejectEndWithoutStars) {
    ShowPhotos({Entry(L"a.jpg")});
    // Rejection is stored as a rating of -1, so it replaces any stars. Unrejecting writes 0 rather
    // than bringing stars back.
    SetRejected(true);
    EXPECT_TRUE(Holds(Sidecar(L"a.jpg.xmp"), "xmp:Rating=\"-1\""));
    EXPECT_EQ(Current().rating, -1);
    EXPECT_EQ(App().toastText, L"已拒绝（按 U 取消）");

    SetRejected(false);
    EXPECT_TRUE(Holds(Sidecar(L"a.jpg.xmp"), "xmp:Rating=\"0\""));
    EXPECT_EQ(Current().rating, 0);
    EXPECT_EQ(App().toastText, L"已取消拒绝");
}

TEST_F(MarksTest, UnrejectOnAPhotoThatIsNotRejectedWritesNothing) {
    ShowPhotos({Entry(L"a.jpg"), Entry(L"b.jpg")});
    SetRating(3);
    const std::string before = Sidecar(L"a.jpg.xmp");
    // The stored rating is 3, not -1, so unreject leaves the sidecar bytes and the rating as they
    // were; only a toast explains.
    SetRejected(false);
    EXPECT_EQ(App().toastText, L"这张没有拒绝标记");
    EXPECT_EQ(Sidecar(L"a.jpg.xmp"), before);
    EXPECT_EQ(Current().rating, 3);
    // Nor is a sidecar created for a photo without one.
    App().list.current = 1;
    // b.jpg has no sidecar, and unreject must not create one just to write a 0.
    SetRejected(false);
    EXPECT_FALSE(PathExists(folder_ / L"b.jpg.xmp"));
}

TEST_F(MarksTest, LabelKeysToggleAndKeepTheStoredLanguage) {
    struct Case {
        const wchar_t* english;
        const wchar_t* chinese;
        const wchar_t* current;
        const wchar_t* label;
        const wchar_t* toast;
    } cases[] = {
        {L"Red", L"红", L"", L"Red", L"红色标"},
        {L"Red", L"红", L"Red", L"", L"已取消色标"},
        {L"Red", L"红", L"red", L"", L"已取消色标"},
        {L"Red", L"红", L"红色", L"", L"已取消色标"},  // same colour, other language
        {L"Red", L"红", L"黄色", L"红色", L"红色标"},   // stored in Chinese stays Chinese
        {L"Red", L"红", L"Yellow", L"Red", L"红色标"},
        {L"Purple", L"紫", L"Approved", L"Purple", L"紫色标"},
    };
    for (const Case& c : cases) {
        // PlanColorLabel only plans: it returns the new label and toast without touching any file.
        // The same colour, in either language or any letter case, clears the label. A different
        // colour is written in the language of the current label, so a Chinese current value gives
        // a Chinese label, and anything else, such as Approved, gets the English name.
        LabelChange change = PlanColorLabel(c.english, c.chinese, c.current);
        EXPECT_EQ(change.label, c.label) << c.current;
        EXPECT_EQ(change.toast, c.toast) << c.current;
    }
}

TEST_F(MarksTest, LabelIsWrittenAndRemovedInTheSidecar) {
    ShowPhotos({Entry(L"a.jpg")});
    SetColorLabel(L"Red", L"红");
    EXPECT_TRUE(Holds(Sidecar(L"a.jpg.xmp"), "xmp:Label=\"Red\""));
    EXPECT_EQ(Current().label, L"Red");
    EXPECT_EQ(App().toastText, L"红色标");

    // A second press of the same colour removes the xmp:Label attribute itself rather than leaving
    // an empty value.
    SetColorLabel(L"Red", L"红");
    EXPECT_FALSE(Holds(Sidecar(L"a.jpg.xmp"), "xmp:Label"));
    EXPECT_EQ(Current().label, L"");
    EXPECT_EQ(App().toastText, L"已取消色标");

    SetColorLabel(L"Blue", L"蓝");
    // ClearColorLabel removes whatever label is set, here Blue, and gives the same toast as a
    // toggle-off.
    ClearColorLabel();
    EXPECT_FALSE(Holds(Sidecar(L"a.jpg.xmp"), "xmp:Label"));
    EXPECT_EQ(App().toastText, L"已取消色标");
}

TEST_F(MarksTest, RawJpegPairMarksTheRawSidecar) {
    PhotoEntry pair = Entry(L"IMG_3.jpg");
    // With a RAW companion, the sidecar is named after the shared stem, IMG_3.xmp, and no
    // JPEG-style name is written.
    pair.companions = {folder_ / L"IMG_3.CR2"};
    ShowPhotos({pair});
    SetRating(4);
    SetColorLabel(L"Green", L"绿");
    std::string xmp = Sidecar(L"IMG_3.xmp");
    EXPECT_TRUE(Holds(xmp, "xmp:Rating=\"4\"")) << xmp;
    EXPECT_TRUE(Holds(xmp, "xmp:Label=\"Green\"")) << xmp;
    EXPECT_FALSE(PathExists(folder_ / L"IMG_3.jpg.xmp"));
    EXPECT_EQ(Current().rating, 4);
    EXPECT_EQ(Current().label, L"Green");
}

TEST_F(MarksTest, FailedWriteKeepsTheEntryAndSaysWhy) {
    // A folder that does not exist cannot take a sidecar.
    PhotoEntry gone;
    // The subfolder does not exist, so the sidecar write fails.
    gone.path = folder_ / L"missing\\a.jpg";
    gone.rating = 2;
    gone.label = L"Blue";
    App().list.photos = {gone, Entry(L"b.jpg")};
    App().list.current = 0;
    // Auto-advance is on, yet current stays 0 below: a failed save neither updates the entry nor
    // moves on.
    ToggleAutoAdvance();
    SetRating(5);
    EXPECT_EQ(App().toastText, L"没保存上：写不了旁车文件（文件夹只读，或者没有权限）");
    EXPECT_EQ(App().list.photos[0].rating, 2);
    EXPECT_EQ(App().list.photos[0].label, L"Blue");
    EXPECT_FALSE(App().list.photos[0].metadataKnown);
    EXPECT_EQ(App().list.current, 0);

    // A sidecar of a form we do not know stays byte for byte.
    const std::string foreign = "not an xmp packet at all, but long enough";
    // The existing file is not an XMP packet, so SetRejected must refuse to rewrite it. Its bytes
    // and the entry's rating of 0 stay unchanged.
    ASSERT_TRUE(WriteFileBytes(folder_ / L"c.jpg.xmp", foreign));
    ShowPhotos({Entry(L"c.jpg")});
    SetRejected(true);
    EXPECT_EQ(App().toastText, L"没保存上：旁车文件的格式不认识，为了不弄坏它，没有修改");
    EXPECT_EQ(Sidecar(L"c.jpg.xmp"), foreign);
    EXPECT_EQ(Current().rating, 0);
}

TEST_F(MarksTest, AutoAdvanceOnlyFromTheCurrentPhotoAndNotPastTheEnd) {
    struct Case {
        bool on;
        int marked, current, count;
        bool advance;
    } cases[] = {
        {true, 0, 0, 3, true},  {false, 0, 0, 3, false},
        {true, 2, 2, 3, false},  // the last photo stays
        {true, 0, 1, 3, false},  // the compare left photo was marked
    };
    // ShouldAutoAdvance(on, marked, current, count) is true only when the setting is on, the
    // marked photo is the current one, and it is not the last. For example, marking index 2 of 3
    // stays put.
    for (const Case& c : cases) {
        EXPECT_EQ(ShouldAutoAdvance(c.on, c.marked, c.current, c.count), c.advance)
            << c.on << c.marked << c.current << c.count;
    }
    // The toggle itself reports the new state in a toast.
    ToggleAutoAdvance();
    EXPECT_TRUE(AutoAdvanceOn());
    EXPECT_EQ(App().toastText, L"打分后自动跳下一张：开");
    ToggleAutoAdvance();
    EXPECT_FALSE(AutoAdvanceOn());
    EXPECT_EQ(App().toastText, L"打分后自动跳下一张：关");
}

TEST_F(MarksTest, FavouriteIsSavedInTheCatalogEachTime) {
    ShowPhotos({Entry(L"Fav.JPG")});
    // A favourite is a catalog line made of fav, a tab and the lower-cased path ending in CRLF. A
    // second toggle removes that line.
    ToggleFavorite();
    EXPECT_EQ(App().toastText, L"❤ 已收藏");
    std::string catalog = ReadFileBytes(CatalogPath());
    EXPECT_TRUE(Holds(catalog, "fav\t")) << catalog;
    EXPECT_TRUE(Holds(catalog, "\\fav.jpg\r\n")) << catalog;  // lower-cased key
    EXPECT_FALSE(PathExists(folder_ / L"Fav.JPG.xmp"));        // no sidecar for favourites

    ToggleFavorite();
    EXPECT_EQ(App().toastText, L"已取消收藏");
    EXPECT_FALSE(Holds(ReadFileBytes(CatalogPath()), "fav\t"));
}

TEST_F(MarksTest, FavouriteThatCannotBeSavedIsNotShown) {
    ShowPhotos({Entry(L"a.jpg")});
    TheCatalog().readFailed = true;  // the file was there but unreadable: never written
    // With readFailed set the catalog is never written, so the favourite is not kept in memory
    // either, and the toast begins with the failure prefix. An rfind at position 0 is a
    // starts-with test.
    ToggleFavorite();
    EXPECT_FALSE(TheCatalog().IsFavorite(Current().path));
    EXPECT_EQ(App().toastText.rfind(L"没保存上：", 0), 0u) << App().toastText.size();
}

TEST_F(MarksTest, NoTargetDoesNothing) {
    App().list.photos.clear();
    App().list.current = -1;
    App().toastText = L"before";
    // With current at -1, every marking call returns without a toast, so the earlier text
    // survives.
    SetRating(3);
    SetRejected(true);
    SetRejected(false);
    SetColorLabel(L"Red", L"红");
    ClearColorLabel();
    ToggleFavorite();
    EXPECT_EQ(App().toastText, L"before");
}

TEST(MarksText, RatingText) {
    ScopedUiLanguage simplified(kUiSimplified);
    EXPECT_EQ(RatingText(-1), L"已拒绝");
    EXPECT_EQ(RatingText(0), L"清除星级");
    EXPECT_EQ(RatingText(1), L"★☆☆☆☆");
    // Ratings above five show five filled stars, while -1 and 0 give words instead of stars.
    EXPECT_EQ(RatingText(7), L"★★★★★");
    ScopedUiLanguage english(kUiEnglish);
    EXPECT_EQ(RatingText(2), L"★★☆☆☆");  // the glyphs are never translated
}

}  // namespace
