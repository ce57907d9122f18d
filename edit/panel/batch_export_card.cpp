/*
 * Starts an export of one or more photos from the UI thread, with each photo paired with its
 * recipe. StartBatchExport builds the items and either hands them straight to RunExport (original
 * copies) or opens the options card. The card holds the items until it is confirmed;
 * SaveExportSettings turns its rows into ExportOptions and stores the answers in settings.ini.
 * RunExport asks for the folder, remembers it, fills a BatchExportJob and passes it to the worker.
 * The busy check runs both before the card and before the picker, because the card can stay open
 * while another export starts.
 */
#include "edit/panel/batch_export_card.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "ui/folder_picker.h"
#include "base/clock.h"
#include "base/file_exists.h"
#include "edit/engine/edit_store.h"
#include "edit/engine/export_rules.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_session.h"
#include "photo/data_dirs.h"
#include "photo/settings_ini.h"
#include "viewer/app_state.h"
#include "viewer/hud_services.h"
#include "viewer/shell_commands.h"

namespace {

// Indexed by the card's size row: choice 0 gives a maxEdge of 0 and the others give the listed
// edges; SaveExportSettings clamps the choice to 3 first.
constexpr std::array<uint32_t, 4> kSizeEdges = {0, 2048, 1280, 640};

// GetPrivateProfileStringW returns the number of units it copied, without the terminator, so the
// resize trims the buffer to the value; a missing key yields the empty default, and a longer value
// is cut to capacity minus one.
std::wstring ReadExportText(const wchar_t* key, DWORD capacity) {
    std::wstring text(capacity, L'\0');
    const DWORD n = GetPrivateProfileStringW(L"export", key, L"", text.data(), capacity, SettingsIniPath().c_str());
    text.resize(n);
    return text;
}

}  // namespace

// The returned UINT is cast to int; fallback is returned only when the key is absent.
int ReadExportSetting(const wchar_t* key, int fallback) {
    return int(GetPrivateProfileIntW(L"export", key, fallback, SettingsIniPath().c_str()));
}

// All the given keys go through one WriteSettings call under section "export", so the card's four
// answers are replaced together.
bool WriteExportSettings(std::span<const ExportSetting> settings) {
    std::vector<SettingWrite> writes;
    writes.reserve(settings.size());
    for (const ExportSetting& setting : settings) writes.push_back({L"export", setting.key, setting.text});
    return WriteSettings(SettingsIniPath(), writes);
}

void ExportEditedCurrent() {
    const std::wstring path = CurrentPath();
    if (path.empty()) return;
    const EditSession& session = TheEditSession();
    // The working recipe is used only while the panel is editing this same path; otherwise the
    // stored recipe is used, and a photo with none or an identity recipe gets the toast and
    // nothing is exported.
    const Recipe* recipe = IsEditing() && session.path == path ? &session.working : TheEditStore().Find(path);
    if (!recipe || recipe->IsIdentity()) {
        ShowToast(Tr(L"这张照片还没有编辑过"));
        return;
    }
    // The working recipe goes along as it is; a stored one is read again by the start.
    StartBatchExport({path}, false, recipe == &session.working ? recipe : nullptr);
}

void StartBatchExport(const std::vector<std::wstring>& paths, bool copyUnchanged, const Recipe* recipe) {
    // Any pending save is finished before the store is looked up, even when there are no paths.
    TheEditStore().FinishPendingSave(false);
    if (paths.empty()) return;
    if (IsExportBusy()) {
        ShowToast(Tr(L"上一次导出还没做完"));
        return;
    }
    std::vector<BatchExportItem> items;
    items.reserve(paths.size());
    for (const std::wstring& path : paths) {
        // A passed recipe counts only for a single path; a path with no stored recipe gets a
        // default Recipe.
        const Recipe* stored = recipe && paths.size() == 1 ? recipe : TheEditStore().Find(path);
        items.push_back({path, stored ? *stored : Recipe{}});
    }
    // Original copies skip the card: location is kept, there is no watermark, and file names are
    // not numbered.
    if (copyUnchanged) {
        ExportOptions options;
        options.keepLocation = true;
        RunExport(std::move(items), true, options, false);
        return;
    }

    ShowCardDialog(ExportOptionsCard(std::move(items)));
}

