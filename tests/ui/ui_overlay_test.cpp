/*
 * Drives the UI kit's cards, menus and shortcuts overlay on one hidden top-level window whose
 * procedure offers each message to UiPreHandleMessage, counting in g_passedOn the input the kit
 * lets through. The kit reads g_nowMs as its clock, so fades end only when FinishFades moves it
 * on. Tests send messages, which run at once, call Pump for what the kit posts, and check
 * callbacks and open or closing state; TearDown closes everything between tests.
 */
#include "ui/ui_overlay.h"

#include <gtest/gtest.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <string>

#include "base/clock.h"
#include "base/messages.h"
#include "base/scoped_win.h"
#include "ui/about_card.h"
#include "ui/card_dialog.h"
#include "ui/card_menu.h"
#include "ui/draw.h"
#include "ui/shortcuts_overlay.h"
#include "ui/ui_hooks.h"
#include "support/scoped_ui_host.h"

using Microsoft::WRL::ComPtr;

namespace {

// Messages the kit let through to "the rest of the window".
int g_passedOn = 0;
// Times the kit asked the screens below to end their drags.
int g_dragsEnded = 0;

// The kit's fades read this clock while a test runs; it moves only when the test says.
double g_nowMs = 0;
// Installed by SetUp through SetClockForTesting, so the kit's time is whatever g_nowMs holds.
double TestNow() { return g_nowMs; }

// Edit-control colour requests go to CardEditColors before the kit; a message the kit consumes
// returns the result it set, and of the rest only left clicks, key presses, wheel turns and drops
// count as reaching the window.
LRESULT CALLBACK KitTestProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CTLCOLOREDIT) return CardEditColors(reinterpret_cast<HDC>(wParam));
    LRESULT result = 0;
    if (UiPreHandleMessage(msg, wParam, lParam, result)) return result;
    switch (msg) {
    case WM_LBUTTONDOWN: case WM_KEYDOWN: case WM_MOUSEWHEEL: case WM_DROPFILES:
        ++g_passedOn;
        return 0;
    default:
        return DefWindowProcW(window, msg, wParam, lParam);
    }
}

// Runs everything queued on this thread, so work the kit posts rather than sends, such as the
// field's Enter, is done before the next check.
void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// The zeroed buffer makes a failed read an empty string; longer text is cut at 255 characters.
std::wstring WindowText(HWND window) {
    wchar_t buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

}  // namespace

// The kit on a real hidden top-level window whose procedure offers every
// message to UiPreHandleMessage first, as the main window does.
class UiKitWindow : public ::testing::Test {
protected:
    // One window serves the whole suite; if creation fails, window_ stays null and SetUp skips
    // each test.
    static void SetUpTestSuite() {
        WNDCLASSEXW wc{sizeof(WNDCLASSEXW)};
        wc.lpfnWndProc = KitTestProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QeUiKitTest";
        RegisterClassExW(&wc);
        // Without WS_VISIBLE it stays hidden; 1000 by 700 is the outer size, so tests take the
        // client size from Client().
        window_ = CreateWindowExW(0, L"QeUiKitTest", L"kit", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1000, 700,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    }
    static void TearDownTestSuite() {
        if (window_) DestroyWindow(window_);
        window_ = nullptr;
        UnregisterClassW(L"QeUiKitTest", GetModuleHandleW(nullptr));
    }

    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no window station";
        // host_ is made anew for each test, so its window and motion setting are set every time.
        host_.host().window = window_;
        host_.host().reducedMotion = true;  // the text field comes at once
        g_passedOn = 0;
        // The test clock starts at the real time and then moves only in FinishFades.
        g_nowMs = NowMs();
        SetClockForTesting(&TestNow);
    }

    void TearDown() override {
        if (!window_) return;
        // Drop callbacks that refer to the test's locals without running them,
        // then let every fade end so the next test starts with nothing open.
        CloseAllMenus();
        // An empty spec replaces the open card as a second card does, so CloseCard acts on a
        // default card rather than the test's.
        ShowCardDialog(CardDialogSpec());
        CloseCard(false);
        CloseShortcutsOverlay();
        FinishFades();
        Pump();
        // No tick of the kit's animation timer on the shared window reaches the next test.
        KillTimer(window_, TIMER_ANIMATION);
        SetClockForTesting(nullptr);
    }

