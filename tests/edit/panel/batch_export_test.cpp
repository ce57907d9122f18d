// Batch export from the UI thread to the worker and back: the options card,
// the remembered settings, the folder picker's answer, the files written and
// the toasts posted to a message-only window standing for the main window.
#include "edit/panel/batch_export_card.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "ui/card_dialog.h"
#include "ui/folder_picker.h"
#include "base/messages.h"
#include "base/path.h"
#include "base/worker_threads.h"
#include "edit/engine/edit_store.h"
#include "edit/engine/recipe_text.h"
#include "tests/library/index/library_index_probe.h"
#include "tests/photo/photo_samples.h"
#include "tests/photo/scratch_folder.h"
#include "support/scoped_ui_language.h"
#include "support/temp_data_dir.h"
#include "viewer/app_state.h"

namespace {

struct Toast {
    std::wstring text;
    bool progress = false;
};

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring ExportSetting(const std::wstring& ini, const wchar_t* key) {
    wchar_t text[600] = {};
    GetPrivateProfileStringW(L"export", key, L"<none>", text, 600, ini.c_str());
    return text;
}

// Holds an export on its thread until released.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    static Gate& Held() {
        static Gate gate;
        return gate;
    }
    static void Wait() {
        Gate& g = Held();
        std::unique_lock lock(g.mutex);
        g.changed.wait(lock, [&] { return g.open; });
    }
    void Set(bool value) {
        {
            std::lock_guard lock(mutex);
            open = value;
        }
        changed.notify_all();
    }
};

class BatchExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The message-only window (HWND_MESSAGE) can receive posted toasts without ever showing,
        // and pointing App().hwnd at it makes the export post its toasts here instead of to the
        // real main window.
        window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        savedWindow_ = App().hwnd;
        App().hwnd = window_;
        // Clearing the edit store keeps edits left by another test from making a photo count as
        // edited here.
        TheEditStore().Reset();
        CreateDirectoryW(Out().c_str(), nullptr);
        // Fixing the picker's answer to the out folder means no dialog opens; a test passes an
        // empty string instead to stand for a cancelled picker.
        SetPickedFolderForTesting(Out());
    }
    void TearDown() override {
        // Order matters: the gate opens first so a thread held in Gate::Wait can finish; only then
        // is it joined, and only after that are its toasts drained, so their heap strings are
        // freed. Joining before opening the gate would hang on a held export.
        Gate::Held().Set(true);
        JoinExportThread();
        DrainToasts();
        SetBatchExportStartHookForTesting(nullptr);
        SetCopyFailureForTesting(0);
        SetThreadStartRefusedForTesting(false);
        SetPickedFolderForTesting(std::nullopt);
        // A card left open, for example by an assertion that stopped a test early, is closed as
        // cancelled so the next test starts with none.
        if (IsCardOpen()) CloseCard(false);
        TheEditStore().Reset();
        App().hwnd = savedWindow_;
        DestroyWindow(window_);
    }

    std::wstring Out() const { return folder_ / L"out"; }
    // Writes a 48 x 32 JPEG and, unless recipe is null, stores an edit for it so the export treats
    // it as edited; passing nullptr leaves the photo unedited.
    std::wstring Photo(const wchar_t* name, const wchar_t* recipe = L"exp=0.3") {
        const std::wstring path = folder_ / name;
        EXPECT_TRUE(WriteTestJpeg(wic_.Factory(), path, 48, 32));
        if (recipe) {
            EXPECT_TRUE(TheEditStore().Set(path, ParseRecipe(recipe)));
        }
        return path;
    }
    // The settings file in the temporary data folder, where the export remembers the card's
    // choices and the picked folder.
    std::wstring Ini() const { return data_.File(L"settings.ini"); }

    // The toasts posted until the final one (or 60 s), in order; the strings are freed.
    std::vector<Toast> ToastsUntilFinal() {
        std::vector<Toast> toasts;
        // Polls only WM_TOAST messages for window_. When none is queued it sleeps up to 50 ms or
        // until something is posted, then looks again. If the 60 s deadline passes it returns
        // whatever arrived, so a count assertion fails instead of the test hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            MSG msg;
            if (!PeekMessageW(&msg, window_, WM_TOAST, WM_TOAST, PM_REMOVE)) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_POSTMESSAGE);
                continue;
            }
            // Each toast's lParam carries a heap wstring that the receiver must free; the
            // unique_ptr frees it, and a null pointer becomes empty text.
            std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(msg.lParam));
            toasts.push_back({text ? *text : std::wstring(), msg.wParam != 0});
            // A zero wParam marks the final toast, so collection stops there and later toasts stay
            // queued.
            if (msg.wParam == 0) break;
        }
        return toasts;
    }
    void DrainToasts() {
        MSG msg;
        // Frees the strings of toasts nobody read, so they are not leaked when the window is
        // destroyed.
        while (PeekMessageW(&msg, window_, WM_TOAST, WM_TOAST, PM_REMOVE))
            delete reinterpret_cast<std::wstring*>(msg.lParam);
    }
    // Starts an export of paths through the card with its remembered choices.
    void ExportThroughCard(const std::vector<std::wstring>& paths) {
        // Passing false opens the options card; CloseCard(true) then confirms it, which asks the
        // picker for a folder (answered in SetUp) and starts the export thread.
        StartBatchExport(paths, false, nullptr);
        ASSERT_TRUE(IsCardOpen());
        CloseCard(true);
    }

    ScopedUiLanguage language_{kUiSimplified};
    TempDataDir data_;
    WicForTest wic_;
    ScratchFolder folder_;
    HWND window_ = nullptr;
    HWND savedWindow_ = nullptr;
};

