#include "library/window/library_actions.h"

#include "ui/draw.h"
#include "ui/folder_picker.h"
#include "base/clock.h"
#include "i18n/message_format.h"
#include "library/index/library_index.h"
#include "library/window/library_rebuild.h"
#include "library/window/library_sidebar.h"
#include "photo/write_failure.h"
#include "viewer/hud_services.h"

LibraryActions TheLibraryActions() {
    LibraryActions actions;
    actions.catalog = &TheCatalog();
    actions.view = &TheLibraryView();
    actions.toast = [](const std::wstring& text) { ShowToast(text); };
    actions.failureToast = [](const std::wstring& text) { ShowFailureToast(text); };
    actions.showCard = [](CardDialogSpec card) { ShowCardDialog(std::move(card)); };
    actions.selectSection = [](int32_t section, const std::wstring& folder) { SelectLibrarySection(section, folder); };
    actions.rebuild = [] {
        if (TheLibraryView().initialised) RebuildLibraryView();
    };
    actions.repaint = [] { InvalidateMain(); };
    actions.rescan = [] {
        // Before the library was first shown the index has not started; it takes
        // the catalog's lists when it does.
        if (TheLibraryView().initialised) TheLibraryIndex().Rescan(TheCatalog().folders);
    };
    actions.pickFolder = [](const std::wstring& title) { return PickFolderPath(title, std::wstring()); };
    actions.now = [] { return NowMs(); };
    actions.startAnimation = [] { StartAnimationTimer(); };
    return actions;
}

// A full disk is named, since it is the one cause the user can mend at once.
std::wstring CatalogNotSavedText(const Catalog& catalog) {
    return StoreSaveFailureText(L"catalog.txt", catalog.saveError);
}

void ReportCatalogNotSaved(const LibraryActions& actions) {
    if (actions.failureToast && actions.catalog) actions.failureToast(CatalogNotSavedText(*actions.catalog));
    if (actions.repaint) actions.repaint();
}