    // Past the 250 ms of every fade, then one animation step ends them.
    static void FinishFades() {
        g_nowMs += 260;
        IsUiAnimating();
    }

    static SIZE Client() { return ClientSize(); }
    static void Key(HWND target, WPARAM key) { SendMessageW(target, WM_KEYDOWN, key, 0); }

    static inline HWND window_ = nullptr;
    ScopedUiHost host_;
};

TEST_F(UiKitWindow, TypingAndEnterInTheFieldConfirms) {
    std::wstring got = L"(none)";
    int cancels = 0;
    CardDialogSpec dialog;
    dialog.hasField = true;
    dialog.initialText = L"old";
    dialog.maxLength = 6;
    dialog.onOk = [&](const std::wstring& text) { got = text; };
    dialog.onCancel = [&] { ++cancels; };
    ShowCardDialog(std::move(dialog));
    HWND edit = CardEditWindow();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetParent(edit), window_);
    EXPECT_EQ(WindowText(edit), L"old");
    for (wchar_t ch : std::wstring(L"New 1234")) SendMessageW(edit, WM_CHAR, ch, 0);
    EXPECT_EQ(WindowText(edit), L"New 12");  // the selection was replaced; at most six characters
    Key(edit, VK_RETURN);
    EXPECT_EQ(got, L"(none)");  // Enter is posted to the main window, not handled inside the field
    Pump();
    EXPECT_EQ(got, L"New 12");
    EXPECT_EQ(cancels, 0);
    // Confirming starts the card's fade-out but destroys the field at once, before the fade ends.
    EXPECT_TRUE(IsCardClosing());
    EXPECT_EQ(CardEditWindow(), nullptr);
    EXPECT_FALSE(IsWindow(edit));
}

TEST_F(UiKitWindow, EmptyRequiredTextKeepsTheCardOpen) {
    int oks = 0, cancels = 0;
    CardDialogSpec dialog;
    dialog.hasField = true;
    dialog.destructive = true;  // Enter in the field confirms even here
    // Only white space, which trimming leaves empty, so the first Enter must not confirm.
    dialog.initialText = L" \t ";
    dialog.onOk = [&](const std::wstring&) { ++oks; };
    dialog.onCancel = [&] { ++cancels; };
    ShowCardDialog(std::move(dialog));
    HWND edit = CardEditWindow();
    ASSERT_NE(edit, nullptr);
    Key(edit, VK_RETURN);
    Pump();
    EXPECT_EQ(oks, 0);
    EXPECT_TRUE(IsCardOpen());
    EXPECT_FALSE(IsCardClosing());
    // The same field window remains: the card was neither closed nor rebuilt.
    EXPECT_EQ(CardEditWindow(), edit);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x"));
    Key(edit, VK_RETURN);
    Pump();
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(cancels, 0);
}

TEST_F(UiKitWindow, PastedTabsAndBreaksAreRemovedAndEndsTrimmed) {
    std::wstring got;
    CardDialogSpec dialog;
    dialog.hasField = true;
    dialog.onOk = [&](const std::wstring& text) { got = text; };
    ShowCardDialog(std::move(dialog));
    ASSERT_NE(CardEditWindow(), nullptr);
    // With TRUE as the undo flag, EM_REPLACESEL inserts at the caret as a paste does.
    SendMessageW(CardEditWindow(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"  \tHoliday\t2024  "));
    Key(CardEditWindow(), VK_RETURN);
    Pump();
    // Tabs are removed, not turned into spaces, so the words join.
    EXPECT_EQ(got, L"Holiday2024");

    // Before the field exists (fading in), Enter on the window confirms with
    // the cleaned initial text; on a destructive card it cancels.
    host_.host().reducedMotion = false;
    int cancels = 0;
    CardDialogSpec fading;
    fading.hasField = true;
    fading.initialText = L" \r\nAlbum\t1\r\n ";
    fading.onOk = [&](const std::wstring& text) { got = text; };
    // Passed as an lvalue, so the spec can be shown again below with destructive set.
    ShowCardDialog(fading);
    EXPECT_EQ(CardEditWindow(), nullptr);
    Key(window_, VK_RETURN);
    // CR LF pairs go as tabs do and the ends are trimmed, so the initial text yields Album1; Enter
    // on the window confirms without a Pump.
    EXPECT_EQ(got, L"Album1");
    fading.destructive = true;
    fading.onCancel = [&] { ++cancels; };
    // Replaces the first card, already confirmed, with a destructive one, where Enter cancels
    // instead.
    ShowCardDialog(fading);
    Key(window_, VK_RETURN);
    EXPECT_EQ(cancels, 1);
}