TEST_F(BatchExportTest, TwoEditedPhotosBecomeTwoFilesWithProgressAndAFinalToast) {
    const std::wstring a = Photo(L"a.jpg"), b = Photo(L"b.jpg");
    ExportThroughCard({a, b});
    // The "0 / 2" progress text is set directly on the UI thread as the export starts. The posted
    // toasts follow: one progress toast after each photo except the last, then the final one. Two
    // photos therefore give two posted toasts.
    EXPECT_EQ(App().toastText, L"正在导出 0 / 2…");
    const std::vector<Toast> toasts = ToastsUntilFinal();
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0].text, L"正在导出 1 / 2…");
    EXPECT_TRUE(toasts[0].progress);
    EXPECT_EQ(toasts[1].text, L"已导出 2 张到「out」");
    EXPECT_FALSE(toasts[1].progress);
    EXPECT_FALSE(IsExportBusy());
    EXPECT_TRUE(Exists(Out() + L"\\a.jpg"));
    EXPECT_TRUE(Exists(Out() + L"\\b.jpg"));
    // The card's choices and the picked folder are remembered.
    EXPECT_EQ(ExportSetting(Ini(), L"size"), L"0");
    EXPECT_EQ(ExportSetting(Ini(), L"names"), L"0");
    EXPECT_EQ(ExportSetting(Ini(), L"location"), L"1");
    EXPECT_EQ(ExportSetting(Ini(), L"watermark"), L"");
    EXPECT_EQ(ExportSetting(Ini(), L"dir"), Out());
}

TEST_F(BatchExportTest, TheCardShowsTheRememberedChoicesClampedAndRemembersTheNewOnes) {
    // An out-of-range size of 9 is stored so the card must clamp it; with four size options it
    // lands on index 3.
    WritePrivateProfileStringW(L"export", L"size", L"9", Ini().c_str());
    WritePrivateProfileStringW(L"export", L"names", L"1", Ini().c_str());
    WritePrivateProfileStringW(L"export", L"location", L"0", Ini().c_str());
    WritePrivateProfileStringW(L"export", L"watermark", L"© me", Ini().c_str());
    // Only the item count matters to the card here; two default items give a title that counts two
    // photos.
    CardDialogSpec card = ExportOptionsCard(std::vector<BatchExportItem>(2));
    EXPECT_EQ(card.title, L"导出 2 张照片");
    EXPECT_EQ(card.width, 520);
    ASSERT_EQ(card.rows.size(), 3u);
    EXPECT_EQ(card.rows[0].label, L"尺寸");
    EXPECT_EQ(card.rows[0].options, (std::vector<std::wstring>{L"原尺寸", L"大", L"中", L"小"}));
    EXPECT_EQ(card.rows[0].value, 3u);  // 9 selects the last option
    EXPECT_EQ(card.rows[1].label, L"文件名");
    EXPECT_EQ(card.rows[1].options, (std::vector<std::wstring>{L"原文件名", L"按顺序编号"}));
    EXPECT_EQ(card.rows[1].value, 1u);
    EXPECT_EQ(card.rows[2].label, L"包含位置信息");
    EXPECT_TRUE(card.rows[2].options.empty());
    EXPECT_EQ(card.rows[2].value, 0u);
    EXPECT_TRUE(card.hasField);
    EXPECT_EQ(card.fieldLabel, L"水印文字");
    EXPECT_EQ(card.initialText, L"© me");
    EXPECT_EQ(card.maxLength, 60);
    EXPECT_TRUE(card.allowEmpty);
    EXPECT_EQ(card.okLabel, L"导出…");

    // Confirming writes the rows' values as chosen, before the folder is asked for.
    SetPickedFolderForTesting(L"");
    card.rows[0].value = 2;
    card.onOkRows(L"mark", card.rows);
    EXPECT_EQ(ExportSetting(Ini(), L"size"), L"2");
    EXPECT_EQ(ExportSetting(Ini(), L"names"), L"1");
    EXPECT_EQ(ExportSetting(Ini(), L"location"), L"0");
    EXPECT_EQ(ExportSetting(Ini(), L"watermark"), L"mark");
    EXPECT_EQ(ExportSetting(Ini(), L"dir"), L"<none>");  // the picker was cancelled
    EXPECT_FALSE(IsExportBusy());
}

