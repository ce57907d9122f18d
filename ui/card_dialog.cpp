/*
 * Runs the single card drawn over the main window. One process-wide CardState holds the open spec,
 * fade timing, hover and an optional native EDIT control. Layout, hit testing, key mapping and
 * text cleanup are pure functions over a spec and metrics, so tests can call them; the rest reads
 * and changes CardState. ShowCardDialog replaces any card and starts the fade-in, and
 * CardAnimationStep, called per animation step, makes the edit once 250 ms have passed and clears
 * open when a closing fade ends. CardHandleInput swallows input while the card is open, PaintCard
 * draws it, and CloseCard reads the text, starts the fade-out and runs the callbacks.
 */
#include "ui/card_dialog.h"

#include <windowsx.h>

#include <algorithm>
#include <cwctype>
#include <utility>

#include "base/clock.h"
#include "i18n/translate.h"
#include "i18n/ui_font.h"
#include "i18n/ui_language.h"
#include "base/messages.h"
#include "base/scoped_win.h"
#include "ui/card_menu.h"
#include "ui/draw.h"
#include "ui/text_formats.h"
#include "ui/ui_hooks.h"
#include "ui/ui_overlay.h"
#include "ui/ui_paint.h"

// Button labels are translated when the spec is built.
CardDialogSpec::CardDialogSpec() : okLabel(Tr(L"好")), cancelLabel(Tr(L"取消")) {}

namespace {

// open stays true through the closing fade, and closing marks that fade. editProc holds the EDIT
// control's own procedure, which CardEditProc replaces.
struct CardState {
    bool open = false;
    bool closing = false;
    double startMs = 0;
    CardDialogSpec dialog;
    // 0 for none, 1 for OK, 2 for Cancel, 100 + 16 × row + option for a row target, as CardHoverAt
    // gives.
    int hover = 0;
    HWND edit = nullptr;
    WNDPROC editProc = nullptr;
    UniqueFont font;
    // The scale the font was made at; RenewFont rebuilds the font when the UI scale differs.
    float fontScale = 0;
    UniqueBrush fieldBrush;  // made on first use, kept for the life of the process
};

// A function-local static: one card for the whole process, made on first call.
CardState& Card() {
    static CardState state;
    return state;
}

D2D1_RECT_F Rect(float l, float t, float r, float b) { return D2D1::RectF(l, t, r, b); }

bool Inside(const D2D1_RECT_F& r, int x, int y) { return RectContains(r.left, r.top, r.right, r.bottom, x, y); }

// Metrics from the live UI: host scale, English flag, and text measures by format slot.
CardMetrics RealMetrics() {
    CardMetrics m;
    m.scale = CurrentUiHost().scale;
    m.english = UiEnglish();
    m.textWidth = [](const std::wstring& text, int slot) { return MeasureSlotTextWidth(text, slot); };
    m.textHeight = [](const std::wstring& text, int slot, float w) { return MeasureSlotTextHeight(text, slot, w); };
    return m;
}

CardLayout CurrentLayout() {
    SIZE client = ClientSize();
    return LayoutCard(client.cx, client.cy);
}

// c.edit is cleared before DestroyWindow, so code reached during destruction sees no edit; focus
// then returns to the main window.
void DestroyEdit() {
    CardState& c = Card();
    if (!c.edit) return;
    HWND edit = std::exchange(c.edit, nullptr);
    DestroyWindow(edit);
    if (HWND window = CurrentUiHost().window) SetFocus(window);
}

// The field font at the current scale; the old one is deleted only after the
// control has been given the new one.
void RenewFont(bool sendToEdit) {
    CardState& c = Card();
    float scale = CurrentUiHost().scale;
    if (c.font.get() && c.fontScale == scale) return;
    // A negative height asks GDI for a character height of 15 dp in pixels.
    HFONT font = CreateFontW(-static_cast<int>(Dp(15)), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, UiFontFace());
    if (sendToEdit && c.edit) SendMessageW(c.edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    c.font.reset(font);
    c.fontScale = scale;
}

LRESULT CALLBACK CardEditProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = Card().editProc;
    if (msg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        // Posted, not sent: closing the card destroys this very window.
        PostMessageW(GetParent(window), WM_CARD_KEY, wParam == VK_RETURN ? 1 : 0, 0);
        return 0;
    }
    if (msg == WM_CHAR && (wParam == 13 || wParam == 27)) return 0;  // no beep, no character
    // Every other message goes to the EDIT control's own procedure saved at subclassing.
    return previous ? CallWindowProcW(previous, window, msg, wParam, lParam)
                    : DefWindowProcW(window, msg, wParam, lParam);
}

// CardHandleInput returns false for any message outside this set, so the window still handles it.
bool InCardInputSet(UINT msg) {
    switch (msg) {
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: case WM_MOUSEWHEEL: case WM_XBUTTONDOWN: case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR:
    case WM_CONTEXTMENU: case WM_CARD_KEY:
        return true;
    default:
        return false;
    }
}

// kNone does nothing.
void Apply(CardKeyAction action) {
    if (action == CardKeyAction::kConfirm) CloseCard(true);
    else if (action == CardKeyAction::kCancel) CloseCard(false);
}

}  // namespace