TEST_F(UiKitWindow, SecondCardReplacesTheFirstWithoutCallbacks) {
    int firstOk = 0, firstCancel = 0, secondOk = 0;
    CardDialogSpec first;
    first.hasField = true;
    first.onOk = [&](const std::wstring&) { ++firstOk; };
    first.onCancel = [&] { ++firstCancel; };
    ShowCardDialog(std::move(first));
    HWND firstEdit = CardEditWindow();
    ASSERT_NE(firstEdit, nullptr);
    CardDialogSpec second;
    second.onOk = [&](const std::wstring&) { ++secondOk; };
    ShowCardDialog(std::move(second));
    EXPECT_FALSE(IsWindow(firstEdit));  // the second card has no field
    EXPECT_EQ(CardEditWindow(), nullptr);
    Key(window_, VK_RETURN);
    EXPECT_EQ(firstOk, 0);
    EXPECT_EQ(firstCancel, 0);
    EXPECT_EQ(secondOk, 1);
}

TEST_F(UiKitWindow, CallbacksMayOpenTheNextCard) {
    int secondOk = 0;
    std::vector<CardDialogSpec::Row> seen;
    CardDialogSpec first;
    // One row whose value starts at 0; one click on it should make it 1.
    first.rows = {{L"check", {}, 0}};
    first.onOkRows = [&](const std::wstring&, const std::vector<CardDialogSpec::Row>& rows) {
        seen = rows;
        CardDialogSpec next = MessageCardSpec(L"Done", L"");
        next.onOk = [&](const std::wstring&) { ++secondOk; };
        ShowCardDialog(std::move(next));
    };
    ShowCardDialog(std::move(first));
    // Click the check box, then confirm: the rows come back as the user left them.
    CardLayout layout = LayoutCard(Client().cx, Client().cy);
    const D2D1_RECT_F& box = layout.rowHits[0][0];
    SendMessageW(window_, WM_LBUTTONDOWN, 0, Point(static_cast<int>(box.left) + 5, static_cast<int>(box.top) + 5));
    Key(window_, VK_RETURN);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].value, 1u);
    // The card opened in the callback is the one left open, untouched by the first card's close.
    EXPECT_TRUE(IsCardOpen());
    EXPECT_FALSE(IsCardClosing());
    Key(window_, VK_ESCAPE);  // a notice: Esc confirms
    EXPECT_EQ(secondOk, 1);
}

TEST_F(UiKitWindow, CardTakesInputBeforeOverlayAndMenus) {
    ToggleShortcutsOverlay();
    int cancels = 0;
    CardDialogSpec dialog;
    dialog.onCancel = [&] { ++cancels; };
    ShowCardDialog(std::move(dialog));
    SendMessageW(window_, WM_LBUTTONDOWN, 0, Point(1, 1));  // outside the card: nothing
    SendMessageW(window_, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), Point(1, 1));
    // While a card is up, neither click nor wheel reaches the window, even outside the card.
    EXPECT_EQ(g_passedOn, 0);
    EXPECT_TRUE(IsCardOpen());
    Key(window_, VK_ESCAPE);
    EXPECT_EQ(cancels, 1);
    // Esc went to the card only; the overlay beneath stays open.
    EXPECT_TRUE(IsShortcutsOverlayOpen());
    EXPECT_FALSE(IsShortcutsOverlayClosing());
    EXPECT_TRUE(IsUiOverlayOpen());
    FinishFades();
    EXPECT_FALSE(IsCardOpen());
    Key(window_, VK_ESCAPE);
    EXPECT_TRUE(IsShortcutsOverlayClosing());
    EXPECT_EQ(g_passedOn, 0);
}

