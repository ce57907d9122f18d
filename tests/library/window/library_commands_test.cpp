// The selection commands against a scratch catalog and real sidecars in a
// scratch folder, with the index, clipboard, shell and recycling recorded.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "library/window/library_actions_fixture.h"
#include "library/window/library_commands.h"
#include "photo/xmp_sidecar.h"
#include "support/file_bytes.h"
#include "support/scoped_ui_language.h"
#include "viewer/shell_commands.h"

namespace {

class LibraryCommands : public LibraryActionsTest {
protected:
    // Each host callback records into a member so the tests can inspect it afterwards. Only
    // writeMarks reaches the real XMP writer, so sidecars land in the scratch folder.
    LibraryCommands() {
        host.actions = actions;
        host.viewerPhotos = &viewerPhotos;
        host.writeMarks = [](const std::wstring& file, bool isRating, int32_t rating, const std::wstring& label,
                             std::wstring& error) {
            // One call writes either the rating or the label, never both, because the label flag
            // is the inverse of isRating.
            return WriteXmpRatingLabel(file, isRating, rating, !isRating, label, error);
        };
        host.indexSetRatings = [this](const std::vector<std::wstring>& paths, int32_t rating) {
            indexRatings.emplace_back(paths, rating);
        };
        host.indexSetLabels = [this](const std::vector<std::wstring>& paths, const std::wstring& label) {
            indexLabels.emplace_back(paths, label);
        };
        host.indexRemovePaths = [this](const std::vector<std::wstring>& paths) { indexRemoved = paths; };
        host.indexRescan = [this] { ++indexRescans; };
        host.ratingToast = [this](int32_t rating) { toasts.push_back(L"rating " + std::to_wstring(rating)); };
        host.recycle = [this](const std::vector<std::wstring>& paths, LibraryDeleteDone done) {
            recycled.push_back(paths);
            // The completion is kept rather than run, so a test decides when the recycling
            // finishes and with which result.
            recycleDone = std::move(done);
        };
        host.placeFiles = [this](const std::vector<std::wstring>& paths) {
            placed = paths;
            // placeResult lets a test choose Placed, Busy or Failed for the next copy.
            return placeResult;
        };
        host.reveal = [this](const std::wstring& path) { revealed = path; };
    }

    // Writes placeholder bytes so the photo exists on disk before a sidecar is written beside it.
    std::wstring Photo(const std::wstring& name) {
        const std::wstring path = data.File(name);
        WriteFileBytes(path, "photo");
        return path;
    }
    // The tests treat an empty read as a sidecar that does not exist.
    std::string Sidecar(const std::wstring& name) { return ReadFileBytes(data.File(name)); }