// --- Pure seams ---

CardLayout LayoutCardWith(const CardDialogSpec& dialog, double w, double h, const CardMetrics& m) {
    // Worked at scale 1, not English, no rows or field, a body 40 high, in a 1000 by 800 client: W
    // stays 460, H = 24+36+52+28+36+24 = 200, and the card spans 270,300 to 730,500.
    auto dp = [&m](double v) { return static_cast<float>(v * m.scale); };
    CardLayout L;
    // Widths are in dp before scaling: the spec's width, or 460.
    float W = dp(dialog.width > 0 ? dialog.width : 460);
    // An English title widens the card to the title plus 60 dp; a title wider than 640 dp sets W
    // to exactly 640, even when the spec asked for more.
    if (m.english && m.textWidth) {
        float t = m.textWidth(dialog.title, 0) + dp(60);
        W = t > dp(640) ? dp(640) : std::max(W, t);
    }
    // The chips of a choice row share its value column evenly; the card widens
    // until every option keeps kChipTextInset clear on either side in its chip.
    if (m.textWidth) {
        // The 28 dp side margins on both sides plus the label column: 120 dp, or 150 in English.
        // Three options whose widest is 60 px at scale 1 need at least 176 + 3 × (60 + 2 ×
        // kChipTextInset).
        const float labels = dp(56) + dp(m.english ? 150 : 120);
        for (const CardDialogSpec::Row& row : dialog.rows) {
            float widest = 0;
            for (const std::wstring& option : row.options) widest = std::max(widest, m.textWidth(option, 6));
            if (!row.options.empty())
                W = std::max(W, labels + static_cast<float>(row.options.size()) * (widest + dp(2 * kChipTextInset)));
        }
    }
    // A window narrower than the margins leaves no card width rather than a
    // card turned inside out.
    W = std::max(0.0f, std::min(W, static_cast<float>(w) - dp(48)));
    // The body is measured at the width inside the 28 dp margins; its height is zero with no body
    // or no measure.
    float bh = !dialog.body.empty() && m.textHeight ? m.textHeight(dialog.body, 12, W - dp(56)) : 0;

    int checks = 0, choices = 0;
    // Rows without options are check rows, 36 dp each, and rows with options are choice rows, 44
    // dp each; having any rows adds a 12 dp gap.
    for (const CardDialogSpec::Row& row : dialog.rows) (row.options.empty() ? checks : choices)++;
    bool hasRows = !dialog.rows.empty();
    float R = dp(36) * checks + dp(44) * choices + (hasRows ? dp(12) : 0);
    // A labelled field shares a 44 dp row with its label; an unlabelled one takes 56 dp, 16 of
    // them above it.
    float F = !dialog.hasField ? 0 : (!dialog.fieldLabel.empty() ? dp(44) : dp(56));
    float B = bh > 0 ? dp(12) + bh : 0;
    // Top pad 24, title 36, body, rows, field, a 28 gap, buttons 36, bottom pad 24.
    float H = dp(24) + dp(36) + B + R + F + dp(28) + dp(36) + dp(24);
    float left = static_cast<float>((w - W) / 2), top = static_cast<float>((h - H) / 2);
    L.card = Rect(left, top, left + W, top + H);

    // y0 is where the body starts below the title; the 12 dp gap comes only with a body.
    float y0 = top + dp(24) + dp(36) + (bh > 0 ? dp(12) : 0);
    L.body = Rect(left + dp(28), y0, L.card.right - dp(28), y0 + bh + dp(4));
    float y = y0 + bh + (hasRows ? dp(12) : 0);
    float x0 = left + dp(28);
    float x1 = x0 + dp(m.english ? 150 : 120);
    float xr = L.card.right - dp(28);

    // Both vectors hold one slot per row, so indices match dialog.rows; check rows get no label
    // rect and get their hit only in the later pass.
    L.rowLabels.assign(dialog.rows.size(), D2D1_RECT_F{});
    L.rowHits.assign(dialog.rows.size(), {});
    for (size_t i = 0; i < dialog.rows.size(); ++i) {
        const CardDialogSpec::Row& row = dialog.rows[i];
        if (row.options.empty()) continue;
        L.rowLabels[i] = Rect(x0, y, x1, y + dp(44));
        // The value column is split evenly: three options over a 300 dp column are 100 dp each.
        float cw = (xr - x1) / static_cast<float>(row.options.size());
        for (size_t j = 0; j < row.options.size(); ++j) {
            // Each hit is 30 dp high, 7 dp inside its 44 dp row.
            L.rowHits[i].push_back(Rect(x1 + j * cw, y + dp(7), x1 + (j + 1) * cw, y + dp(37)));
        }
        y += dp(44);
    }
    if (dialog.hasField) {
        if (!dialog.fieldLabel.empty()) {
            L.fieldLabel = Rect(x0, y, x1, y + dp(44));
            L.field = Rect(x1, y + dp(4), xr, y + dp(40));
            y += dp(44);
        } else {
            L.field = Rect(x0, y + dp(16), xr, y + dp(56));
            y += dp(56);
        }
    }
    // Check rows are placed after all choice rows and the field, in their own order, wherever they
    // stand in the list.
    for (size_t i = 0; i < dialog.rows.size(); ++i) {
        if (!dialog.rows[i].options.empty()) continue;
        L.rowHits[i].push_back(Rect(x1, y, xr, y + dp(36)));
        y += dp(36);
    }

    float bt = L.card.bottom - dp(24) - dp(36);
    auto measure = [&m](const std::wstring& text) { return m.textWidth ? m.textWidth(text, 6) : 0.0f; };
    // OK is at least 88 dp wide and Cancel at least 80; each is its label plus 36 dp. They sit
    // right-aligned with Cancel 10 dp left of OK, and Cancel has a rect even on an info-only card.
    float ow = std::max(measure(dialog.okLabel) + dp(36), dp(88));
    L.ok = Rect(L.card.right - dp(24) - ow, bt, L.card.right - dp(24), bt + dp(36));
    float cw = std::max(measure(dialog.cancelLabel) + dp(36), dp(80));
    L.cancel = Rect(L.ok.left - dp(10) - cw, bt, L.ok.left - dp(10), bt + dp(36));
    return L;
}