TEST_F(UiKitWindow, OverlayClosesOnItsKeysAndOutsideClicks) {
    // Each of these keys closes the overlay; VK_OEM_2 is the slash and question-mark key on US
    // layouts.
    for (WPARAM key : {WPARAM{VK_ESCAPE}, WPARAM{VK_F1}, WPARAM{VK_RETURN}, WPARAM{VK_OEM_2}}) {
        ToggleShortcutsOverlay();  // reopens while closing
        ASSERT_FALSE(IsShortcutsOverlayClosing());
        // Other keys, such as A, neither close it nor reach the window.
        Key(window_, 'A');
        EXPECT_FALSE(IsShortcutsOverlayClosing());
        Key(window_, key);
        EXPECT_TRUE(IsShortcutsOverlayClosing()) << key;
    }
    ToggleShortcutsOverlay();
    int columns = 0;
    D2D1_RECT_F panel = LayoutShortcutsOverlay(Client().cx, Client().cy, columns);
    // A click at the panel's centre keeps it open; a right click five pixels left of it closes it.
    int cx = static_cast<int>((panel.left + panel.right) / 2), cy = static_cast<int>((panel.top + panel.bottom) / 2);
    SendMessageW(window_, WM_LBUTTONDOWN, 0, Point(cx, cy));
    EXPECT_FALSE(IsShortcutsOverlayClosing());
    SendMessageW(window_, WM_RBUTTONDOWN, 0, Point(static_cast<int>(panel.left) - 5, cy));
    EXPECT_TRUE(IsShortcutsOverlayClosing());
    EXPECT_EQ(g_passedOn, 0);
    // Toggling shows it again from the top; opening it closes menus.
    ShowCardMenu(POINT{10, 10}, {CardMenuItem()});
    ToggleShortcutsOverlay();
    EXPECT_FALSE(IsMenuOpen());
    FinishFades();
    Key(window_, VK_F1);
    FinishFades();
    // Once the F1 fade has ended the overlay is gone, so the next F1 is the first input to reach
    // the window.
    EXPECT_FALSE(IsShortcutsOverlayOpen());
    Key(window_, VK_F1);
    EXPECT_EQ(g_passedOn, 1);  // closed: keys reach the window again
}

TEST_F(UiKitWindow, MenuClickOutsideClosesWithoutReachingTheWindow) {
    bool cardShown = false;
    CardMenuItem about;
    about.label = L"About";
    about.separator = false;
    about.action = [&] {
        cardShown = !IsMenuOpen();  // menus are closed before the action runs
        ShowAboutCard();
    };
    // The end-drags hook is swapped for a counter only around opening the menu, then put back, so
    // the count is the menu's call alone.
    auto installedEndDrags = TheUiHooks().endDrags;
    TheUiHooks().endDrags = [] { ++g_dragsEnded; };
    g_dragsEnded = 0;
    ShowCardMenu(POINT{50, 50}, {about});
    TheUiHooks().endDrags = installedEndDrags;
    EXPECT_EQ(g_dragsEnded, 1);  // no drag goes on under the menu
    ASSERT_TRUE(IsMenuOpen());
    // The client area's bottom-right corner lies outside a menu opened at 50, 50; this click only
    // closes the menu.
    SendMessageW(window_, WM_LBUTTONDOWN, 0, Point(Client().cx - 5, Client().cy - 5));
    EXPECT_FALSE(IsMenuOpen());
    EXPECT_EQ(g_passedOn, 0);
    SendMessageW(window_, WM_LBUTTONDOWN, 0, Point(Client().cx - 5, Client().cy - 5));
    EXPECT_EQ(g_passedOn, 1);

    ShowCardMenu(POINT{50, 50}, {about});
    SendMessageW(window_, WM_LBUTTONDOWN, 0, Point(80, 65));
    EXPECT_TRUE(cardShown);
    EXPECT_TRUE(IsCardOpen());
    EXPECT_FALSE(IsMenuOpen());
    // A card closes menus that are open; Enter and Esc close the about card.
    ShowCardMenu(POINT{50, 50}, {about});
    ShowAboutCard();
    EXPECT_FALSE(IsMenuOpen());
    Key(window_, VK_ESCAPE);
    EXPECT_TRUE(IsCardClosing());
}

