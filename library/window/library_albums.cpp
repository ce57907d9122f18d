/*
 * Runs the album commands: each either opens a card whose OK handler calls the matching confirm or
 * create function, or changes the catalog at once. A change that fails to save stops at
 * ReportCatalogNotSaved before any toast, rebuild or section switch. On success the command
 * toasts, then rebuilds and repaints as the change needs. The wrappers at the end run each command
 * with TheLibraryActions().
 */
#include "library/window/library_albums.h"

#include <algorithm>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "library/window/library_rebuild.h"
#include "library/window/library_sections.h"

std::wstring NewAlbumProposal(CatalogContent& catalog) {
    // Its own context: the proposal may translate apart from the card title.
    return UniqueAlbumName(catalog, TrCtx(L"albumname", L"新建相册"));
}

namespace {

// Both new-album cards: a name field holding the proposal.
CardDialogSpec NewAlbumCard(const LibraryActions& actions, const wchar_t* body) {
    // Both cards share the title, the OK label, a 100-character field and the proposed name; only
    // the body text differs.
    CardDialogSpec card;
    card.title = Tr(L"新建相册");
    card.body = Tr(body);
    card.okLabel = Tr(L"新建");
    card.hasField = true;
    card.maxLength = 100;
    card.initialText = NewAlbumProposal(*actions.catalog);
    return card;
}

}  // namespace

void LibAddToAlbum(const LibraryActions& actions, const std::wstring& name) {
    std::vector<std::wstring> paths = SelectedTilePaths(*actions.view);
    // With no tile selected the command does nothing, not even open a card.
    if (paths.empty()) return;
    // A given name adds straight to that album without a card.
    if (!name.empty()) {
        AddPathsToAlbum(actions, paths, name);
        return;
    }
    CardDialogSpec card = NewAlbumCard(actions, L"给相册起个名字。相册只是一份名单，照片本身不会被移动或复制。");
    // The selection may change while the card is open: the photos chosen now go in.
    card.onOk = [actions, paths](const std::wstring& text) { NewAlbumNameConfirmed(actions, paths, text); };
    actions.showCard(std::move(card));
}

void NewAlbumNameConfirmed(const LibraryActions& actions, const std::vector<std::wstring>& paths,
                           const std::wstring& text) {
    // Typing an existing name merges rather than refuses: the toast says so and the photos still
    // go into that album.
    if (actions.catalog->FindAlbum(text)) actions.toast(TrF(L"已经有叫「{0}」的相册了，照片加到了这个相册里", text));
    AddPathsToAlbum(actions, paths, text);
}

void AddPathsToAlbum(const LibraryActions& actions, const std::vector<std::wstring>& paths, const std::wstring& name) {
    // Read before the change, since AddPathsToAlbum creates the album when it is missing and would
    // hide which toast applies.
    const bool existed = actions.catalog->FindAlbum(name) != nullptr;
    const Catalog::AlbumChange change = actions.catalog->AddPathsToAlbum(name, paths);
    if (!change.saved) {
        ReportCatalogNotSaved(actions);
        return;
    }
    const int32_t added = change.count;
    // Zero added means every path was already listed; otherwise the toast says whether the album
    // existed or was just created, with the count added.
    if (added == 0)
        actions.toast(TrF(L"这些照片已经在「{0}」里了", name));
    else if (existed)
        actions.toast(TrN(L"已加到「{1}」（{0} 张）", added, name));
    else
        actions.toast(TrN(L"已新建相册「{1}」，加了 {0} 张", added, name));
    actions.rebuild();
    actions.repaint();
}

void NewEmptyAlbum(const LibraryActions& actions) {
    CardDialogSpec card = NewAlbumCard(actions, L"相册只记录照片清单，不会移动或复制原文件。");
    card.onOk = [actions](const std::wstring& text) { CreateEmptyAlbum(actions, text); };
    actions.showCard(std::move(card));
}

void CreateEmptyAlbum(const LibraryActions& actions, const std::wstring& name) {
    Catalog& catalog = *actions.catalog;
    // Unlike adding photos, creating an empty album refuses a name in use.
    if (catalog.FindAlbum(name)) {
        actions.toast(TrF(L"已经有叫「{0}」的相册了", name));
        return;
    }
    // The copy taken here is what SaveOrUndo restores when catalog.txt does not take the change.
    const CatalogContent before = catalog;
    catalog.GetOrCreateAlbum(name);
    if (!catalog.SaveOrUndo(before)) {
        ReportCatalogNotSaved(actions);
        return;
    }
    // Switches to the section of the last album in the list, where the new one is expected.
    actions.selectSection(AlbumSection(static_cast<int32_t>(catalog.albums.size()) - 1), std::wstring());
    actions.toast(TrF(L"已新建相册「{0}」，在照片上右键「加到相册」往里放", name));
}

void AskRenameAlbum(const LibraryActions& actions, const std::wstring& name) {
    CardDialogSpec card;
    card.title = Tr(L"重命名相册");
    card.body = Tr(L"新的名字：");
    card.okLabel = Tr(L"重命名");
    card.hasField = true;
    card.maxLength = 100;
    card.initialText = name;
    card.onOk = [actions, name](const std::wstring& text) { RenameAlbumConfirmed(actions, name, text); };
    actions.showCard(std::move(card));
}

