/*
 * Turns the library window's mouse and keyboard messages into view changes and commands.
 * LibraryInputMessage is the entry point: an open label popup takes presses and Escape first, then
 * each message goes to a handler in the anonymous namespace. Handlers take a LibraryHitGeometry
 * snapshot of the current layout and test its regions in a fixed priority order. The exported
 * helpers work on a view and geometry passed in, while the handlers add capture, timers, menus and
 * invalidation. A press in the grid sets view.pressed and takes capture. Later moves grow a rubber
 * band once the pointer passes a threshold, and release or loss of capture ends it.
 */
#include "library/window/library_input.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "i18n/message_format.h"
#include "ui/draw.h"
#include "ui/shortcuts_overlay.h"
#include "base/clock.h"
#include "base/path.h"
#include "edit/engine/edit_store.h"
#include "edit/panel/batch_export_card.h"
#include "edit/panel/edit_panel.h"
#include "library/window/card_import.h"
#include "library/window/library_albums.h"
#include "library/window/library_commands.h"
#include "library/window/library_folders.h"
#include "library/window/library_grid.h"
#include "library/window/library_layout.h"
#include "library/window/library_menus.h"
#include "library/window/library_metrics.h"
#include "library/window/library_rebuild.h"
#include "library/window/library_selection.h"
#include "library/window/library_sidebar.h"
#include "library/window/library_window.h"
#include "viewer/app_state.h"
#include "viewer/hud_services.h"
#include "viewer/key_map.h"
#include "viewer/undo_log.h"
#include "viewer/view_transform.h"

namespace {

// Height of the sidebar's bottom band, where only the options button responds.
constexpr float kSideFootDip = 48;
// Distance the pointer must travel from a grid press, measured as |dx| + |dy|, before a rubber
// band starts.
constexpr float kBandStartDip = 5;

bool Contains(const TileRect& r, POINT p) { return RectContains(r.left, r.top, r.right, r.bottom, p.x, p.y); }

bool InSideFoot(const LibraryHitGeometry& g, POINT p) {
    return p.x < kSidebarWidth * g.scale && p.y >= g.height - kSideFootDip * g.scale;
}

// Only header rows (section -1) of kinds 1 and 2 carry buttons. A press on kind 1's end button
// makes an empty album. Kind 2 has a menu button that opens the folder dialog and an end button
// that adds a folder.
bool HeaderHasButtons(const SideItem& item) {
    return item.section == -1 && (item.headerKind == 1 || item.headerKind == 2);
}

// The header button under the point: its hoverSubButton key, else -1.
int32_t HeaderButtonAt(const SideItem& item, float scale, POINT p) {
    // The end button is tested first, so it wins wherever the two button rects overlap.
    if (!HeaderHasButtons(item)) return -1;
    if (Contains(SideRowEndButtonRect(item, scale), p)) return SideEndButtonKey(item.hitId);
    if (item.headerKind == 2 && Contains(SideRowButtonRect(item, scale), p)) return SideMenuButtonKey(item.hitId);
    return -1;
}

// A group's index is recovered from its address within view.groups. Groups past the precomputed
// buttons get a default TileRect{}. Outside the Similar section groupButtons is empty, so every
// group gets one.
int32_t GroupButtonAt(const LibraryView& view, const LibraryHitGeometry& g, POINT p) {
    return GroupButtonHitTest(view, p, g.scale, [&](const TileGroup& group) {
        const size_t index = static_cast<size_t>(&group - view.groups.data());
        return index < g.groupButtons.size() ? g.groupButtons[index] : TileRect{};
    });
}

// GET_X_LPARAM and GET_Y_LPARAM keep the sign, so positions left of or above the client area stay
// negative while the mouse is captured.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// GetKeyState sets the high bit for a held key, which makes the returned SHORT negative.
bool KeyHeld(int key) { return GetKeyState(key) < 0; }

void ShowSelectedToast(size_t n) { ShowToast(SelectedCountToast(n)); }

// emplace leaves an existing entry alone, so a key hovered again keeps its animation progress. The
// timer starts on every change so the old and new hovers can animate.
void SetHoverKey(LibraryView& view, int32_t key) {
    if (key == view.hoverKey) return;
    view.hoverKey = key;
    if (key != -1) view.hoverAnim.emplace(key, 0.0);
    StartAnimationTimer();
}

void OnMouseMove(POINT p) {
    LibraryView& view = TheLibraryView();
    SetLastMousePoint(p);
    // TrackMouseEvent arms a single WM_MOUSELEAVE. The flag is cleared when that message arrives,
    // so the next move arms it again. Without a window handle the flag stays false.
    if (!view.leaveTracking) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, App().hwnd, 0};
        view.leaveTracking = App().hwnd && TrackMouseEvent(&track);
    }
    const LibraryHitGeometry geometry = CurrentLibraryHitGeometry();
    // While dragging the scrollbar, moves only drag it and hover is frozen.
    if (view.scrollbarDragging) {
        ScrollbarDragTo(p.y, geometry.height);
        return;
    }
    if (view.pressed) {
        // While pressed nothing hovers. The band starts only past the threshold, then stays on
        // until the press ends.
        if (!view.rubberBand && !RubberBandStarts(view, p, geometry.scale)) return;
        view.rubberBand = true;
        UpdateRubberBandSelection();
        StartAnimationTimer();
        return;
    }
    const LibraryHover hover = LibraryHoverAt(view, geometry, p);
    // hoverSubButton changes only while the point is over a side row.
    if (hover.overSideRow && hover.subButton != view.hoverSubButton) {
        view.hoverSubButton = hover.subButton;
        InvalidateMain();
    }
    SetHoverKey(view, hover.key);
}

