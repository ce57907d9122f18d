/*
 * Runs shell commands on the viewer's current photo. Each public command reads the path through
 * CurrentPath and returns when there is none, then calls the clipboard, the shell or a COM object
 * and reports the outcome with a toast. The clipboard commands open the clipboard for the main
 * window, empty it, place their formats through SetClipboardBytes and close it again. The file
 * copy builds its CF_HDROP block byte by byte with BuildDropFilesBlock. RotateDisplay changes only
 * the stored display rotation, then drops the photo's strip bitmap and pool images so the next
 * paint shows the new turn.
 */
#include "viewer/shell_commands.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <wrl/client.h>

#include <cstring>
#include <mutex>
#include <set>

#include "ui/draw.h"
#include "viewer/hud_services.h"
#include "i18n/translate.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "photo/data_dirs.h"
#include "photo/display_rotation.h"
#include "photo/extensions.h"
#include "photo/photo_list.h"
#include "viewer/app_state.h"
#include "viewer/view_transform.h"

namespace {

// IDesktopWallpaper is missing from MinGW's headers; declared from its public
// documentation. Only SetWallpaper is called, the rest keep the table's order.
const CLSID kClsidDesktopWallpaper = {0xC2CF3110, 0x460E, 0x4FC1, {0xB9, 0xD0, 0x8A, 0x1C, 0x0C, 0x9C, 0xC4, 0xBD}};
const IID kIidDesktopWallpaper = {0xB92B56A9, 0x8B55, 0x4E14, {0x9A, 0x89, 0x01, 0x99, 0xBB, 0xB6, 0xF9, 0x3B}};

// Only the slot layout matters: SetWallpaper is reached by its position after IUnknown's three
// methods, so a reordered or dropped slot would call a different method.
struct IDesktopWallpaperCalls : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetWallpaper(LPCWSTR monitorId, LPCWSTR wallpaper) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWallpaper(LPCWSTR monitorId, LPWSTR* wallpaper) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMonitorDevicePathAt(UINT index, LPWSTR* monitorId) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMonitorDevicePathCount(UINT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMonitorRECT(LPCWSTR monitorId, RECT* rect) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBackgroundColor(COLORREF color) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBackgroundColor(COLORREF* color) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPosition(int position) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPosition(int* position) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSlideshow(IUnknown* items) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSlideshow(IUnknown** items) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSlideshowOptions(int options, UINT tick) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSlideshowOptions(int* options, UINT* tick) = 0;
    virtual HRESULT STDMETHODCALLTYPE AdvanceSlideshow(LPCWSTR monitorId, int direction) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStatus(int* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE Enable(BOOL enable) = 0;
};

// The DROPFILES header is pFiles, pt.x, pt.y, fNC and fWide, four bytes each, so fWide sits at
// offset 16 and the names start at 20.
constexpr uint32_t kDropFilesHeaderBytes = 20;
// DROPEFFECT_COPY, written as the four-byte value of the Preferred DropEffect format.
constexpr uint32_t kDropEffectCopy = 1;

// Writes the value little-endian at the offset, low byte first, as the DROPFILES fields are laid
// out; the vector must already hold offset + 4 bytes.
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Registers the Preferred DropEffect clipboard format once and reuses its id; 0 means registration
// failed, and PlaceFilesOnClipboard then skips the effect.
UINT PreferredDropEffectFormat() {
    static std::once_flag once;
    static UINT format = 0;
    std::call_once(once, [] { format = RegisterClipboardFormatW(L"Preferred DropEffect"); });
    return format;
}

// Opens the clipboard for the main window, or says it cannot.
bool OpenClipboardOrSay() {
    // On failure the clipboard is not open, so callers return without calling CloseClipboard.
    if (OpenClipboard(App().hwnd)) return true;
    ShowFailureToast(Tr(L"复制失败：剪贴板被别的程序占着"));
    return false;
}

// Null unless a test installed a recorder; RevealPathInExplorer then calls the recorder instead of
// the shell.
RevealSeam g_revealSeam = nullptr;

}  // namespace

std::wstring CurrentPath() {
    const AppState& app = App();
    // An index outside the list, including -1 for no photo, yields the empty path that every
    // command treats as nothing to do.
    if (app.list.current < 0 || app.list.current >= static_cast<int>(app.list.photos.size())) return {};
    return app.list.photos[app.list.current].path;
}

std::vector<uint8_t> BuildDropFilesBlock(const std::vector<std::wstring>& paths) {
    // Counted in UTF-16 units: each path's characters plus its terminator, then the list's final
    // zero. One path of 10 units gives 1 + 11 = 12 units, so 20 + 24 = 44 bytes.
    size_t units = 1;  // the zero unit that ends the list
    for (const std::wstring& path : paths) units += path.size() + 1;
    // The block is zero-filled, so pt, fNC, every terminator and the final zero need no writes.
    std::vector<uint8_t> bytes(kDropFilesHeaderBytes + 2 * units, 0);
    PutU32(bytes, 0, kDropFilesHeaderBytes);  // pFiles; pt (0, 0) and fNC 0 stay zero
    PutU32(bytes, 16, 1);                     // fWide
    size_t at = kDropFilesHeaderBytes;
    for (const std::wstring& path : paths) {
        for (wchar_t c : path) {
            // Each wchar_t is one UTF-16 unit on Windows and is stored low byte first; a surrogate
            // pair passes through as two units.
            const uint16_t unit = static_cast<uint16_t>(c);
            bytes[at] = static_cast<uint8_t>(unit & 0xFF);
            bytes[at + 1] = static_cast<uint8_t>(unit >> 8);
            at += 2;
        }
        at += 2;  // the path's zero unit, already zero
    }
    return bytes;
}

std::vector<uint8_t> BuildDropFilesBlock(const std::wstring& path) {
    return BuildDropFilesBlock(std::vector<std::wstring>{path});
}

bool IsWallpaperFormat(const std::wstring& path) {
    // Any JPEG extension counts through IsJpegExt; otherwise only the last extension is compared
    // lower-cased, so "a.PNG" passes and "a.png.txt" does not.
    if (IsJpegExt(path)) return true;
    const wchar_t* ext = PathFindExtensionW(path.c_str());
    const std::wstring lower = ToLowerPath(ext ? ext : L"");
    return lower == L".png" || lower == L".bmp";
}

bool SetClipboardBytes(uint32_t format, const void* data, uint64_t byteCount) {
    // The count is 64-bit, so a 32-bit build refuses a size it cannot allocate instead of
    // truncating it.
    if (byteCount > SIZE_MAX) return false;
    // The clipboard requires GMEM_MOVEABLE memory; the handle is locked below only for the copy.
    UniqueHGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(byteCount)));
    if (!block) return false;
    {
        ScopedGlobalLock target(block.get());
        if (!target) return false;
        // The data pointer is not read when byteCount is 0.
        if (byteCount) std::memcpy(target.get(), data, static_cast<size_t>(byteCount));
    }
    // On failure UniqueHGlobal frees the block as it leaves scope.
    if (!SetClipboardData(format, block.get())) return false;
    block.release();  // the clipboard owns the block now
    return true;
}

