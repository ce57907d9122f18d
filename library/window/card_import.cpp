/*
 * Runs the card that imports photos from a memory card or a chosen folder into the library. All
 * its state lives in one static ImportCardState. Opening the card finds sources and a target and
 * starts a scan on a worker thread. The thread posts its result back to the main window tagged
 * with a generation number, and a result whose generation no longer matches is dropped. One
 * layout, built from measured text widths, drives both painting and hit-testing. ImportCardClick
 * swallows the input the card covers, and RunCardImport copies the scanned items and records the
 * target in the catalog.
 */
#include "library/window/card_import.h"
#include "library/window/library_sidebar.h"

#include <dbt.h>
#include <knownfolders.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "i18n/ui_language.h"
#include "ui/draw.h"
#include "ui/folder_picker.h"
#include "ui/text_formats.h"
#include "base/clock.h"
#include "base/file_exists.h"
#include "base/known_folder.h"
#include "base/messages.h"
#include "base/path.h"
#include "library/index/library_index.h"
#include "library/window/import_copy.h"
#include "library/window/import_scan.h"
#include "library/window/library_actions.h"
#include "library/window/library_chrome.h"
#include "library/window/library_window.h"
#include "photo/catalog.h"
#include "photo/photo_list.h"
#include "photo/write_failure.h"
#include "viewer/app_state.h"
#include "viewer/hud_services.h"

namespace {

constexpr double kFadeMs = 250;
constexpr int kTitleSlot = 0;   // 24 DIP bold
constexpr int kTextSlot = 2;    // 14 DIP regular
constexpr int kSmallSlot = 4;   // 12 DIP regular
constexpr int kButtonSlot = 6;  // 13 DIP semibold, centred

// The position of each line matters: 0 and 1 are shown under the title, and 2 only when no source
// was found. In English, all three set the card's minimum width.
const wchar_t* const kHintLines[] = {
    L"把存储卡里新的照片复制到电脑上，按拍摄日期分好文件夹。",
    L"只复制，不删卡里的原片；以前导入过的会自动跳过。",
    L"没找到存储卡。插上存储卡或读卡器，或者选择其他位置。",
};

std::wstring LastComponent(const std::wstring& path) {
    std::wstring trimmed = path;
    while (trimmed.size() > 3 && (trimmed.back() == L'\\' || trimmed.back() == L'/')) trimmed.pop_back();
    std::wstring leaf = FileNameOf(trimmed);
    return leaf.empty() ? trimmed : leaf;
}

HWND MainWindow() { return App().hwnd; }

void CloseCardState(ImportCardState& card) {
    // Joins the scan thread before the state changes. Bumping the generation makes any result
    // already queued for the window stale.
    CancelImportScan();
    ++card.generation;
    card.scanning = false;
    card.closing = true;
    card.animStart = NowMs();
    // The pointer meets the library afresh at its next move: the row pressed
    // to open the card must not stay lit beside the folder an import shows.
    ClearLibraryHover(TheLibraryView());
    StartAnimationTimer();
}

// The local wall-clock now as a FILETIME count, for the example folder.
int64_t LocalNowFileTime() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    FILETIME local{};
    // If the conversion fails, UTC is used instead; the value only feeds the example folder name.
    if (!FileTimeToLocalFileTime(&now, &local)) local = now;
    return static_cast<int64_t>((uint64_t(local.dwHighDateTime) << 32) | local.dwLowDateTime);
}

std::wstring ImportButtonLabel(const ImportCardState& card) {
    // Painting uses the same test to enable the button. The count appears only when the button can
    // act, and the layout measures this label, so the button widens with it.
    const bool enabled = !card.scanning && card.result.newCount > 0;
    return enabled ? TrN(L"导入 {0} 个", card.result.newCount) : std::wstring(Tr(L"导入"));
}

D2D1_RECT_F Rect(float left, float top, float right, float bottom) { return D2D1::RectF(left, top, right, bottom); }


}  // namespace

ImportCardState& TheImportCard() {
    static ImportCardState state;
    return state;
}

// ---- The scan.