CardLayout LayoutCard(double width, double height) { return LayoutCardWith(Card().dialog, width, height, RealMetrics()); }

// Row hits are tested after the buttons and override them, and a later match wins; row 1 option 2
// gives 118.
int CardHoverAt(const CardLayout& layout, bool infoOnly, int x, int y) {
    int hover = 0;
    if (Inside(layout.ok, x, y)) hover = 1;
    else if (!infoOnly && Inside(layout.cancel, x, y)) hover = 2;
    for (size_t i = 0; i < layout.rowHits.size(); ++i) {
        for (size_t j = 0; j < layout.rowHits[i].size(); ++j) {
            if (Inside(layout.rowHits[i][j], x, y)) hover = 100 + 16 * static_cast<int>(i) + static_cast<int>(j);
        }
    }
    return hover;
}

// Rows are tested first and return at once; then OK, then Cancel (skipped when infoOnly), then the
// field, so the field is reported only where no button covers it.
CardClick CardClickAt(const CardLayout& layout, bool infoOnly, int x, int y) {
    CardClick click;
    for (size_t i = 0; i < layout.rowHits.size(); ++i) {
        for (size_t j = 0; j < layout.rowHits[i].size(); ++j) {
            if (Inside(layout.rowHits[i][j], x, y)) {
                click.kind = CardClick::kRow;
                click.row = static_cast<int>(i);
                click.option = static_cast<int>(j);
                return click;
            }
        }
    }
    if (Inside(layout.ok, x, y)) click.kind = CardClick::kOk;
    else if (!infoOnly && Inside(layout.cancel, x, y)) click.kind = CardClick::kCancel;
    else if (Inside(layout.field, x, y)) click.kind = CardClick::kField;
    return click;
}

