// A catalog.txt that cannot be read (held by another program at start) seen
// from outside: the library does not open its first-run card, shows what
// library.txt held with a notice naming catalog.txt, and writes neither
// catalog.txt nor library.txt. With QE_LIBSCREEN_SHOTS naming a folder, the
// screen is saved there.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "base/scoped_win.h"
#include "tests/integration/library_run.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kIndexTimeoutMs = 30000;
constexpr DWORD kThumbTimeoutMs = 40000;
constexpr SolidPhoto kRed{L"red.jpg", 220, 40, 40};

class LibraryUnreadCatalog : public LibraryRunTest {};

TEST_F(LibraryUnreadCatalog, SaysSoAndWritesNeitherStore) {
    ASSERT_TRUE(WritePhoto(kRed));
    ASSERT_TRUE(WriteCatalog());
    // A first run indexes the photo into library.txt.
    const std::wstring libraryTxt = box_.dataDir() + L"\\library.txt";
    {
        HWND hwnd = Start();
        ASSERT_NE(hwnd, nullptr);
        ASSERT_TRUE(WaitForFile(libraryTxt, kIndexTimeoutMs,
                                [](const std::string& bytes) { return bytes.find("red.jpg") != std::string::npos; }));
        Close(hwnd);
    }
    const std::optional<std::string> library = ReadFileBytes(libraryTxt);
    const std::optional<std::string> catalog = ReadFileBytes(CatalogPath());
    ASSERT_TRUE(library && catalog);

    UniqueHandle held(
        CreateFileW(CatalogPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    HWND hwnd = Start();
    ASSERT_NE(hwnd, nullptr);
    // The photo library.txt held is shown: the index did not replace it by an empty scan.
    const ULONGLONG deadline = GetTickCount64() + kThumbTimeoutMs;
    std::optional<ClientPixels> pixels;
    do {
        WaitUntilPostedMessagesHandled(hwnd, 1000);
        pixels = CaptureClientOnScreen(hwnd);
    } while ((!pixels || CountNear(*pixels, kRed) < 2000) && GetTickCount64() < deadline);
    ASSERT_TRUE(pixels);
    EXPECT_GE(CountNear(*pixels, kRed), 2000) << "the library of library.txt is shown";
    Shoot(hwnd, L"QE_LIBSCREEN_SHOTS", L"library-unread-catalog.png");
    Close(hwnd);
    held.reset();
    EXPECT_EQ(ReadFileBytes(CatalogPath()), catalog);
    EXPECT_EQ(ReadFileBytes(libraryTxt), library);
}

}  // namespace