void CancelImportScan() {
    ImportCardState& card = TheImportCard();
    // The flag stays set during the join so the scan sees it, then clears so the next scan does
    // not start cancelled.
    card.cancel.exchange(true);
    if (card.scanThread.joinable()) card.scanThread.join();
    card.cancel.exchange(false);
}

void StopImportScan() { CancelImportScan(); }

void StartImportScan() {
    ImportCardState& card = TheImportCard();
    // Any running scan is cancelled and joined first, so card.scanThread is never assigned while
    // still joinable.
    CancelImportScan();
    card.result = ImportScanResult{};
    // Without a selection in range and a target, no thread starts and the result stays empty.
    if (card.selected >= 0 && card.selected < static_cast<int32_t>(card.sources.size()) && !card.targetRoot.empty()) {
        card.scanning = true;
        // Each start gets a new generation. The thread carries it, and OnImportScanDone accepts
        // only a result with the current one.
        ++card.generation;
        try {
            card.scanThread = std::thread(ImportScanThread, card.sources[static_cast<size_t>(card.selected)].path,
                                          card.targetRoot, card.generation, MainWindow());
        } catch (...) {
            card.scanning = false;  // no thread: the card simply shows no summary
        }
        InvalidateMain();
    } else {
        card.scanning = false;
    }
}

void ImportScanThread(std::wstring source, std::wstring target, int32_t generation, HWND window) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // The result lives on the heap so its pointer can travel in LPARAM. If there is no window or
    // posting fails, the unique_ptr frees it here.
    auto result = std::make_unique<ImportScanResult>(ScanImportSource(source, target, TheImportCard().cancel));
    if (SUCCEEDED(com)) CoUninitialize();
    // (A null window would post to this thread's own queue, which ends with it.)
    if (window && PostMessageW(window, WM_IMPORT_RESULT, static_cast<WPARAM>(generation),
                     reinterpret_cast<LPARAM>(result.get())))
        result.release();  // the window owns it now
}

void OnImportScanDone(WPARAM generation, LPARAM heapResult) {
    std::unique_ptr<ImportScanResult> result(reinterpret_cast<ImportScanResult*>(heapResult));
    ImportCardState& card = TheImportCard();
    // The result is dropped when a newer scan has started or the card is closed or fading out.
    // E.g. a result tagged 3 that arrives after a source change raised the generation to 4 is
    // freed unused.
    if (!result || static_cast<int32_t>(generation) != card.generation || !card.open || card.closing) return;
    card.result = std::move(*result);
    card.scanning = false;
    InvalidateMain();
}

// ---- Opening and closing.

void OpenImportCard(const std::wstring& preferredSource) {
    ImportCardState& card = TheImportCard();
    // Sources are found afresh at each opening. The first is selected, or none when the list is
    // empty.
    card.sources = FindCardSources();
    card.selected = card.sources.empty() ? -1 : 0;
    // A preferred source, such as a card's DCIM folder, is selected if it matches a found source
    // by path key; otherwise it is added as its own row.
    if (!preferredSource.empty()) {
        auto same = std::find_if(card.sources.begin(), card.sources.end(),
                                 [&](const ImportSource& source) { return SamePathKey(source.path, preferredSource); });
        if (same != card.sources.end()) {
            card.selected = static_cast<int32_t>(same - card.sources.begin());
        } else {
            card.sources.push_back({preferredSource, LastComponent(preferredSource)});
            card.selected = static_cast<int32_t>(card.sources.size()) - 1;
        }
    }
    const std::wstring& importRoot = TheCatalog().importRoot;
    // The catalog's last import root is reused; without one, the user's Pictures folder becomes
    // the target.
    card.targetRoot = !importRoot.empty() ? importRoot : KnownFolderPath(FOLDERID_Pictures);
    card.open = true;
    card.closing = false;
    card.animStart = NowMs();
    card.hover = kImportHitNothing;
    ClearLibraryHover(TheLibraryView());  // the "导入" row under the pointer must not stay lit
    StartImportScan();
    StartAnimationTimer();
    InvalidateMain();
}

void CloseImportCard() {
    ImportCardState& card = TheImportCard();
    if (!card.open || card.closing) return;
    CloseCardState(card);
}

bool IsImportCardOpen() { return TheImportCard().open; }