    // The expected toasts and failures below are the Chinese strings.
    ScopedUiLanguage zh{0};
    LibraryCommandHost host;
    std::vector<PhotoEntry> viewerPhotos;
    std::vector<std::pair<std::vector<std::wstring>, int32_t>> indexRatings;
    std::vector<std::pair<std::vector<std::wstring>, std::wstring>> indexLabels;
    std::vector<std::wstring> indexRemoved;
    int indexRescans = 0;
    std::vector<std::vector<std::wstring>> recycled;
    LibraryDeleteDone recycleDone;
    std::vector<std::wstring> placed;
    FileClipboardResult placeResult = FileClipboardResult::Placed;
    std::wstring revealed;
};

// Plain substring search on the raw sidecar bytes.
bool Has(const std::string& text, const char* needle) { return text.find(needle) != std::string::npos; }

// A JPEG with a RAW companion has its rating written through the companion. The shared-stem
// pair.xmp carries it, and the index receives the RAW path in place of the JPEG. The viewer
// entries for the selected photos follow, while the unrelated entry keeps its rating of 2.
TEST_F(LibraryCommands, ARawPairIsRatedThroughTheRawSidecarAndTheViewerEntryFollows) {
    const std::wstring jpg = Photo(L"pair.jpg");
    const std::wstring raw = Photo(L"pair.cr2");
    const std::wstring other = Photo(L"other.jpg");
    SelectTiles({jpg, other});
    view.tiles[0].companions = {raw};
    viewerPhotos = {PhotoEntry{jpg, {raw}, 0, L"", true}, PhotoEntry{other, {}, 1, L"", true},
                    PhotoEntry{data.File(L"unrelated.jpg"), {}, 2, L"", true}};

    ApplyRatingOrLabelToSelection(host, true, 3, L"");
    EXPECT_TRUE(Has(Sidecar(L"pair.xmp"), "xmp:Rating=\"3\""));
    // Both possible sidecar names are joined, so the check passes whichever naming the writer uses
    // for a lone JPEG.
    EXPECT_TRUE(Has(Sidecar(L"other.jpg.xmp") + Sidecar(L"other.xmp"), "xmp:Rating=\"3\""));
    EXPECT_EQ(viewerPhotos[0].rating, 3);
    EXPECT_EQ(viewerPhotos[1].rating, 3);
    EXPECT_EQ(viewerPhotos[2].rating, 2);
    ASSERT_EQ(indexRatings.size(), 1u);
    EXPECT_EQ(indexRatings[0].first, (std::vector<std::wstring>{raw, other}));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(indexRescans, 1);
    EXPECT_EQ(LastToast(), L"rating 3");

    SetLabelOnSelection(host, L"Red", true);
    EXPECT_EQ(viewerPhotos[0].label, L"Red");
    EXPECT_EQ(LastToast(), L"颜色标签已更新");
    view.tiles[0].label = L"red";
    view.tiles[1].label = L"Red";
    // The toggle key clears the label when every selected tile already has it. Case is ignored:
    // "red" still counts as Red.
    SetLabelOnSelection(host, L"Red", true);  // the key on an all-red selection clears
    EXPECT_EQ(indexLabels.back().second, L"");
    SetLabelOnSelection(host, L"Red", false);  // the menu writes it again
    EXPECT_EQ(indexLabels.back().second, L"Red");
}

// Photos are written in selection order, so a failure at b leaves a written, b's bytes unchanged
// and c untouched. Only a reaches the viewer and the index.
TEST_F(LibraryCommands, ASidecarThatCannotBeReadStopsTheCommandAtThatPhoto) {
    const std::wstring a = Photo(L"a.jpg"), b = Photo(L"b.jpg"), c = Photo(L"c.jpg");
    std::wstring error;
    ASSERT_TRUE(WriteXmpRatingLabel(b, true, 1, false, L"", error));
    // Finds out which sidecar name the writer chose for b, so the lock below holds the right file.
    const std::wstring bSidecar = Sidecar(L"b.jpg.xmp").empty() ? data.File(L"b.xmp") : data.File(L"b.jpg.xmp");
    const std::string before = ReadFileBytes(bSidecar);
    SelectTiles({a, b, c});
    viewerPhotos = {PhotoEntry{a}, PhotoEntry{b}, PhotoEntry{c}};

    {
        // Another program holds b's sidecar without sharing it.
        UniqueHandle held(CreateFileW(bSidecar.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        // A share mode of 0 denies every other open until the handle closes at the end of this
        // block.
        ASSERT_TRUE(held);
        ApplyRatingOrLabelToSelection(host, true, 4, L"");
    }
    EXPECT_TRUE(Has(Sidecar(L"a.jpg.xmp") + Sidecar(L"a.xmp"), "xmp:Rating=\"4\""));
    EXPECT_EQ(ReadFileBytes(bSidecar), before);
    EXPECT_TRUE(Sidecar(L"c.jpg.xmp").empty() && Sidecar(L"c.xmp").empty()) << "later photos untouched";
    EXPECT_EQ(viewerPhotos[0].rating, 4);
    EXPECT_EQ(viewerPhotos[1].rating, 0);
    EXPECT_EQ(viewerPhotos[2].rating, 0);
    ASSERT_EQ(indexRatings.size(), 1u);
    EXPECT_EQ(indexRatings[0].first, (std::vector<std::wstring>{a}));
    ASSERT_EQ(failures.size(), 1u) << "a failure stays up long enough to read";
    // rfind with position 0 is a starts-with check on the failure prefix.
    EXPECT_EQ(failures.back().rfind(L"没保存上：", 0), 0u) << failures.back();
    EXPECT_GT(failures.back().size(), std::wstring(L"没保存上：").size()) << "with the reason";
}

// A selection that is not fully favourited gets favourited, with a count when there is more than
// one photo. Toggling an all-favourite selection undoes it. Hiding clears the selection and resets
// focus and anchor to −1.
TEST_F(LibraryCommands, FavouriteAndHideToasts) {
    SelectTiles({L"D:\\a.jpg"});
    ToggleFavoriteOnSelection(host);
    EXPECT_EQ(LastToast(), L"❤ 已收藏");
    EXPECT_TRUE(catalog.IsFavorite(L"D:\\a.jpg"));
    SelectTiles({L"D:\\a.jpg", L"D:\\b.jpg", L"D:\\c.jpg"});
    ToggleFavoriteOnSelection(host);
    EXPECT_EQ(LastToast(), L"❤ 已收藏 3 张");
    ToggleFavoriteOnSelection(host);
    EXPECT_EQ(LastToast(), L"已取消收藏");
    EXPECT_FALSE(catalog.IsFavorite(L"D:\\a.jpg"));
    EXPECT_EQ(view.selected.size(), 3u) << "the selection stays";

    // Focus and anchor are set first so their reset to −1 can be seen.
    view.focus = view.anchor = 1;
    ToggleHiddenOnSelection(host, true);
    EXPECT_EQ(LastToast(), L"已隐藏3 张照片（在「已隐藏」里能找回来）");
    EXPECT_TRUE(catalog.IsHidden(L"D:\\b.jpg"));
    EXPECT_TRUE(view.selected.empty());
    EXPECT_EQ(view.focus, -1);
    EXPECT_EQ(view.anchor, -1);
    SelectTiles({L"D:\\b.jpg"});
    ToggleHiddenOnSelection(host, false);
    EXPECT_EQ(LastToast(), L"已取消隐藏这张照片");
    EXPECT_FALSE(catalog.IsHidden(L"D:\\b.jpg"));
    EXPECT_NE(CatalogBytes().find("hide\t"), std::string::npos) << "saved";
}

// A favourite or hide catalog.txt does not take is not shown either: memory,
// file, tiles and selection stay as they were, and the failure is the only toast.
TEST_F(LibraryCommands, FavouriteAndHideThatCannotBeSavedChangeNothing) {
    const std::wstring a = L"D:\\a.jpg", fav = L"D:\\fav.jpg", hid = L"D:\\hid.jpg";
    catalog.SetFavorite(fav, true, false);
    catalog.SetHidden(hid, true, false);
    ASSERT_TRUE(catalog.Save());
    const std::string saved = CatalogBytes();
    const std::vector<std::wstring> lines = catalog.ToLines();
    BreakCatalogSaves();
    struct Case {
        const char* name;
        std::wstring path;
        std::function<void()> command;
    } cases[] = {
        {"favourite", a, [&] { ToggleFavoriteOnSelection(host); }},
        {"unfavourite", fav, [&] { ToggleFavoriteOnSelection(host); }},
        {"hide", a, [&] { ToggleHiddenOnSelection(host, true); }},
        {"unhide", hid, [&] { ToggleHiddenOnSelection(host, false); }},
    };
    for (const Case& c : cases) {
        SelectTiles({c.path});
        // Only failures are reset per case. Toasts are never cleared, so the empty check holds
        // across all four commands.
        failures.clear();
        const int rebuildsBefore = rebuilds;
        c.command();
        EXPECT_EQ(catalog.ToLines(), lines) << c.name;
        EXPECT_EQ(CatalogBytes(), saved) << c.name;
        EXPECT_EQ(view.selected.size(), 1u) << c.name;
        EXPECT_EQ(rebuilds, rebuildsBefore) << c.name;
        EXPECT_TRUE(toasts.empty()) << c.name << ": no success toast";
        EXPECT_EQ(failures, std::vector<std::wstring>{L"没保存上：catalog.txt"}) << c.name;
    }
}

// Copy places only the tiles' own paths, never companions, and gives singular and plural toasts.
// Busy and Failed each leave their own failure message.
TEST_F(LibraryCommands, CopyAndRevealTakeTheShownFilesInDisplayOrder) {
    SelectTiles({L"D:\\a.jpg", L"D:\\b.jpg"});
    view.tiles[0].companions = {L"D:\\a.cr2"};
    CopySelectionToClipboard(host);
    EXPECT_EQ(placed, (std::vector<std::wstring>{L"D:\\a.jpg", L"D:\\b.jpg"})) << "no companions";
    EXPECT_EQ(LastToast(), L"已复制2 张照片（可以粘贴到文件夹或聊天窗口）");
    placeResult = FileClipboardResult::Busy;
    CopySelectionToClipboard(host);
    placeResult = FileClipboardResult::Failed;
    CopySelectionToClipboard(host);
    EXPECT_EQ(failures, (std::vector<std::wstring>{L"复制失败：剪贴板被别的程序占着", L"复制失败"}))
        << "both failures stay up long enough to read";
    SelectTiles({L"D:\\b.jpg"});
    placeResult = FileClipboardResult::Placed;
    CopySelectionToClipboard(host);
    EXPECT_EQ(LastToast(), L"已复制这张照片（可以粘贴到文件夹或聊天窗口）");
    ShowSelectionInFolder(host);
    EXPECT_EQ(revealed, L"D:\\b.jpg");
}

// One tile is recycled at once with no card; two or more ask first. The boolean argument, not the
// presence of companions, decides whether companions join the list and whether the RAW sentence
// appears.
TEST_F(LibraryCommands, DeletingOneTileAsksNothingTwoAskWithACard) {
    SelectTiles({L"D:\\a.jpg"});
    view.tiles[0].companions = {L"D:\\a.cr2"};
    LibDelete(host, false);
    ASSERT_EQ(recycled.size(), 1u);
    EXPECT_TRUE(cards.empty());
    EXPECT_EQ(recycled[0], (std::vector<std::wstring>{L"D:\\a.jpg"}));
    // The second boolean marks the files as recycled, which gives the undo toast. False gives the
    // permanent-delete toast.
    recycleDone({L"D:\\a.jpg"}, true, true);
    EXPECT_EQ(indexRemoved, (std::vector<std::wstring>{L"D:\\a.jpg"}));
    EXPECT_TRUE(view.selected.empty());
    EXPECT_EQ(LastToast(), L"已移到回收站  Ctrl+Z 撤销");
    OnLibDeleteDone(host, {L"D:\\x.jpg"}, false, true);
    EXPECT_EQ(LastToast(), L"已永久删除");

    SelectTiles({L"D:\\a.jpg", L"D:\\b.jpg"});
    view.tiles[0].companions = {L"D:\\a.cr2"};
    LibDelete(host, false);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].title, L"删除 2 张照片？");
    EXPECT_EQ(cards[0].okLabel, L"删除");
    EXPECT_EQ(cards[0].body, L"照片会移到回收站。删了以后可以按 Ctrl+Z 撤销，或者去回收站还原。");
    SelectTiles({L"D:\\c.jpg", L"D:\\d.jpg"});
    LibDelete(host, true);  // no companions, still the RAW sentence
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[1].body,
              L"照片会移到回收站。删了以后可以按 Ctrl+Z 撤销，或者去回收站还原。\n同名的 RAW 文件也会一起删。");

