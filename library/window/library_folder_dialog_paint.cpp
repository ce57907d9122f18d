// Drawing of the manage-folders dialog, in both its forms.
#include <algorithm>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "ui/draw.h"
#include "base/path.h"
#include "library/window/library_chrome.h"
#include "library/window/library_folder_dialog.h"
#include "library/window/library_sections.h"

// Draws nothing unless the folder dialog is open and a render target exists. Every element's
// opacity is multiplied by the fade progress `a`, so one pass serves the fade-in, the steady state
// and the closing fade-out. Titles and buttons come from FolderDialogTextsFor, which differs on a
// first run.
void PaintFolderDialog(double width, double height) {
    LibraryView& view = TheLibraryView();
    if (!view.folderDialogOpen) return;
    const UiSurface surface = CurrentUiSurface();
    if (!surface.target) return;
    const FolderDialogLayout layout = LayoutFolderDialog(width, height);
    const FolderDialogTexts texts = FolderDialogTextsFor(view.folderDialogFirstRun);
    const float a = FadeProgress(view.folderDialogAnimStart, view.folderDialogClosing);
    const D2D1_RECT_F& card = layout.card;

    DrawCardBackdrop(width, height, card, a);
    // Text and rows share a 28 DIP inset on both sides of the card.
    const float x0 = card.left + Dp(28), x1 = card.right - Dp(28);
    DrawTextInRect(texts.title, 0, D2D1::RectF(x0, card.top + Dp(24), x1, card.top + Dp(60)), a, White(1));
    // The subtitle and note are drawn at 60% of the fade opacity, under the full-opacity title.
    DrawTextInRect(texts.subtitle, 2, D2D1::RectF(x0, card.top + Dp(66), x1, card.top + Dp(88)), 0.6f * a, White(1));
    DrawTextInRect(texts.note, 2, D2D1::RectF(x0, card.top + Dp(90), x1, card.top + Dp(112)), 0.6f * a, White(1));

    // Rows scrolled partly past the list's edges are cut off by this clip. The clip must be popped
    // after the loop, before the buttons are drawn outside the list.
    surface.target->PushAxisAlignedClip(layout.list, D2D1_ANTIALIAS_MODE_ALIASED);
    // Bounded by both sizes, so a layout with more or fewer rows than the view's data never
    // indexes past either vector.
    for (size_t i = 0; i < layout.rows.size() && i < view.folderDialogRows.size(); ++i) {
        const D2D1_RECT_F& row = layout.rows[i];
        // Rows lying wholly above or below the list are skipped; a row touching an edge by zero
        // height also counts as outside.
        if (row.bottom <= layout.list.top || row.top >= layout.list.bottom) continue;
        const FolderDialogRow& entry = view.folderDialogRows[i];
        if (view.folderDialogHover == static_cast<int32_t>(i)) DrawHoverHighlight(row, a);
        const float middle = (row.top + row.bottom) / 2;
        DrawCheckIndicator(D2D1::RectF(row.left + Dp(14), middle - Dp(10), row.left + Dp(34), middle + Dp(10)),
                           entry.ticked, a, false);
        // The glyph is centred in its box: centred at 56 its 16 DIP end 4 DIP
        // before the name, where a box to 72 would have it touch the name.
        DrawLibraryIcon(L"\xE8B7", D2D1::RectF(row.left + Dp(44), row.top, row.left + Dp(68), row.bottom),
                        White(0.6f), a);
        // Right edge of the name and path lines. When a photo count is drawn, it takes 90 DIP at
        // the right and the text ends 96 DIP further left. For example, a row ending at 600 DIP
        // gives right = 586, a count box of 496 to 586 and text ending at 490.
        float right = row.right - Dp(14);
        // The tree is looked up by the lowercased, trimmed path. A folder that is missing or has a
        // zero count shows no count.
        auto node = view.folderTree.find(ToLowerPath(TrimPathSeparators(entry.path)));
        if (node != view.folderTree.end() && node->second.count > 0) {
            const int64_t n = node->second.count;
            DrawTextInRect(TrN(L"{1} 张", n, FormatGroupedNumber(static_cast<uint64_t>(n))), 7,
                           D2D1::RectF(right - Dp(90), row.top, right, row.bottom), 0.45f * a, White(1));
            right -= Dp(96);
        }
        DrawTextInRect(PathLeafName(entry.path), 2, D2D1::RectF(row.left + Dp(68), row.top + Dp(8), right, row.top + Dp(30)),
                       a, White(1));
        DrawTextInRect(entry.path, 4, D2D1::RectF(row.left + Dp(68), row.top + Dp(30), right, row.top + Dp(50)),
                       0.45f * a, White(1));
    }
    surface.target->PopAxisAlignedClip();

    DrawButton(layout.addButton, texts.add, false, view.folderDialogHover == kFolderDialogAdd, a, true);
    // The cancel button is drawn only outside a first run, so a first-run dialog offers just the
    // add and primary buttons.
    if (!view.folderDialogFirstRun)
        DrawButton(layout.cancelButton, texts.cancel, false, view.folderDialogHover == kFolderDialogCancel, a, true);
    DrawButton(layout.primaryButton, texts.primary, true, view.folderDialogHover == kFolderDialogPrimary, a, true);
    ResetTransform();
}