bool ImportCardAnimating(double nowMs) {
    ImportCardState& card = TheImportCard();
    if (!card.open) return false;
    if (nowMs - card.animStart < kFadeMs) return true;
    // Once the closing fade has run, open is cleared here, inside the animation check. One more
    // frame is requested to paint without the card.
    if (card.closing) {
        card.open = false;
        card.closing = false;
        return true;  // the frame that removes the card
    }
    return card.scanning;
}

// ---- The import.

std::wstring ImportToastText(int32_t copied, int32_t failed, bool cancelled, bool catalogSaved, DWORD catalogError) {
    std::wstring text;
    // E.g. 12 copied and 2 failed during a cancelled import gives the copied count, the failure
    // count and the cancel note together. With nothing copied, the text says either that the
    // import was cancelled or that the target may not be writable.
    if (copied > 0) {
        text = TrN(L"导入了 {0} 个文件", copied);
        if (failed != 0) text += TrN(L"，{0} 个没成功", failed);
        if (cancelled) text += Tr(L"（中途取消了）");
    } else {
        text = cancelled ? Tr(L"导入已取消") : Tr(L"没有导入成功，可能是目标文件夹没有写入权限");
    }
    return catalogSaved ? text : TrF(L"{0}；{1}", text, StoreSaveFailureText(L"catalog.txt", catalogError));
}

namespace {

bool UnderAnyFolder(const std::vector<std::wstring>& folders, const std::wstring& path) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const std::wstring& folder) { return IsPathUnderFolder(folder, path); });
}

}  // namespace

bool RecordImportTarget(Catalog& catalog, const std::wstring& target) {
    const CatalogContent before = catalog;
    // A target already inside a library folder adds nothing. Otherwise, library folders inside the
    // target are removed and the target is added. E.g. the folder D:\Photos\2025 with target
    // D:\Photos leaves only D:\Photos.
    if (!UnderAnyFolder(catalog.folders, target)) {
        std::erase_if(catalog.folders, [&](const std::wstring& folder) { return IsPathUnderFolder(target, folder); });
        catalog.folders.push_back(target);
    }
    catalog.importRoot = target;
    catalog.setupDone = true;
    return catalog.SaveOrUndo(before);
}

void RunCardImport() {
    ImportCardState& card = TheImportCard();
    // Enter and the import button both land here. Nothing happens while a copy or scan runs or
    // when no new item was found.
    if (card.copying || card.scanning || card.result.newCount == 0) return;
    const ImportScanResult result = card.result;
    int32_t failed = 0;
    bool cancelled = false;
    card.copying = true;
    const int32_t copied = CopyImportItems(result, MainWindow(), false, failed, cancelled);
    card.copying = false;

    Catalog& catalog = TheCatalog();
    const bool saved = RecordImportTarget(catalog, result.target);
    // Also when the catalog kept its old folders: copies into one of them show.
    TheLibraryIndex().Rescan(catalog.folders);

    if (card.open && !card.closing) CloseCardState(card);
    const std::wstring toast = ImportToastText(copied, failed, cancelled, saved, catalog.saveError);
    // The failure style is used when the catalog save failed, any file failed, or nothing was
    // copied without a cancel. A cancel with no copies gets the plain toast.
    const bool failure = !saved || failed > 0 || (copied == 0 && !cancelled);
    (failure ? ShowFailureToast : ShowToast)(toast);
    // The newest date folder is expanded only when files were copied and it lies under a library
    // folder.
    if (copied > 0 && UnderAnyFolder(catalog.folders, result.newestFolder)) ExpandFolderPath(result.newestFolder);
}

// ---- Layout.