FileClipboardResult PlaceFilesOnClipboard(const std::vector<std::wstring>& paths) {
    // Busy is returned before anything is emptied, so the clipboard's current content stays.
    if (!OpenClipboard(App().hwnd)) return FileClipboardResult::Busy;
    // From here the clipboard is empty, whichever way the placing below goes.
    EmptyClipboard();
    const std::vector<uint8_t> block = BuildDropFilesBlock(paths);
    const bool ok = SetClipboardBytes(CF_HDROP, block.data(), block.size());
    if (ok) {
        // Explorer then copies the files on paste instead of moving them. A failure
        // here leaves the file list usable, so it does not change the result.
        const UINT format = PreferredDropEffectFormat();
        if (format) SetClipboardBytes(format, &kDropEffectCopy, sizeof kDropEffectCopy);
    }
    CloseClipboard();
    // CloseClipboard runs for both outcomes before the result is returned.
    return ok ? FileClipboardResult::Placed : FileClipboardResult::Failed;
}

void CopyImageToClipboard() {
    const std::wstring path = CurrentPath();
    if (path.empty()) return;
    // Each of the three results has its own toast; Busy shows the same message as
    // OpenClipboardOrSay.
    switch (PlaceFilesOnClipboard({path})) {
    case FileClipboardResult::Placed: ShowToast(Tr(L"已复制图片")); break;
    case FileClipboardResult::Busy: ShowFailureToast(Tr(L"复制失败：剪贴板被别的程序占着")); break;
    case FileClipboardResult::Failed: ShowFailureToast(Tr(L"复制失败")); break;
    }
}

