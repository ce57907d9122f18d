// Card import in the running program: a drive M: mapped (in the Wine prefix's
// dosdevices) to a card of four photos and one video; the sidebar's "导入" row
// opens the import card on it, Enter copies the files into dated folders of the
// import root and makes that root a library folder; the card opened again has
// nothing new. A card's arrival (WM_DEVICECHANGE, sent so the system carries its
// DEV_BROADCAST_VOLUME across) opens the card on it over the library, and only
// toasts with the viewer in front. With QE_SHOT_DIR naming a folder, the screens
// seen are saved there to be looked at.
#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 10000;
constexpr DWORD kWaitMs = 40000;
constexpr DWORD kExitTimeoutMs = 15000;
constexpr wchar_t kLibraryTitle[] = L"图库 - Quillmere";
constexpr wchar_t kLetter = L'M';
// The sidebar's "导入" row at 96 DPI: below the "照片" header and four rows.
constexpr POINT kImportRow = {110, 183};

struct CardFile {
    const wchar_t* name;
    WORD day, hour;  // May 2024, UTC
    BYTE r, g, b;    // a photo's colour; 0, 0, 0 for the video
};
constexpr CardFile kCard[] = {
    {L"IMG_0001.JPG", 5, 10, 220, 40, 40}, {L"IMG_0002.JPG", 5, 11, 40, 200, 60},
    {L"IMG_0003.JPG", 5, 12, 40, 60, 220}, {L"IMG_0004.JPG", 6, 9, 230, 200, 40},
    {L"CLIP0001.MP4", 5, 13, 0, 0, 0},
};

// Wine's own export: the Unix path of a Windows one; empty elsewhere.
std::string UnixPath(const std::wstring& path) {
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    const auto toUnix =
        reinterpret_cast<ToUnix>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!toUnix) return {};
    char* unix = toUnix(path.c_str());
    if (!unix) return {};
    std::string text = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return text;
}

// Starts a Unix program (Wine starts ELF files too). Its process handle cannot be
// waited on, so callers wait for what it does.
bool StartUnix(const std::wstring& program, const std::wstring& commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring line = commandLine;
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
    return true;
}

std::wstring Widen(const std::string& text) {
    std::wstring wide;
    for (char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));  // the paths here are ASCII
    return wide;
}

bool HasLine(const std::string& text, const std::string& line) {
    return ("\n" + text + "\r\n").find("\n" + line + "\r\n") != std::string::npos ||
           text.rfind("\xEF\xBB\xBF" + line + "\r\n", 0) == 0;
}

bool SamePixels(const ClientPixels& a, const ClientPixels& b) {
    return a.width == b.width && a.height == b.height && a.argb == b.argb;
}