TEST_F(BatchExportTest, TakenNamesAreNumberedAndThePhotoItselfIsNeverOverwritten) {
    // Into the photo's own folder under its own name.
    const std::wstring photo = Photo(L"photo.jpg");
    // The trailing backslash checks that the folder name in the toast is still found. Because
    // photo.jpg already exists there, the copy becomes "photo 2.jpg" and the next one "photo
    // 3.jpg".
    SetPickedFolderForTesting(folder_.path() + L"\\");
    ExportThroughCard({photo});
    EXPECT_EQ(ToastsUntilFinal().back().text, L"已导出 1 张到「" + FileNameOf(folder_.path()) + L"」");
    EXPECT_TRUE(Exists(folder_ / L"photo 2.jpg"));
    ExportThroughCard({photo});
    ToastsUntilFinal();
    EXPECT_TRUE(Exists(folder_ / L"photo 3.jpg"));

    // Two photos of one stem.
    SetPickedFolderForTesting(Out());
    // Both files are JPEG data and both edited outputs end in .jpg, so the second one to claim the
    // stem gets " 2".
    const std::wstring jpg = Photo(L"a.jpg"), png = Photo(L"a.png");
    ExportThroughCard({jpg, png});
    EXPECT_EQ(ToastsUntilFinal().back().text, L"已导出 2 张到「out」");
    EXPECT_TRUE(Exists(Out() + L"\\a.jpg"));
    EXPECT_TRUE(Exists(Out() + L"\\a 2.jpg"));
}

TEST_F(BatchExportTest, UnchangedCopiesKeepTheirNamesWithoutACard) {
    const std::wstring raw = folder_ / L"IMG_1.CR2", plain = folder_ / L"README";
    WriteFileBytes(raw, "raw bytes");
    WriteFileBytes(plain, "text");
    // Passing true copies the files unchanged without opening a card, keeping each name and
    // extension, including a file that has no extension.
    StartBatchExport({raw, plain}, true, nullptr);
    EXPECT_EQ(ToastsUntilFinal().back().text, L"已导出 2 张到「out」");
    EXPECT_EQ(ReadBytes(Out() + L"\\IMG_1.CR2"), "raw bytes");
    EXPECT_EQ(ReadBytes(Out() + L"\\README"), "text");
}