ImportCardLayout ComputeImportCardLayout(float w, float h, float scale, size_t sourceCount,
                                         const ImportCardTextWidths& widths) {
    auto dp = [scale](float dip) { return dip * scale; };
    ImportCardLayout layout;
    float width = dp(600);
    // In English, a hint line wider than the default widens the card to fit it plus its 28 DIP
    // side margins and 4 DIP of slack.
    if (widths.widestHint > 0) width = std::max(width, dp(56) + dp(4) + widths.widestHint);
    // The window width minus a 24 DIP margin on each side caps the card width, and this cap wins
    // over the hint width.
    width = std::min(width, w - dp(48));
    const float rows = static_cast<float>(std::max<size_t>(1, sourceCount));
    // The height stacks the 132 DIP header, a 24 DIP gap, one 52 DIP row per source (at least one,
    // for the no-card message), then the bands for the other button, target and summary, and the
    // button row. E.g. two sources give 528 DIP, which is 792 px at scale 1.5.
    float height = dp(132) + dp(24) + rows * dp(52) + dp(40) + dp(28) + dp(60) + dp(56) + dp(84);
    height = std::min(height, h - dp(40));
    const float left = (w - width) / 2;
    const float top = (h - height) / 2;
    const float right = left + width;
    const float bottom = top + height;
    layout.card = Rect(left, top, right, bottom);

    // Source rows start below the header and the label band; each row is 48 DIP tall on a 52 DIP
    // pitch.
    float y = top + dp(132) + dp(24);
    for (size_t i = 0; i < sourceCount; ++i) {
        layout.sourceRows.push_back(Rect(left + dp(16), y, right - dp(16), y + dp(52) - dp(4)));
        y += dp(52);
    }
    if (sourceCount == 0) y += dp(52);  // the message that no card was found

    // Each button is its label plus 36 DIP of padding, with minimum widths of 150, 80, 140 and 80
    // DIP for other, change, import and cancel.
    layout.otherButton = Rect(left + dp(28), y + dp(2), left + dp(28) + std::max(widths.other + dp(36), dp(150)),
                              y + dp(34));
    // The target area starts 68 DIP below the other button's top, which leaves room for its label.
    // The summary begins at its bottom.
    layout.targetArea = Rect(left + dp(28), y + dp(68), right - dp(28), y + dp(128));
    layout.summaryTop = layout.targetArea.bottom;
    const float changeWidth = std::max(widths.change + dp(36), dp(80));
    layout.changeButton = Rect(right - dp(28) - changeWidth, layout.targetArea.top + dp(12), right - dp(28),
                               layout.targetArea.top + dp(48));
    const float buttonTop = bottom - dp(24) - dp(36);
    const float importWidth = std::max(widths.import + dp(36), dp(140));
    layout.importButton = Rect(right - dp(24) - importWidth, buttonTop, right - dp(24), buttonTop + dp(36));
    const float cancelWidth = std::max(widths.cancel + dp(36), dp(80));
    layout.cancelButton = Rect(layout.importButton.left - dp(10) - cancelWidth, buttonTop,
                               layout.importButton.left - dp(10), buttonTop + dp(36));
    return layout;
}

ImportCardLayout LayoutImportCard(float w, float h) {
    const ImportCardState& card = TheImportCard();
    ImportCardTextWidths widths;
    if (UiEnglish()) {
        // In other languages widestHint stays 0, so the default width holds.
        for (const wchar_t* hint : kHintLines) widths.widestHint = std::max(widths.widestHint, MeasureSlotTextWidth(Tr(hint), kTextSlot));
    }
    widths.other = MeasureSlotTextWidth(Tr(L"选择其他位置…"), kButtonSlot);
    widths.change = MeasureSlotTextWidth(Tr(L"更改…"), kButtonSlot);
    widths.cancel = MeasureSlotTextWidth(Tr(L"取消"), kButtonSlot);
    widths.import = MeasureSlotTextWidth(ImportButtonLabel(card), kButtonSlot);
    return ComputeImportCardLayout(w, h, CurrentUiHost().scale, card.sources.size(), widths);
}

std::vector<TextBox> ImportCardTextBoxes(const ImportCardLayout& layout, float scale) {
    // Widths are in DIP: the card less its two 28 DIP margins, and the target area to the left of
    // the change button less the 12 DIP gap that painting also leaves.
    const float across = (layout.card.right - layout.card.left) / scale - 56;
    const float beside = (layout.changeButton.left - layout.targetArea.left) / scale - 12;
    return {
        {L"导入照片", kTitleSlot, across},
        {kHintLines[0], kTextSlot, across},
        {kHintLines[1], kTextSlot, across},
        {kHintLines[2], kTextSlot, across},
        {L"从", kSmallSlot, across},
        {L"导入到", kSmallSlot, across},
        {L"（还没选）", kTextSlot, beside},
        {L"按拍摄日期分文件夹，比如 {0}", kSmallSlot, beside, 1, L"D:\\Photos\\2026\\2026-12-31"},
        {L"正在查看里面的照片", kTextSlot, across - 12},
        {L"这里面没有照片或视频", kTextSlot, across},
    };
}