// Step 3 of a left press: a sidebar row.
void PressSideRow(LibraryView& view, const SideItem& row, float scale, POINT p) {
    const SideRowPress press = ApplySideRowPress(view, row, scale, p, NowMs());
    if (press.openImport) OpenImportCard(std::wstring());
    if (press.rebuild) RebuildLibraryView();
    // Folder rows always animate because a chevron or expansion may turn even when nothing is
    // rebuilt.
    if (press.rebuild || row.section == LibrarySection::Folder) {
        StartAnimationTimer();  // a section's fade-in, a chevron's turn
        InvalidateMain();
    }
}

// Regions are tried in order: sidebar foot, header buttons, side rows, label button, star filter,
// grouping segments (not in Similar), group buttons, scrollbar, then the grid. The first hit ends
// the press. A press in the foot that misses the options button does nothing.
void OnLeftPress(WPARAM wParam, POINT p) {
    LibraryView& view = TheLibraryView();
    const LibraryHitGeometry g = CurrentLibraryHitGeometry();
    if (InSideFoot(g, p)) {
        if (Contains(g.optionsButton, p)) {
            ShowOptionsMenu(POINT{static_cast<LONG>(g.optionsButton.left), static_cast<LONG>(g.optionsButton.top)});
        }
        return;
    }
    // Header buttons get a pass of their own before any row rect is tested, so a button wins over
    // a row under the same point.
    for (const SideItem& item : g.sideItems) {
        const int32_t button = HeaderButtonAt(item, g.scale, p);
        if (button < 0) continue;
        if (button == SideMenuButtonKey(item.hitId)) {
            OpenFolderDialog(false);
        } else if (item.headerKind == 1) {
            NewEmptyAlbum();
        } else {
            AddLibraryFolder();
        }
        return;
    }
    for (const SideItem& item : g.sideItems) {
        if (!Contains(item.rect, p)) continue;
        PressSideRow(view, item, g.scale, p);
        return;
    }
    if (Contains(g.labelButton, p)) {
        view.labelPopupOpen = !view.labelPopupOpen;
        InvalidateMain();
        return;
    }
    if (Contains(g.starFilter, p)) {
        ShowRatingFilterMenu(POINT{static_cast<LONG>(g.starFilter.left), static_cast<LONG>(g.starFilter.bottom)});
        return;
    }
    if (view.section != LibrarySection::Similar) {
        for (const SegmentItem& segment : g.segments) {
            if (!Contains(segment.rect, p)) continue;
            if (SegmentPress(view, segment.grouping, NowMs())) {
                StartAnimationTimer();
                InvalidateMain();
            }
            return;
        }
    }
    const int32_t group = GroupButtonAt(view, g, p);
    if (group >= 0) {
        SimDeleteOthers(group);
        return;
    }
    float thumbTop = 0, thumbSize = 0;
    // A press on the thumb keeps its grab offset. A press elsewhere on the track centres the thumb
    // on the pointer and jumps there at once. For example, with a 40 px thumb the offset is 20 px.
    if (InScrollbarZone(p, g.width, g.scale) && ScrollbarThumbRect(g.height, thumbTop, thumbSize)) {
        const bool onThumb = p.y >= thumbTop && p.y < thumbTop + thumbSize;
        view.scrollbarGrabOffset = onThumb ? p.y - thumbTop : thumbSize / 2;
        view.scrollbarDragging = true;
        // The scrollbar hover is set directly rather than through SetHoverKey. The timer is
        // started a few steps below.
        view.hoverKey = kHoverScrollbar;
        view.hoverAnim.emplace(kHoverScrollbar, 0.0);
        // Capture keeps moves and the release coming while the pointer is outside the window.
        SetCapture(App().hwnd);
        ScrollbarDragTo(p.y, g.height);
        StartAnimationTimer();
        return;
    }
    const int32_t tile = TileAtPoint(p.x, p.y);
    // Selection changes even for a press outside the grid area. Capture is taken only when
    // GridPress began a press inside the grid.
    if (GridPress(view, tile, (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0, p, g.scale)) {
        SetCapture(App().hwnd);
    }
    InvalidateMain();
}

void OnLeftRelease(POINT p) {
    LibraryView& view = TheLibraryView();
    if (view.scrollbarDragging) {
        view.scrollbarDragging = false;
        ReleaseCapture();
        const LibraryHitGeometry g = CurrentLibraryHitGeometry();
        // After a drag, the scrollbar hover is kept only if the pointer is still over the
        // scrollbar zone.
        if (!InScrollbarZone(p, g.width, g.scale)) view.hoverKey = -1;
        StartAnimationTimer();
    }
    if (view.pressed) {
        const size_t n = EndGridPress(view);
        ReleaseCapture();
        // EndGridPress returns 0 for a plain click and for a band that selected at most one tile,
        // so only larger band selections get a toast.
        if (n > 1) ShowSelectedToast(n);
    }
    InvalidateMain();
}

void OnContextMenu(LPARAM lParam) {
    LibraryView& view = TheLibraryView();
    const float scale = CurrentUiHost().scale;
    POINT p{};
    // Coordinates of (-1, -1) mark a context menu asked for from the keyboard. The menu then opens
    // at the focused tile's centre, or not at all when no tile is focused.
    if (GET_X_LPARAM(lParam) == -1 && GET_Y_LPARAM(lParam) == -1) {
        if (!FocusedTileCentre(view, scale, p)) return;
    } else {
        p = PointOf(lParam);
        ScreenToClient(App().hwnd, &p);
    }
    // In the sidebar only folder rows (with depth 0 marking a library folder) and album rows offer
    // menus. Any other sidebar point shows none.
    if (p.x < kSidebarWidth * scale) {
        for (const SideItem& item : SideItems(ClientSize().cy)) {
            if (!Contains(item.rect, p)) continue;
            if (item.section == LibrarySection::Folder) {
                ShowFolderMenu(item.path, item.depth == 0, p);
            } else if (AlbumIndexOfSection(item.section) >= 0) {
                ShowAlbumMenu(AlbumIndexOfSection(item.section), p);
            }
            return;
        }
        return;
    }
    const int32_t tile = TileAtPoint(p.x, p.y);
    if (tile < 0) {
        ShowBlankMenu(p);
        return;
    }
    // A right-click on a tile that is already selected keeps the whole selection for the menu.
    // Otherwise it selects only that tile.
    SelectForTileMenu(view, tile);
    InvalidateMain();
    ShowTileMenu(p);
}

// CopyEdits uses front() safely because DecideLibraryKey chooses it only when exactly one tile is
// selected.
void RunLibraryKey(const LibraryKeyAction& action) {
    LibraryView& view = TheLibraryView();
    switch (action.kind) {
    case LibraryKeyKind::None: break;
    case LibraryKeyKind::Rating: ApplyRatingOrLabelToSelection(true, action.value, std::wstring()); break;
    case LibraryKeyKind::Label: SetLabelOnSelection(action.label, true); break;
    case LibraryKeyKind::SelectAll:
        ShowSelectedToast(SelectAllTiles(view));
        InvalidateMain();
        break;
    case LibraryKeyKind::CopyFiles: CopySelectionToClipboard(); break;
    case LibraryKeyKind::CopyEdits: CopyEditsOfPhoto(SelectedTilePaths(view).front()); break;
    case LibraryKeyKind::Export: StartBatchExport(SelectedTilePaths(view), false, nullptr); break;
    case LibraryKeyKind::Hide: ToggleHiddenOnSelection(action.flag); break;
    case LibraryKeyKind::PasteEdits: PasteEdits(SelectedTilePaths(view)); break;
    case LibraryKeyKind::Undo:
        // Undoing a paste of edits comes first. A deletion is undone only when there was no paste
        // to undo.
        if (!UndoPasteEdits()) UndoDelete();
        break;
    case LibraryKeyKind::Delete: LibDelete(action.flag); break;
    case LibraryKeyKind::Shortcuts: ToggleShortcutsOverlay(); break;
    case LibraryKeyKind::Open: OpenFocusedTile(); break;
    case LibraryKeyKind::ClearSelection: ClearTileSelection(); break;
    case LibraryKeyKind::Focus: MoveTileFocus(action.value, action.flag); break;
    case LibraryKeyKind::Edit:
        OpenFocusedTile();
        EnterEditMode();
        break;
    case LibraryKeyKind::Fullscreen: ToggleFullscreen(!App().fullscreen); break;
    case LibraryKeyKind::Info: ShowFocusedTileInfo(); break;
    case LibraryKeyKind::CellSize:
        view.cellSize = action.cellSize;
        InvalidateMain();
        break;
    case LibraryKeyKind::Favorite: ToggleFavoriteOnSelection(); break;
    }
}

void OnKey(WPARAM key, LPARAM lParam) {
    const bool ctrl = KeyHeld(VK_CONTROL), shift = KeyHeld(VK_SHIFT);
    // Bit 30 of a WM_KEYDOWN lParam is set when the key was already down, which marks an
    // auto-repeat.
    const bool repeat = (lParam & (1 << 30)) != 0;
    const int cmd = LookupShortcut(key, ctrl, shift, repeat);
    RunLibraryKey(DecideLibraryKey(TheLibraryView(), key, cmd, ctrl, shift, repeat));
}

}  // namespace

