// Starting a batch export from the UI thread: the options card for edited
// photos (size, names, location, watermark, remembered in settings.ini
// section "export"), the folder picker, and the hand-over to the export worker.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "ui/card_dialog.h"
#include "edit/engine/batch_export.h"
#include "edit/engine/recipe.h"

// recipe is used only for a single path (the edit panel's working recipe,
// perhaps not saved yet); otherwise each photo's stored recipe, or none.
void StartBatchExport(const std::vector<std::wstring>& paths, bool copyUnchanged, const Recipe* recipe);
// The viewer's "导出编辑后的照片…": the current photo with the panel's working
// recipe while it is being edited, else with its stored recipe.
void ExportEditedCurrent();
// The options card for edited photos, its choices read from settings.ini;
// confirming it calls SaveExportSettings with the items.
CardDialogSpec ExportOptionsCard(std::vector<BatchExportItem> items);
// The options card's confirmation: remembers the answers and asks for the folder.
void SaveExportSettings(std::vector<BatchExportItem> items, const std::wstring& watermark,
                        const std::vector<CardDialogSpec::Row>& rows);
// Asks for the folder and starts the worker.
void RunExport(std::vector<BatchExportItem> items, bool copyUnchanged, const ExportOptions& options,
               bool sequenceNames);

// settings.ini section "export": read key by key; written a save at a time (the
// card's four answers together, the picked folder alone), each save one
// replacement of the file. A failed write leaves the old choices in place and is
// not reported: the export itself goes on.
int ReadExportSetting(const wchar_t* key, int fallback);
struct ExportSetting {
    const wchar_t* key;
    std::wstring text;
};
bool WriteExportSettings(std::span<const ExportSetting> settings);
