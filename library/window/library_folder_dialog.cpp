/*
 * Models the manage-folders dialog as state held in LibraryView: opening fills folderDialogRows,
 * clicks toggle rows or add a picked folder, and closing starts a fade that FolderDialogAnimStep
 * finishes. Paths with the same LibraryFolderKey share one row. LayoutFolderDialogWith turns the
 * client size and a CardMetrics into card, list, row and button rectangles and clamps the scroll;
 * the hit test and the message handler work on that layout, which FolderDialogHandleMessage
 * recomputes for each message. The forms ending in With take view, actions and metrics as
 * arguments; the plain forms bind the process's own.
 */
#include "library/window/library_folder_dialog.h"

#include <windowsx.h>
#include <knownfolders.h>

#include <algorithm>

#include "i18n/translate.h"
#include "i18n/ui_language.h"
#include "ui/draw.h"
#include "ui/text_formats.h"
#include "base/clock.h"
#include "base/known_folder.h"
#include "base/path.h"
#include "library/window/library_folders.h"
#include "library/window/library_sections.h"

// Note, add and cancel read the same in both forms; title, subtitle and the primary button differ.
FolderDialogTexts FolderDialogTextsFor(bool firstRun) {
    FolderDialogTexts texts;
    texts.title = firstRun ? Tr(L"把照片放进图库") : Tr(L"图库里的文件夹");
    texts.subtitle = firstRun ? Tr(L"勾选放照片的文件夹，里面的子文件夹也会一起显示。")
                              : Tr(L"取消勾选就从图库移除，照片本身不会删除，以后随时可以再加回来。");
    texts.note = Tr(L"照片留在原来的位置，不会被移动或复制。");
    texts.add = Tr(L"添加文件夹…");
    texts.primary = firstRun ? Tr(L"开始") : Tr(L"完成");
    texts.cancel = Tr(L"取消");
    return texts;
}

// The first row for a folder wins and keeps its tick; later duplicates are ignored.
void FillFolderDialogList(LibraryView& view, const std::wstring& path, bool ticked) {
    if (path.empty()) return;
    const std::wstring key = LibraryFolderKey(path);
    for (const FolderDialogRow& row : view.folderDialogRows)
        if (LibraryFolderKey(row.path) == key) return;
    view.folderDialogRows.push_back({path, ticked});
}

void OpenFolderDialogWith(LibraryView& view, const std::vector<std::wstring>& libraryFolders,
                          const std::vector<std::wstring>& knownFolders, bool firstRun, double nowMs) {
    view.folderDialogRows.clear();
    // Library folders go first, so a known folder already in the library stays ticked; outside the
    // first run the other known folders appear unticked.
    for (const std::wstring& folder : libraryFolders) FillFolderDialogList(view, folder, true);
    for (const std::wstring& folder : knownFolders) FillFolderDialogList(view, folder, firstRun);
    view.folderDialogOpen = true;
    view.folderDialogFirstRun = firstRun;
    view.folderDialogClosing = false;
    view.folderDialogAnimStart = nowMs;
    view.folderDialogHover = -1;
    view.folderDialogScroll = 0;
}

// Refuses when closed or already closing, so a repeated close does not restart the fade clock.
bool CloseFolderDialog(LibraryView& view, double nowMs) {
    if (!view.folderDialogOpen || view.folderDialogClosing) return false;
    view.folderDialogClosing = true;
    view.folderDialogAnimStart = nowMs;
    return true;
}

// The same fade length serves both ways. Example: opened at 1000 ms, it wants frames until 1250;
// closed at 2000, it is still open at 2100 and gone at 2250.
bool FolderDialogAnimStep(LibraryView& view, double nowMs) {
    if (!view.folderDialogOpen) return false;
    const bool faded = nowMs - view.folderDialogAnimStart >= kFolderDialogFadeMs;
    if (view.folderDialogClosing && faded) {
        view.folderDialogOpen = false;
        view.folderDialogClosing = false;
        view.folderDialogHover = -1;
        return false;
    }
    return view.folderDialogClosing || !faded;
}

