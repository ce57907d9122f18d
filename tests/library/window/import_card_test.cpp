/*
 * Tests the import card: its layout and hit testing, its texts, how an import target is recorded
 * in the catalog, and how the card state handles scan results, animation, input and painting. The
 * card state is a single shared object returned by TheImportCard, so the fixture cancels any scan
 * and resets that state before and after each test. A background scan thread posts
 * WM_IMPORT_RESULT, with a generation number in wParam and a heap ImportScanResult in lParam.
 * OnImportScanDone then takes the result or drops it, freeing it either way. The last test paints
 * the card on an off-screen Direct2D target and samples its pixels.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <d2d1_1.h>
#include <dwrite.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/draw.h"
#include "ui/text_formats.h"
#include "base/clock.h"
#include "base/file_exists.h"
#include "base/messages.h"
#include "base/scoped_win.h"
#include "library/window/card_import.h"
#include "photo/catalog.h"
#include "support/offscreen_target.h"
#include "support/scoped_ui_host.h"
#include "support/scoped_ui_language.h"
#include "support/temp_data_dir.h"

using Microsoft::WRL::ComPtr;

namespace {

// Puts the one card state back to closed and empty around each test.
class ImportCardTest : public ::testing::Test {
protected:
    // Resetting in both SetUp and TearDown keeps an earlier test's open card or running scan from
    // leaking into the next.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ImportCardState& card = TheImportCard();
        // The scan is cancelled before the fields are cleared, so no result from it can land on
        // the reset state.
        CancelImportScan();
        card.open = card.closing = card.scanning = card.copying = false;
        card.sources.clear();
        card.selected = -1;
        card.targetRoot.clear();
        card.result = ImportScanResult{};
        card.hover = -1;
    }
};

TEST(ImportCardLayout, HeightGrowsPerSourceWithinTheClient) {
    const ImportCardTextWidths widths{0, 90, 40, 30, 50};
    struct Case {
        float w, h, scale;
        size_t sources;
        float width, height;
    } cases[] = {
        {1200, 900, 1, 1, 600, 476},   {1200, 900, 1, 0, 600, 476},  {1200, 900, 1, 5, 600, 684},
        {1200, 600, 1, 5, 600, 560},   {500, 900, 1, 1, 452, 476},   {2400, 1800, 2, 1, 1200, 952},
    };
    // The cases show a 600-wide card whose height of 476 holds one source row. Zero sources take
    // the same height, and each extra source adds 52, so five sources give 476 + 4 * 52 = 684.
    // When the client is too small the card is capped, for example to 560 in a 600-high client and
    // 452 in a 500-wide one, and scale 2 doubles every size.
    for (const Case& c : cases) {
        const ImportCardLayout layout = ComputeImportCardLayout(c.w, c.h, c.scale, c.sources, widths);
        EXPECT_FLOAT_EQ(layout.card.right - layout.card.left, c.width) << c.w << "x" << c.h << " " << c.sources;
        EXPECT_FLOAT_EQ(layout.card.bottom - layout.card.top, c.height) << c.w << "x" << c.h << " " << c.sources;
        // The card is always centred horizontally in the client.
        EXPECT_FLOAT_EQ(layout.card.left, (c.w - c.width) / 2);
        EXPECT_EQ(layout.sourceRows.size(), c.sources);
    }
    const ImportCardLayout two = ComputeImportCardLayout(1200, 900, 1, 2, widths);
    const float top = two.card.top;
    // Rows are 48 high with 4 between them: row 0 runs from 156 to 204 and row 1 starts at 208.
    // The other button, target area and summary follow below them.
    EXPECT_FLOAT_EQ(two.sourceRows[0].top, top + 156);
    EXPECT_FLOAT_EQ(two.sourceRows[0].bottom, top + 204);
    EXPECT_FLOAT_EQ(two.sourceRows[1].top, top + 208);
    EXPECT_FLOAT_EQ(two.otherButton.top, top + 262);
    EXPECT_FLOAT_EQ(two.otherButton.right - two.otherButton.left, 150);  // at least 150 DIP
    EXPECT_FLOAT_EQ(two.targetArea.top, top + 328);
    EXPECT_FLOAT_EQ(two.summaryTop, top + 388);
    // The import and cancel buttons sit 24 from the card's bottom-right corner, with 10 between
    // them.
    EXPECT_FLOAT_EQ(two.importButton.right, two.card.right - 24);
    EXPECT_FLOAT_EQ(two.importButton.right - two.importButton.left, 140);
    EXPECT_FLOAT_EQ(two.cancelButton.right, two.importButton.left - 10);
    EXPECT_FLOAT_EQ(two.cancelButton.bottom, two.card.bottom - 24);
    EXPECT_FLOAT_EQ(two.changeButton.right, two.card.right - 28);
}

TEST(ImportCardLayout, EnglishHintWidensTheCardUpToTheClient) {
    ImportCardTextWidths widths;
    widths.widestHint = 700;
    // A 700 hint widens the card to 760, 60 more than the hint.
    EXPECT_FLOAT_EQ(ComputeImportCardLayout(1200, 900, 1, 1, widths).card.right -
                        ComputeImportCardLayout(1200, 900, 1, 1, widths).card.left,
                    760);
    // In a 780-wide client the same hint is capped at 732, leaving 48 of the client outside the
    // card, as in the 500-wide layout case.
    EXPECT_FLOAT_EQ(ComputeImportCardLayout(780, 900, 1, 1, widths).card.right -
                        ComputeImportCardLayout(780, 900, 1, 1, widths).card.left,
                    732);
    widths.widestHint = 400;  // narrower than the card: stays 600
    EXPECT_FLOAT_EQ(ComputeImportCardLayout(1200, 900, 1, 1, widths).card.right -
                        ComputeImportCardLayout(1200, 900, 1, 1, widths).card.left,
                    600);
}

TEST(ImportCardLayout, HitTestFindsRowsThenButtons) {
    const ImportCardLayout layout = ComputeImportCardLayout(1200, 900, 1, 2, ImportCardTextWidths{});
    // Tests each part of the layout at its centre point.
    auto centre = [&](const D2D1_RECT_F& r) { return ImportCardHitTest(layout, (r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    EXPECT_EQ(centre(layout.sourceRows[0]), 0);
    EXPECT_EQ(centre(layout.sourceRows[1]), 1);
    EXPECT_EQ(centre(layout.otherButton), kImportHitOther);
    EXPECT_EQ(centre(layout.changeButton), kImportHitChange);
    EXPECT_EQ(centre(layout.cancelButton), kImportHitCancel);
    EXPECT_EQ(centre(layout.importButton), kImportHitImport);
    // A point outside every row and button returns kImportHitNothing.
    EXPECT_EQ(ImportCardHitTest(layout, 1, 1), kImportHitNothing);
}

TEST(ImportCardTexts, SkipLineSummaryAndToast) {
    ImportScanResult result;
    result.skippedCount = 5;
    result.skippedImported = 3;
    result.skippedDuplicate = 2;
    // Only the nonzero skip reasons are listed, joined by " · ". The line is built from the three
    // reason counts, not from skippedCount.
    EXPECT_EQ(ImportSkipLine(result), L"跳过：以前导入过 3 · 卡里重复的 2");
    result.skippedImported = 0;
    result.skippedIdentical = 1;
    result.skippedCount = 3;
    EXPECT_EQ(ImportSkipLine(result), L"跳过：图库里已有一模一样的 1 · 卡里重复的 2");
    // With nothing skipped, the line is empty.
    EXPECT_EQ(ImportSkipLine(ImportScanResult{}), L"");

    ImportCardState card;
    // With no source selected, the summary is empty.
    EXPECT_EQ(ImportSummaryLine(card, 0), L"");  // no source
    card.sources = {{L"M:\\DCIM", L"磁盘（M:）"}};
    card.selected = 0;
    card.scanning = true;
    // While scanning, the summary shows the progress text, whatever the counts are.
    EXPECT_EQ(ImportSummaryLine(card, 400 * 4 + 1), L"正在查看里面的照片..");
    card.scanning = false;
    EXPECT_EQ(ImportSummaryLine(card, 0), L"这里面没有照片或视频");
    card.result.items.resize(5);
    card.result.newCount = 5;
    card.result.newVideos = 1;
    // The video count is part of the new count and is named inside it.
    EXPECT_EQ(ImportSummaryLine(card, 0), L"共 5 个，新的 5 个（含 1 个视频）");
    card.result.newCount = card.result.newVideos = 0;
    // Items but none new: the summary says there is nothing to import.
    EXPECT_EQ(ImportSummaryLine(card, 0), L"共 5 个，没有新的，不用导入");

    // The cases show that the third argument marks a cancelled copy, and that no successes with
    // failures gives either the cancelled text or the write-permission text.
    EXPECT_EQ(ImportToastText(5, 0, false, true), L"导入了 5 个文件");
    EXPECT_EQ(ImportToastText(3, 2, true, true), L"导入了 3 个文件，2 个没成功（中途取消了）");
    EXPECT_EQ(ImportToastText(0, 2, true, true), L"导入已取消");
    EXPECT_EQ(ImportToastText(0, 2, false, true), L"没有导入成功，可能是目标文件夹没有写入权限");
    // The catalog did not take the import: the copy's outcome, then the failure.
    EXPECT_EQ(ImportToastText(5, 0, false, false), L"导入了 5 个文件；没保存上：catalog.txt");
    EXPECT_EQ(ImportToastText(0, 2, true, false), L"导入已取消；没保存上：catalog.txt");
    ScopedUiLanguage english(kUiEnglish);
    // The same texts come in English when the UI language is switched for this scope.
    EXPECT_EQ(ImportToastText(5, 0, false, false), L"Imported 5 files; Couldn’t save: catalog.txt");
}

// Where an import's target goes in the catalog, and nothing of it when
// catalog.txt cannot be replaced (its temporary file's name taken by a folder).
TEST(ImportCatalog, TheTargetBecomesALibraryFolderAndTheImportRootOrNothingChanges) {
    // The cases show that a target inside a library folder adds nothing. A target above library
    // folders replaces them with itself, added after the remaining folders. On success the import
    // root is set and setup is marked done.
    struct Case {
        const char* name;
        std::vector<std::wstring> folders;
        std::wstring target;
        bool saveFails;
        std::vector<std::wstring> after;
    } cases[] = {
        {"inside a library folder", {L"D:\\Photos"}, L"D:\\Photos\\Import", false, {L"D:\\Photos"}},
        {"above two library folders",
         {L"D:\\P\\a", L"E:\\X", L"D:\\P\\b"},
         L"D:\\P",
         false,
         {L"E:\\X", L"D:\\P"}},
        {"save fails", {L"E:\\X", L"D:\\P\\a"}, L"D:\\P", true, {L"E:\\X", L"D:\\P\\a"}},
    };
    for (const Case& c : cases) {
        TempDataDir data;
        // A folder named catalog.txt.tmp takes the name of the save's temporary file, so the save
        // fails.
        if (c.saveFails) {
            ASSERT_TRUE(CreateDirectoryW(data.File(L"catalog.txt.tmp").c_str(), nullptr)) << c.name;
        }
        Catalog catalog;
        catalog.folders = c.folders;
        catalog.importRoot = L"F:\\Old";
        // The return value tells whether the catalog was saved; on failure the folders, import
        // root and setup flag are left as they were.
        EXPECT_EQ(RecordImportTarget(catalog, c.target), !c.saveFails) << c.name;
        EXPECT_EQ(catalog.folders, c.after) << c.name;
        EXPECT_EQ(catalog.importRoot, c.saveFails ? L"F:\\Old" : c.target) << c.name;
        EXPECT_EQ(catalog.setupDone, !c.saveFails) << c.name;
        // catalog.txt exists only after a successful save.
        EXPECT_EQ(PathExists(data.File(L"catalog.txt")), !c.saveFails) << c.name;
    }
}

TEST_F(ImportCardTest, AStaleOrLateResultIsDroppedAndACurrentOneTaken) {
    ImportCardState& card = TheImportCard();
    card.open = true;
    card.scanning = true;
    card.generation = 7;
    // Builds a heap result and hands it to OnImportScanDone the way the posted message would,
    // giving up ownership with release.
    auto post = [](int32_t generation, int32_t newCount) {
        auto result = std::make_unique<ImportScanResult>();
        result->newCount = newCount;
        OnImportScanDone(static_cast<WPARAM>(generation), reinterpret_cast<LPARAM>(result.release()));
    };
    // Generation 6 does not match the card's 7, so the result is dropped and the card keeps
    // scanning.
    post(6, 3);
    EXPECT_TRUE(card.scanning);
    EXPECT_EQ(card.result.newCount, 0);
    card.closing = true;
    // The generation matches, but a closing card drops the result too.
    post(7, 4);
    EXPECT_EQ(card.result.newCount, 0);
    card.closing = false;
    // Only a matching generation on an open card that is not closing is taken, and taking it ends
    // the scan.
    post(7, 5);
    EXPECT_FALSE(card.scanning);
    EXPECT_EQ(card.result.newCount, 5);
    // An lParam of 0 carries no result, so the card is left as it is.
    OnImportScanDone(7, 0);  // nothing to free
    EXPECT_EQ(card.result.newCount, 5);
}

TEST_F(ImportCardTest, TheScanThreadPostsItsResultOrFreesIt) {
    // A window of the test receives the post; the message carries the heap result.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The card path does not exist, so the scan ends at once with no items. Joining the thread
    // means the message is already posted when it is peeked.
    std::thread([&] { ImportScanThread(L"Q:\\no-such-card", L"Q:\\no-target", 3, window); }).join();
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, window, WM_IMPORT_RESULT, WM_IMPORT_RESULT, PM_REMOVE));
    // wParam carries the generation the thread was given.
    EXPECT_EQ(msg.wParam, 3u);
    auto* result = reinterpret_cast<ImportScanResult*>(msg.lParam);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->source, L"Q:\\no-such-card");
    EXPECT_TRUE(result->items.empty());
    // The card is closed, so the result is dropped, and freed with it.
    OnImportScanDone(msg.wParam, msg.lParam);  // stale: the card is closed, the result freed
    DestroyWindow(window);
    // No window to post to: the thread frees the result itself and simply ends.
    std::thread([] { ImportScanThread(L"Q:\\no-such-card", L"", 4, nullptr); }).join();
    // The window is now destroyed, so the post fails. The thread still ends, and no message is
    // left in the queue.
    std::thread([&] { ImportScanThread(L"Q:\\no-such-card", L"", 5, window); }).join();
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_IMPORT_RESULT, WM_IMPORT_RESULT, PM_REMOVE));
}

TEST_F(ImportCardTest, ClosingFadesOutThenRemovesTheCard) {
    ImportCardState& card = TheImportCard();
    // A closed card does not animate.
    EXPECT_FALSE(ImportCardAnimating(NowMs()));
    card.open = true;
    card.animStart = 1000;
    // 100 ms after opening, the card is still animating in.
    EXPECT_TRUE(ImportCardAnimating(1100));
    EXPECT_FALSE(ImportCardAnimating(1300));  // open, not scanning
    card.scanning = true;
    // While scanning, the card keeps asking for frames for its progress dots, even after the
    // opening animation is over.
    EXPECT_TRUE(ImportCardAnimating(1300));  // the progress dots
    card.scanning = false;
    // Closing sets closing and restarts animStart, and the fade is timed from that new start.
    CloseImportCard();
    EXPECT_TRUE(card.closing);
    const double start = card.animStart;
    EXPECT_TRUE(ImportCardAnimating(start + 100));
    // The card stays open during the fade.
    EXPECT_TRUE(card.open);
    // This frame still reports animating, and it is the one that finally closes the card.
    EXPECT_TRUE(ImportCardAnimating(start + 300));  // the frame that removes it
    EXPECT_FALSE(card.open);
    EXPECT_FALSE(IsImportCardOpen());
    // Once removed, the card no longer animates.
    EXPECT_FALSE(ImportCardAnimating(start + 400));
}

TEST_F(ImportCardTest, InputIsConsumedOnlyWhileOpen) {
    ImportCardState& card = TheImportCard();
    // A closed card consumes no input, not even Escape.
    EXPECT_FALSE(ImportCardClick(WM_KEYDOWN, VK_ESCAPE, 0));
    card.open = true;
    // An open card consumes mouse and key input, but not timers, so those still reach the window.
    EXPECT_TRUE(ImportCardClick(WM_MOUSEWHEEL, 0, 0));
    EXPECT_FALSE(ImportCardClick(WM_TIMER, 0, 0));
    EXPECT_TRUE(ImportCardClick(WM_KEYDOWN, 'A', 0));
    // Return with nothing new to import does not start an import, and it does not close the card.
    EXPECT_TRUE(ImportCardClick(WM_KEYDOWN, VK_RETURN, 0));  // nothing new: no import
    EXPECT_FALSE(card.closing);
    EXPECT_TRUE(ImportCardClick(WM_KEYDOWN, VK_ESCAPE, 0));
    EXPECT_TRUE(card.closing);
}

// While the copy runs (its progress window pumps messages), the card takes
// input without acting, and a second import does not start.
TEST_F(ImportCardTest, WhileCopyingInputIsTakenAndNothingStarts) {
    // The copying flag is set without a real copy, to check that the card ignores both input and
    // RunCardImport while it is on.
    ImportCardState& card = TheImportCard();
    card.open = true;
    card.copying = true;
    card.result.newCount = 3;
    card.result.target = L"C:\\nowhere\\Pictures";
    const Catalog before = TheCatalog();
    for (auto [msg, key] : {std::pair<UINT, WPARAM>{WM_KEYDOWN, VK_RETURN}, {WM_KEYDOWN, VK_ESCAPE}, {WM_LBUTTONDOWN, 0}})
        EXPECT_TRUE(ImportCardClick(msg, key, 0));
    EXPECT_FALSE(ImportCardClick(WM_TIMER, 0, 0));
    // RunCardImport does nothing while copying, so the catalog's import root and setup flag stay
    // as they were.
    RunCardImport();
    EXPECT_FALSE(card.closing);
    EXPECT_TRUE(card.copying);
    EXPECT_EQ(TheCatalog().importRoot, before.importRoot);
    EXPECT_EQ(TheCatalog().setupDone, before.setupDone);
}

// The card drawn on an off-screen target: something is drawn in the card and
// nothing outside the scrim. With QE_IMPORT_CARD_PNG set, the frame is saved
// there to be looked at.
TEST_F(ImportCardTest, PaintsTheCardOffScreen) {
    constexpr UINT kWidth = 900, kHeight = 720;
    // Direct2D and DirectWrite are used on this thread, so COM is set up for the test's scope.
    ScopedComInit com(COINIT_APARTMENTTHREADED);
    OffscreenTarget screen;
    // Machines without a Direct2D target skip the test instead of failing it.
    if (!screen.Create(kWidth, kHeight)) GTEST_SKIP() << "no Direct2D target";
    ComPtr<IDWriteFactory> dwrite;
    DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                        reinterpret_cast<IUnknown**>(dwrite.GetAddressOf()));
    const UiSurface surface = screen.Surface();
    // Painting goes to the off-screen surface until it is set back to nullptr after drawing.
    RedirectUiSurface(&surface);
    ScopedUiHost host;
    host.host().dwriteFactory = dwrite.Get();
    host.host().scale = 1;
    host.host().reducedMotion = true;

    ImportCardState& card = TheImportCard();
    card.open = true;
    // animStart is a second in the past, so the opening animation is over and the card is painted
    // fully shown.
    card.animStart = NowMs() - 1000;
    card.sources = {{L"M:\\DCIM", L"磁盘（M:）"}, {L"D:\\Photos\\Trip", L"Trip"}};
    card.selected = 0;
    card.targetRoot = L"C:\\users\\me\\Pictures";
    card.result.items.resize(7);
    card.result.newCount = 5;
    card.result.newVideos = 1;
    card.result.skippedCount = 2;
    card.result.skippedImported = 2;
    // 864'000'000'000 is one day in 100-nanosecond steps, so this is a count of whole days on that
    // scale.
    card.result.newestCapture = 154'623LL * 864'000'000'000LL;
    screen.target->BeginDraw();
    screen.target->Clear(D2D1::ColorF(0.3f, 0.3f, 0.3f, 1));
    PaintImportCard(kWidth, kHeight);
    ASSERT_TRUE(SUCCEEDED(screen.target->EndDraw()));
    RedirectUiSurface(nullptr);
    // Text formats made during painting are released before the DirectWrite factory goes away.
    ReleaseTextFormats();

    // The same client size, scale and two sources as the paint, so the rectangles match what was
    // drawn.
    const ImportCardLayout layout = ComputeImportCardLayout(kWidth, kHeight, 1, 2, ImportCardTextWidths{});
    // The scrim darkens the background; the primary button is blue.
    EXPECT_LT(screen.Pixel(5, 5).r, 0.3f * 255);
    const D2D1_RECT_F& button = layout.importButton;
    // The pixel is taken 8 in from the import button's left edge, at its vertical centre.
    const OffscreenPixel inButton =
        screen.Pixel(static_cast<UINT>(button.left + 8), static_cast<UINT>((button.top + button.bottom) / 2));
    EXPECT_GT(inButton.b, inButton.r + 60) << "blue over red in the import button";

    // The frame is saved only when the environment variable named here is set.
    screen.SavePngTo(L"QE_IMPORT_CARD_PNG");
}

}  // namespace