// The snapshot is taken from the current client size and scale. Group buttons are computed only in
// the Similar section; elsewhere groupButtons stays empty.
LibraryHitGeometry CurrentLibraryHitGeometry() {
    const SIZE client = ClientSize();
    LibraryHitGeometry g;
    g.width = client.cx;
    g.height = client.cy;
    g.scale = CurrentUiHost().scale;
    g.sideItems = SideItems(g.height);
    g.segments = SegmentBarItems(g.width);
    g.labelButton = LabelButtonRect(g.width);
    g.starFilter = StarFilterRect(g.width);
    g.labelPopup = LabelPopupRect(g.width);
    g.popupCells = LabelPopupCells(g.width);
    g.optionsButton = OptionsButtonRect(g.height);
    const LibraryView& view = TheLibraryView();
    if (view.section == LibrarySection::Similar) {
        for (const TileGroup& group : view.groups) g.groupButtons.push_back(GroupButtonLayout(group, g.width));
    }
    return g;
}

// Later tests override earlier ones: scrollbar, then side rows, then segments, then group buttons.
// The side loop does not stop at a hit, so the last matching row wins. Header rows without buttons
// never hover, and in the foot only the options button does.
LibraryHover LibraryHoverAt(const LibraryView& view, const LibraryHitGeometry& g, POINT p) {
    LibraryHover hover;
    if (InScrollbarZone(p, g.width, g.scale)) hover.key = kHoverScrollbar;
    if (!InSideFoot(g, p)) {
        for (const SideItem& item : g.sideItems) {
            if (item.section == -1 && !HeaderHasButtons(item)) continue;
            if (!Contains(item.rect, p)) continue;
            hover.key = item.hitId;
            hover.overSideRow = true;
            hover.subButton = HeaderButtonAt(item, g.scale, p);
        }
    } else if (Contains(g.optionsButton, p)) {
        hover.key = kHoverOptions;
    }
    if (view.section != LibrarySection::Similar) {
        for (const SegmentItem& segment : g.segments) {
            if (Contains(segment.rect, p)) hover.key = kHoverSegmentBase + segment.grouping;
        }
    }
    const int32_t group = GroupButtonAt(view, g, p);
    if (group >= 0) hover.key = kHoverGroupButtonBase + group;
    return hover;
}