// Unlike FillFolderDialogList, this ticks every matching row and never leaves a picked folder
// unticked.
void AddFolderToDialog(LibraryView& view, const std::wstring& path) {
    if (path.empty()) return;
    const std::wstring key = LibraryFolderKey(path);
    bool matched = false;
    for (FolderDialogRow& row : view.folderDialogRows) {
        if (LibraryFolderKey(row.path) != key) continue;
        row.ticked = true;
        matched = true;
    }
    if (!matched) view.folderDialogRows.push_back({path, true});
    // The next layout clamps this to the end of the list.
    view.folderDialogScroll = 1e9;
}

// Card width is 600 DIP, widened in English to the widest of title, subtitle and note plus 60 DIP,
// then kept 48 DIP under the window width.
FolderDialogLayout LayoutFolderDialogWith(LibraryView& view, double width, double height, const CardMetrics& metrics) {
    const float s = metrics.scale;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const FolderDialogTexts texts = FolderDialogTextsFor(view.folderDialogFirstRun);
    float cw = 600 * s;
    if (metrics.english && metrics.textWidth) {
        const float widest = std::max({metrics.textWidth(texts.title, 0), metrics.textWidth(texts.subtitle, 2),
                                       metrics.textWidth(texts.note, 2)});
        cw = std::max(cw, widest + 60 * s);
    }
    cw = std::min(cw, w - 48 * s);
    FolderDialogLayout layout;
    const float rowPitch = 60 * s;
    layout.contentHeight = rowPitch * static_cast<float>(view.folderDialogRows.size());
    // The list is capped at the height minus 296 DIP of chrome but never below one row. Example at
    // scale 1: five rows and 800 px high give content 300, cap 504, list 300, card 516 at top 142.
    const float lh = std::max(std::min(layout.contentHeight, h - 80 * s - 132 * s - 84 * s), rowPitch);
    const float cardHeight = lh + 216 * s;
    layout.card = {(w - cw) / 2, (h - cardHeight) / 2, (w - cw) / 2 + cw, (h - cardHeight) / 2 + cardHeight};
    layout.list = {layout.card.left + 16 * s, layout.card.top + 132 * s, layout.card.right - 16 * s,
                   layout.card.top + 132 * s + lh};
    // When the content fits, the upper bound is 0, so any scroll, including the 1e9 set by
    // AddFolderToDialog, falls back to the start or end.
    view.folderDialogScroll = std::clamp(view.folderDialogScroll, 0.0, std::max(0.0, double(layout.contentHeight - lh)));
    for (size_t i = 0; i < view.folderDialogRows.size(); ++i) {
        // Every row gets a rectangle, also those scrolled outside the list; rows are 56 DIP high
        // on a 60 DIP pitch, leaving a 4 DIP gap.
        const float top = layout.list.top + rowPitch * static_cast<float>(i) - static_cast<float>(view.folderDialogScroll);
        layout.rows.push_back({layout.list.left, top, layout.list.right, top + 56 * s});
    }
    // All three buttons share one baseline 24 DIP above the card's bottom: primary at the right,
    // cancel 10 DIP to its left, add at the left. Without textWidth each takes its minimum width.
    const float buttonTop = layout.card.bottom - 24 * s - 36 * s;
    auto buttonWidth = [&](const std::wstring& text, float minimum) {
        const float textWidth = metrics.textWidth ? metrics.textWidth(text, 6) : 0;
        return std::max(textWidth + 36 * s, minimum * s);
    };
    const float primaryRight = layout.card.right - 24 * s;
    layout.primaryButton = {primaryRight - buttonWidth(texts.primary, 96), buttonTop, primaryRight, buttonTop + 36 * s};
    const float cancelRight = layout.primaryButton.left - 10 * s;
    layout.cancelButton = {cancelRight - buttonWidth(texts.cancel, 80), buttonTop, cancelRight, buttonTop + 36 * s};
    const float addLeft = layout.card.left + 24 * s;
    layout.addButton = {addLeft, buttonTop, addLeft + buttonWidth(texts.add, 136), buttonTop + 36 * s};
    return layout;
}

