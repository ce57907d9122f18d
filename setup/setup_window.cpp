#include "setup/setup_window.h"

#include <commctrl.h>
#include <dwmapi.h>
#include <objbase.h>

#include <algorithm>

#include "app/i18n/message_format.h"
#include "app/i18n/translate.h"
#include "app/i18n/ui_font.h"
#include "app/i18n/ui_language.h"
#include "base/file_exists.h"
#include "setup/interactive_install.h"
#include "setup/quiet_install.h"
#include "system/install_locations.h"

namespace {

constexpr wchar_t kWindowClass[] = L"VeliskSetup";
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

constexpr COLORREF kBackground = RGB(41, 41, 43);
constexpr COLORREF kMainText = RGB(245, 245, 247);
constexpr COLORREF kSubtitle = RGB(171, 171, 173);
constexpr COLORREF kFailure = RGB(255, 107, 97);
constexpr COLORREF kSeparator = RGB(60, 60, 62);
constexpr COLORREF kFolderLine = RGB(138, 138, 141);
constexpr COLORREF kStatus = RGB(64, 156, 255);
constexpr COLORREF kPrimary = RGB(10, 132, 255);
constexpr COLORREF kPrimaryPressed = RGB(26, 148, 255);
constexpr COLORREF kPrimaryDisabled = RGB(42, 92, 154);
constexpr COLORREF kSecondary = RGB(62, 62, 65);
constexpr COLORREF kSecondaryPressed = RGB(77, 77, 80);
constexpr COLORREF kDisabledCaption = RGB(154, 154, 157);
constexpr COLORREF kChecked = RGB(10, 132, 255);
constexpr COLORREF kCheckedDisabled = RGB(42, 92, 154);
constexpr COLORREF kUncheckedOutline = RGB(122, 122, 125);

// Window-wide values of the one UI thread.
HWND g_window = nullptr;
HWND g_boxes[3] = {};
HWND g_primary = nullptr;
HWND g_secondary = nullptr;
HFONT g_titleFont = nullptr, g_bodyFont = nullptr, g_boxFont = nullptr, g_buttonFont = nullptr,
      g_smallFont = nullptr;
HICON g_icon = nullptr;
HBRUSH g_background = nullptr;
float g_scale = 1.0f;
InstallerState g_state = InstallerState::Ready;
bool g_alreadyInstalled = false;
std::wstring g_status;

int Px(float dip) { return PxFromDip(dip, g_scale); }

HWND BoxWindow(int id) {
    if (id < kDesktopBoxId || id > kOpenBoxId) return nullptr;
    return g_boxes[id - kDesktopBoxId];
}

// --- Fonts ---

int CALLBACK FontExistsProc(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;  // one is enough
}

bool FontFamilyExists(const wchar_t* family) {
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(query.lfFaceName, family, LF_FACESIZE);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &query, FontExistsProc, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

const wchar_t* SetupFontFace() {
    if (!UiEnglish()) return UiFontFace();
    static const bool variable = FontFamilyExists(L"Segoe UI Variable Text");
    return variable ? L"Segoe UI Variable Text" : L"Segoe UI";
}

HFONT PickUiFont(float sizeDip, int weight) {
    LOGFONTW font{};
    font.lfHeight = -Px(sizeDip);
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(font.lfFaceName, SetupFontFace(), LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

void DeleteFont(HFONT& font) {
    if (font) DeleteObject(font);
    font = nullptr;
}

void CreateInstallerFonts() {
    for (HFONT* font : {&g_titleFont, &g_bodyFont, &g_boxFont, &g_buttonFont, &g_smallFont}) DeleteFont(*font);
    g_titleFont = PickUiFont(24, 700);
    g_bodyFont = PickUiFont(14, 400);
    g_boxFont = PickUiFont(14, 400);
    g_buttonFont = PickUiFont(13, 600);
    g_smallFont = PickUiFont(12, 400);
    if (g_icon) DestroyIcon(g_icon);
    g_icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, Px(72), Px(72), 0));
}

int TextWidth(HFONT font, const std::wstring& text) {
    HDC dc = GetDC(g_window);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(g_window, dc);
    return size.cx;
}

int CheckboxClientWidth() {
    int width = Px(560);
    if (!UiEnglish()) return width;
    for (const wchar_t* key : {L"在桌面创建快捷方式", L"设为默认看图软件（会弹出系统窗口，请选「Quillmere」）", L"安装完成后打开",
                               kStatusDefaultHint}) {
        width = std::max(width, Px(40) + Px(20) + Px(12) + TextWidth(g_boxFont, Tr(key)) + Px(8) + Px(40));
    }
    return width;
}

void LayoutInstaller() {
    RECT client{};
    GetClientRect(g_window, &client);
    const int w = client.right, h = client.bottom;
    for (int i = 0; i < 3; ++i) {
        MoveWindow(g_boxes[i], Px(40), Px(176) + i * Px(30), w - Px(80), Px(26), TRUE);
        SendMessageW(g_boxes[i], WM_SETFONT, reinterpret_cast<WPARAM>(g_boxFont), TRUE);
    }
    int primaryWidth = Px(124), secondaryWidth = Px(96);
    if (UiEnglish()) {
        for (const wchar_t* key : {L"开始使用", L"重试", L"更新", L"安装", kStatusInstalling}) {
            primaryWidth = std::max(primaryWidth, Px(36) + TextWidth(g_buttonFont, Tr(key)));
        }
        for (const wchar_t* key : {L"取消", L"关闭"}) {
            secondaryWidth = std::max(secondaryWidth, Px(36) + TextWidth(g_buttonFont, Tr(key)));
        }
    }
    const int top = h - Px(28) - Px(38);
    MoveWindow(g_primary, w - Px(32) - primaryWidth, top, primaryWidth, Px(38), TRUE);
    MoveWindow(g_secondary, w - Px(32) - Px(12) - secondaryWidth - primaryWidth, top, secondaryWidth, Px(38), TRUE);
}

void DrawTextIn(HDC dc, HFONT font, COLORREF color, const std::wstring& text, RECT rect, UINT format) {
    SelectObject(dc, font);
    SetTextColor(dc, color);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_NOPREFIX);
}

void FillColor(HDC dc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void PaintInstaller(HDC dc) {
    RECT client{};
    GetClientRect(g_window, &client);
    const int w = client.right;
    FillColor(dc, client, kBackground);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    if (g_icon) DrawIconEx(dc, Px(36), Px(36), g_icon, Px(72), Px(72), 0, nullptr, DI_NORMAL);

    std::wstring title, subtitle;
    COLORREF subtitleColor = kSubtitle;
    switch (g_state) {
    case InstallerState::Done:
        title = Tr(L"安装完成");
        subtitle = Tr(L"开始菜单里也能找到它。双击照片默认用它打开，要在设置里选一次。");
        break;
    case InstallerState::Failed:
        title = Tr(L"安装没成功");
        subtitle = g_status;
        subtitleColor = kFailure;
        break;
    default:
        title = Tr(ReadyTitleKey(g_alreadyInstalled));
        subtitle = TrF(L"秒开、全屏大图不卡的看图软件 · 版本 {0}", kProgramVersion);
        break;
    }
    DrawTextIn(dc, g_titleFont, kMainText, title, RECT{Px(128), Px(40), w - Px(32), Px(80)},
               DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    DrawTextIn(dc, g_bodyFont, subtitleColor, subtitle, RECT{Px(128), Px(82), w - Px(32), Px(130)},
               DT_WORDBREAK | DT_END_ELLIPSIS);
    if (g_state == InstallerState::Ready || g_state == InstallerState::Installing) {
        FillColor(dc, RECT{Px(40), Px(140), w - Px(40), Px(141)}, kSeparator);
        DrawTextIn(dc, g_smallFont, kFolderLine, TrF(L"安装到：{0}", SetupInstallFolder()),
                   RECT{Px(40), Px(148), w - Px(40), Px(172)}, DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS);
        if (g_state == InstallerState::Installing && !g_status.empty()) {
            DrawTextIn(dc, g_bodyFont, kStatus, g_status, RECT{Px(40), Px(272), w - Px(40), Px(300)},
                       DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        }
    }
    SelectObject(dc, oldFont);
}

void RoundBox(HDC dc, const RECT& rect, COLORREF fill, COLORREF outline, int penWidth, int corner, bool hollow) {
    HPEN pen = CreatePen(PS_SOLID, penWidth, outline);
    HBRUSH brush = hollow ? nullptr : CreateSolidBrush(fill);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, hollow ? GetStockObject(HOLLOW_BRUSH) : brush);
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (brush) DeleteObject(brush);
}

std::wstring ControlText(HWND control, int maxChars) {
    std::wstring text(static_cast<size_t>(maxChars) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), maxChars + 1)));
    return text;
}

