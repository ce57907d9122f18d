/*
 * Runs the viewer's shell commands against the real Windows clipboard and a replaceable reveal
 * hook. First the drop-file block is checked byte by byte and the wallpaper check by file name.
 * Then each command runs on a small photo list that the ShellCommands fixture installs and later
 * restores. Results are read back through the clipboard API, the toast text in App() and the
 * per-path display rotation.
 */
#include "viewer/shell_commands.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/file_exists.h"
#include "base/scoped_win.h"
#include "photo/display_rotation.h"
#include "photo/photo_list.h"
#include "support/scoped_ui_language.h"
#include "support/temp_data_dir.h"
#include "viewer/app_state.h"

namespace {

// Reads a little-endian 32-bit value; the top byte is widened to uint32_t first so shifting it by
// 24 cannot overflow a signed int.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(DropFilesBlock, HeaderThenWidePathThenTwoZeroUnits) {
    for (size_t length : {size_t{1}, size_t{17}, size_t{300}}) {
        SCOPED_TRACE(length);
        // For length 1 the loop adds nothing and resize cuts "C:\x" down to "C"; for 17 the
        // three-unit prefix is padded to 16 units and "x" ends it.
        std::wstring path = L"C:\\";
        while (path.size() < length - 1) path += L'\u7167';  // a non-ASCII unit checks the byte order
        path += L'x';
        path.resize(length);
        const std::vector<uint8_t> b = BuildDropFilesBlock(path);
        // 20 header bytes, two per path unit, then four bytes for the two zero units: 300 units
        // give 624 bytes.
        ASSERT_EQ(b.size(), 2 * length + 24);
        EXPECT_EQ(U32At(b, 0), 20u);   // pFiles
        EXPECT_EQ(U32At(b, 4), 0u);    // pt.x
        EXPECT_EQ(U32At(b, 8), 0u);    // pt.y
        EXPECT_EQ(U32At(b, 12), 0u);   // fNC
        EXPECT_EQ(U32At(b, 16), 1u);   // fWide
        for (size_t i = 0; i < length; ++i) {
            ASSERT_EQ(b[20 + 2 * i] | (b[21 + 2 * i] << 8), static_cast<int>(path[i])) << i;
        }
        // Reading the two terminating zero units as one 32-bit value checks both at once.
        EXPECT_EQ(U32At(b, 20 + 2 * length), 0u);  // end of the path, end of the list
    }
}

TEST(WallpaperFormat, JpegPngAndBmpInAnyCase) {
    struct Case {
        const wchar_t* path;
        bool ok;
    };
    const Case kCases[] = {
        {L"C:\\p\\a.jpg", true},  {L"C:\\p\\a.JPG", true},   {L"C:\\p\\a.jpeg", true},
        {L"C:\\p\\a.Png", true},  {L"C:\\p\\a.BMP", true},   {L"C:\\p\\a.tif", false},
        {L"C:\\p\\a.heic", false}, {L"C:\\p\\a.cr2", false}, {L"C:\\p.png\\a", false},
        {L"C:\\p\\png", false},
    };
    // The extension is matched regardless of case and taken from the last path component only, so
    // a folder named p.png or a file named png is refused.
    for (const Case& c : kCases) EXPECT_EQ(IsWallpaperFormat(c.path), c.ok) << c.path;
}

// The viewer's record, put back after each test.
class ShellCommands : public testing::Test {
protected:
    // Clearing the toast on both sides means each test's expectation sees only what its own
    // commands said.
    void SetUp() override {
        saved_ = App().list.photos;
        savedCurrent_ = App().list.current;
        App().toastText.clear();
    }
    void TearDown() override {
        App().list.photos = saved_;
        App().list.current = savedCurrent_;
        // Re-points the decode pool at the restored list, so the pool and the list agree again for
        // later tests.
        App().decodePool.SetList(PhotoListPaths(saved_), savedCurrent_);
        App().toastText.clear();
    }
    void SetList(std::vector<std::wstring> paths, int current) {
        App().list.photos.clear();
        for (auto& p : paths) App().list.photos.push_back(PhotoEntry{p, {}, 0, L"", false});
        App().list.current = current;
    }
    static void PutText(const std::wstring& text) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // The byte count includes the terminating zero unit, which CF_UNICODETEXT requires.
        SetClipboardBytes(CF_UNICODETEXT, text.c_str(), 2 * (text.size() + 1));
        CloseClipboard();
    }
    static std::wstring ClipboardText() {
        std::wstring text;
        // A marker no test expects, so a clipboard that cannot be opened fails the comparison
        // instead of matching an empty string.
        if (!OpenClipboard(nullptr)) return L"(closed)";
        if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
            ScopedGlobalLock locked(h);
            if (locked) text = static_cast<const wchar_t*>(locked.get());
        }
        CloseClipboard();
        return text;
    }
    // Holds the UI language fixed for the test's lifetime, so toast texts can be compared
    // literally.
    ScopedUiLanguage zh_{0};
    TempDataDir data_;
    std::vector<PhotoEntry> saved_;
    int savedCurrent_ = -1;
};