// An out-of-range row or option is ignored. A check row toggles between 0 and 1 whatever the
// option, and a choice row stores the option index.
void ApplyRowClick(std::vector<CardDialogSpec::Row>& rows, int row, int option) {
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    CardDialogSpec::Row& r = rows[static_cast<size_t>(row)];
    if (r.options.empty()) r.value = r.value ? 0 : 1;
    else if (option >= 0 && option < static_cast<int>(r.options.size())) r.value = static_cast<uint32_t>(option);
}

// Enter on a destructive card cancels, so the default key cannot confirm it; Esc on an info-only
// card confirms, as there is no Cancel.
CardKeyAction CardKeyDown(WPARAM key, bool destructive, bool infoOnly) {
    if (key == VK_RETURN) return destructive ? CardKeyAction::kCancel : CardKeyAction::kConfirm;
    if (key == VK_ESCAPE) return infoOnly ? CardKeyAction::kConfirm : CardKeyAction::kCancel;
    return CardKeyAction::kNone;
}

// A wParam of 1 is Enter, posted by CardEditProc, and 0 is Esc; an info-only card confirms on
// either.
CardKeyAction CardFieldKey(WPARAM wParam, bool infoOnly) {
    if (wParam == 1 || infoOnly) return CardKeyAction::kConfirm;
    return CardKeyAction::kCancel;
}

// Tabs, CRs and LFs are removed wherever they are, then other leading and trailing white space is
// trimmed: space, a, tab, b, newline, space becomes ab.
std::wstring CleanCardText(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t ch : text) {
        if (ch != L'\t' && ch != L'\n' && ch != L'\r') out.push_back(ch);
    }
    size_t first = 0;
    while (first < out.size() && std::iswspace(static_cast<wint_t>(out[first]))) ++first;
    size_t last = out.size();
    while (last > first && std::iswspace(static_cast<wint_t>(out[last - 1]))) --last;
    return out.substr(first, last - first);
}

// Confirm is refused only on a field card without allowEmpty whose cleaned text is empty; cancel
// is never blocked.
bool ConfirmBlocked(const CardDialogSpec& dialog, const std::wstring& cleanedText) {
    return dialog.hasField && !dialog.allowEmpty && cleanedText.empty();
}

// Centres a 24 dp high edit in the field with 12 dp padding on each side, and the width floors at
// zero. hgt/2 is integer division, so an odd height sits half a pixel low.
RECT CardEditRect(const D2D1_RECT_F& field, float scale) {
    int hgt = static_cast<int>(24 * scale);
    RECT r;
    r.left = static_cast<int>(field.left + 12 * scale);
    r.top = static_cast<int>((field.top + field.bottom) / 2 - static_cast<float>(hgt / 2));
    int width = std::max(0, static_cast<int>(field.right - field.left - 24 * scale));
    r.right = r.left + width;
    r.bottom = r.top + hgt;
    return r;
}

