// What the running-library tests share: a sandbox whose folder "library" holds
// solid-colour JPEGs, the viewer started without a path (Chinese, UTC) and
// closed again, tiles found on screen by their colour, and screens saved to be
// looked at.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

inline constexpr wchar_t kLibraryTitle[] = L"图库 - Quillmere";

// A JPEG of one colour, so its tile is found on screen by that colour.
struct SolidPhoto {
    const wchar_t* name;
    BYTE r, g, b;
};
// Pixels within `tolerance` of the photo's colour in every channel.
int CountNear(const ClientPixels& pixels, const SolidPhoto& photo, int tolerance = 20);
// The centre of the photo's colour on screen; nothing when it covers too
// little (2,000 pixels) to be a tile.
std::optional<POINT> TileCentre(const ClientPixels& pixels, const SolidPhoto& photo);
// A left click on the photo's tile in `pixels`, waited for until the window has
// handled it; false when the tile is not there or the window did not answer.
bool ClickTile(HWND hwnd, const ClientPixels& pixels, const SolidPhoto& photo);

class LibraryRunTest : public testing::Test {
protected:
    // The sandbox, no other viewer open, and the empty "library" folder.
    void SetUp() override;
    // Writes the photo (400 x 300) into the library folder.
    bool WritePhoto(const SolidPhoto& photo) const;
    // A catalog whose first run is done and whose one library folder is the sandbox's.
    bool WriteCatalog() const;
    // Starts the viewer without a path, zh-CN and UTC plus `extra`; waits for its
    // window and, unless told not to, for the library's title. Null (with the
    // failure recorded) when no window came.
    HWND Start(const std::vector<EnvChange>& extra = {}, bool waitForLibraryTitle = true);
    // WM_CLOSE, then the process ends with 0.
    void Close(HWND hwnd);
    // A still screen saved as PNG `name` in the folder the environment variable
    // names; nothing when it is unset.
    void Shoot(HWND hwnd, const wchar_t* folderVariable, const wchar_t* name);

    std::wstring Path(const std::wstring& name) const { return library_ + L"\\" + name; }
    std::wstring Path(const SolidPhoto& photo) const { return Path(std::wstring(photo.name)); }
    std::wstring CatalogPath() const { return box_.dataDir() + L"\\catalog.txt"; }
    std::wstring StatePath() const { return box_.dataDir() + L"\\library-state.txt"; }

    ScopedComInit com_{COINIT_APARTMENTTHREADED};
    QeSandbox box_;
    std::wstring library_;
    ChildProcess child_;
};
