/*
 * Builds and runs the installer window. One global, g_ui, holds its handles, fonts, DPI scale,
 * state and status text, and is shared by the paint code, the window procedure and the functions
 * interactive_install calls. RunInstallerWindow creates the window at system DPI, makes five
 * owner-drawn buttons, sets the checkbox defaults and runs the message loop. All controls are
 * drawn here, and a checkbox's state is a 0 or 1 in its GWLP_USERDATA. SetInstallerState applies
 * ViewOfState, and the primary button starts RunInteractiveInstall inside the window procedure.
 */
#include "setup/setup_window.h"

#include <commctrl.h>
#include <dwmapi.h>
#include <objbase.h>

#include <algorithm>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "i18n/ui_font.h"
#include "i18n/ui_language.h"
#include "base/file_exists.h"
#include "base/scoped_win.h"
#include "setup/interactive_install.h"
#include "setup/quiet_install.h"
#include "system/install_locations.h"

namespace {

constexpr wchar_t kWindowClass[] = L"VeliskSetup";
// No sizing border or maximize box, so the layout is computed for one client size per DPI.
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

constexpr COLORREF kBackground = RGB(41, 41, 43);
constexpr COLORREF kMainText = RGB(245, 245, 247);
constexpr COLORREF kSubtitle = RGB(171, 171, 173);
constexpr COLORREF kFailure = RGB(255, 107, 97);
constexpr COLORREF kSeparator = RGB(60, 60, 62);
constexpr COLORREF kFolderLine = RGB(138, 138, 141);
constexpr COLORREF kStatus = RGB(64, 156, 255);
constexpr COLORREF kPrimary = RGB(10, 132, 255);
// Pressed variants are lighter than their resting colours; the disabled ones are darker shades of
// the same hue.
constexpr COLORREF kPrimaryPressed = RGB(26, 148, 255);
constexpr COLORREF kPrimaryDisabled = RGB(42, 92, 154);
constexpr COLORREF kSecondary = RGB(62, 62, 65);
constexpr COLORREF kSecondaryPressed = RGB(77, 77, 80);
constexpr COLORREF kDisabledCaption = RGB(154, 154, 157);
constexpr COLORREF kChecked = RGB(10, 132, 255);
constexpr COLORREF kCheckedDisabled = RGB(42, 92, 154);
constexpr COLORREF kUncheckedOutline = RGB(122, 122, 125);

// Window-wide values of the one UI thread.
struct InstallerWindowValues {
    HWND window = nullptr;
    // Indexed by id minus kDesktopBoxId: desktop, default viewer and open after install, in
    // creation order.
    HWND boxes[3] = {};
    HWND primary = nullptr;
    HWND secondary = nullptr;
    UniqueFont titleFont, bodyFont, boxFont, buttonFont, smallFont;
    UniqueIcon icon;
    UniqueBrush background;
    // Pixels per DIP, the DPI divided by 96. Px reads it, so fonts and layout must be rebuilt
    // after it changes.
    float scale = 1.0f;
    InstallerState state = InstallerState::Ready;
    bool alreadyInstalled = false;
    // Shown under the boxes while installing, and as the red subtitle after a failure.
    std::wstring status;
};
InstallerWindowValues g_ui;

int Px(float dip) { return PxFromDip(dip, g_ui.scale); }

HWND BoxWindow(int id) {
    // Ids outside the three box ids give null, which BoxChecked and WM_COMMAND treat as "not a
    // box". The arithmetic needs the three ids to be consecutive in box order.
    if (id < kDesktopBoxId || id > kOpenBoxId) return nullptr;
    return g_ui.boxes[id - kDesktopBoxId];
}

// --- Fonts ---

int CALLBACK FontExistsProc(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Returning 0 stops the enumeration at the first match.
    return 0;  // one is enough
}

bool FontFamilyExists(const wchar_t* family) {
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    // Face names longer than the LOGFONTW field are cut to fit.
    lstrcpynW(query.lfFaceName, family, LF_FACESIZE);
    bool found = false;
    ScopedGetDc screen(nullptr);
    EnumFontFamiliesExW(screen.get(), &query, FontExistsProc, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

const wchar_t* SetupFontFace() {
    if (!UiEnglish()) return UiFontFace();
    // Enumerated once and cached for the process. Other UI languages use UiFontFace.
    static const bool variable = FontFamilyExists(L"Segoe UI Variable Text");
    return variable ? L"Segoe UI Variable Text" : L"Segoe UI";
}

UniqueFont PickUiFont(float sizeDip, int weight) {
    LOGFONTW font{};
    // A negative height asks GDI for that character height in pixels, internal leading excluded.
    font.lfHeight = -Px(sizeDip);
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(font.lfFaceName, SetupFontFace(), LF_FACESIZE);
    return UniqueFont(CreateFontIndirectW(&font));
}

void CreateInstallerFonts() {
    g_ui.titleFont = PickUiFont(24, 700);
    g_ui.bodyFont = PickUiFont(14, 400);
    g_ui.boxFont = PickUiFont(14, 400);
    g_ui.buttonFont = PickUiFont(13, 600);
    g_ui.smallFont = PickUiFont(12, 400);
    // Called again on a DPI change; assigning replaces and frees the previous fonts and icon. The
    // icon is loaded at the 72-DIP size PaintInstaller draws it at.
    g_ui.icon.reset(
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, Px(72), Px(72), 0)));
}

int TextWidth(HFONT font, const std::wstring& text) {
    // Takes its DC from g_ui.window, so it only works once the window exists.
    ScopedGetDc dc(g_ui.window);
    ScopedSelectObject selected(dc.get(), font);
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

int CheckboxClientWidth() {
    int width = Px(560);
    if (!UiEnglish()) return width;
    for (const wchar_t* key : {L"在桌面创建快捷方式", L"设为默认看图软件（会弹出系统窗口，请选「Quillmere」）", L"安装完成后打开",
                               kStatusDefaultHint}) {
        // The margins add up as 40 + 20 for the box + 12 gap + text + 8 + 40 DIP, so at scale 1 a
        // 500-pixel caption needs 620, wider than 560. The status hint is measured too because it
        // is drawn across the same width.
        width = std::max(width, Px(40) + Px(20) + Px(12) + TextWidth(g_ui.boxFont.get(), Tr(key)) + Px(8) + Px(40));
    }
    return width;
}

void LayoutInstaller() {
    RECT client{};
    GetClientRect(g_ui.window, &client);
    const int w = client.right, h = client.bottom;
    for (int i = 0; i < 3; ++i) {
        // Boxes stack every 30 DIP from 176 DIP and span the client width minus the 40-DIP
        // margins. WM_SETFONT is sent on each layout so a DPI change reaches them.
        MoveWindow(g_ui.boxes[i], Px(40), Px(176) + i * Px(30), w - Px(80), Px(26), TRUE);
        SendMessageW(g_ui.boxes[i], WM_SETFONT, reinterpret_cast<WPARAM>(g_ui.boxFont.get()), TRUE);
    }
    int primaryWidth = Px(124), secondaryWidth = Px(96);
    if (UiEnglish()) {
        // Each button is sized for the widest caption any state gives it, plus 36 DIP of padding,
        // so it keeps its width when the state changes.
        for (const wchar_t* key : {L"开始使用", L"重试", L"更新", L"安装", kStatusInstalling}) {
            primaryWidth = std::max(primaryWidth, Px(36) + TextWidth(g_ui.buttonFont.get(), Tr(key)));
        }
        for (const wchar_t* key : {L"取消", L"关闭"}) {
            secondaryWidth = std::max(secondaryWidth, Px(36) + TextWidth(g_ui.buttonFont.get(), Tr(key)));
        }
    }
    // Buttons are 38 DIP high and sit 28 DIP above the bottom edge. The secondary one ends 12 DIP
    // left of the primary.
    const int top = h - Px(28) - Px(38);
    MoveWindow(g_ui.primary, w - Px(32) - primaryWidth, top, primaryWidth, Px(38), TRUE);
    MoveWindow(g_ui.secondary, w - Px(32) - Px(12) - secondaryWidth - primaryWidth, top, secondaryWidth, Px(38), TRUE);
}

void DrawTextIn(HDC dc, HFONT font, COLORREF color, const std::wstring& text, RECT rect, UINT format) {
    // The font is left selected; callers restore the DC's font through ScopedSelectObject.
    SelectObject(dc, font);
    SetTextColor(dc, color);
    // DT_NOPREFIX keeps an '&' in captions and paths from turning into an underline.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_NOPREFIX);
}

void FillColor(HDC dc, const RECT& rect, COLORREF color) {
    UniqueBrush brush(CreateSolidBrush(color));
    FillRect(dc, &rect, brush.get());
}

void PaintInstaller(HDC dc) {
    RECT client{};
    GetClientRect(g_ui.window, &client);
    const int w = client.right;
    FillColor(dc, client, kBackground);
    SetBkMode(dc, TRANSPARENT);
    // Restores the DC's original font when painting ends, since DrawTextIn leaves its font
    // selected.
    ScopedSelectObject selected(dc, GetStockObject(DEFAULT_GUI_FONT));
    if (g_ui.icon) DrawIconEx(dc, Px(36), Px(36), g_ui.icon.get(), Px(72), Px(72), 0, nullptr, DI_NORMAL);

    std::wstring title, subtitle;
    COLORREF subtitleColor = kSubtitle;
    switch (g_ui.state) {
    case InstallerState::Done:
        title = Tr(L"安装完成");
        subtitle = Tr(L"开始菜单里也能找到它。双击照片默认用它打开，要在设置里选一次。");
        break;
    case InstallerState::Failed:
        title = Tr(L"安装没成功");
        subtitle = g_ui.status;
        subtitleColor = kFailure;
        break;
    // Ready and Installing both show the ready title and the version line.
    default:
        title = Tr(ReadyTitleKey(g_ui.alreadyInstalled));
        subtitle = TrF(L"秒开、全屏大图不卡的看图软件 · 版本 {0}", kProgramVersion);
        break;
    }
    DrawTextIn(dc, g_ui.titleFont.get(), kMainText, title, RECT{Px(128), Px(40), w - Px(32), Px(80)},
               DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    DrawTextIn(dc, g_ui.bodyFont.get(), subtitleColor, subtitle, RECT{Px(128), Px(82), w - Px(32), Px(130)},
               DT_WORDBREAK | DT_END_ELLIPSIS);
    if (g_ui.state == InstallerState::Ready || g_ui.state == InstallerState::Installing) {
        // The separator and the install folder, shortened in the middle by DT_PATH_ELLIPSIS, only
        // appear before and during the install.
        FillColor(dc, RECT{Px(40), Px(140), w - Px(40), Px(141)}, kSeparator);
        DrawTextIn(dc, g_ui.smallFont.get(), kFolderLine, TrF(L"安装到：{0}", SetupInstallFolder()),
                   RECT{Px(40), Px(148), w - Px(40), Px(172)}, DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS);
        if (g_ui.state == InstallerState::Installing && !g_ui.status.empty()) {
            // The status line sits at 272 DIP, below the third box, which ends at 262.
            DrawTextIn(dc, g_ui.bodyFont.get(), kStatus, g_ui.status, RECT{Px(40), Px(272), w - Px(40), Px(300)},
                       DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        }
    }
}

void RoundBox(HDC dc, const RECT& rect, COLORREF fill, COLORREF outline, int penWidth, int corner, bool hollow) {
    UniquePen pen(CreatePen(PS_SOLID, penWidth, outline));
    UniqueBrush brush(hollow ? nullptr : CreateSolidBrush(fill));
    // Declared after the owners: the old pen and brush are back before these go.
    ScopedSelectObject selectedPen(dc, pen.get());
    // A hollow box selects the stock hollow brush, so its fill colour is ignored.
    ScopedSelectObject selectedBrush(dc, hollow ? GetStockObject(HOLLOW_BRUSH) : brush.get());
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
}

std::wstring ControlText(HWND control, int maxChars) {
    std::wstring text(static_cast<size_t>(maxChars) + 1, L'\0');
    // GetWindowTextW returns the number of characters copied, so the string is cut to the real
    // caption. Captions longer than maxChars are truncated.
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), maxChars + 1)));
    return text;
}