namespace {

// Half-open, so a point on a shared edge belongs to one rectangle only.
bool Inside(const D2D1_RECT_F& r, float x, float y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// Buttons are tested before rows; on the first run the cancel rectangle never hits. Points in the
// gaps between rows, and rows scrolled outside the list, give kFolderDialogNothing.
int32_t FolderDialogHitTest(const FolderDialogLayout& layout, bool firstRun, float x, float y) {
    if (Inside(layout.addButton, x, y)) return kFolderDialogAdd;
    if (Inside(layout.primaryButton, x, y)) return kFolderDialogPrimary;
    if (!firstRun && Inside(layout.cancelButton, x, y)) return kFolderDialogCancel;
    if (!Inside(layout.list, x, y)) return kFolderDialogNothing;
    for (size_t i = 0; i < layout.rows.size(); ++i)
        if (Inside(layout.rows[i], x, y)) return static_cast<int32_t>(i);
    return kFolderDialogNothing;
}

namespace {

void Close(const LibraryActions& actions) {
    // The animation starts only when a close actually began.
    if (CloseFolderDialog(*actions.view, actions.now())) actions.startAnimation();
}

}  // namespace

bool FolderDialogHandleMessageWith(const LibraryActions& actions, const FolderDialogLayout& layout, UINT msg,
                                   WPARAM wParam, LPARAM lParam, float scale) {
    LibraryView& view = *actions.view;
    const float x = static_cast<float>(GET_X_LPARAM(lParam)), y = static_cast<float>(GET_Y_LPARAM(lParam));
    switch (msg) {
    case WM_KEYDOWN:
        // Any other key is consumed as well, so none reaches the window behind the dialog.
        if (wParam == VK_RETURN) ApplyFolderDialog(actions);
        // The first run ends only by choosing.
        else if (wParam == VK_ESCAPE && !view.folderDialogFirstRun) Close(actions);
        return true;
    case WM_MOUSEMOVE: {
        // Hover is -1 while fading out, and a repaint follows only when it changes.
        const int32_t hover = view.folderDialogClosing ? -1 : FolderDialogHitTest(layout, view.folderDialogFirstRun, x, y);
        if (hover != view.folderDialogHover) {
            view.folderDialogHover = hover;
            actions.repaint();
        }
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Clicks are ignored while fading out; a double click toggles a row again, as a second
        // click.
        if (view.folderDialogClosing) return true;
        const int32_t hit = FolderDialogHitTest(layout, view.folderDialogFirstRun, x, y);
        if (hit >= 0 && hit < static_cast<int32_t>(view.folderDialogRows.size()))
            view.folderDialogRows[hit].ticked = !view.folderDialogRows[hit].ticked;
        else if (hit == kFolderDialogAdd)
            AddFolderToDialog(view, actions.pickFolder(Tr(L"选一个放照片的文件夹（连同子文件夹一起加进图库）")));
        else if (hit == kFolderDialogPrimary)
            ApplyFolderDialog(actions);
        else if (hit == kFolderDialogCancel)
            Close(actions);
        actions.repaint();
        return true;
    }
    case WM_MOUSEWHEEL:
        // One wheel notch of 120 moves one 60 DIP row; the next layout clamps the result.
        view.folderDialogScroll -= 60.0 * scale * (GET_WHEEL_DELTA_WPARAM(wParam) / 120.0);
        actions.repaint();
        return true;
    // These are consumed without any effect.
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_CONTEXTMENU:
        return true;
    default:
        return false;
    }
}

// A folder the system cannot give comes back empty and is then skipped by FillFolderDialogList.
std::vector<std::wstring> KnownPhotoFolders() {
    return {KnownFolderPath(FOLDERID_Pictures), KnownFolderPath(FOLDERID_Desktop),
            KnownFolderPath(FOLDERID_Downloads)};
}

FolderDialogLayout LayoutFolderDialog(double width, double height) {
    CardMetrics metrics;
    metrics.scale = CurrentUiHost().scale;
    metrics.english = UiEnglish();
    metrics.textWidth = [](const std::wstring& text, int slot) { return MeasureSlotTextWidth(text, slot); };
    return LayoutFolderDialogWith(TheLibraryView(), width, height, metrics);
}

bool FolderDialogHandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    LibraryView& view = TheLibraryView();
    // While the dialog is closed no message is consumed; while open, the layout is rebuilt for the
    // current client size, which also clamps the scroll.
    if (!view.folderDialogOpen) return false;
    const SIZE client = ClientSize();
    const FolderDialogLayout layout = LayoutFolderDialog(client.cx, client.cy);
    return FolderDialogHandleMessageWith(TheLibraryActions(), layout, msg, wParam, lParam, CurrentUiHost().scale);
}
