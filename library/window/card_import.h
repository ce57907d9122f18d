// The import card: copies new photos from a memory card or folder into dated
// folders. A modal card drawn over the library; its one state object lives on
// the user-interface thread, the scan on a thread of its own that reports by
// posting WM_IMPORT_RESULT with a heap ImportScanResult.
#pragma once

#include <windows.h>
#include <d2d1_1.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "ui/text_fit.h"

#include "library/window/import_rules.h"
#include "photo/catalog.h"

// The one import object. Touched only on the user-interface thread; the scan
// thread sees its own copies of the strings and the cancel flag.
struct ImportCardState {
    bool open = false;     // on screen, also while fading out
    bool closing = false;  // the closing fade runs
    double animStart = 0;  // NowMs of the last open or close
    std::vector<ImportSource> sources;
    int32_t selected = -1;  // index into sources, -1 none
    std::wstring targetRoot;
    bool scanning = false;  // a scan of the current generation runs
    // The copy runs: its progress window pumps messages, so a second Enter or
    // click could start it again; the card takes input without acting meanwhile.
    bool copying = false;
    ImportScanResult result;
    int32_t generation = 0;  // results of any other number are dropped
    std::atomic<bool> cancel{false};
    std::thread scanThread;
    int32_t hover = -1;  // hit code under the mouse
};
ImportCardState& TheImportCard();

// Hit codes besides the row indexes.
constexpr int32_t kImportHitNothing = -1;
constexpr int32_t kImportHitChange = -20;
constexpr int32_t kImportHitOther = -21;
constexpr int32_t kImportHitCancel = -22;
constexpr int32_t kImportHitImport = -23;

// ---- The scan (Part of the state's life: one thread at a time).

// Cancels any scan, clears the result and starts a new generation's scan when a
// source is selected and a target is set.
void StartImportScan();
// Stops the running scan and joins it.
void CancelImportScan();
// The same, when the main window goes away.
void StopImportScan();
// The thread body: scans, posts the heap result to the window, frees it itself
// when the post fails.
void ImportScanThread(std::wstring source, std::wstring target, int32_t generation, HWND window);
// Keeps the result when the generation matches an open card; always frees it.
void OnImportScanDone(WPARAM generation, LPARAM result);

// ---- The card.

void OpenImportCard(const std::wstring& preferredSource);
void CloseImportCard();
bool IsImportCardOpen();
// Whether the card needs another animation frame at now (ms).
bool ImportCardAnimating(double nowMs);
// The card's import action (button and Enter): copies, updates the catalog and
// the library, closes the card and reports in a toast.
void RunCardImport();

// Everything measured in pixels; computed for every paint and input, never kept.
struct ImportCardLayout {
    D2D1_RECT_F card{};
    std::vector<D2D1_RECT_F> sourceRows;
    D2D1_RECT_F otherButton{};
    D2D1_RECT_F changeButton{};
    D2D1_RECT_F cancelButton{};
    D2D1_RECT_F importButton{};
    D2D1_RECT_F targetArea{};
    float summaryTop = 0;
};
// One-line widths in pixels of what the layout depends on.
struct ImportCardTextWidths {
    float widestHint = 0;  // English only: the widest of the three hint lines; else 0
    float other = 0;       // button texts, text-format slot 6
    float change = 0;
    float cancel = 0;
    float import = 0;
};
// The pure layout for a client of w x h pixels at scale pixels per DIP.
ImportCardLayout ComputeImportCardLayout(float w, float h, float scale, size_t sourceCount,
                                         const ImportCardTextWidths& widths);
// The same with the current state's texts measured.
ImportCardLayout LayoutImportCard(float w, float h);
int32_t ImportCardHitTest(const ImportCardLayout& layout, float x, float y);
// The card's one-line texts that are not measured by the layout, with the room
// each has in the layout (DIP at the given scale): the title and hints across
// the card, the target's lines beside the change button. The target line and
// the summary lines carry a long sample value.
std::vector<TextBox> ImportCardTextBoxes(const ImportCardLayout& layout, float scale);
void PaintImportCard(float w, float h);
// True when the message was consumed by the open card.
bool ImportCardClick(UINT msg, WPARAM wParam, LPARAM lParam);

// Adds " · " (unless first) and the counted part; nothing for a count of 0.
void AppendSkipReason(bool& first, std::wstring& line, int32_t count, const wchar_t* format);
// "跳过：以前导入过 3 · 卡里重复的 2"; empty when nothing was skipped.
std::wstring ImportSkipLine(const ImportScanResult& result);
// The summary under the target: progress dots, "nothing here", or the counts.
std::wstring ImportSummaryLine(const ImportCardState& state, double nowMs);
// The outcome toast of an import; when the catalog did not take the import's
// folder, the copy's outcome followed by "；" and the failure (the copied
// files stay where they are).
std::wstring ImportToastText(int32_t copied, int32_t failed, bool cancelled, bool catalogSaved,
                            DWORD catalogError = 0);
// Makes the import's target a library folder (unless one holds it already;
// library folders under it are absorbed), the import root, and marks the
// library set up; saves. False when catalog.txt did not take it: the catalog
// is then as it was.
bool RecordImportTarget(Catalog& catalog, const std::wstring& target);

// WM_DEVICECHANGE: a card put in opens the card on it over the library, or
// toasts when another screen or the manage-folders dialog is in front.
void OnDeviceChange(WPARAM wParam, LPARAM lParam);

int RunImportTest(const std::wstring& sourceFolder, const std::wstring& targetFolder);