void DrawButton(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const RECT& rect = item.rcItem;
    FillColor(dc, rect, kBackground);
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    // The primary button has its own disabled fill; the secondary one shows being disabled only
    // through its caption colour.
    COLORREF fill = item.CtlID == kPrimaryButtonId
                        ? (disabled ? kPrimaryDisabled : pressed ? kPrimaryPressed : kPrimary)
                        : (pressed ? kSecondaryPressed : kSecondary);
    RoundBox(dc, rect, fill, fill, 1, Px(16), false);
    SetBkMode(dc, TRANSPARENT);
    // Keeps the DC's own font across the call, since DrawTextIn does not restore it.
    ScopedSelectObject selected(dc, g_ui.buttonFont.get());
    DrawTextIn(dc, g_ui.buttonFont.get(), disabled ? kDisabledCaption : kMainText, ControlText(item.hwndItem, 63), rect,
               DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

void DrawCheckbox(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const RECT& rect = item.rcItem;
    FillColor(dc, rect, kBackground);
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    // Owner-drawn buttons keep no check state, so the state is read from the user data that
    // WM_COMMAND flips.
    const bool checked = GetWindowLongPtrW(item.hwndItem, GWLP_USERDATA) != 0;
    // The 20-DIP box is centred vertically on c. The tick runs from 5 DIP in, down 4, then up to
    // 15 DIP in and 4 above the centre.
    const int s = Px(20), left = rect.left, c = (rect.top + rect.bottom) / 2;
    const RECT box{left, c - s / 2, left + s, c + s / 2};
    if (checked) {
        const COLORREF color = disabled ? kCheckedDisabled : kChecked;
        RoundBox(dc, box, color, color, 1, Px(10), false);
        UniquePen pen(CreatePen(PS_SOLID, Px(2), RGB(255, 255, 255)));
        ScopedSelectObject selected(dc, pen.get());
        POINT mark[3] = {{left + Px(5), c}, {left + Px(9), c + Px(4)}, {left + Px(15), c - Px(4)}};
        Polyline(dc, mark, 3);
    } else {
        RoundBox(dc, box, 0, kUncheckedOutline, Px(1), Px(10), true);
    }
    SetBkMode(dc, TRANSPARENT);
    {
        ScopedSelectObject selected(dc, g_ui.boxFont.get());
        DrawTextIn(dc, g_ui.boxFont.get(), disabled ? kFolderLine : kMainText, ControlText(item.hwndItem, 127),
                   RECT{left + s + Px(12), rect.top, rect.right, rect.bottom},
                   DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    // While the box has keyboard focus, a ring is drawn 4 DIP outside it.
    if (GetFocus() == item.hwndItem) {
        const RECT ring{box.left - Px(4), box.top - Px(4), box.right + Px(4), box.bottom + Px(4)};
        RoundBox(dc, ring, 0, kStatus, 1, Px(12), true);
    }
}

LRESULT CALLBACK InstallerWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_DESTROY:
        // Ends the loop in RunInstallerWindow. While an install is pumping, DispatchQueued reposts
        // the quit for that loop.
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintInstaller(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        // In any other state, DefWindowProcW destroys the window.
        if (g_ui.state == InstallerState::Installing) return 0;  // the install must finish
        break;
    case WM_ERASEBKGND:
        // PaintInstaller fills the whole client area, so skipping the erase avoids a flash of the
        // class background.
        return 1;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        // Any other owner-drawn id is drawn as a push button.
        if (item.CtlID >= kDesktopBoxId && item.CtlID <= kOpenBoxId) DrawCheckbox(item);
        else DrawButton(item);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        if (HWND box = BoxWindow(id)) {
            // A quick second click on an owner-drawn button arrives as BN_DOUBLECLICKED; counting
            // it keeps every click a toggle.
            if (code == BN_CLICKED || code == BN_DOUBLECLICKED) {
                SetWindowLongPtrW(box, GWLP_USERDATA, GetWindowLongPtrW(box, GWLP_USERDATA) ? 0 : 1);
                InvalidateRect(box, nullptr, FALSE);
            }
            return 0;
        }
        if (id == kPrimaryButtonId) {
            if (g_ui.state == InstallerState::Done) {
                LaunchInstalledViewer();
                DestroyWindow(hwnd);
            } else if (g_ui.state != InstallerState::Installing) {
                // Ready or Failed starts, or retries, the install. It runs synchronously here, and
                // its waits dispatch messages back into this procedure.
                RunInteractiveInstall();
            }
            return 0;
        }
        if (id == kSecondaryButtonId) {
            DestroyWindow(hwnd);
            return 0;
        }
        break;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wp), kBackground);
        SetTextColor(reinterpret_cast<HDC>(wp), kMainText);
        // The brush is owned by g_ui and lives as long as the window.
        return reinterpret_cast<LRESULT>(g_ui.background.get());
    case WM_DPICHANGED: {
        // HIWORD is the new vertical DPI. Fonts are rebuilt before the layout because
        // LayoutInstaller sends the new box font and measures captions with the new button font.
        g_ui.scale = HIWORD(wp) / 96.0f;
        CreateInstallerFonts();
        const RECT* suggested = reinterpret_cast<const RECT*>(lp);
        // The system-suggested rectangle gives the window its size for the new DPI.
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOACTIVATE | SWP_NOZORDER);
        LayoutInstaller();
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND MakeControl(HINSTANCE instance, int id, const std::wstring& text) {
    // Created 10 by 10; LayoutInstaller sets the real positions. The id goes in the menu slot and
    // comes back in WM_COMMAND and DRAWITEMSTRUCT.
    return CreateWindowExW(0, L"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 10, 10,
                           g_ui.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

}  // namespace

HWND InstallerWindow() { return g_ui.window; }
bool InstallerAlreadyInstalled() { return g_ui.alreadyInstalled; }

bool BoxChecked(int id) {
    HWND box = BoxWindow(id);
    // An id that is not a box gives false.
    return box && GetWindowLongPtrW(box, GWLP_USERDATA) != 0;
}

void SetInstallerStatus(const std::wstring& text) { g_ui.status = text; }

void RepaintInstallerNow() {
    InvalidateRect(g_ui.window, nullptr, TRUE);
    // UpdateWindow paints at once, so the status is visible before the next install step blocks in
    // its own work.
    UpdateWindow(g_ui.window);
}

void SetInstallerState(InstallerState state) {
    g_ui.state = state;
    const StateView view = ViewOfState(state, g_ui.alreadyInstalled);
    for (HWND box : g_ui.boxes) {
        ShowWindow(box, view.boxesShown ? SW_SHOW : SW_HIDE);
        EnableWindow(box, view.boxesEnabled);
    }
    // Captions are keys passed through Tr. The whole window is invalidated because the title and
    // subtitle also depend on the state.
    SetWindowTextW(g_ui.primary, Tr(view.primaryCaption));
    EnableWindow(g_ui.primary, view.primaryEnabled);
    SetWindowTextW(g_ui.secondary, Tr(view.secondaryCaption));
    EnableWindow(g_ui.secondary, view.secondaryEnabled);
    InvalidateRect(g_ui.window, nullptr, TRUE);
}

int RunInstallerWindow(HINSTANCE instance) {
    // A single-threaded COM apartment is needed for the shell-link object SetupCreateShortcut
    // makes.
    const ScopedComInit com(COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    g_ui.background.reset(CreateSolidBrush(kBackground));
    // Decided once, before anything is written, from whether the installed program file exists. It
    // picks the captions, the title and the checkbox defaults.
    g_ui.alreadyInstalled = PathExists(SetupInstalledExePath());

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = InstallerWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);

    const UINT systemDpi = GetDpiForSystem();
    // Starts at the system DPI; a move to another monitor arrives as WM_DPICHANGED.
    g_ui.scale = systemDpi / 96.0f;
    RECT frame{0, 0, Px(560), Px(380)};
    AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, 0, systemDpi);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    MONITORINFO monitor{sizeof(monitor)};
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    // Centred in the primary monitor's work area.
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    g_ui.window = CreateWindowExW(0, kWindowClass, TrF(L"{0} 安装", kProductName).c_str(), kWindowStyle, left, top,
                                  width, height, nullptr, nullptr, instance, nullptr);
    if (!g_ui.window) return 0;

    // Fonts and the width check come after creation because TextWidth measures through the
    // window's DC.
    CreateInstallerFonts();
    const int needed = CheckboxClientWidth();
    if (needed > Px(560)) {
        RECT wider{0, 0, needed, Px(380)};
        AdjustWindowRectExForDpi(&wider, kWindowStyle, FALSE, 0, systemDpi);
        const int widerWidth = wider.right - wider.left;
        // Only the width changes, and the window is re-centred horizontally; its top and height
        // stay.
        SetWindowPos(g_ui.window, nullptr, work.left + (work.right - work.left - widerWidth) / 2, top, widerWidth,
                     height, SWP_NOACTIVATE | SWP_NOZORDER);
    }
    const BOOL dark = TRUE;
    DwmSetWindowAttribute(g_ui.window, 20 /* DWMWA_USE_IMMERSIVE_DARK_MODE */, &dark, sizeof(dark));

    g_ui.boxes[0] = MakeControl(instance, kDesktopBoxId, Tr(L"在桌面创建快捷方式"));
    g_ui.boxes[1] = MakeControl(instance, kDefaultBoxId, Tr(L"设为默认看图软件（会弹出系统窗口，请选「Quillmere」）"));
    g_ui.boxes[2] = MakeControl(instance, kOpenBoxId, Tr(L"安装完成后打开"));
    g_ui.primary = MakeControl(instance, kPrimaryButtonId, Tr(L"安装"));
    g_ui.secondary = MakeControl(instance, kSecondaryButtonId, Tr(L"取消"));
    const bool desktopShortcut = PathExists(SetupDesktopShortcutPath()) || PathExists(LegacyDesktopShortcutPath());
    // The desktop box starts checked on a first install, or on an update when either shortcut
    // already exists. The default-viewer box starts checked only on a first install, and the open
    // box always.
    SetWindowLongPtrW(g_ui.boxes[0], GWLP_USERDATA, (!g_ui.alreadyInstalled || desktopShortcut) ? 1 : 0);
    SetWindowLongPtrW(g_ui.boxes[1], GWLP_USERDATA, g_ui.alreadyInstalled ? 0 : 1);
    SetWindowLongPtrW(g_ui.boxes[2], GWLP_USERDATA, 1);

    LayoutInstaller();
    SetInstallerState(InstallerState::Ready);
    ShowWindow(g_ui.window, SW_SHOWNORMAL);
    SetFocus(g_ui.primary);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(g_ui.window, &msg)) continue;  // Tab moves among the five controls
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    g_ui = {};  // the window is gone: its fonts, icon and brush go with its values
    return 0;
}