CardDialogSpec ExportOptionsCard(std::vector<BatchExportItem> items) {
    CardDialogSpec card;
    card.title = TrN(L"导出 {0} 张照片", int64_t(items.size()));
    card.width = 520;
    // Each stored choice is clamped to its row's option count, so a hand-edited value outside that
    // range still picks a valid option.
    card.rows.push_back({Tr(L"尺寸"), {Tr(L"原尺寸"), Tr(L"大"), Tr(L"中"), Tr(L"小")},
                         uint32_t(std::clamp(ReadExportSetting(L"size", 0), 0, 3))});
    card.rows.push_back({Tr(L"文件名"), {Tr(L"原文件名"), Tr(L"按顺序编号")},
                         uint32_t(std::clamp(ReadExportSetting(L"names", 0), 0, 1))});
    card.rows.push_back({Tr(L"包含位置信息"), {}, ReadExportSetting(L"location", 1) != 0 ? 1u : 0u});
    card.hasField = true;
    card.fieldLabel = Tr(L"水印文字");
    // Up to 256 units are read, but the field caps what can be typed at 60.
    card.initialText = ReadExportText(L"watermark", 256);
    card.maxLength = 60;
    card.allowEmpty = true;
    card.okLabel = Tr(L"导出…");
    // Cancelling drops the items with the card.
    auto held = std::make_shared<std::vector<BatchExportItem>>(std::move(items));
    card.onOkRows = [held](const std::wstring& text, const std::vector<CardDialogSpec::Row>& rows) {
        SaveExportSettings(std::move(*held), text, rows);
    };
    return card;
}

void SaveExportSettings(std::vector<BatchExportItem> items, const std::wstring& watermark,
                        const std::vector<CardDialogSpec::Row>& rows) {
    // A missing row counts as choice 0 and location off.
    const uint32_t size = rows.size() > 0 ? rows[0].value : 0;
    const uint32_t names = rows.size() > 1 ? rows[1].value : 0;
    const bool location = rows.size() > 2 && rows[2].value != 0;
    ExportOptions options;
    options.maxEdge = kSizeEdges[std::min<uint32_t>(size, 3)];
    options.keepLocation = location;
    options.watermark = watermark;
    const ExportSetting chosen[] = {
        {L"size", std::to_wstring(size)},
        {L"names", std::to_wstring(names)},
        {L"location", location ? L"1" : L"0"},
        {L"watermark", watermark},
    };
    // The answers are saved before the folder is picked, so they are kept even if the picker is
    // cancelled; a failed write does not stop the export.
    WriteExportSettings(chosen);
    RunExport(std::move(items), false, options, names == 1);
}

void RunExport(std::vector<BatchExportItem> items, bool copyUnchanged, const ExportOptions& options,
               bool sequenceNames) {
    if (IsExportBusy()) {
        ShowToast(Tr(L"上一次导出还没做完"));
        return;
    }
    // The last folder is offered as the start only if it still exists.
    const std::wstring last = ReadExportText(L"dir", 520);
    const std::wstring picked =
        PickFolderPath(Tr(copyUnchanged ? L"把原片导出到哪个文件夹" : L"把照片导出到哪个文件夹"),
                       !last.empty() && PathExists(last) ? last : std::wstring());
    // A cancelled picker ends the export here, before the folder is remembered.
    if (picked.empty()) return;
    const ExportSetting folder[] = {{L"dir", picked}};
    WriteExportSettings(folder);

    auto job = std::make_unique<BatchExportJob>();
    job->folder = BatchExportFolder(picked);
    const size_t n = items.size();
    job->items = std::move(items);
    job->copyUnchanged = copyUnchanged;
    job->window = App().hwnd;
    job->options = options;
    job->sequenceNames = sequenceNames;
    // The number prefix is worked out from the chosen folder only when files are numbered.
    job->namePrefix = sequenceNames ? SequencePrefixOf(job->folder) : std::wstring();

    std::wstring error;
    if (!StartExportThread(std::move(job), error)) {
        ShowFailureToast(TrF(L"没导出：{0}", error));
        return;
    }
    ShowToast(TrF(L"正在导出 {0} / {1}…", L"0", n));
    // The progress toast starting at 0 of n has its end set 600000 ms past now, about ten minutes.
    App().animation.toastEndMs = NowMs() + 600000.0;
}