TEST_F(BatchExportTest, AFailedCopyNamesAFullDiskAndSaysCopyFailedOtherwise) {
    const std::wstring raw = folder_ / L"IMG_1.CR2";
    WriteFileBytes(raw, "raw bytes");
    struct Case {
        DWORD error;
        const wchar_t* toast;
    } cases[] = {
        {ERROR_DISK_FULL, L"导出了 0 / 1 张，IMG_1.CR2：磁盘满了"},
        {ERROR_HANDLE_DISK_FULL, L"导出了 0 / 1 张，IMG_1.CR2：磁盘满了"},
        {ERROR_ACCESS_DENIED, L"导出了 0 / 1 张，IMG_1.CR2：复制失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Forces the copy to fail with this error code. Both disk-full codes give the disk-full
        // text, and any other code gives the generic copy-failed text.
        SetCopyFailureForTesting(c.error);
        StartBatchExport({raw}, true, nullptr);
        EXPECT_EQ(ToastsUntilFinal().back().text, c.toast);
        // Joining before the next iteration keeps the next start from finding the previous export
        // still busy.
        JoinExportThread();
    }
    SetCopyFailureForTesting(0);
    // After every forced failure, no copy is left in the out folder.
    EXPECT_FALSE(Exists(Out() + L"\\IMG_1.CR2"));
}

TEST_F(BatchExportTest, AnUnreadablePhotoIsCountedAndItsDecoderTextReported) {
    const std::wstring a = Photo(L"a.jpg"), c = Photo(L"c.jpg");
    const std::wstring bad = folder_ / L"b.jpg";
    WriteFileBytes(bad, "not a photo");
    ASSERT_TRUE(TheEditStore().Set(bad, ParseRecipe(L"exp=0.3")));
    // The expected reason comes from rendering the same bad file directly, so the test compares
    // against the decoder's own message instead of fixed text.
    const std::wstring reason = RenderEditedToFile(bad, Recipe{}, folder_ / L"probe.jpg", ExportOptions{}).message;
    ASSERT_FALSE(reason.empty());
    // The unreadable photo sits in the middle, so a failure does not stop the rest. The count
    // reaches 2 / 3 and the final toast names the failed file.
    ExportThroughCard({a, bad, c});
    const std::vector<Toast> toasts = ToastsUntilFinal();
    ASSERT_EQ(toasts.size(), 3u);
    EXPECT_EQ(toasts[1].text, L"正在导出 2 / 3…");
    EXPECT_EQ(toasts[2].text, L"导出了 2 / 3 张，b.jpg：" + reason);
    EXPECT_TRUE(Exists(Out() + L"\\a.jpg"));
    EXPECT_TRUE(Exists(Out() + L"\\c.jpg"));
}

TEST_F(BatchExportTest, ASecondStartWhileBusyOnlySaysSo) {
    const std::wstring a = Photo(L"a.jpg");
    // With the gate closed and Wait installed as the start hook, the export thread blocks before
    // doing anything, so the export stays busy for the second start.
    Gate::Held().Set(false);
    SetBatchExportStartHookForTesting(Gate::Wait);
    ExportThroughCard({a});
    ASSERT_TRUE(IsExportBusy());
    // While busy, a start only sets the busy toast; no card opens and nothing else is queued.
    StartBatchExport({a}, false, nullptr);
    EXPECT_EQ(App().toastText, L"上一次导出还没做完");
    Gate::Held().Set(true);
    EXPECT_EQ(ToastsUntilFinal().back().text, L"已导出 1 张到「out」");
    EXPECT_FALSE(IsExportBusy());
}

TEST_F(BatchExportTest, ACancelledCardOrPickerStartsNothing) {
    const std::wstring a = Photo(L"a.jpg");
    StartBatchExport({a}, false, nullptr);
    CloseCard(false);
    EXPECT_FALSE(IsExportBusy());
    // A cancelled card writes no settings at all; confirming the card but cancelling the picker
    // writes the card's choices but no folder.
    EXPECT_EQ(ExportSetting(Ini(), L"size"), L"<none>");
    SetPickedFolderForTesting(L"");
    ExportThroughCard({a});
    EXPECT_FALSE(IsExportBusy());
    EXPECT_EQ(ExportSetting(Ini(), L"size"), L"0");
    EXPECT_EQ(ExportSetting(Ini(), L"dir"), L"<none>");
}

TEST_F(BatchExportTest, ARefusedThreadSaysWhyAndTheNextExportStarts) {
    const std::wstring a = Photo(L"a.jpg");
    SetThreadStartRefusedForTesting(true);
    ExportThroughCard({a});
    // Only the prefix is fixed; the reason text after it must not be empty. Streaming the size
    // helps diagnose a mismatch.
    EXPECT_EQ(App().toastText.rfind(L"没导出：", 0), 0u) << App().toastText.size();
    EXPECT_GT(App().toastText.size(), std::wstring(L"没导出：").size());
    EXPECT_FALSE(IsExportBusy());
    SetThreadStartRefusedForTesting(false);
    ExportThroughCard({a});
    EXPECT_EQ(ToastsUntilFinal().back().text, L"已导出 1 张到「out」");
}

TEST_F(BatchExportTest, TheCurrentPhotoIsExportedOnlyWhenEdited) {
    const std::wstring plain = Photo(L"plain.jpg", nullptr);
    // The current photo comes from App().list, so the list is swapped for a one-photo list here
    // and put back at the end.
    const std::vector<PhotoEntry> savedPhotos = App().list.photos;
    const int savedCurrent = App().list.current;
    App().list.photos = {PhotoEntry{plain}};
    App().list.current = 0;
    // An unedited current photo only gets a toast; once it has an edit, the same call opens the
    // card.
    ExportEditedCurrent();
    EXPECT_EQ(App().toastText, L"这张照片还没有编辑过");
    ASSERT_TRUE(TheEditStore().Set(plain, ParseRecipe(L"exp=0.5")));
    ExportEditedCurrent();
    EXPECT_TRUE(IsCardOpen());
    CloseCard(true);
    EXPECT_EQ(ToastsUntilFinal().back().text, L"已导出 1 张到「out」");
    App().list.photos = savedPhotos;
    App().list.current = savedCurrent;
}

}  // namespace