// True for any point while an overlay is open. Otherwise true only over the top bar's label and
// star controls, an open label popup, a segment, the scrollbar zone, a non-header side row or a
// header button.
bool LibraryCaptionHitAt(const LibraryView& view, const LibraryHitGeometry& g, POINT p, bool overlayOpen) {
    if (overlayOpen) return true;
    if (Contains(g.labelButton, p) || Contains(g.starFilter, p)) return true;
    if (view.labelPopupOpen && Contains(g.labelPopup, p)) return true;
    for (const SegmentItem& segment : g.segments) {
        if (Contains(segment.rect, p)) return true;
    }
    if (InScrollbarZone(p, g.width, g.scale)) return true;
    for (const SideItem& item : g.sideItems) {
        if (item.section != -1 && Contains(item.rect, p)) return true;
        if (HeaderButtonAt(item, g.scale, p) >= 0) return true;
    }
    return false;
}

// An empty spot clears the selection only on a plain press inside the grid. Shift selects a range,
// with ctrl passed on. Ctrl toggles one tile and moves focus and anchor to it. A plain press
// selects only the tile. The press state below is set only inside the grid, right of the sidebar
// and below the top bar.
bool GridPress(LibraryView& view, int32_t tile, bool ctrl, bool shift, POINT p, float scale) {
    const bool inGrid = p.x >= kSidebarWidth * scale && p.y >= kTopBarHeight * scale;
    if (tile < 0) {
        if (!ctrl && !shift && inGrid) ClearTileSelection(view);
    } else if (shift) {
        SelectTileRange(view, tile, ctrl);
    } else if (ctrl) {
        const std::wstring& path = view.tiles[static_cast<size_t>(tile)].path;
        // erase returns 0 for a tile that was not selected, which then gets selected, so ctrl
        // toggles.
        if (!view.selected.erase(path)) view.selected.insert(path);
        view.focus = view.anchor = tile;
    } else {
        SelectOnlyTile(view, tile);
    }
    if (!inGrid) return false;
    view.pressed = true;
    view.rubberBand = false;
    view.pressX = static_cast<float>(p.x);
    // pressY is stored in content coordinates (top bar removed, scrollY added), so the band's
    // start stays on its photo as the grid scrolls.
    view.pressY = static_cast<float>(p.y - kTopBarHeight * scale + view.scrollY);
    // With ctrl or shift held, the band extends the selection as it was at the press. A plain
    // press starts the band from nothing.
    view.selectionAtPress = (ctrl || shift) ? view.selected : std::set<std::wstring>();
    return true;
}

