/*
 * Checks how EditStore keeps photo recipes in edits.txt inside a temporary data folder. It covers
 * immediate writes with lower-cased keys, dropping and keeping damaged lines, refusing every
 * change when the file cannot be read, and rolling back a failed write. It also covers pastes that
 * are written by a save thread and only shown once the main window handles the WM_PASTE_DONE it
 * posts, with their undo history. The test classes swap the UI and edit toast hooks for recorders
 * and restore them afterwards. A message-only window plays the main window, and HoldFile locks
 * edits.txt as another program would.
 */
#include "edit/engine/edit_store.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ui_hooks.h"
#include "base/file_exists.h"
#include "base/messages.h"
#include "base/scoped_win.h"
#include "edit/engine/edit_hooks.h"
#include "edit/engine/recipe_text.h"
#include "support/scoped_ui_host.h"
#include "support/scoped_ui_language.h"
#include "support/temp_data_dir.h"

namespace {

const std::string kBom = "\xEF\xBB\xBF";
// Upper bound on how long a test waits for the save thread to post its end.
constexpr DWORD kSaveTimeoutMs = 10000;

// Every toast the UI kit was asked to show while the log lives.
class ToastLog {
public:
    // The hooks are plain function pointers, so the recorders must be captureless lambdas that
    // write into function-local statics. The old hooks are saved first and put back by the
    // destructor.
    ToastLog() : saved_(TheUiHooks().showToast), savedFailure_(TheUiHooks().showFailureToast) {
        Shown().clear();
        TheUiHooks().showToast = [](const std::wstring& text) { Shown().push_back(text); };
        // A failure toast lands in both lists, so Shown keeps the full order of everything shown.
        TheUiHooks().showFailureToast = [](const std::wstring& text) {
            Failures().push_back(text);
            Shown().push_back(text);
        };
        Failures().clear();
    }
    ~ToastLog() {
        TheUiHooks().showToast = saved_;
        TheUiHooks().showFailureToast = savedFailure_;
    }
    ToastLog(const ToastLog&) = delete;
    ToastLog& operator=(const ToastLog&) = delete;

    static std::vector<std::wstring>& Shown() {
        static std::vector<std::wstring> shown;
        return shown;
    }
    // The failures among them, which stay up long enough to read.
    static std::vector<std::wstring>& Failures() {
        static std::vector<std::wstring> failures;
        return failures;
    }

private:
    // The hooks in place before this log, restored on destruction.
    void (*saved_)(const std::wstring&);
    void (*savedFailure_)(const std::wstring&);
};

// A message-only window stands for the main window: the save thread posts its
// end there, and it needs no display.
class MessageWindow {
public:
    // HWND_MESSAGE makes a window that only receives messages. Creation may fail and leave hwnd_
    // null, which one test asserts against.
    MessageWindow()
        : hwnd_(CreateWindowExW(0, L"STATIC", L"edits", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
    ~MessageWindow() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;
    HWND get() const { return hwnd_; }

    // Waits for the save thread's WM_PASTE_DONE; false when none came in time.
    bool WaitForPasteDone(MSG& msg) const {
        // With the 10000 ms limit, a start at tick 5000 gives up at tick 15000.
        const ULONGLONG deadline = GetTickCount64() + kSaveTimeoutMs;
        for (;;) {
            // Only WM_PASTE_DONE for this window is taken off the queue; other messages stay.
            if (PeekMessageW(&msg, hwnd_, WM_PASTE_DONE, WM_PASTE_DONE, PM_REMOVE)) return true;
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) return false;
            // Sleeps until any message is posted or the time is up. The loop then checks again,
            // because the wake may have come from another message.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_POSTMESSAGE);
        }
    }

private:
    HWND hwnd_;
};

// Holds a file open with the given sharing, as another program would.
UniqueHandle HoldFile(const std::wstring& path, DWORD share) {
    // A share of 0 locks out every other opener. Read and write sharing without delete sharing
    // still lets the store read but makes its replacing move fail.
    return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
}

// Turns a missing recipe into "(none)", so a failed comparison prints text instead of a pointer.
std::wstring TextOf(const Recipe* recipe) { return recipe ? RecipeToString(*recipe) : L"(none)"; }

// Members are built in order: data folder, UI language, then toast log. The log is destroyed
// first, so the hooks are restored before the folder goes away.
class EditStoreTest : public testing::Test {
protected:
    std::wstring EditsFile() const { return dir_.File(L"edits.txt"); }