void DrawButton(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const RECT& rect = item.rcItem;
    FillColor(dc, rect, kBackground);
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    COLORREF fill = item.CtlID == kPrimaryButtonId
                        ? (disabled ? kPrimaryDisabled : pressed ? kPrimaryPressed : kPrimary)
                        : (pressed ? kSecondaryPressed : kSecondary);
    RoundBox(dc, rect, fill, fill, 1, Px(16), false);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, g_buttonFont);
    DrawTextIn(dc, g_buttonFont, disabled ? kDisabledCaption : kMainText, ControlText(item.hwndItem, 63), rect,
               DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SelectObject(dc, oldFont);
}

void DrawCheckbox(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const RECT& rect = item.rcItem;
    FillColor(dc, rect, kBackground);
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const bool checked = GetWindowLongPtrW(item.hwndItem, GWLP_USERDATA) != 0;
    const int s = Px(20), left = rect.left, c = (rect.top + rect.bottom) / 2;
    const RECT box{left, c - s / 2, left + s, c + s / 2};
    if (checked) {
        const COLORREF color = disabled ? kCheckedDisabled : kChecked;
        RoundBox(dc, box, color, color, 1, Px(10), false);
        HPEN pen = CreatePen(PS_SOLID, Px(2), RGB(255, 255, 255));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        POINT mark[3] = {{left + Px(5), c}, {left + Px(9), c + Px(4)}, {left + Px(15), c - Px(4)}};
        Polyline(dc, mark, 3);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    } else {
        RoundBox(dc, box, 0, kUncheckedOutline, Px(1), Px(10), true);
    }
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, g_boxFont);
    DrawTextIn(dc, g_boxFont, disabled ? kFolderLine : kMainText, ControlText(item.hwndItem, 127),
               RECT{left + s + Px(12), rect.top, rect.right, rect.bottom},
               DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
    if (GetFocus() == item.hwndItem) {
        const RECT ring{box.left - Px(4), box.top - Px(4), box.right + Px(4), box.bottom + Px(4)};
        RoundBox(dc, ring, 0, kStatus, 1, Px(12), true);
    }
}

