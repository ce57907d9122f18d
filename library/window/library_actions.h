// What the library's album and folder commands do to the world besides the
// catalog and the view: toasts, cards, section switches, rebuilds, repaints,
// rescans and the folder picker. The commands take them as values so their
// logic runs in tests against a scratch catalog without a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/card_dialog.h"
#include "library/window/library_view.h"
#include "photo/catalog.h"

struct LibraryActions {
    Catalog* catalog = nullptr;
    LibraryView* view = nullptr;
    std::function<void(const std::wstring& text)> toast;
    // A failure's toast, kept long enough to read (ShowFailureToast).
    std::function<void(const std::wstring& text)> failureToast;
    std::function<void(CardDialogSpec card)> showCard;
    std::function<void(int32_t section, const std::wstring& folder)> selectSection;
    std::function<void()> rebuild;
    std::function<void()> repaint;
    // LibraryIndex::Rescan with the catalog's library folders.
    std::function<void()> rescan;
    // The system folder picker with this title; "" when cancelled or failed.
    std::function<std::wstring(const std::wstring& title)> pickFolder;
    std::function<double()> now;
    std::function<void()> startAnimation;
};

// The process's catalog and library view with the real window services.
LibraryActions TheLibraryActions();

// "没保存上：catalog.txt", the text of a catalog change that could not be saved.
std::wstring CatalogNotSavedText(const Catalog& catalog);
// A catalog change that could not be saved (and was undone): the failure toast
// and a repaint, so the screen shows what the file holds.
void ReportCatalogNotSaved(const LibraryActions& actions);