TEST_F(UiKitWindow, DropCancelsTheCardAndGoesOn) {
    int cancels = 0;
    CardDialogSpec dialog;
    dialog.hasField = true;
    dialog.onCancel = [&] { ++cancels; };
    ShowCardDialog(std::move(dialog));
    ToggleShortcutsOverlay();
    // A drop, here with no file handle, cancels the open card and still goes on to the window; the
    // overlay is untouched.
    SendMessageW(window_, WM_DROPFILES, 0, 0);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(g_passedOn, 1);
    EXPECT_TRUE(IsCardClosing());
    EXPECT_FALSE(IsShortcutsOverlayClosing());  // the overlay stays
}

TEST_F(UiKitWindow, PaintsTheCardAboveTheOverlayOnADevice) {
    const ScopedComInit com(COINIT_APARTMENTTHREADED);
    {
        const UINT w = 640, h = 480;
        ComPtr<IWICImagingFactory> wic;
        ComPtr<IWICBitmap> bitmap;
        ComPtr<ID2D1Factory1> factory;
        ComPtr<ID2D1RenderTarget> target;
        ComPtr<ID2D1SolidColorBrush> ui, white;
        // Any failure to get a WIC-backed Direct2D target skips the test rather than failing it.
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic))) ||
            FAILED(wic->CreateBitmap(w, h, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnDemand, &bitmap)) ||
            FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, factory.GetAddressOf())) ||
            FAILED(factory->CreateWicBitmapRenderTarget(
                bitmap.Get(),
                D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                             D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
                                             96, 96),
                &target))) {
            GTEST_SKIP() << "no Direct2D target";
        }
        target->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), &ui);
        target->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), &white);
        UiSurface surface;
        surface.target = target.Get();
        surface.uiBrush = ui.Get();
        surface.whiteBrush = white.Get();
        surface.clientWidth = w;
        surface.clientHeight = h;
        // Points the kit's painting at this bitmap; it is pointed back to null before any check.
        RedirectUiSurface(&surface);

        // Menu, overlay and a destructive card are all open, so the pixel shows which is painted
        // last.
        ShowCardMenu(POINT{10, 10}, {CardMenuItem()});
        ToggleShortcutsOverlay();
        CardDialogSpec dialog;
        dialog.destructive = true;
        ShowCardDialog(std::move(dialog));
        target->BeginDraw();
        target->Clear(D2D1::ColorF(0, 0, 0, 1));
        PaintUiOverlays(w, h);
        HRESULT drawn = target->EndDraw();
        RedirectUiSurface(nullptr);
        EXPECT_TRUE(SUCCEEDED(drawn));

        CardLayout layout = LayoutCard(w, h);
        // Samples one pixel at the horizontal centre of the confirm button, 4 pixels below its
        // top.
        WICRect rect{static_cast<INT>((layout.ok.left + layout.ok.right) / 2),
                     static_cast<INT>(layout.ok.top + 4), 1, 1};
        BYTE pixel[4] = {};
        // A 1 by 1 rectangle needs a stride and buffer of 4 bytes; this pixel format stores blue,
        // green, red, then alpha.
        ASSERT_TRUE(SUCCEEDED(bitmap->CopyPixels(&rect, 4, 4, pixel)));
        // The destructive confirming button is red, on top of everything.
        EXPECT_NEAR(pixel[2], 235, 6);  // R 0.92
        EXPECT_NEAR(pixel[1], 66, 6);   // G 0.26
        EXPECT_NEAR(pixel[0], 59, 6);   // B 0.23
    }
}