void CopyPathToClipboard() {
    const std::wstring path = CurrentPath();
    if (path.empty()) return;
    if (!OpenClipboardOrSay()) return;
    EmptyClipboard();
    // CF_UNICODETEXT needs the terminating zero, so the size is two bytes per unit for size() + 1
    // units; c_str() guarantees that terminator is there to copy.
    const bool ok = SetClipboardBytes(CF_UNICODETEXT, path.c_str(), 2 * (static_cast<uint64_t>(path.size()) + 1));
    CloseClipboard();
    ok ? ShowToast(Tr(L"已复制文件路径")) : ShowFailureToast(Tr(L"复制失败"));
}

void SetRevealSeamForTesting(RevealSeam seam) { g_revealSeam = seam; }

void RevealPathInExplorer(const std::wstring& path) {
    if (path.empty()) return;
    UniquePidl list;
    // The path is parsed first, so a path the shell cannot parse changes nothing, not even full
    // screen.
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, list.put(), 0, nullptr)) || !list) return;
    // Full screen is left before the hand-over, also when a test recorder takes the call.
    if (App().fullscreen) ToggleFullscreen(false);
    if (g_revealSeam) {
        g_revealSeam(path);
        return;
    }
    // With no child items the shell opens the folder holding the item the full ID list names and
    // selects that item.
    SHOpenFolderAndSelectItems(list.get(), 0, nullptr, 0);
}

void RevealInExplorer() { RevealPathInExplorer(CurrentPath()); }

void OpenWithDialog() {
    const std::wstring path = CurrentPath();
    if (path.empty()) return;
    OPENASINFO info{};
    info.pcszFile = path.c_str();
    info.pcszClass = nullptr;
    // OAIF_EXEC opens the file with the chosen program at once; OAIF_ALLOW_REGISTRATION offers to
    // keep the choice.
    info.oaifInFlags = static_cast<OPEN_AS_INFO_FLAGS>(OAIF_ALLOW_REGISTRATION | OAIF_EXEC);
    SHOpenWithDialog(App().hwnd, &info);
}

void ShowFileProperties() {
    const std::wstring path = CurrentPath();
    if (path.empty()) return;
    // Exported by name only on later systems; the ordinal is there on all.
    using ObjectPropertiesFn = BOOL(WINAPI*)(HWND, DWORD, PCWSTR, PCWSTR);
    // GetModuleHandleW takes no reference, so nothing is freed afterwards; a null handle leaves
    // the command silent.
    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    if (!shell) return;
    auto fn = reinterpret_cast<ObjectPropertiesFn>(
        reinterpret_cast<void*>(GetProcAddress(shell, MAKEINTRESOURCEA(178))));
    // SHOP_FILEPATH says the third argument is a file path; the null page name shows the default
    // page.
    if (fn) fn(App().hwnd, SHOP_FILEPATH, path.c_str(), nullptr);
}