void RenameAlbumConfirmed(const LibraryActions& actions, const std::wstring& name, const std::wstring& text) {
    // An unchanged name changes nothing and shows nothing.
    if (text == name) return;
    // The album keeps its position, so the section shown stays on it.
    switch (actions.catalog->RenameAlbum(name, text)) {
    case Catalog::RenameResult::Renamed: actions.repaint(); break;
    // The rename is refused; the repaint redraws the old name.
    case Catalog::RenameResult::NameTaken:
        actions.toast(TrF(L"已经有叫「{0}」的相册了", text));
        actions.repaint();
        break;
    case Catalog::RenameResult::NotSaved: ReportCatalogNotSaved(actions); break;
    }
}

void ConfirmDeleteAlbum(const LibraryActions& actions, const std::wstring& name) {
    CardDialogSpec card;
    card.title = TrF(L"删除相册「{0}」？", name);
    card.body = Tr(L"只是删掉这个相册，里面的照片本身不会删除。");
    card.okLabel = Tr(L"删除相册");
    card.destructive = true;
    // The field text is ignored; the card has no field.
    card.onOk = [actions, name](const std::wstring&) { DeleteAlbumConfirmed(actions, name); };
    actions.showCard(std::move(card));
}

void DeleteAlbumConfirmed(const LibraryActions& actions, const std::wstring& name) {
    Catalog& catalog = *actions.catalog;
    LibraryView& view = *actions.view;
    const auto& albums = catalog.albums;
    const bool present = std::any_of(albums.begin(), albums.end(), [&](const auto& a) { return a.name == name; });
    // The album disappeared before its card was confirmed.
    if (!present) return;
    // A negative index means the view is not showing an album.
    const int32_t shown = AlbumIndexOfSection(view.section);
    bool leaveShown = false;
    int32_t removedBefore = 0;
    if (shown >= 0 && shown < static_cast<int32_t>(albums.size())) {
        leaveShown = albums[shown].name == name;
        // Every album of that name goes; the one shown moves up past each
        // removed one before it and stays shown.
        for (int32_t i = 0; i < shown; ++i) removedBefore += albums[i].name == name ? 1 : 0;
    }
    if (!catalog.DeleteAlbum(name)) {
        // The album is still there, and so is the section showing it.
        ReportCatalogNotSaved(actions);
        return;
    }
    // Example: albums A, B, A, C with C shown (index 3) and A deleted: removedBefore is 2, so the
    // section becomes album 1, still C; had an A been shown, the view would go to All.
    if (leaveShown)
        actions.selectSection(LibrarySection::All, std::wstring());
    else if (removedBefore > 0)
        view.section = AlbumSection(shown - removedBefore);
    actions.rebuild();
    actions.repaint();
    actions.toast(TrF(L"已删除相册「{0}」（照片本身没动）", name));
}

void RemoveSelectionFromAlbum(const LibraryActions& actions) {
    Catalog& catalog = *actions.catalog;
    LibraryView& view = *actions.view;
    const int32_t index = AlbumIndexOfSection(view.section);
    // Works only while an album section with a valid index is shown.
    if (index < 0 || index >= static_cast<int32_t>(catalog.albums.size())) return;
    const std::wstring name = catalog.albums[index].name;
    const Catalog::AlbumChange change = catalog.RemovePathsFromAlbum(name, SelectedTilePaths(view));
    if (!change.saved) {
        ReportCatalogNotSaved(actions);
        return;
    }
    const int32_t removed = change.count;
    // Selection, focus and anchor are reset to none after the removal.
    view.selected.clear();
    view.focus = -1;
    view.anchor = -1;
    actions.toast(TrN(L"已从「{1}」移除 {0} 张（照片本身还在）", removed, name));
    actions.rebuild();
    actions.repaint();
}

// Each wrapper runs the command above with the process's catalog, view and window services.
void LibAddToAlbum(const std::wstring& name) { LibAddToAlbum(TheLibraryActions(), name); }
void AddPathsToAlbum(const std::vector<std::wstring>& paths, const std::wstring& name) {
    AddPathsToAlbum(TheLibraryActions(), paths, name);
}
void NewEmptyAlbum() { NewEmptyAlbum(TheLibraryActions()); }
void CreateEmptyAlbum(const std::wstring& name) { CreateEmptyAlbum(TheLibraryActions(), name); }
void AskRenameAlbum(const std::wstring& name) { AskRenameAlbum(TheLibraryActions(), name); }
void ConfirmDeleteAlbum(const std::wstring& name) { ConfirmDeleteAlbum(TheLibraryActions(), name); }
void DeleteAlbumConfirmed(const std::wstring& name) { DeleteAlbumConfirmed(TheLibraryActions(), name); }
void RemoveSelectionFromAlbum() { RemoveSelectionFromAlbum(TheLibraryActions()); }