    // Changing the selection afterwards does not matter: onOk recycles the list captured when the
    // card was built.
    view.selected = {L"D:\\a.jpg"};  // the card keeps the list it was built with
    recycled.clear();
    cards[0].onOk(L"");
    ASSERT_EQ(recycled.size(), 1u);
    EXPECT_EQ(recycled[0], (std::vector<std::wstring>{L"D:\\a.jpg", L"D:\\b.jpg"}));
    SelectTiles({L"D:\\a.jpg", L"D:\\b.jpg"});
    view.tiles[0].companions = {L"D:\\a.cr2"};
    LibDelete(host, true);
    cards.back().onOk(L"");
    // Companions come after the photos they belong to.
    EXPECT_EQ(recycled.back(), (std::vector<std::wstring>{L"D:\\a.jpg", L"D:\\b.jpg", L"D:\\a.cr2"}));
}

// Only works in the Similar section, and a group index with no group does nothing. The title
// counts the three non-keeper photos even when a companion makes four files. A companion follows
// its photo in the recycle list.
TEST_F(LibraryCommands, DeletingTheOthersOfASimilarGroupCountsPhotosNotFiles) {
    SelectTiles({L"D:\\k.jpg", L"D:\\1.jpg", L"D:\\2.jpg", L"D:\\3.jpg", L"D:\\next.jpg"});
    view.tiles[0].keeper = true;
    view.groups = {TileGroup{0, 4}, TileGroup{4, 1}};
    SimDeleteOthers(host, 0);
    EXPECT_TRUE(cards.empty()) << "only in the Similar section";
    view.section = LibrarySection::Similar;
    SimDeleteOthers(host, 2);
    EXPECT_TRUE(cards.empty());
    SimDeleteOthers(host, 0);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].title, L"删除 3 张照片？");
    EXPECT_EQ(cards[0].body.find(L"RAW"), std::wstring::npos);
    view.tiles[2].companions = {L"D:\\2.cr2"};
    SimDeleteOthers(host, 0);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[1].title, L"删除 3 张照片？");
    EXPECT_NE(cards[1].body.find(L"\n同名的 RAW 文件也会一起删。"), std::wstring::npos);
    cards[1].onOk(L"");
    EXPECT_EQ(recycled.back(), (std::vector<std::wstring>{L"D:\\1.jpg", L"D:\\2.jpg", L"D:\\2.cr2", L"D:\\3.jpg"}));
}