TEST_F(ShellCommands, CopyImagePutsTheFileAsACopyDrop) {
    const std::wstring path = L"C:\\Photos\\照片 1.jpg";
    // Current is index 1, so the second path, with a space and non-ASCII units, must be the one
    // placed.
    SetList({L"C:\\Photos\\other.jpg", path}, 1);
    CopyImageToClipboard();
    EXPECT_EQ(App().toastText, L"已复制图片");

    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE drop = GetClipboardData(CF_HDROP);
    ASSERT_NE(drop, nullptr);
    const std::vector<uint8_t> expected = BuildDropFilesBlock(path);
    // GlobalSize may report more than was allocated, so only the leading bytes are compared.
    ASSERT_GE(GlobalSize(drop), expected.size());
    {
        ScopedGlobalLock bytes(drop);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(std::memcmp(bytes.get(), expected.data(), expected.size()), 0);
    }
    wchar_t name[MAX_PATH] = {};
    // Index 0xFFFFFFFF asks DragQueryFileW for the file count instead of a name.
    EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0), 1u);
    DragQueryFileW(static_cast<HDROP>(drop), 0, name, MAX_PATH);
    EXPECT_EQ(std::wstring(name), path);

    HANDLE effect = GetClipboardData(RegisterClipboardFormatW(L"Preferred DropEffect"));
    ASSERT_NE(effect, nullptr);
    ASSERT_GE(GlobalSize(effect), 4u);
    {
        ScopedGlobalLock value(effect);
        ASSERT_TRUE(value);
        EXPECT_EQ(*static_cast<const uint32_t*>(value.get()), 1u);  // DROPEFFECT_COPY: a paste copies, never moves
    }
    CloseClipboard();
}

TEST_F(ShellCommands, AListOfFilesGoesOnAsOneCopyDrop) {
    const std::vector<std::wstring> paths = {L"C:\\Photos\\a.jpg", L"D:\\照片\\b.cr2"};
    ASSERT_EQ(PlaceFilesOnClipboard(paths), FileClipboardResult::Placed);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE drop = GetClipboardData(CF_HDROP);
    ASSERT_NE(drop, nullptr);
    ASSERT_EQ(DragQueryFileW(static_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0), 2u);
    for (UINT i = 0; i < 2; ++i) {
        wchar_t name[MAX_PATH] = {};
        DragQueryFileW(static_cast<HDROP>(drop), i, name, MAX_PATH);
        EXPECT_EQ(std::wstring(name), paths[i]);
    }
    EXPECT_NE(GetClipboardData(RegisterClipboardFormatW(L"Preferred DropEffect")), nullptr);
    CloseClipboard();
}

std::wstring g_revealed;
// Installed through SetRevealSeamForTesting in place of the shell call; it records the last path
// it receives.
void RecordReveal(const std::wstring& path) { g_revealed = path; }

// Up to the shell's open-and-select call, which would start Explorer.
TEST_F(ShellCommands, RevealHandsAParsedPathToTheShellAndIgnoresTheRest) {
    const std::wstring photo = data_.File(L"shown.jpg");
    WriteFileBytes(photo, "x");
    SetRevealSeamForTesting(&RecordReveal);
    g_revealed.clear();
    SetList({photo}, 0);
    RevealInExplorer();
    EXPECT_EQ(g_revealed, photo);
    g_revealed.clear();
    RevealPathInExplorer(L"");
    // Neither an empty path nor an absent file reaches the hook, so g_revealed stays empty.
    RevealPathInExplorer(data_.File(L"missing.jpg"));  // the shell cannot parse what is not there
    EXPECT_EQ(g_revealed, L"");
    SetRevealSeamForTesting(nullptr);
}