std::wstring SelectedCountToast(size_t count) {
    return TrN(L"已选中 {1} 张", static_cast<int64_t>(count), FormatGroupedNumber(count));
}

void SelectForTileMenu(LibraryView& view, int32_t tile) {
    if (!IsTileSelected(view, tile)) SelectOnlyTile(view, tile);
}

bool RubberBandStarts(const LibraryView& view, POINT p, float scale) {
    // The stored content-space press point is mapped back to client space with the current scroll.
    // For example, at scale 1.5 the threshold is 7.5 px, so moving 4 px right and 4 px down (8 px)
    // starts a band.
    const double startY = kTopBarHeight * scale + view.pressY - view.scrollY;
    return std::fabs(p.x - view.pressX) + std::fabs(startY - p.y) > kBandStartDip * scale;
}

size_t EndGridPress(LibraryView& view) {
    const bool band = view.rubberBand;
    view.pressed = false;
    view.rubberBand = false;
    view.selectionAtPress.clear();
    // After a band, the anchor moves to the first selected tile in tile order. A band that
    // selected nothing leaves the anchor unchanged.
    if (!band) return 0;
    for (size_t i = 0; i < view.tiles.size(); ++i) {
        if (view.selected.count(view.tiles[i].path)) {
            view.anchor = static_cast<int32_t>(i);
            break;
        }
    }
    const size_t n = SelectedTilePaths(view).size();
    return n > 1 ? n : 0;
}