// --- The card on the main window ---

void ShowCardDialog(CardDialogSpec dialog) {
    // Any pointer capture and open menus are ended before the card takes input.
    ReleaseUiPointer();
    CloseAllMenus();
    CardState& c = Card();
    // The old card's edit goes before its spec is overwritten.
    DestroyEdit();
    // The replaced card's callbacks go with it unrun.
    c.dialog = std::move(dialog);
    // closing is reset, so a card shown during another's fade-out is open rather than fading.
    c.open = true;
    c.closing = false;
    c.startMs = NowMs();
    c.hover = 0;
    TheUiHooks().startAnimationTimer();
    InvalidateMain();
    // With reduced motion there is no fade, so the edit is made at once; otherwise
    // CardAnimationStep makes it after 250 ms.
    if (CurrentUiHost().reducedMotion) CreateCardEdit();
}

void CloseCard(bool confirm) {
    CardState& c = Card();
    // Ignored when no card is open or it is already closing, so a second close does not run the
    // callbacks again.
    if (!c.open || c.closing) return;
    // Without an edit (creation failed or the card is still fading in), the initial text is what
    // gets confirmed.
    std::wstring text = c.dialog.initialText;
    if (c.edit) {
        int length = GetWindowTextLengthW(c.edit);
        // The buffer has room for the terminator and is then cut to the count actually copied.
        std::wstring typed(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
        int copied = GetWindowTextW(c.edit, typed.data(), length + 1);
        typed.resize(static_cast<size_t>(std::max(copied, 0)));
        text = typed;
    }
    text = CleanCardText(text);
    // A blocked confirm returns before any state changes, leaving the card and edit as they were.
    if (confirm && ConfirmBlocked(c.dialog, text)) return;
    DestroyEdit();
    c.closing = true;
    c.startMs = NowMs();
    TheUiHooks().startAnimationTimer();
    InvalidateMain();
    // Copies: a callback may show a new card, which replaces this dialog at once.
    auto onOk = c.dialog.onOk;
    auto onOkRows = c.dialog.onOkRows;
    auto onCancel = c.dialog.onCancel;
    std::vector<CardDialogSpec::Row> rows = c.dialog.rows;
    if (confirm) {
        // onOkRows takes precedence over onOk; the rows carry the values set by chip and check
        // clicks.
        if (onOkRows) onOkRows(text, rows);
        else if (onOk) onOk(text);
    } else if (onCancel) {
        onCancel();
    }
}

// Input is taken only while open and only from the input set. During the closing fade it is
// swallowed without effect.
bool CardHandleInput(UINT msg, WPARAM wParam, LPARAM lParam) {
    CardState& c = Card();
    if (!c.open) return false;
    if (!InCardInputSet(msg)) return false;
    if (c.closing) return true;
    CardLayout layout = CurrentLayout();
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (msg) {
    case WM_KEYDOWN:
        Apply(CardKeyDown(wParam, c.dialog.destructive, c.dialog.infoOnly));
        return true;
    case WM_MOUSEMOVE: {
        TheUiHooks().pointerMoved(x, y);
        int hover = CardHoverAt(layout, c.dialog.infoOnly, x, y);
        if (hover != c.hover) {
            c.hover = hover;
            InvalidateMain();
        }
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        CardClick click = CardClickAt(layout, c.dialog.infoOnly, x, y);
        switch (click.kind) {
        case CardClick::kRow:
            ApplyRowClick(c.dialog.rows, click.row, click.option);
            InvalidateMain();
            break;
        case CardClick::kOk: CloseCard(true); break;
        case CardClick::kCancel: CloseCard(false); break;
        case CardClick::kField:
            if (c.edit) SetFocus(c.edit);
            break;
        case CardClick::kNone: break;
        }
        return true;
    }
    case WM_CARD_KEY:
        Apply(CardFieldKey(wParam, c.dialog.infoOnly));
        return true;
    default:
        // The rest of the set (right button, wheel, chars, key up, context menu) is swallowed.
        return true;
    }
}

// Runs on every animation step and returns early until the card is open, not closing, has a field,
// has no edit yet, and is past 250 ms or has reduced motion, so at most one edit exists.
void CreateCardEdit() {
    CardState& c = Card();
    if (!c.open || c.closing || !c.dialog.hasField || c.edit) return;
    if (NowMs() - c.startMs < 250 && !CurrentUiHost().reducedMotion) return;
    HWND parent = CurrentUiHost().window;
    if (!parent) return;
    CardLayout layout = CurrentLayout();
    RenewFont(false);
    RECT r = CardEditRect(layout.field, CurrentUiHost().scale);
    // A failed creation leaves c.edit null, so later steps try again.
    HWND edit = CreateWindowExW(0, L"EDIT", c.dialog.initialText.c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                                r.left, r.top, r.right - r.left, r.bottom - r.top, parent, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!edit) return;  // the card goes on with initialText
    c.edit = edit;
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(c.font.get()), TRUE);
    // A negative maxLength is clamped to 0, which EM_LIMITTEXT takes as the control's default
    // limit.
    SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(std::max(c.dialog.maxLength, 0)), 0);
    // Subclassed after the font and limit are set; the previous procedure is kept for CardEditProc
    // to forward to.
    c.editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CardEditProc)));
    // All text is selected, so typing replaces the initial text.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
}