    TempDataDir dir_;
    ScopedUiLanguage language_{kUiSimplified};
    ToastLog toasts_;
};

// Each Set writes the whole file at once. The key is stored lower-cased, and a default recipe
// removes the entry. No temporary file may be left over. The inner scope ends the first store, so
// a second one has to read the file back.
TEST_F(EditStoreTest, SetWritesTheStoresOwnLinesAndSurvivesARestart) {
    EXPECT_EQ(EditsFilePath(), EditsFile());
    {
        EditStore store;
        EXPECT_EQ(store.Find(L"C:\\Photos\\A.jpg"), nullptr);
        ASSERT_TRUE(store.Set(L"C:\\Photos\\A.jpg", ParseRecipe(L"exp=0.5;sat=0.2")));
        EXPECT_EQ(ReadFileBytes(EditsFile()), kBom + "c:\\photos\\a.jpg\texp=0.5;sat=0.2\r\n");
        ASSERT_TRUE(store.Set(L"C:\\Photos\\B.jpg", ParseRecipe(L"rot=1")));
        ASSERT_TRUE(store.Set(L"c:\\photos\\a.JPG", Recipe()));
        EXPECT_EQ(ReadFileBytes(EditsFile()), kBom + "c:\\photos\\b.jpg\trot=1\r\n");
        EXPECT_FALSE(PathExists(EditsFile() + L".tmp"));
    }
    EditStore restarted;
    EXPECT_EQ(TextOf(restarted.Find(L"C:\\PHOTOS\\B.JPG")), L"rot=1");
    EXPECT_TRUE(restarted.Has(L"c:\\photos\\b.jpg"));
    EXPECT_FALSE(restarted.Has(L"c:\\photos\\a.jpg"));
    EXPECT_FALSE(restarted.Has(L""));
    // CollectEditedPaths adds to the set it is given and keeps what is already there ("x").
    std::set<std::wstring> paths{L"x"};
    restarted.CollectEditedPaths(paths);
    EXPECT_EQ(paths, (std::set<std::wstring>{L"c:\\photos\\b.jpg", L"x"}));
}

TEST_F(EditStoreTest, DamagedLinesAreDroppedAndGoneAfterTheNextWrite) {
    // Of the two lines for a.jpg that differ only in case, the later one wins. The lines without a
    // TAB or with the TAB first are dropped, and the empty recipe stores nothing.
    ASSERT_TRUE(WriteFileBytes(EditsFile(), kBom + "C:\\P\\A.jpg\texp=0.5\r\nno tab\r\n\texp=1\r\nc:\\p\\e.jpg\t\r\n"
                                                   "c:\\p\\a.JPG\texp=-1\r\n"));
    EditStore store;
    EXPECT_EQ(TextOf(store.Find(L"c:\\p\\a.jpg")), L"exp=-1");
    ASSERT_TRUE(store.Set(L"c:\\p\\b.jpg", ParseRecipe(L"sat=0.5")));
    // The first write leaves out the dropped lines; only the store's own entries remain.
    EXPECT_EQ(ReadFileBytes(EditsFile()), kBom + "c:\\p\\a.jpg\texp=-1\r\nc:\\p\\b.jpg\tsat=0.5\r\n");
}

// Every failure toast the edit store asked for while the log lives.
class FailureToastLog {
public:
    // Hooks the edit layer's failure toast, which is apart from the UI kit's hooks that ToastLog
    // records.
    FailureToastLog() : saved_(TheEditHooks().showFailureToast) {
        Shown().clear();
        TheEditHooks().showFailureToast = [](const std::wstring& text) { Shown().push_back(text); };
    }
    ~FailureToastLog() { TheEditHooks().showFailureToast = saved_; }
    FailureToastLog(const FailureToastLog&) = delete;
    FailureToastLog& operator=(const FailureToastLog&) = delete;