bool LabelPopupPress(LibraryView& view, const std::vector<TileRect>& cells, POINT p) {
    // The popup closes on every press, hit or miss. The function returns true only when a cell
    // changed the filter, so the caller knows to rebuild.
    view.labelPopupOpen = false;
    for (size_t i = 0; i < cells.size() && i < 6; ++i) {
        if (!Contains(cells[i], p)) continue;
        // Cells 0 to 4 give label filters 1 to 5, and cell 5 gives 0. Only the first six cells are
        // considered.
        SetLabelFilter(view, i < 5 ? static_cast<int32_t>(i) + 1 : 0);
        return true;
    }
    return false;
}

SideRowPress ApplySideRowPress(LibraryView& view, const SideItem& row, float scale, POINT p, double nowMs) {
    SideRowPress press;
    // Any section row shows all labels again; the tiles follow even when the
    // section stays (the folder already shown, a chevron).
    if (row.section >= 0 && view.labelFilter != L"*") {
        view.labelFilter = L"*";
        press.rebuild = true;
    }
    if (row.section == kImportRow) {
        press.openImport = true;
    } else if (row.section == LibrarySection::Folder) {
        // Expansion keys are the lowercased row path, without separator trimming.
        const std::wstring key = ToLowerPath(row.path);
        // A press left of the row's content (less 1 DIP) on a row with children only toggles its
        // expansion and leaves the section as it is.
        if (row.hasChildren && p.x < SideItemContentLeft(row, scale) - 1 * scale) {
            if (row.expanded) {
                view.expanded.erase(key);
            } else {
                view.expanded.insert(key);
            }
        } else {
            if (SwitchLibrarySection(view, LibrarySection::Folder, row.path, scale, nowMs)) press.rebuild = true;
            // Opening a folder row expands it but never collapses it. An open row pressed again
            // stays open.
            if (row.hasChildren) view.expanded.insert(key);
        }
        // emplace keeps an animation already running for this folder.
        view.folderExpandAnim.emplace(key, 0.0);
    } else if (row.section >= 0) {
        SwitchLibrarySection(view, row.section, std::wstring(), scale, nowMs);
        press.rebuild = true;
    }
    return press;
}