// Moves an existing edit to the field rect for the current client size, and renews its font when
// the scale changed.
void LayoutCardEdit() {
    CardState& c = Card();
    if (!c.edit) return;
    CardLayout layout = CurrentLayout();
    RenewFont(true);
    RECT r = CardEditRect(layout.field, CurrentUiHost().scale);
    MoveWindow(c.edit, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// The edit's colours: light text on the same dark fill, with the brush made once and reused.
LRESULT CardEditColors(HDC dc) {
    CardState& c = Card();
    if (!c.fieldBrush) c.fieldBrush.reset(CreateSolidBrush(RGB(28, 28, 31)));
    SetTextColor(dc, RGB(240, 240, 240));
    SetBkColor(dc, RGB(28, 28, 31));
    return reinterpret_cast<LRESULT>(c.fieldBrush.get());
}

bool IsCardOpen() { return Card().open; }
// True only during the fade-out.
bool IsCardClosing() { return Card().open && Card().closing; }
HWND CardEditWindow() { return Card().edit; }

// True while the 250 ms fade runs. When a closing fade ends, it clears open and returns true for
// that step as well.
bool CardAnimationStep() {
    CardState& c = Card();
    bool running = false;
    if (c.open) {
        if (NowMs() - c.startMs < 250) {
            running = true;
        } else if (c.closing) {
            c.open = false;
            c.closing = false;
            running = true;
        }
    }
    // Runs every step, so the edit appears on the first step after the fade-in.
    CreateCardEdit();
    return running;
}

// Every opacity is multiplied by the fade progress p.
void PaintCard(double width, double height) {
    CardState& c = Card();
    if (!c.open) return;
    const CardDialogSpec& s = c.dialog;
    float p = FadeProgress(c.startMs, c.closing);
    CardLayout L = LayoutCard(width, height);
    DrawCardBackdrop(width, height, L.card, p);
    DrawTextLine(s.title, GetTextFormat(0),
                 D2D1::RectF(L.card.left + Dp(28), L.card.top + Dp(24), L.card.right - Dp(28), L.card.top + Dp(60)),
                 p, White(1));
    if (!s.body.empty()) DrawTextInRect(s.body, 12, L.body, 0.75f * p, White(1));

    for (size_t i = 0; i < s.rows.size(); ++i) {
        const CardDialogSpec::Row& row = s.rows[i];
        // One entry per row: a choice row holds one rect per option, and a check row one rect.
        const std::vector<D2D1_RECT_F>& hits = L.rowHits[i];
        if (!row.options.empty()) {
            DrawTextInRect(row.label, 2, L.rowLabels[i], 0.75f * p, White(1));
            // The track spans from the first chip's hit to the last.
            D2D1_RECT_F track = D2D1::RectF(hits.front().left, hits.front().top, hits.back().right, hits.back().bottom);
            FillRounded(track, Dp(7), White(0.08f * p));
            for (size_t j = 0; j < hits.size(); ++j) {
                D2D1_RECT_F chip = D2D1::RectF(hits[j].left + Dp(2), hits[j].top + Dp(2), hits[j].right - Dp(2),
                                               hits[j].bottom - Dp(2));
                float labelOpacity = 0.7f;
                // The selected chip gets a solid fill and a fully opaque label; a hovered chip
                // that is not selected gets a faint fill.
                if (row.value == j) {
                    FillRounded(chip, Dp(5), D2D1::ColorF(0.33f, 0.33f, 0.34f, p));
                    labelOpacity = 1;
                } else if (c.hover == 100 + 16 * static_cast<int>(i) + static_cast<int>(j)) {
                    FillRounded(chip, Dp(5), White(0.06f * p));
                }
                DrawTextInRect(row.options[j], 6, hits[j], labelOpacity * p, White(1));
            }
        } else if (!hits.empty()) {
            const D2D1_RECT_F& r = hits.front();
            float cy = (r.top + r.bottom) / 2;
            DrawCheckIndicator(D2D1::RectF(r.left, cy - Dp(9), r.left + Dp(18), cy + Dp(9)), row.value != 0, p, false);
            DrawTextInRect(row.label, 2, D2D1::RectF(r.left + Dp(28), r.top, r.right, r.bottom), 0.9f * p, White(1));
        }
    }

    if (s.hasField) {
        if (!s.fieldLabel.empty()) DrawTextInRect(s.fieldLabel, 2, L.fieldLabel, 0.75f * p, White(1));
        FillRounded(L.field, Dp(8), D2D1::ColorF(0.11f, 0.11f, 0.12f, p));
        StrokeRounded(L.field, Dp(8), D2D1::ColorF(0.04f, 0.52f, 1.0f, 0.9f * p), Dp(1.5f));
        // Until the edit exists, the initial text is drawn in its place, so the field is not blank
        // during the fade-in.
        if (!c.edit) {
            DrawTextInRect(s.initialText, 2,
                           D2D1::RectF(L.field.left + Dp(12), L.field.top, L.field.right - Dp(12), L.field.bottom),
                           p, White(1));
        }
    }

    if (!s.infoOnly) {
        FillRounded(L.cancel, Dp(8), White((0.10f + (c.hover == 2 ? 0.06f : 0.0f)) * p));
        DrawTextInRect(s.cancelLabel, 6, L.cancel, p, White(1));
        // On a destructive card Cancel, the choice Enter makes, is outlined.
        if (s.destructive) StrokeRounded(L.cancel, Dp(8), White(0.5f * p), Dp(1.5f));
    }
    // OK lightens on hover; red on a destructive card, blue otherwise.
    float lift = c.hover == 1 ? 1.0f : 0.0f;
    D2D1_COLOR_F okFill = s.destructive
                              ? D2D1::ColorF(0.92f + 0.05f * lift, 0.26f + 0.06f * lift, 0.23f + 0.05f * lift, p)
                              : D2D1::ColorF(0.04f + 0.06f * lift, 0.52f + 0.06f * lift, 1.0f, p);
    FillRounded(L.ok, Dp(8), okFill);
    DrawTextInRect(s.okLabel, 6, L.ok, p, White(1));
    // The target is left with the identity transform.
    ResetTransform();
}