int32_t ImportCardHitTest(const ImportCardLayout& layout, float x, float y) {
    // The rectangles are half-open, so a point on a right or bottom edge lies outside.
    auto inside = [&](const D2D1_RECT_F& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    for (size_t i = 0; i < layout.sourceRows.size(); ++i)
        if (inside(layout.sourceRows[i])) return static_cast<int32_t>(i);
    if (inside(layout.otherButton)) return kImportHitOther;
    if (inside(layout.changeButton)) return kImportHitChange;
    if (inside(layout.cancelButton)) return kImportHitCancel;
    if (inside(layout.importButton)) return kImportHitImport;
    return kImportHitNothing;
}

// ---- Texts.

void AppendSkipReason(bool& first, std::wstring& line, int32_t count, const wchar_t* format) {
    // Zero counts add nothing, and separators go only between the parts that appear. E.g. counts
    // 3, 0 and 2 give two parts joined by one separator.
    if (count == 0) return;
    if (!first) line += L" · ";
    first = false;
    line += TrN(format, count);
}

std::wstring ImportSkipLine(const ImportScanResult& result) {
    if (result.skippedCount <= 0) return {};
    std::wstring line = Tr(L"跳过：");
    bool first = true;
    AppendSkipReason(first, line, result.skippedImported, L"以前导入过 {0}");
    AppendSkipReason(first, line, result.skippedIdentical, L"图库里已有一模一样的 {0}");
    AppendSkipReason(first, line, result.skippedDuplicate, L"卡里重复的 {0}");
    return line;
}

std::wstring ImportSummaryLine(const ImportCardState& card, double nowMs) {
    if (card.selected < 0 || card.selected >= static_cast<int32_t>(card.sources.size())) return {};
    if (card.scanning) {
        // One to three dots, advancing every 400 ms. E.g. nowMs 1000 gives floor 2, hence 3 dots,
        // and 1200 gives 1 dot.
        const int dots = static_cast<int>(std::fmod(std::floor(nowMs / 400), 3.0)) + 1;
        return Tr(L"正在查看里面的照片") + std::wstring(static_cast<size_t>(dots), L'.');
    }
    const ImportScanResult& result = card.result;
    if (result.items.empty()) return Tr(L"这里面没有照片或视频");
    std::wstring line = TrN(L"共 {0} 个，", static_cast<int64_t>(result.items.size()));
    if (result.newCount == 0) return line + Tr(L"没有新的，不用导入");
    line += TrN(L"新的 {0} 个", result.newCount);
    if (result.newVideos != 0) line += TrN(L"（含 {0} 个视频）", result.newVideos);
    return line;
}

// ---- Painting.

void PaintImportCard(float w, float h) {
    ImportCardState& card = TheImportCard();
    if (!card.open) return;
    const ImportCardLayout layout = LayoutImportCard(w, h);
    const float a = FadeProgress(card.animStart, card.closing);
    const float x0 = layout.card.left + Dp(28);
    const float x1 = layout.card.right - Dp(28);
    const float top = layout.card.top;

    DrawCardBackdrop(w, h, layout.card, a);
    DrawTextInRect(Tr(L"导入照片"), kTitleSlot, Rect(x0, top + Dp(24), x1, top + Dp(60)), a, White(1));
    DrawTextInRect(Tr(kHintLines[0]), kTextSlot, Rect(x0, top + Dp(66), x1, top + Dp(88)), 0.6f * a, White(1));
    DrawTextInRect(Tr(kHintLines[1]), kTextSlot, Rect(x0, top + Dp(90), x1, top + Dp(112)), 0.6f * a, White(1));
    DrawTextInRect(Tr(L"从"), kSmallSlot, Rect(x0, top + Dp(132), x1, top + Dp(152)), 0.45f * a, White(1));
    // The no-card message fills the one row the layout reserves when there are no sources.
    if (card.sources.empty())
        DrawTextInRect(Tr(kHintLines[2]), kTextSlot, Rect(x0, top + Dp(156), x1, top + Dp(204)), 0.75f * a, White(1));

    // The layout was built from card.sources.size(), so it has one row per source and indexing
    // card.sources stays in range.
    for (size_t i = 0; i < layout.sourceRows.size(); ++i) {
        const D2D1_RECT_F& row = layout.sourceRows[i];
        const ImportSource& source = card.sources[i];
        if (card.hover == static_cast<int32_t>(i)) DrawHoverHighlight(row, a);
        const float chipTop = (row.top + row.bottom) / 2 - Dp(10);
        const D2D1_RECT_F chip = Rect(row.left + Dp(14), chipTop, row.left + Dp(34), chipTop + Dp(20));
        DrawCheckIndicator(chip, card.selected == static_cast<int32_t>(i), a, true);
        const float glyphLeft = chip.right + Dp(14);
        // A drawn card where the icon font is missing, as in the sidebar.
        DrawLibraryIcon(L"\xE88E", Rect(glyphLeft, row.top, glyphLeft + Dp(24), row.bottom), White(0.6f), a);
        const float textLeft = glyphLeft + Dp(34);
        const float textRight = row.right - Dp(14);
        DrawTextInRect(source.label, kTextSlot, Rect(textLeft, row.top + Dp(4), textRight, row.top + Dp(26)), a,
                       White(1));
        DrawTextInRect(source.path, kSmallSlot, Rect(textLeft, row.top + Dp(26), textRight, row.top + Dp(46)),
                       0.45f * a, White(1));
    }

    DrawButton(layout.otherButton, Tr(L"选择其他位置…"), false, card.hover == kImportHitOther, a, true);
    const D2D1_RECT_F& target = layout.targetArea;
    DrawTextInRect(Tr(L"导入到"), kSmallSlot, Rect(target.left, target.top - Dp(26), target.right, target.top - Dp(6)),
                   0.45f * a, White(1));
    const float textRight = layout.changeButton.left - Dp(12);
    DrawTextInRect(card.targetRoot.empty() ? std::wstring(Tr(L"（还没选）")) : card.targetRoot, kTextSlot,
                   Rect(target.left, target.top + Dp(6), textRight, target.top + Dp(30)), a, White(1));
    if (!card.targetRoot.empty()) {
        // The example folder uses the newest capture time the scan found. Before a result exists,
        // or when no time was found, it uses the local time now.
        const int64_t t = card.result.newestCapture != 0 ? card.result.newestCapture : LocalNowFileTime();
        DrawTextInRect(TrF(L"按拍摄日期分文件夹，比如 {0}", ImportDateFolder(card.targetRoot, t)), kSmallSlot,
                       Rect(target.left, target.top + Dp(32), textRight, target.top + Dp(52)), 0.45f * a, White(1));
    }
    DrawButton(layout.changeButton, Tr(L"更改…"), false, card.hover == kImportHitChange, a, true);

    const double now = NowMs();
    DrawTextInRect(ImportSummaryLine(card, now), kTextSlot,
                   Rect(x0, layout.summaryTop + Dp(8), x1, layout.summaryTop + Dp(36)), 0.85f * a, White(1));
    // While scanning, the result has been reset and is empty, so the skip line is not drawn.
    if (!card.scanning)
        DrawTextInRect(ImportSkipLine(card.result), kSmallSlot,
                       Rect(x0, layout.summaryTop + Dp(36), x1, layout.summaryTop + Dp(56)), 0.5f * a, White(1));
    DrawButton(layout.cancelButton, Tr(L"取消"), false, card.hover == kImportHitCancel, a, true);
    // These are the same conditions ImportButtonLabel uses and RunCardImport checks, so a disabled
    // button and a refused import agree.
    const bool importEnabled = !card.scanning && card.result.newCount > 0;
    DrawButton(layout.importButton, ImportButtonLabel(card), true, card.hover == kImportHitImport, a, importEnabled);
    ResetTransform();
}

// ---- Input.

namespace {

// The messages the open card takes from the screens under it.
bool IsCardInput(UINT msg) {
    switch (msg) {
    case WM_KEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_XBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool ImportCardClick(UINT msg, WPARAM wParam, LPARAM lParam) {
    ImportCardState& card = TheImportCard();
    if (!card.open) return false;
    // The layout is recomputed from the client size so hit tests match what was painted.
    const SIZE client = ClientSize();
    const ImportCardLayout layout =
        LayoutImportCard(static_cast<float>(client.cx), static_cast<float>(client.cy));
    const float x = static_cast<float>(GET_X_LPARAM(lParam));
    const float y = static_cast<float>(GET_Y_LPARAM(lParam));
    // During a copy, the card's input is swallowed and other messages pass through.
    if (card.copying) return IsCardInput(msg);  // taken, not acted on
    switch (msg) {
    case WM_KEYDOWN:
        // Enter goes through RunCardImport's own guard, so it does nothing while scanning or when
        // there are no new items.
        if (wParam == VK_ESCAPE) CloseImportCard();
        else if (wParam == VK_RETURN) RunCardImport();
        return true;
    case WM_MOUSEMOVE: {
        const int32_t hover = card.closing ? kImportHitNothing : ImportCardHitTest(layout, x, y);
        if (hover != card.hover) {
            card.hover = hover;
            InvalidateMain();
        }
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (card.closing) return true;
        const int32_t hit = ImportCardHitTest(layout, x, y);
        // Row hits are non-negative indices. Clicking the row that is already selected starts no
        // new scan.
        if (hit >= 0 && hit != card.selected) {
            card.selected = hit;
            StartImportScan();
        } else if (hit == kImportHitOther) {
            // A cancelled picker returns an empty path and changes nothing; a picked folder is
            // added as a new source and selected.
            const std::wstring folder = PickFolder(Tr(L"从哪个文件夹导入（连同子文件夹）"), L"");
            if (!folder.empty()) {
                card.sources.push_back({folder, LastComponent(folder)});
                card.selected = static_cast<int32_t>(card.sources.size()) - 1;
                StartImportScan();
            }
        } else if (hit == kImportHitChange) {
            const std::wstring folder = PickFolder(Tr(L"把照片导入到哪个文件夹（下面会按 年\\年-月-日 分）"), L"");
            if (!folder.empty()) {
                // A new target starts a rescan, because ScanImportSource takes the target as well
                // as the source.
                card.targetRoot = folder;
                StartImportScan();
            }
        } else if (hit == kImportHitCancel) {
            CloseImportCard();
        } else if (hit == kImportHitImport) {
            RunCardImport();
        }
        InvalidateMain();
        return true;
    }
    default:
        return IsCardInput(msg);  // the rest of the card's input is taken without acting
    }
}

// ---- Device arrival.

void OnDeviceChange(WPARAM wParam, LPARAM lParam) {
    // Only an arrival carries a broadcast header; other events' lParam is no pointer.
    if (wParam != DBT_DEVICEARRIVAL) return;
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (!header) return;
    const uint32_t type = header->dbch_devicetype;
    const uint32_t units =
        type == DBT_DEVTYP_VOLUME ? reinterpret_cast<const DEV_BROADCAST_VOLUME*>(lParam)->dbcv_unitmask : 0;
    // A dialog fading out has been applied or cancelled: the card may open over it.
    const LibraryView& view = TheLibraryView();
    const bool dialogOpen = view.folderDialogOpen && !view.folderDialogClosing;
    // DecideDeviceArrival receives the view state and a probe that tests a drive letter's root for
    // a DCIM folder. When the card opens, it opens on that folder.
    const DeviceArrivalDecision decision = DecideDeviceArrival(
        static_cast<uint32_t>(wParam), type, units, IsLibraryShown(), IsImportCardOpen(), dialogOpen,
        [](wchar_t letter) { return FolderExists(std::wstring(1, letter) + L":\\DCIM"); });
    if (decision.action == DeviceArrivalAction::OpenCard)
        OpenImportCard(std::wstring(1, decision.letter) + L":\\DCIM");
    else if (decision.action == DeviceArrivalAction::Toast)
        ShowToast(Tr(L"插上了存储卡，回到图库就可以导入"));
    else if (decision.action == DeviceArrivalAction::ToastAfterDialog)
        ShowToast(Tr(L"插上了存储卡，关掉这个窗口后就可以导入"));
}