bool SegmentPress(LibraryView& view, int32_t grouping, double nowMs) {
    // Segments do nothing in Similar, and pressing the current grouping changes nothing.
    if (view.section == LibrarySection::Similar || grouping == view.grouping) return false;
    view.resetScroll = true;
    view.grouping = grouping;
    view.contentChangedAt = nowMs;
    // Changing the grouping resets the scroll, stamps the change time and bumps tilesVersion.
    ++view.tilesVersion;
    return true;
}

bool FocusedTileCentre(const LibraryView& view, float scale, POINT& centre) {
    if (view.focus < 0 || static_cast<size_t>(view.focus) >= view.tiles.size()) return false;
    for (const TileGroup& group : view.groups) {
        // A focus that lies in no group gives no centre.
        if (view.focus < group.first || view.focus >= group.first + group.count) continue;
        const TileRect r = GroupTileRect(view, group, view.focus - group.first, scale);
        centre = POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
        return true;
    }
    return false;
}

LibraryKeyAction DecideLibraryKey(const LibraryView& view, WPARAM key, int cmd, bool ctrl, bool shift, bool repeat) {
    LibraryKeyAction a;
    const int32_t count = static_cast<int32_t>(view.tiles.size());
    const bool focused = view.focus >= 0 && view.focus < count;
    if (cmd >= CmdRating0 && cmd <= CmdRating5) {
        a.kind = LibraryKeyKind::Rating;
        a.value = RatingKeyValue(view, cmd - CmdRating0);
        return a;
    }
    static const struct {
        int cmd;
        const wchar_t* label;
    } kLabels[] = {{CmdLabelRed, L"Red"},
                   {CmdLabelYellow, L"Yellow"},
                   {CmdLabelGreen, L"Green"},
                   {CmdLabelBlue, L"Blue"},
                   {CmdLabelPurple, L"Purple"}};
    for (const auto& row : kLabels) {
        if (cmd != row.cmd) continue;
        a.kind = LibraryKeyKind::Label;
        a.label = row.label;
        a.flag = true;
        return a;
    }
    const size_t selected = SelectedTilePaths(view).size();
    if (ctrl) {
        switch (key) {
        case 'A': a.kind = LibraryKeyKind::SelectAll; return a;
        case 'C':
            if (!shift) {
                a.kind = LibraryKeyKind::CopyFiles;
            } else if (!repeat && selected == 1) {
                a.kind = LibraryKeyKind::CopyEdits;
            }
            return a;
        case 'E':
            if (shift) {
                a.kind = LibraryKeyKind::Export;
                return a;
            }
            break;
        case 'L':
            a.kind = LibraryKeyKind::Hide;
            // The flag hides the selection, except in the Hidden section, where the same key gives
            // false.
            a.flag = view.section != LibrarySection::Hidden;
            return a;
        case 'V':
            if (shift) {
                if (!repeat) a.kind = LibraryKeyKind::PasteEdits;
                return a;
            }
            break;
        case 'Z': a.kind = LibraryKeyKind::Undo; return a;
        default: break;
        }
    }
    switch (key) {
    case VK_DELETE:
        a.kind = LibraryKeyKind::Delete;
        a.flag = shift;
        return a;
    case VK_F1: a.kind = LibraryKeyKind::Shortcuts; return a;
    case VK_OEM_2:
        if (shift) a.kind = LibraryKeyKind::Shortcuts;
        return a;
    case VK_RETURN:
    case VK_SPACE: a.kind = LibraryKeyKind::Open; return a;
    case VK_ESCAPE:
        // Escape acts only when something is selected or focused.
        if (!view.selected.empty() || view.focus >= 0) a.kind = LibraryKeyKind::ClearSelection;
        return a;
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        // Without a focus every arrow key except Home goes to the last tile. Targets are not
        // clamped here. For example, with focus 10 and 4 columns, Up gives 6, Down gives 14 and
        // Left at focus 0 gives -1.
        const int32_t c = std::max(view.columns, 1);
        a.kind = LibraryKeyKind::Focus;
        a.flag = shift;
        if (key == VK_HOME) {
            a.value = 0;
        } else if (key == VK_END || view.focus < 0) {
            a.value = count - 1;
        } else if (key == VK_LEFT) {
            a.value = view.focus - 1;
        } else if (key == VK_RIGHT) {
            a.value = view.focus + 1;
        } else {
            a.value = key == VK_UP ? view.focus - c : view.focus + c;
        }
        // An empty grid turns every move into no action.
        if (count == 0) a.kind = LibraryKeyKind::None;
        return a;
    }
    case 'E':
        if (!ctrl && focused) a.kind = LibraryKeyKind::Edit;
        return a;
    case 'F':
    case VK_F11:
        if (key == VK_F11 || !ctrl) a.kind = LibraryKeyKind::Fullscreen;
        return a;
    case 'I':
        if (!ctrl && focused) a.kind = LibraryKeyKind::Info;
        return a;
    case VK_ADD:
    case VK_OEM_PLUS:
        a.kind = LibraryKeyKind::CellSize;
        // Cells grow by a factor of 1.2 up to 420 and shrink by 1.2 down to 70. For example, 300
        // grows to 360, then to 420 instead of 432.
        a.cellSize = std::min(view.cellSize * 1.2, 420.0);
        return a;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        a.kind = LibraryKeyKind::CellSize;
        a.cellSize = std::max(view.cellSize / 1.2, 70.0);
        return a;
    case VK_OEM_PERIOD: a.kind = LibraryKeyKind::Favorite; return a;
    default: return a;
    }
}