// The block is a 20-byte DROPFILES header followed by wide paths, each NUL-terminated, then one
// more NUL. "a\0b\0\0" is 10 bytes, giving 30 in all, with 'a' at 20 and 'b' at 24.
TEST(DropFilesList, TwoOneCharacterPathsMakeThirtyBytesThatReadBack) {
    const std::vector<uint8_t> block = BuildDropFilesBlock(std::vector<std::wstring>{L"a", L"b"});
    ASSERT_EQ(block.size(), 30u);
    EXPECT_EQ(block[20], 'a');
    EXPECT_EQ(block[24], 'b');
    for (size_t i = 26; i < 30; ++i) EXPECT_EQ(block[i], 0) << i;

    const std::vector<std::wstring> paths = {L"C:\\Photos\\照片 1.jpg", L"D:\\b.png", L"E:\\x"};
    const std::vector<uint8_t> bytes = BuildDropFilesBlock(paths);
    // An HDROP is an HGLOBAL, so the bytes are copied into movable global memory before the shell
    // reads them back.
    UniqueHGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
    ASSERT_TRUE(memory);
    {
        ScopedGlobalLock target(memory.get());
        memcpy(target.get(), bytes.data(), bytes.size());
    }
    HDROP drop = static_cast<HDROP>(memory.get());
    // Passing 0xFFFFFFFF as the index asks DragQueryFileW for the number of files.
    ASSERT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 3u);
    for (UINT i = 0; i < 3; ++i) {
        wchar_t name[MAX_PATH] = {};
        DragQueryFileW(drop, i, name, MAX_PATH);
        EXPECT_EQ(std::wstring(name), paths[i]);
    }
}

}  // namespace