class CardImportRun : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box_.ok());
        ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
        wchar_t prefix[MAX_PATH] = {};
        if (GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH) == 0 || UnixPath(L"C:\\").empty())
            GTEST_SKIP() << "maps a drive through Wine's dosdevices folder";
        link_ = std::wstring(prefix) + L"/dosdevices/m:";
        if (GetLogicalDrives() & (1u << (kLetter - L'A'))) GTEST_SKIP() << "M: is taken in this prefix";

        library_ = box_.root().MakeSubfolder(L"library");
        target_ = box_.root().MakeSubfolder(L"T");
        card_ = box_.root().MakeSubfolder(L"card");
        ASSERT_FALSE(library_.empty() || target_.empty() || card_.empty());
        ASSERT_TRUE(WriteSolidJpeg(library_ + L"\\old.jpg", 400, 300, 128, 128, 128));
        ASSERT_TRUE(CreateDirectoryW((card_ + L"\\DCIM").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((card_ + L"\\DCIM\\100CAM").c_str(), nullptr));
        for (const CardFile& file : kCard) PutOnCard(file);
        ASSERT_TRUE(WriteFileBytes(CatalogPath(), "\xEF\xBB\xBF" "setup\tdone\r\nfolder\t" + Narrow(library_) +
                                                      "\r\nimportroot\t" + Narrow(target_) + "\r\n"));

        // The link makes M: reach the folder; the definition makes the running
        // system list the letter, as its mount manager does for links it saw at start.
        const std::string unixCard = UnixPath(card_);
        ASSERT_FALSE(unixCard.empty());
        ASSERT_TRUE(StartUnix(L"Z:\\bin\\ln", L"ln -s \"" + Widen(unixCard) + L"\" \"" + link_ + L"\""));
        linked_ = true;
        ASSERT_TRUE(WaitForPath(L"M:\\DCIM\\100CAM\\IMG_0001.JPG", true)) << "M: never reached the card";
        if (!DefineDosDeviceW(0, L"M:", card_.c_str())) {
            ASSERT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
        }
        defined_ = true;
        ASSERT_TRUE(GetLogicalDrives() & (1u << (kLetter - L'A')));
    }

    void TearDown() override {
        if (child_.Running()) {
            PostMessageW(hwnd_, WM_CLOSE, 0, 0);
            child_.WaitForExit(kExitTimeoutMs);
        }
        if (defined_) DefineDosDeviceW(DDD_REMOVE_DEFINITION, L"M:", nullptr);
        if (linked_) {
            EXPECT_TRUE(StartUnix(L"Z:\\bin\\rm", L"rm -f \"" + link_ + L"\""));
            EXPECT_TRUE(WaitForPath(L"M:\\DCIM", false)) << "M: still mapped";
        }
    }

    void PutOnCard(const CardFile& file) {
        const std::wstring path = card_ + L"\\DCIM\\100CAM\\" + file.name;
        if (file.r == 0) {
            ASSERT_TRUE(WriteFileBytes(path, std::string(1500, 'v')));
        } else {
            ASSERT_TRUE(WriteSolidJpeg(path, 400, 300, file.r, file.g, file.b));
        }
        ASSERT_TRUE(SetLastWriteUtc(path, 2024, 5, file.day, file.hour));
    }

    HWND Start() {
        std::wstring error;
        EXPECT_TRUE(child_.Start(box_.Viewer({}, {{L"QUILLMERE_LANG", L"zh-CN"}, {L"TZ", L"UTC"}}), &error))
            << Narrow(error);
        hwnd_ = WaitForWindow(child_, kViewerClass, kWindowTimeoutMs, &error);
        EXPECT_NE(hwnd_, nullptr) << Narrow(error);
        if (hwnd_) {
            EXPECT_EQ(WaitForTitle(hwnd_, kLibraryTitle, kWindowTimeoutMs), kLibraryTitle);
        }
        return hwnd_;
    }

    void Close() {
        ASSERT_TRUE(PostMessageW(hwnd_, WM_CLOSE, 0, 0));
        ExitResult exit = child_.WaitForExit(kExitTimeoutMs);
        ASSERT_TRUE(exit.exited) << "still running after WM_CLOSE";
        EXPECT_EQ(exit.code, 0u);
    }

    void Click(POINT p) {
        const LPARAM at = MAKELPARAM(p.x, p.y);
        PostMessageW(hwnd_, WM_MOUSEMOVE, 0, at);
        PostMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(hwnd_, WM_LBUTTONUP, 0, at);
        ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd_, kWindowTimeoutMs));
    }

    // Captures until the screen differs from `from` and two frames in a row
    // are the same: the change has shown and its fades and the scan's progress
    // dots have stopped. The last capture.
    std::optional<ClientPixels> WaitForNewStillScreen(const ClientPixels& from, const char* shot) {
        std::optional<ClientPixels> before;
        const ULONGLONG deadline = GetTickCount64() + kWaitMs;
        while (GetTickCount64() < deadline) {
            if (!WaitUntilPostedMessagesHandled(hwnd_, 1000)) continue;
            std::optional<ClientPixels> now = CaptureClientOnScreen(hwnd_);
            if (!now || SamePixels(*now, from)) continue;
            if (before && SamePixels(*now, *before)) {
                SaveShot(*now, shot);
                return now;
            }
            before = std::move(now);
        }
        return std::nullopt;
    }

    // Enter is ignored until the scan has a result: pressed until the import starts
    // (its first dated folder appears), never after, so it cannot reach the library.
    bool EnterUntilImportStarts() {
        const std::wstring year = target_ + L"\\2024";
        const ULONGLONG deadline = GetTickCount64() + kWaitMs;
        while (GetTickCount64() < deadline) {
            PostMessageW(hwnd_, WM_KEYDOWN, VK_RETURN, 1);
            PostMessageW(hwnd_, WM_KEYUP, VK_RETURN, 0xC0000001);
            WaitUntilPostedMessagesHandled(hwnd_, kWindowTimeoutMs);
            if (GetFileAttributesW(year.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        }
        return false;
    }

    std::wstring Copied(const CardFile& file) const {
        return target_ + (file.day == 5 ? L"\\2024\\2024-05-05\\" : L"\\2024\\2024-05-06\\") + file.name;
    }
    std::wstring CatalogPath() const { return box_.dataDir() + L"\\catalog.txt"; }
    size_t ImportedKeys() const {
        bool badEnding = false;
        std::string text = ReadFileBytes(box_.dataDir() + L"\\imported.txt").value_or("");
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text = text.substr(3);
        return SplitCrLfLines(text, &badEnding).size();
    }

    ScopedComInit com_{COINIT_APARTMENTTHREADED};
    QeSandbox box_;
    std::wstring library_, target_, card_, link_;
    bool linked_ = false, defined_ = false;
    ChildProcess child_;
    HWND hwnd_ = nullptr;
};

}  // namespace