bool LibraryInputMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Every handled message answers with 0. True means the message was handled here.
    result = 0;
    LibraryView& view = TheLibraryView();
    if (view.labelPopupOpen) {
        // With the popup open, any left or right press or double click closes it and is consumed,
        // so it never reaches the grid. Only left presses can pick a cell.
        if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN) {
            if (msg != WM_RBUTTONDOWN && LabelPopupPress(view, LabelPopupCells(ClientSize().cx), PointOf(lParam))) {
                RebuildLibraryView();
            }
            view.labelPopupOpen = false;
            InvalidateMain();
            return true;
        }
        if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
            view.labelPopupOpen = false;
            InvalidateMain();
            return true;
        }
    }
    switch (msg) {
    case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); return true;
    case WM_MOUSELEAVE:
        view.leaveTracking = false;
        // Leaving the window clears hover unless the scrollbar is being dragged.
        if (!view.scrollbarDragging && view.hoverKey != -1) {
            view.hoverKey = -1;
            StartAnimationTimer();
        }
        return true;
    case WM_LBUTTONDOWN: OnLeftPress(wParam, PointOf(lParam)); return true;
    case WM_LBUTTONUP: OnLeftRelease(PointOf(lParam)); return true;
    case WM_LBUTTONDBLCLK: {
        const POINT p = PointOf(lParam);
        const int32_t tile = TileAtPoint(p.x, p.y);
        // A double click opens a tile only without modifiers. It first selects only that tile so
        // the open acts on it.
        if (tile >= 0 && !(wParam & (MK_CONTROL | MK_SHIFT))) {
            SelectOnlyTile(tile);
            OpenFocusedTile();
        }
        return true;
    }
    case WM_CONTEXTMENU: OnContextMenu(lParam); return true;
    case WM_CAPTURECHANGED:
        // Losing capture drops the drag, press and band flags. The selection stays as the band
        // left it.
        view.scrollbarDragging = false;
        view.pressed = false;
        view.rubberBand = false;
        return true;
    case WM_KEYDOWN: OnKey(wParam, lParam); return true;
    default: return false;
    }
}

bool LibraryCaptionHitTest(POINT client) {
    const LibraryView& view = TheLibraryView();
    if (!view.shown) return false;
    // The folder dialog and the import card both count as an open overlay. A hidden library
    // answers false everywhere.
    return LibraryCaptionHitAt(view, CurrentLibraryHitGeometry(), client, view.folderDialogOpen || IsImportCardOpen());
}