    static std::vector<std::wstring>& Shown() {
        static std::vector<std::wstring> shown;
        return shown;
    }

private:
    void (*saved_)(const std::wstring&);
};

// An edits.txt that cannot be read is never written back, every change is
// refused, and the user hears why once, at the first act on the edits.
TEST_F(EditStoreTest, AnUnreadableFileStaysAsItWasAndChangesAreRefused) {
    const std::string bytes = kBom + "c:\\b.jpg\texp=1\r\n";
    MessageWindow window;
    ScopedUiHost host(UiHost{window.get()});
    FailureToastLog failures;
    ASSERT_TRUE(WriteFileBytes(EditsFile(), bytes));
    // A share of 0 makes reading the file fail, so the store starts unreadable.
    UniqueHandle held = HoldFile(EditsFile(), 0);  // locked by another program
    ASSERT_TRUE(held);
    EditStore store;
    // Cleared so that only toasts caused by the acts below are compared.
    toasts_.Shown().clear();
    EXPECT_EQ(store.Find(L"c:\\b.jpg"), nullptr);
    EXPECT_TRUE(store.Unreadable());
    EXPECT_FALSE(store.Set(L"c:\\c.jpg", ParseRecipe(L"exp=0.5")));
    EXPECT_FALSE(store.Save());
    // RenamePaths returns -1 when the change is refused.
    EXPECT_EQ(store.RenamePaths({{L"c:\\b.jpg", L"c:\\d.jpg"}}), -1) << "the tracker must not move the marks alone";
    EXPECT_TRUE(failures.Shown().empty()) << "nothing is said before the user acts on the edits";
    // Copying still works and shows its toast; only the pastes are refused.
    store.CopyEdits(ParseRecipe(L"exp=0.5"));
    store.PasteEdits({L"c:\\b.jpg"});
    store.PasteEdits({L"c:\\b.jpg"});
    EXPECT_FALSE(store.CanUndoPaste());
    EXPECT_EQ(toasts_.Shown(), (std::vector<std::wstring>{L"已拷贝编辑"}));
    // Each refused paste says so; why is said once per run, after the first.
    EXPECT_EQ(failures.Shown(),
              (std::vector<std::wstring>{L"无法保存编辑",
                                         L"读不出 " + EditsFile() + L"：编辑保存不了，已有的编辑也显示不出来",
                                         L"无法保存编辑"}))
        << "said once per run";
    // Releasing the lock does not make this store writable again; it never writes the file it
    // could not read.
    held.reset();
    // Still refused after the lock is gone: the run never writes this file.
    EXPECT_FALSE(store.Set(L"c:\\c.jpg", ParseRecipe(L"exp=0.5")));
    EXPECT_EQ(ReadFileBytes(EditsFile()), bytes);
    EXPECT_FALSE(PathExists(EditsFile() + L".tmp"));
}

// A line the reader cannot take whole costs only itself: the other photos
// keep their edits, the store stays writable, and the file as it was is kept
// beside it before the first write, so the text the write leaves out is never
// lost: lines that cannot be read at all, and lines without a TAB or with a
// newer version's recipe keys.
TEST_F(EditStoreTest, AnUnreadableLineCostsOnlyItselfAndTheFileIsKeptBeforeTheNextWrite) {
    // Both files lose text: the first through a line over kMaxEditsLineUnits and invalid UTF-8,
    // the second through unknown recipe keys and a line without a TAB. a.jpg and b.jpg still load
    // in each.
    const std::string files[] = {
        kBom + "c:\\a.jpg\texp=0.5\r\n" + "c:\\long.jpg\texp=1;" + std::string(kMaxEditsLineUnits, 'x') +
            "\r\nc:\\bad.jpg\texp=\xFF\r\n" + "c:\\b.jpg\tsat=0.5\r\n",
        kBom + "c:\\a.jpg\texp=0.5;grain=0.8;dehaze=0.3\r\nc:\\no-tab.jpg exp=1\r\n" + "c:\\b.jpg\tsat=0.5\r\n",
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes.substr(0, 60));
        MessageWindow window;
        ScopedUiHost host(UiHost{window.get()});
        FailureToastLog failures;
        ASSERT_TRUE(WriteFileBytes(EditsFile(), bytes));
        EditStore store;
        EXPECT_EQ(TextOf(store.Find(L"c:\\a.jpg")), L"exp=0.5");
        EXPECT_EQ(TextOf(store.Find(L"c:\\b.jpg")), L"sat=0.5");
        EXPECT_FALSE(store.Unreadable());
        EXPECT_TRUE(store.HadDamagedLines());
        const std::wstring copy = store.DamagedCopyPath();
        ASSERT_EQ(copy.rfind(EditsFile() + L".damaged-", 0), 0u) << "beside edits.txt";
        // The copy's name is the file name plus a suffix as long as ".damaged-YYYYMMDD-HHMMSS".
        EXPECT_EQ(copy.size(), EditsFile().size() + std::wstring(L".damaged-YYYYMMDD-HHMMSS").size());
        EXPECT_FALSE(PathExists(copy)) << "nothing is written before a change";

        // The first act on the edits brings the one notice, naming the copy; the second copy adds
        // nothing.
        store.CopyEditsOfPhoto(L"c:\\a.jpg");
        store.CopyEditsOfPhoto(L"c:\\b.jpg");
        EXPECT_EQ(failures.Shown(),
                  std::vector<std::wstring>{L"edits.txt 里有读不出来的内容，已略过；改动前原文件会留一份：" + copy});

        // The first write saves the original bytes to the copy, then writes only what could be
        // read. In the second file, a.jpg keeps just exp=0.5.
        ASSERT_TRUE(store.Set(L"c:\\c.jpg", ParseRecipe(L"rot=1")));
        EXPECT_EQ(ReadFileBytes(copy), bytes) << "the dropped text is never lost";
        EXPECT_EQ(ReadFileBytes(EditsFile()), kBom + "c:\\a.jpg\texp=0.5\r\nc:\\b.jpg\tsat=0.5\r\nc:\\c.jpg\trot=1\r\n");
        ASSERT_TRUE(store.Set(L"c:\\c.jpg", Recipe()));
        EXPECT_EQ(ReadFileBytes(copy), bytes) << "kept once";

        // A new store reads the rewritten file, which has nothing left to drop.
        EditStore restarted;
        EXPECT_FALSE(restarted.HadDamagedLines());
        EXPECT_TRUE(restarted.Has(L"c:\\a.jpg"));
        // The copy's name resolves only to the second, so a leftover would collide with the next
        // iteration's copy.
        DeleteFileW(copy.c_str());  // the next file may be read within the same second
    }
}

// Holding edits.txt open without delete sharing makes the replacing move fail.
TEST_F(EditStoreTest, AFailedWriteRollsTheChangeBackAndLeavesNoTemporaryFile) {
    const std::string before = kBom + "c:\\a.jpg\texp=0.5\r\n";
    ASSERT_TRUE(WriteFileBytes(EditsFile(), before));
    EditStore store;
    ASSERT_NE(store.Find(L"c:\\a.jpg"), nullptr);
    // The store can still read and write the file, but its replacing move fails.
    UniqueHandle held = HoldFile(EditsFile(), FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(held);
    // Changing, adding and erasing are all refused. Afterwards memory still matches the file, and
    // no temporary file is left behind.
    EXPECT_FALSE(store.Set(L"c:\\a.jpg", ParseRecipe(L"exp=1")));
    EXPECT_FALSE(store.Set(L"c:\\b.jpg", ParseRecipe(L"exp=1")));
    EXPECT_FALSE(store.Set(L"c:\\a.jpg", Recipe()));
    EXPECT_EQ(store.RenamePaths({{L"c:\\a.jpg", L"c:\\moved.jpg"}}), -1);
    EXPECT_EQ(TextOf(store.Find(L"c:\\a.jpg")), L"exp=0.5");
    EXPECT_FALSE(store.Has(L"c:\\b.jpg"));
    EXPECT_FALSE(store.Has(L"c:\\moved.jpg"));
    EXPECT_FALSE(PathExists(EditsFile() + L".tmp"));
    held.reset();
    EXPECT_EQ(ReadFileBytes(EditsFile()), before);
    // Writable again: the same change now goes through.
    EXPECT_EQ(store.RenamePaths({{L"c:\\a.jpg", L"c:\\moved.jpg"}}), 1);
    EXPECT_EQ(ReadFileBytes(EditsFile()), kBom + "c:\\moved.jpg\texp=0.5\r\n");
}

TEST_F(EditStoreTest, APasteIsWrittenInTheBackgroundAndShownWhenItsEndIsHandled) {
    MessageWindow window;
    ASSERT_NE(window.get(), nullptr);
    ScopedUiHost host(UiHost{window.get()});
    EditStore store;
    ASSERT_TRUE(store.Set(L"c:\\look.jpg", ParseRecipe(L"exp=0.5;crop=0.1,0.1,0.5,0.5")));
    const std::string before = ReadFileBytes(EditsFile());
    EXPECT_FALSE(store.HasCopiedEdits());
    // With nothing copied, the paste does nothing and leaves no undo.
    store.PasteEdits({L"c:\\target.jpg"});
    EXPECT_FALSE(store.CanUndoPaste()) << "nothing copied: nothing pasted";
    store.CopyEditsOfPhoto(L"c:\\look.jpg");
    EXPECT_TRUE(store.HasCopiedEdits());
    // Two spellings of one path count as one photo, so the toast says 1.
    store.PasteEdits({L"C:\\Target.jpg", L"c:\\TARGET.JPG"});
    EXPECT_TRUE(store.CanUndoPaste());
    // The map in memory is unchanged until FinishPendingSave runs, even though the save thread may
    // already have written the file.
    EXPECT_EQ(store.Find(L"c:\\target.jpg"), nullptr) << "the paste shows only once its save is finished";

    MSG msg{};
    ASSERT_TRUE(window.WaitForPasteDone(msg)) << "the save thread posted no WM_PASTE_DONE";
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(msg.lParam, 0);
    EXPECT_EQ(ReadFileBytes(EditsFile()), kBom + "c:\\look.jpg\texp=0.5;crop=0.1,0.1,0.5,0.5\r\n"
                                                 "c:\\target.jpg\texp=0.5\r\n");
    // Applies the finished save to the map; a repeated call finds nothing pending.
    store.FinishPendingSave(true);
    EXPECT_EQ(TextOf(store.Find(L"c:\\target.jpg")), L"exp=0.5");
    store.FinishPendingSave(true);  // a late second WM_PASTE_DONE finds nothing to do

    // The undo goes the same way: written in the background, then applied when its end is handled.
    ASSERT_TRUE(store.UndoPasteEdits());
    ASSERT_TRUE(window.WaitForPasteDone(msg));
    store.FinishPendingSave(true);
    EXPECT_EQ(ReadFileBytes(EditsFile()), before);
    EXPECT_FALSE(store.Has(L"c:\\target.jpg"));
    EXPECT_FALSE(store.CanUndoPaste());
    EXPECT_FALSE(store.UndoPasteEdits());
    EXPECT_EQ(toasts_.Shown(), (std::vector<std::wstring>{L"已拷贝编辑", L"已粘贴到 1 张照片", L"已撤销粘贴编辑"}));
}

TEST_F(EditStoreTest, ASetDuringAPasteWaitsForItAndEndsItsUndo) {
    EditStore store;
    store.CopyEdits(ParseRecipe(L"exp=0.5"));
    store.PasteEdits({L"c:\\a.jpg"});
    // With no main window, Set waits for the paste's save, writes on top of it, and ends the
    // paste's undo.
    ASSERT_TRUE(store.Set(L"c:\\b.jpg", ParseRecipe(L"sat=0.5")));
    EXPECT_EQ(ReadFileBytes(EditsFile()), kBom + "c:\\a.jpg\texp=0.5\r\nc:\\b.jpg\tsat=0.5\r\n");
    EXPECT_FALSE(store.CanUndoPaste());
    EXPECT_FALSE(store.UndoPasteEdits());
    EXPECT_TRUE(toasts_.Shown().empty()) << "no main window: nowhere to show a toast";
}

TEST_F(EditStoreTest, CtrlZDuringAPasteCompletesItSilentlyThenUndoesIt) {
    MessageWindow window;
    ScopedUiHost host(UiHost{window.get()});
    EditStore store;
    ASSERT_TRUE(store.Set(L"c:\\a.jpg", ParseRecipe(L"exp=0.5;rot=1")));
    const std::string before = ReadFileBytes(EditsFile());
    store.CopyEdits(ParseRecipe(L"sat=0.5"));
    store.PasteEdits({L"c:\\a.jpg", L"c:\\b.jpg"});
    // An undo while the paste is still being written first completes the paste without a toast,
    // then starts writing the undo.
    ASSERT_TRUE(store.UndoPasteEdits());
    // WaitPendingSave waits for the save thread; FinishPendingSave then applies the result.
    store.WaitPendingSave();
    store.FinishPendingSave(true);
    EXPECT_EQ(ReadFileBytes(EditsFile()), before);
    EXPECT_EQ(TextOf(store.Find(L"c:\\a.jpg")), L"exp=0.5;rot=1");
    EXPECT_EQ(toasts_.Shown(), (std::vector<std::wstring>{L"已拷贝编辑"}));
    // The same, finished by the window's message: only the undo's toast.
    store.PasteEdits({L"c:\\a.jpg"});
    ASSERT_TRUE(store.UndoPasteEdits());
    MSG msg{};
    ASSERT_TRUE(window.WaitForPasteDone(msg));
    store.FinishPendingSave(true);
    EXPECT_EQ(toasts_.Shown(), (std::vector<std::wstring>{L"已拷贝编辑", L"已撤销粘贴编辑"}));
    EXPECT_EQ(ReadFileBytes(EditsFile()), before);
}

// While any save is being written, the undo command belongs to it: the menu
// offers it and the key press completes it rather than undoing a deletion.
TEST_F(EditStoreTest, WhileAnySaveIsInFlightTheUndoIsThePastes) {
    EditStore store;
    store.CopyEdits(ParseRecipe(L"exp=0.5"));
    store.PasteEdits({L"c:\\a.jpg"});
    ASSERT_TRUE(store.UndoPasteEdits());  // completes the paste, starts its undo
    EXPECT_TRUE(store.CanUndoPaste()) << "the undo is still being written";
    EXPECT_TRUE(store.UndoPasteEdits()) << "the key press completes the undo";
    EXPECT_FALSE(store.CanUndoPaste());
    EXPECT_FALSE(store.UndoPasteEdits());
    EXPECT_FALSE(store.Has(L"c:\\a.jpg"));
}

// The recipes 1e-2 through 51e-2 are pasted onto one photo, so the last leaves exp=0.51. Only 50
// pastes can be undone, which leaves the first paste's exp=0.01.
TEST_F(EditStoreTest, FiftyPastesCanBeUndoneAndNoMore) {
    EditStore store;
    for (int i = 1; i <= 51; ++i) {
        store.CopyEdits(ParseRecipe(L"exp=" + std::to_wstring(i) + L"e-2"));
        store.PasteEdits({L"c:\\a.jpg"});
    }
    store.WaitPendingSave();
    EXPECT_EQ(TextOf(store.Find(L"c:\\a.jpg")), L"exp=0.51");
    for (int i = 1; i <= 50; ++i) ASSERT_TRUE(store.UndoPasteEdits()) << "undo " << i;
    store.FinishPendingSave(false);
    EXPECT_FALSE(store.UndoPasteEdits());
    // The oldest paste was forgotten: its result is what remains.
    EXPECT_EQ(TextOf(store.Find(L"c:\\a.jpg")), L"exp=0.01");
    EXPECT_EQ(ReadFileBytes(EditsFile()), kBom + "c:\\a.jpg\texp=0.01\r\n");
}

TEST_F(EditStoreTest, AFailedBackgroundWriteAlwaysSaysSoAndChangesNothing) {
    MessageWindow window;
    ScopedUiHost host(UiHost{window.get()});
    const std::string before = kBom + "c:\\a.jpg\texp=0.5\r\n";
    ASSERT_TRUE(WriteFileBytes(EditsFile(), before));
    EditStore store;
    store.CopyEdits(ParseRecipe(L"sat=0.5"));
    {
        // The lock lasts only while the paste is written and its result handled.
        UniqueHandle held = HoldFile(EditsFile(), FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(held);
        store.PasteEdits({L"c:\\a.jpg"});
        store.FinishPendingSave(false);
    }
    // The failed write changes nothing in memory or on disk, and leaves no undo and no temporary
    // file.
    EXPECT_EQ(TextOf(store.Find(L"c:\\a.jpg")), L"exp=0.5");
    EXPECT_FALSE(store.CanUndoPaste());
    EXPECT_FALSE(PathExists(EditsFile() + L".tmp"));
    EXPECT_EQ(ReadFileBytes(EditsFile()), before);
    // The failure is recorded as a failure toast as well as in the shown list.
    EXPECT_EQ(toasts_.Shown(), (std::vector<std::wstring>{L"已拷贝编辑", L"无法保存编辑"}));
    EXPECT_EQ(toasts_.Failures(), (std::vector<std::wstring>{L"无法保存编辑"})) << "kept up long enough to read";
}

TEST_F(EditStoreTest, ASaveThreadThatCannotStartCountsAsAFailedWrite) {
    MessageWindow window;
    ScopedUiHost host(UiHost{window.get()});
    // SaveThreadStarter returns a replaceable static, so the real starter is saved and put back
    // right after the paste. A null handle stands for a thread that did not start.
    EditStore::ThreadStarter saved = EditStore::SaveThreadStarter();
    EditStore::SaveThreadStarter() = [](LPTHREAD_START_ROUTINE, void*) { return HANDLE{}; };
    EditStore store;
    store.CopyEdits(ParseRecipe(L"sat=0.5"));
    store.PasteEdits({L"c:\\a.jpg"});
    EditStore::SaveThreadStarter() = saved;
    EXPECT_FALSE(store.CanUndoPaste());
    EXPECT_FALSE(store.Has(L"c:\\a.jpg"));
    // Nothing was ever written, so edits.txt does not exist.
    EXPECT_FALSE(PathExists(EditsFile()));
    EXPECT_EQ(toasts_.Shown(), (std::vector<std::wstring>{L"已拷贝编辑", L"无法保存编辑"}));
}

TEST_F(EditStoreTest, TheViewerAsksByListIndex) {
    // TheEditStore is one store shared across tests, so it is reset before and after.
    TheEditStore().Reset();
    ASSERT_TRUE(TheEditStore().Set(L"c:\\a.jpg", ParseRecipe(L"exp=0.5")));
    std::vector<PhotoEntry> photos(2);
    photos[0].path = L"C:\\A.jpg";
    photos[1].path = L"c:\\b.jpg";
    EXPECT_TRUE(PhotoHasEdits(photos, 0));
    EXPECT_FALSE(PhotoHasEdits(photos, 1));
    // An index outside the list, -1 or 2 here, counts as no edits.
    EXPECT_FALSE(PhotoHasEdits(photos, -1));
    EXPECT_FALSE(PhotoHasEdits(photos, 2));
    EXPECT_EQ(TextOf(CurrentPhotoRecipe(photos, 0, true)), L"exp=0.5");
    // When the last argument is false, no recipe is returned even for an edited photo.
    EXPECT_EQ(CurrentPhotoRecipe(photos, 0, false), nullptr);
    EXPECT_EQ(CurrentPhotoRecipe(photos, 1, true), nullptr);
    EXPECT_EQ(TextOf(TheEditStore().Find(photos[0])), L"exp=0.5");
    TheEditStore().Reset();
}

}  // namespace