TEST_F(CardImportRun, TheSidebarRowImportsTheCardOnceAndItsArrivalOpensTheCard) {
    ASSERT_NE(Start(), nullptr);
    std::optional<ClientPixels> screen = WaitForScreen(hwnd_, [](const ClientPixels& pixels) {
        int grey = 0;
        for (uint32_t p : pixels.argb) {
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            grey += std::abs(r - 128) <= 4 && std::abs(g - 128) <= 4 && std::abs(b - 128) <= 4 ? 1 : 0;
        }
        return grey >= 2000;  // the library's one photo has its thumbnail
    }, kWaitMs);
    ASSERT_TRUE(screen) << "the library never showed its photo";

    // The card from the sidebar: M: found and scanned, Enter copies its five files.
    Click(kImportRow);
    screen = WaitForNewStillScreen(*screen, "card-import-open");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(EnterUntilImportStarts()) << "the card never offered the files";
    const std::string folderLine = "folder\t" + Narrow(target_);
    const std::optional<std::string> catalog = WaitForFile(CatalogPath(), kWaitMs, [&](const std::string& bytes) {
        return HasLine(bytes, folderLine);
    });
    ASSERT_TRUE(catalog) << ReadFileBytes(CatalogPath()).value_or("(no catalog)");
    EXPECT_TRUE(HasLine(*catalog, "importroot\t" + Narrow(target_))) << *catalog;
    EXPECT_TRUE(HasLine(*catalog, "setup\tdone")) << *catalog;
    EXPECT_TRUE(HasLine(*catalog, "folder\t" + Narrow(library_))) << *catalog;
    for (const CardFile& file : kCard) {
        EXPECT_EQ(ReadFileBytes(Copied(file)), ReadFileBytes(card_ + L"\\DCIM\\100CAM\\" + file.name))
            << Narrow(Copied(file));
    }
    EXPECT_EQ(ImportedKeys(), std::size(kCard));
    screen = WaitForNewStillScreen(*screen, "card-import-done");  // the newest day open in the tree
    ASSERT_TRUE(screen);

    // Again: nothing new; Enter copies nothing and Esc closes the card.
    Click(kImportRow);
    screen = WaitForNewStillScreen(*screen, "card-import-again");
    ASSERT_TRUE(screen);
    PostMessageW(hwnd_, WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd_, kWindowTimeoutMs));
    EXPECT_EQ(ImportedKeys(), std::size(kCard));
    PostMessageW(hwnd_, WM_KEYDOWN, VK_ESCAPE, 1);
    screen = WaitForNewStillScreen(*screen, "card-import-closed");
    ASSERT_TRUE(screen);

    // A new photo on the card, then its arrival: the card opens on M: and Enter imports the one.
    const CardFile fifth = {L"IMG_0005.JPG", 6, 10, 200, 40, 200};
    PutOnCard(fifth);
    DEV_BROADCAST_VOLUME volume{};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = 1u << (kLetter - L'A');
    auto arrive = [&] {
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(hwnd_, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&volume),
                                   SMTO_ABORTIFHUNG, kWindowTimeoutMs, &answer) != 0;
    };
    ASSERT_TRUE(arrive()) << "WM_DEVICECHANGE not delivered, error " << GetLastError();
    screen = WaitForNewStillScreen(*screen, "card-import-arrival");
    ASSERT_TRUE(screen);
    // The closed card ignores an arrival until its closing fade has ended, which
    // a still screen does not prove: an arrival that opened nothing is sent again.
    auto copied = [&] { return GetFileAttributesW(Copied(fifth).c_str()) != INVALID_FILE_ATTRIBUTES; };
    for (int attempt = 0; attempt < 2 && !copied(); ++attempt) {
        if (attempt > 0) ASSERT_TRUE(arrive());
        const ULONGLONG deadline = GetTickCount64() + kWaitMs / 2;
        while (!copied() && GetTickCount64() < deadline) {
            PostMessageW(hwnd_, WM_KEYDOWN, VK_RETURN, 1);
            WaitUntilPostedMessagesHandled(hwnd_, kWindowTimeoutMs);
        }
    }
    EXPECT_EQ(ReadFileBytes(Copied(fifth)), ReadFileBytes(card_ + L"\\DCIM\\100CAM\\" + fifth.name));
    EXPECT_EQ(ImportedKeys(), std::size(kCard) + 1);
    screen = WaitForNewStillScreen(*screen, "card-import-arrival-done");
    ASSERT_TRUE(screen) << "the card closes";

    // With the viewer in front an arrival only toasts: the viewer stays. The new
    // photo's tile is clicked and opened with Enter.
    // (The card closes before the library's rescan shows the new tile.)
    int64_t sx = 0, sy = 0, n = 0;
    screen = WaitForScreen(hwnd_, [&](const ClientPixels& pixels) {
        sx = sy = n = 0;
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                const uint32_t p = pixels.argb[static_cast<size_t>(y) * pixels.width + x];
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (std::abs(r - fifth.r) > 20 || std::abs(g - fifth.g) > 20 || std::abs(b - fifth.b) > 20) continue;
                sx += x;
                sy += y;
                ++n;
            }
        }
        return n >= 2000;
    }, kWaitMs);
    ASSERT_TRUE(screen) << "the new photo's tile";
    Click(POINT{static_cast<LONG>(sx / n), static_cast<LONG>(sy / n)});
    PostMessageW(hwnd_, WM_KEYDOWN, VK_RETURN, 1);
    std::wstring title;
    const ULONGLONG shown = GetTickCount64() + kWaitMs;
    while ((title.empty() || title == kLibraryTitle) && GetTickCount64() < shown) {
        WaitUntilPostedMessagesHandled(hwnd_, 1000);
        wchar_t text[256] = {};
        GetWindowTextW(hwnd_, text, 256);
        title = text;
    }
    ASSERT_NE(title, kLibraryTitle) << "Enter opens the focused photo";
    screen = WaitForNewStillScreen(*screen, "card-import-viewer");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(arrive());
    EXPECT_TRUE(WaitForNewStillScreen(*screen, "card-import-viewer-toast")) << "the toast shows";
    EXPECT_EQ(WaitForTitle(hwnd_, title, kWindowTimeoutMs), title) << "the viewer stays in front";
    Close();
}