TEST_F(ShellCommands, CopyPathPutsTheTextWithItsTerminator) {
    std::wstring path = L"C:\\Photos\\";
    // 10 + 280 + 4 = 294 units, past MAX_PATH's 260.
    path.append(280, L'a');  // longer than MAX_PATH, copied whole
    path += L".jpg";
    SetList({path}, 0);
    CopyPathToClipboard();
    EXPECT_EQ(App().toastText, L"已复制文件路径");
    EXPECT_EQ(ClipboardText(), path);
}

TEST_F(ShellCommands, WithoutAPhotoNothingIsCopiedOrSaid) {
    PutText(L"before");
    // An empty list with current -1 leaves every command without a photo; each must return before
    // touching the clipboard or the toast.
    SetList({}, -1);
    CopyImageToClipboard();
    CopyPathToClipboard();
    SetAsWallpaper();
    PrintCurrent();
    RotateDisplay(1);
    EXPECT_EQ(App().toastText, L"");
    EXPECT_EQ(ClipboardText(), L"before");
}

TEST_F(ShellCommands, AClipboardHeldElsewhereIsReportedAndLeftAlone) {
    PutText(L"theirs");
    SetList({L"C:\\Photos\\a.jpg"}, 0);
    // 0 while the holder starts, 1 while it holds the clipboard, -1 if it could not open it, 2
    // when the main thread releases it.
    std::atomic<int> stage{0};
    // Another owner: a window of its own on another thread keeps it open.
    std::thread holder([&] {
        // A message-only window gives the other thread its own clipboard owner without showing
        // anything.
        HWND owner = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        if (!owner || !OpenClipboard(owner)) {
            if (owner) DestroyWindow(owner);
            stage = -1;
            return;
        }
        stage = 1;
        while (stage == 1) Sleep(1);
        CloseClipboard();
        DestroyWindow(owner);
    });
    while (stage == 0) Sleep(1);
    ASSERT_EQ(stage.load(), 1);
    CopyImageToClipboard();
    EXPECT_EQ(App().toastText, L"复制失败：剪贴板被别的程序占着");
    App().toastText.clear();
    CopyPathToClipboard();
    EXPECT_EQ(App().toastText, L"复制失败：剪贴板被别的程序占着");
    stage = 2;
    holder.join();
    // Neither failed copy replaced the other owner's text.
    EXPECT_EQ(ClipboardText(), L"theirs");
}

TEST_F(ShellCommands, FormatsTheDesktopCannotTakeAreRefused) {
    SetList({L"C:\\Photos\\a.tif"}, 0);
    SetAsWallpaper();
    EXPECT_EQ(App().toastText, L"这种格式不能直接当桌面背景（支持 JPG、PNG、BMP）");
}

TEST_F(ShellCommands, PrintRefusesFilesThatAreNoImages) {
    SetList({L"C:\\Photos\\notes.txt"}, 0);
    PrintCurrent();
    EXPECT_EQ(App().toastText, L"这种文件没法直接打印");
}

TEST_F(ShellCommands, RotationTurnsOnlyTheDisplayAndComesBackAfterFourTurns) {
    const std::wstring path = data_.File(L"Turn.JPG");
    const std::string bytes = "\xFF\xD8\xFF\xE1 not a real photo";
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    SetList({path}, 0);
    // Starting with fit off shows that a turn switches fit back on.
    App().view.fit = false;

    RotateDisplay(+1);
    EXPECT_EQ(DisplayRotationOf(path), 1);
    EXPECT_EQ(DisplayRotationOf(data_.File(L"turn.jpg")), 1);  // keyed by the lower-cased path
    EXPECT_EQ(App().toastText, L"向右旋转（只改显示，不改文件）");
    EXPECT_TRUE(App().view.fit);
    // Three more quarter turns make four, back to 0.
    for (int i = 0; i < 3; ++i) RotateDisplay(+1);
    EXPECT_EQ(DisplayRotationOf(path), 0);

    RotateDisplay(-1);
    // Turning left from 0 wraps to 3, and one right turn wraps back to 0.
    EXPECT_EQ(DisplayRotationOf(path), 3);
    EXPECT_EQ(App().toastText, L"向左旋转（只改显示，不改文件）");
    RotateDisplay(+1);
    EXPECT_EQ(DisplayRotationOf(path), 0);

    // The file is untouched and no sidecar appeared.
    EXPECT_EQ(ReadFileBytes(path), bytes);
    // Neither a sidecar appended to the full name nor one replacing the extension was written.
    EXPECT_FALSE(PathExists(path + L".xmp"));
    EXPECT_FALSE(PathExists(data_.File(L"Turn.xmp")));
}

}  // namespace
