// The dialogs around user filters: a filter's menu with rename and delete,
// saving the working recipe as a filter, and importing a ".cube" file. Each
// dialog holds a copy of the filter or recipe it acts on, taken when it
// opened, so a list that changes meanwhile cannot redirect it.
#include <windows.h>

#include <utility>
#include <vector>

#include "i18n/translate.h"
#include "ui/about_card.h"
#include "ui/card_dialog.h"
#include "ui/card_menu.h"
#include "ui/draw.h"
#include "ui/folder_picker.h"
#include "edit/engine/user_filters.h"
#include "edit/panel/edit_session.h"
#include "edit/panel/edit_tools.h"
#include "edit/panel/filter_dialogs.h"
#include "edit/panel/filters_tab.h"
#include "photo/write_failure.h"
#include "viewer/hud_services.h"

namespace {

// A change of the filters that did not reach filters.txt, with its cause: a
// damaged file, which is never written back, is said as the filters tab says
// it, and a full disk as such.
std::wstring FilterSaveFailureText(const std::wstring& otherwise) {
    if (UserFiltersDamaged()) {
        const std::wstring path = UserFiltersFilePath();
        if (!path.empty()) return FiltersTroubleText(path);
    }
    const unsigned long error = UserFiltersSaveError();
    return IsDiskFullError(error) ? StoreSaveFailureText(L"filters.txt", error) : otherwise;
}

CardMenuItem MenuItem(const std::wstring& label, std::function<void()> action) {
    CardMenuItem item;
    item.label = label;
    item.separator = false;
    item.action = std::move(action);
    return item;
}

void PromptRenameFilter(const UserFilter& filter) {
    CardDialogSpec card;
    card.title = Tr(L"重命名…");
    card.body = Tr(L"滤镜名称：");
    card.hasField = true;
    card.initialText = filter.name;
    card.onOk = [id = filter.id](const std::wstring& text) { RenameFilterFromCard(id, text); };
    ShowCardDialog(std::move(card));
}

void ConfirmDeleteFilter(const UserFilter& filter) {
    CardDialogSpec card;
    card.title = Tr(L"删除滤镜？");
    card.body = DeleteFilterQuestion(filter);
    card.okLabel = Tr(L"删除");
    card.destructive = true;
    card.onOk = [id = filter.id](const std::wstring&) {
        if (!DeleteUserFilter(id)) ShowFailureToast(FilterSaveFailureText(Tr(L"无法删除滤镜")));
        InvalidateMain();
    };
    ShowCardDialog(std::move(card));
}

}  // namespace

void RenameFilterFromCard(const std::wstring& id, const std::wstring& text) {
    if (!RenameUserFilter(id, text)) ShowFailureToast(FilterSaveFailureText(Tr(L"无法保存滤镜")));
    InvalidateMain();
}

void SaveFilterFromCard(const Recipe& recipe, const std::wstring& name) {
    if (!SaveRecipeAsFilter(name, recipe)) ShowFailureToast(FilterSaveFailureText(Tr(L"无法保存滤镜")));
    InvalidateMain();
}

void ShowUserFilterMenu(int index, POINT client) {
    const std::vector<UserFilter> filters = LoadUserFilters();
    if (index < 0 || index >= static_cast<int>(filters.size())) return;
    const UserFilter filter = filters[static_cast<size_t>(index)];
    std::vector<CardMenuItem> items;
    items.push_back(MenuItem(Tr(L"重命名…"), [filter] { PromptRenameFilter(filter); }));
    items.push_back(MenuItem(Tr(L"删除"), [filter] { ConfirmDeleteFilter(filter); }));
    ShowCardMenu(client, std::move(items));
}

void PromptSaveAsFilter() {
    CardDialogSpec card;
    card.title = Tr(L"存为滤镜…");
    card.body = Tr(L"滤镜名称：");
    card.hasField = true;
    card.onOk = [recipe = TheEditSession().working](const std::wstring& text) { SaveFilterFromCard(recipe, text); };
    ShowCardDialog(std::move(card));
}

bool ImportLutFile(const std::wstring& path) {
    std::wstring error;
    const bool imported = ImportLutAsFilter(path, error);
    // A parser's message names the file's fault; the store's plain refusal gets its cause.
    if (!imported && error == Tr(L"无法保存滤镜")) error = FilterSaveFailureText(error);
    if (!imported) ShowMessageCard(Tr(L"导入 LUT…"), error);
    InvalidateMain();
    return imported;
}

void ImportLutDialog() {
    const std::wstring path = PickFile(Tr(L"导入 LUT…"), L"3D LUT (*.cube)", L"*.cube");
    if (path.empty()) return;
    ImportLutFile(path);
}