LRESULT CALLBACK InstallerWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_DESTROY:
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
        if (g_state == InstallerState::Installing) return 0;  // the install must finish
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (item.CtlID >= kDesktopBoxId && item.CtlID <= kOpenBoxId) DrawCheckbox(item);
        else DrawButton(item);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        if (HWND box = BoxWindow(id)) {
            if (code == BN_CLICKED || code == BN_DOUBLECLICKED) {
                SetWindowLongPtrW(box, GWLP_USERDATA, GetWindowLongPtrW(box, GWLP_USERDATA) ? 0 : 1);
                InvalidateRect(box, nullptr, FALSE);
            }
            return 0;
        }
        if (id == kPrimaryButtonId) {
            if (g_state == InstallerState::Done) {
                LaunchInstalledViewer();
                DestroyWindow(hwnd);
            } else if (g_state != InstallerState::Installing) {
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
        return reinterpret_cast<LRESULT>(g_background);
    case WM_DPICHANGED: {
        g_scale = HIWORD(wp) / 96.0f;
        CreateInstallerFonts();
        const RECT* suggested = reinterpret_cast<const RECT*>(lp);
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
    return CreateWindowExW(0, L"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 10, 10,
                           g_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

}  // namespace

HWND InstallerWindow() { return g_window; }
bool InstallerAlreadyInstalled() { return g_alreadyInstalled; }

bool BoxChecked(int id) {
    HWND box = BoxWindow(id);
    return box && GetWindowLongPtrW(box, GWLP_USERDATA) != 0;
}

void SetInstallerStatus(const std::wstring& text) { g_status = text; }

void RepaintInstallerNow() {
    InvalidateRect(g_window, nullptr, TRUE);
    UpdateWindow(g_window);
}

void SetInstallerState(InstallerState state) {
    g_state = state;
    const StateView view = ViewOfState(state, g_alreadyInstalled);
    for (HWND box : g_boxes) {
        ShowWindow(box, view.boxesShown ? SW_SHOW : SW_HIDE);
        EnableWindow(box, view.boxesEnabled);
    }
    SetWindowTextW(g_primary, Tr(view.primaryCaption));
    EnableWindow(g_primary, view.primaryEnabled);
    SetWindowTextW(g_secondary, Tr(view.secondaryCaption));
    EnableWindow(g_secondary, view.secondaryEnabled);
    InvalidateRect(g_window, nullptr, TRUE);
}

int RunInstallerWindow(HINSTANCE instance) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    g_background = CreateSolidBrush(kBackground);
    g_alreadyInstalled = PathExists(SetupInstalledExePath());

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = InstallerWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);

    const UINT systemDpi = GetDpiForSystem();
    g_scale = systemDpi / 96.0f;
    RECT frame{0, 0, Px(560), Px(380)};
    AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, 0, systemDpi);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    MONITORINFO monitor{sizeof(monitor)};
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    g_window = CreateWindowExW(0, kWindowClass, TrF(L"{0} 安装", kProductName).c_str(), kWindowStyle, left, top, width,
                               height, nullptr, nullptr, instance, nullptr);
    if (!g_window) {
        if (SUCCEEDED(com)) CoUninitialize();
        return 0;
    }

    CreateInstallerFonts();
    const int needed = CheckboxClientWidth();
    if (needed > Px(560)) {
        RECT wider{0, 0, needed, Px(380)};
        AdjustWindowRectExForDpi(&wider, kWindowStyle, FALSE, 0, systemDpi);
        const int widerWidth = wider.right - wider.left;
        SetWindowPos(g_window, nullptr, work.left + (work.right - work.left - widerWidth) / 2, top, widerWidth, height,
                     SWP_NOACTIVATE | SWP_NOZORDER);
    }
    const BOOL dark = TRUE;
    DwmSetWindowAttribute(g_window, 20 /* DWMWA_USE_IMMERSIVE_DARK_MODE */, &dark, sizeof(dark));

    g_boxes[0] = MakeControl(instance, kDesktopBoxId, Tr(L"在桌面创建快捷方式"));
    g_boxes[1] = MakeControl(instance, kDefaultBoxId, Tr(L"设为默认看图软件（会弹出系统窗口，请选「Quillmere」）"));
    g_boxes[2] = MakeControl(instance, kOpenBoxId, Tr(L"安装完成后打开"));
    g_primary = MakeControl(instance, kPrimaryButtonId, Tr(L"安装"));
    g_secondary = MakeControl(instance, kSecondaryButtonId, Tr(L"取消"));
    const bool desktopShortcut = PathExists(SetupDesktopShortcutPath()) || PathExists(LegacyDesktopShortcutPath());
    SetWindowLongPtrW(g_boxes[0], GWLP_USERDATA, (!g_alreadyInstalled || desktopShortcut) ? 1 : 0);
    SetWindowLongPtrW(g_boxes[1], GWLP_USERDATA, g_alreadyInstalled ? 0 : 1);
    SetWindowLongPtrW(g_boxes[2], GWLP_USERDATA, 1);

    LayoutInstaller();
    SetInstallerState(InstallerState::Ready);
    ShowWindow(g_window, SW_SHOWNORMAL);
    SetFocus(g_primary);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(g_window, &msg)) continue;  // Tab moves among the five controls
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    for (HFONT* font : {&g_titleFont, &g_bodyFont, &g_boxFont, &g_buttonFont, &g_smallFont}) DeleteFont(*font);
    if (g_icon) DestroyIcon(g_icon);
    DeleteObject(g_background);
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}