void PrintCurrent() {
    const std::wstring path = CurrentPath();
    if (path.empty()) return;
    // Unsupported types are refused before the shell is asked, with the same message as a failed
    // print.
    if (!IsSupportedImage(path)) {
        ShowFailureToast(Tr(L"这种文件没法直接打印"));
        return;
    }
    const INT_PTR result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(App().hwnd, L"print", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW signals success with a value above 32; 32 or below is an error, for example
    // when no print verb is registered for the type.
    if (result <= 32) ShowFailureToast(Tr(L"这种文件没法直接打印"));
}

void SetAsWallpaper() {
    const std::wstring path = CurrentPath();
    if (path.empty()) return;
    if (!IsWallpaperFormat(path)) {
        ShowFailureToast(Tr(L"这种格式不能直接当桌面背景（支持 JPG、PNG、BMP）"));
        return;
    }
    Microsoft::WRL::ComPtr<IDesktopWallpaperCalls> wallpaper;
    // A failed creation and a null pointer both end in the failure toast.
    if (FAILED(CoCreateInstance(kClsidDesktopWallpaper, nullptr, CLSCTX_ALL, kIidDesktopWallpaper,
                                reinterpret_cast<void**>(wallpaper.GetAddressOf()))) ||
        !wallpaper) {
        ShowFailureToast(Tr(L"设置桌面背景失败"));
        return;
    }
    // A null monitor id sets the picture on every monitor.
    const HRESULT hr = wallpaper->SetWallpaper(nullptr, path.c_str());
    SUCCEEDED(hr) ? ShowToast(Tr(L"已设为桌面背景")) : ShowFailureToast(Tr(L"设置桌面背景失败"));
}

void RotateDisplay(int quarterTurns) {
    const std::wstring path = CurrentPath();
    if (path.empty()) return;
    // The new rotation is the stored one plus the requested turns; for example 1 + 1 = 2 is a half
    // turn.
    SetDisplayRotation(path, DisplayRotationOf(path) + quarterTurns);
    AppState& app = App();
    // The cached strip bitmap shows the old turn; erasing it at the current index makes the
    // filmstrip build it again.
    app.stripBitmaps.erase(app.list.current);
    // The pool drops only this photo's images, which carry the old rotation.
    app.list.Redecode({path}, app.decodePool);
    // Clears the full-image flag, since the image on screen still has the old rotation.
    app.shown.shownIsFull = false;
    // Any zoom animation stops and the view refits, because a quarter turn swaps width and height.
    StopZoomAnimation();
    app.view.fit = true;
    ShowToast(quarterTurns <= 0 ? Tr(L"向左旋转（只改显示，不改文件）") : Tr(L"向右旋转（只改显示，不改文件）"));
    InvalidateMain();
}

void EnableDarkMenus() {
    // The library is loaded from System32 only, so a copy in the program's folder is not picked
    // up.
    UniqueModule theme(LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!theme) return;
    // Undocumented exports, looked up by ordinal: the preferred popup-menu
    // appearance (2 forces dark) and the step that applies it. Either may be
    // missing on older systems; then the menus simply stay light.
    using SetAppModeFn = int(WINAPI*)(int);
    using FlushMenuThemesFn = void(WINAPI*)();
    auto setMode =
        reinterpret_cast<SetAppModeFn>(reinterpret_cast<void*>(GetProcAddress(theme.get(), MAKEINTRESOURCEA(135))));
    auto flush =
        reinterpret_cast<FlushMenuThemesFn>(reinterpret_cast<void*>(GetProcAddress(theme.get(), MAKEINTRESOURCEA(136))));
    if (!setMode && !flush) {
        // Neither export exists (older systems, Wine): nothing of the library is
        // in use, and a theme library left loaded for nothing still hooks the
        // process's window drawing, so it goes again.
        return;
    }
    if (setMode) setMode(2);
    if (flush) flush();
    // The setting lives in the library: it stays loaded for the life of the process.
    theme.release();
}
