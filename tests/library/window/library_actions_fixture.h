// A scratch catalog in a temporary data folder and a library view, with
// LibraryActions that record what the commands asked the window for.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "library/window/library_actions.h"
#include "support/temp_data_dir.h"

// The fixture swaps every window callback of LibraryActions for a lambda that only records the
// call. Each one appends to a vector or bumps a counter, so a test runs a command and then asserts
// on exactly what the window was asked to do. The catalog and view pointers refer to members, so
// they stay valid for as long as the fixture lives.
class LibraryActionsTest : public ::testing::Test {
protected:
    LibraryActionsTest() {
        actions.catalog = &catalog;
        actions.view = &view;
        actions.toast = [this](const std::wstring& text) { toasts.push_back(text); };
        // A failure message goes into both toasts and failures. toasts therefore holds every
        // message in order, and failures holds only those sent as failures.
        actions.failureToast = [this](const std::wstring& text) {
            toasts.push_back(text);
            failures.push_back(text);
        };
        actions.showCard = [this](CardDialogSpec card) { cards.push_back(std::move(card)); };
        // The lambda also writes the section and folder into view, as the real window would. A
        // test can then read view.section to see where a command moved the library.
        actions.selectSection = [this](int32_t section, const std::wstring& folder) {
            selections.emplace_back(section, folder);
            view.section = section;
            view.folder = folder;
        };
        actions.rebuild = [this] { ++rebuilds; };
        actions.repaint = [this] { ++repaints; };
        actions.rescan = [this] { ++rescans; };
        // The lambda records the title it was asked with and returns whatever picked holds at call
        // time. Set picked before the command runs to act out a user's choice, or leave it empty
        // for a cancelled picker.
        actions.pickFolder = [this](const std::wstring& title) {
            pickerTitle = title;
            return picked;
        };
        // A fixed clock makes any time stamp a command writes predictable.
        actions.now = [] { return 1234.0; };
        actions.startAnimation = [this] { ++animations; };
    }

    // Tiles for the paths, all selected.
    void SelectTiles(const std::vector<std::wstring>& paths) {
        // Both the tiles and the selection are replaced, not extended, so each call starts a fresh
        // selection.
        view.tiles.clear();
        view.selected.clear();
        for (const std::wstring& path : paths) {
            view.tiles.push_back(LibTile{path});
            view.selected.insert(path);
        }
    }

    // Returns an empty string when no toast was shown, so tests can compare against an empty
    // expected toast.
    std::wstring LastToast() const { return toasts.empty() ? std::wstring() : toasts.back(); }
    // Reads catalog.txt back from the temporary data folder, so a test can check what actually
    // reached the disk.
    std::string CatalogBytes() const { return ReadFileBytes(data.File(L"catalog.txt")); }

    // Declared before catalog, so the temporary folder is constructed first and destroyed last.
    TempDataDir data;
    Catalog catalog;
    LibraryView view;
    LibraryActions actions;
    std::vector<std::wstring> toasts;
    std::vector<std::wstring> failures;  // the toasts that stay up long enough to read
    std::vector<CardDialogSpec> cards;
    std::vector<std::pair<int32_t, std::wstring>> selections;
    int rebuilds = 0, repaints = 0, rescans = 0, animations = 0;
    std::wstring picked;
    std::wstring pickerTitle;
};
