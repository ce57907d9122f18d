// The More menu of the edit bar: the panel's less frequent commands. The list
// is built at each opening, so the enabled states are those of that moment;
// the actions read the edit state of the moment they are chosen.
#include <cmath>

#include "i18n/translate.h"
#include "ui/card_menu.h"
#include "ui/draw.h"
#include "edit/engine/edit_store.h"
#include "edit/panel/batch_export_card.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_tools.h"

namespace {

CardMenuItem Item(const wchar_t* label, const wchar_t* shortcut, bool enabled, std::function<void()> action) {
    CardMenuItem item;
    item.label = Tr(label);
    item.shortcut = shortcut;
    item.enabled = enabled;
    item.separator = false;
    item.action = std::move(action);
    return item;
}

}  // namespace

std::vector<CardMenuItem> MoreMenuItems(const EditSession& s) {
    std::vector<CardMenuItem> items;
    items.push_back(Item(L"存为滤镜…", L"", true, PromptSaveAsFilter));
    items.push_back(Item(L"拷贝编辑", L"Ctrl+Shift+C", true, [] { CopyEdits(TheEditSession().working); }));
    // Exports the photo as it is edited now, saved with Done or not.
    items.push_back(Item(L"导出编辑后的照片…", L"", !s.working.IsIdentity(), ExportEditedCurrent));
    items.push_back(CardMenuItem{});
    items.push_back(Item(L"撤销", L"Ctrl+Z", !s.undoStack.empty(), UndoEdit));
    items.push_back(Item(L"重做", L"Ctrl+Shift+Z", !s.redoStack.empty(), RedoEdit));
    // A narrow window has no room for Revert on the edit bar: it is offered here,
    // enabled as the button would be and asking the same question.
    if (s.revertInMore) {
        items.push_back(CardMenuItem{});
        items.push_back(Item(L"还原到原始", L"", CanRevert(s), Revert));
    }
    return items;
}

void ShowMore(const D2D1_RECT_F& anchor) {
    const POINT at{static_cast<LONG>(std::trunc(anchor.left)), static_cast<LONG>(std::trunc(anchor.bottom + Dp(6)))};
    ShowCardMenu(at, MoreMenuItems(TheEditSession()));
}
