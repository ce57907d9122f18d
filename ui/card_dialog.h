// In-window card dialogs: a rounded panel over a dimmed scrim with a title, an
// optional wrapped body, option rows, an optional one-line text field (the main
// window's only child, a standard EDIT control) and one or two buttons. One card
// at a time; a new card replaces the open one without calling its callbacks.
// Callbacks run after the card has started closing, so they may show another
// card or menu. UI thread only. Layout, hit testing, keys and text cleaning are
// pure functions below, testable without a window.
#pragma once

#include <windows.h>
#include <d2d1.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CardDialogSpec {
    struct Row {
        std::wstring label;
        std::vector<std::wstring> options;  // empty: a check box
        uint32_t value = 0;                 // check box 0/1; choice row: selected option index
    };

    std::wstring title;
    std::wstring body;
    std::wstring okLabel;      // Tr("好") by default
    std::wstring cancelLabel;  // Tr("取消") by default
    bool infoOnly = false;     // no cancelling button; Esc confirms
    bool destructive = false;  // red confirming button; Enter outside the field cancels
    bool hasField = false;
    int32_t maxLength = 100;
    std::wstring initialText;
    std::vector<Row> rows;
    std::wstring fieldLabel;
    bool allowEmpty = false;
    float width = 0;  // DIPs; 0 or less: 460
    std::function<void(const std::wstring& text)> onOk;
    std::function<void(const std::wstring& text, const std::vector<Row>& rows)> onOkRows;
    std::function<void()> onCancel;

    CardDialogSpec();
};

// Shows the card, replacing any open card (whose callbacks do not run) and
// closing all card menus.
void ShowCardDialog(CardDialogSpec dialog);
// Ends the open card as confirmed or cancelled and runs the matching callback.
// A confirmation of an empty required text keeps the card open.
void CloseCard(bool confirm);
// The card's share of the main window's input.
bool CardHandleInput(UINT msg, WPARAM wParam, LPARAM lParam);
void PaintCard(double width, double height);
// Creates the text field once the fade-in is over (at once with reduced motion).
void CreateCardEdit();
// WM_CTLCOLOREDIT answer for the card's text field.
LRESULT CardEditColors(HDC dc);
// Places the text field and renews its font after a size or scale change.
void LayoutCardEdit();

// Opening, shown or closing.
bool IsCardOpen();
bool IsCardClosing();
// The text field window, null when there is none.
HWND CardEditWindow();
// One animation step of the card: ends a finished closing fade and creates the
// text field when due; true while the card needs frames.
bool CardAnimationStep();

// --- Pure seams ---

struct CardLayout {
    D2D1_RECT_F card{}, body{}, field{}, ok{}, cancel{};
    std::vector<D2D1_RECT_F> rowLabels;             // empty rectangle for a check-box row
    std::vector<std::vector<D2D1_RECT_F>> rowHits;  // one per option; one for a check box
    D2D1_RECT_F fieldLabel{};
};

// What the layout needs to know besides the dialog: the display scale, the
// language and text measurement in pixels.
struct CardMetrics {
    float scale = 1;
    bool english = false;
    std::function<float(const std::wstring& text, int slot)> textWidth;
    std::function<float(const std::wstring& text, int slot, float width)> textHeight;
};
// Room (DIP) an option's text keeps from either side of its chip.
inline constexpr float kChipTextInset = 10;
CardLayout LayoutCardWith(const CardDialogSpec& dialog, double width, double height, const CardMetrics& metrics);
// The active card's layout with the real text measurement.
CardLayout LayoutCard(double width, double height);

// 0 nothing, 1 confirming button, 2 cancelling button, 100 + 16 x row + option.
int CardHoverAt(const CardLayout& layout, bool infoOnly, int x, int y);

struct CardClick {
    enum Kind { kNone, kRow, kOk, kCancel, kField } kind = kNone;
    int row = -1, option = -1;
};
CardClick CardClickAt(const CardLayout& layout, bool infoOnly, int x, int y);
// A check box flips; a choice row takes the option.
void ApplyRowClick(std::vector<CardDialogSpec::Row>& rows, int row, int option);

enum class CardKeyAction { kNone, kConfirm, kCancel };
// WM_KEYDOWN on the main window while the card is shown.
CardKeyAction CardKeyDown(WPARAM key, bool destructive, bool infoOnly);
// WM_CARD_KEY from the text field: Enter always confirms.
CardKeyAction CardFieldKey(WPARAM wParam, bool infoOnly);

// Tabs, line feeds and carriage returns dropped; white space trimmed at both ends.
std::wstring CleanCardText(const std::wstring& text);
// Confirming an empty text of a card with a required field does nothing.
bool ConfirmBlocked(const CardDialogSpec& dialog, const std::wstring& cleanedText);

// Pixel rectangle of the text field window inside the field box.
RECT CardEditRect(const D2D1_RECT_F& field, float scale);
