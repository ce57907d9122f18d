// The edit panel of the main window: edit mode turns the viewer into an editor
// for the photo on screen. The photo is drawn through the effect graph with
// the working recipe beside a panel of four tool tabs, under an edit bar that
// replaces the viewer's top bar. Done saves the recipe to the edit store,
// Cancel drops it (asking first when something changed), Revert returns to
// the original; every change can be undone while the panel is open. The photo
// file is never touched. UI thread only.
#pragma once

#include <windows.h>
#include <d2d1_1.h>

#include <string>
#include <vector>

#include "ui/card_menu.h"

#include "edit/panel/edit_session.h"

// --- Session ---
bool IsEditing();
void EnterEditMode();
// Carries out an edit request made while the photo was still decoding.
void ResumePendingEdit();
// Window destruction: the open edit is stored without a question.
void ShutdownEditor();
// Adjust-tab sections that are expanded, bit i for section i; "editExpanded".
int GetEditExpandedMask();
void SetEditExpandedMask(int mask);

// --- Painting ---
void DrawEditPanel(double width, double height);
D2D1_RECT_F EditPreviewRect(double width, double height);
// The largest w:h rectangle centred in rect, never enlarged beyond one photo
// pixel per screen pixel.
D2D1_RECT_F FitRectKeepAspect(const D2D1_RECT_F& rect, double w, double h);
// from moved towards to by u (0 from, 1 to), side by side: the photo's glide
// from the full-window fit into the preview fit while the panel opens.
D2D1_RECT_F BlendRects(const D2D1_RECT_F& from, const D2D1_RECT_F& to, double u);
D2D1_INTERPOLATION_MODE ChooseInterpolation(double destinationWidth, double sourceWidth, bool reducedMotion);
D2D1_INTERPOLATION_MODE ChooseInterpolation(double destinationWidth, double sourceWidth);
// "   ·   " between parts.
void AppendInfoPart(std::wstring& line, const std::wstring& part);
// ISO, focal length, f-number and exposure time of the photo, as far as known.
std::wstring ExposureLine(int iso, double focalLength, double fNumber, double exposureTime);
void DrawEditTopBar(double width, double u);
// Widths in pixels of the edit bar's texts in its slot: "完成", "还原到原始"
// and each of the four tab labels.
struct EditBarTextWidths {
    float done = 0;
    float revert = 0;
    float tabs[4]{};
};
EditBarTextWidths MeasureEditBarTexts();
// Where the edit bar's controls lie for a client width and the caption
// buttons' width. A row that does not fit gives way step by step: the tab
// strip leaves the centre, then its tabs shrink towards their own labels,
// then Revert moves into the More menu, then "原图", More, the tabs and at
// last Done are left out in that order. A control left out is neither drawn
// nor registered; shown controls never meet.
struct EditBarLayout {
    D2D1_RECT_F before{}, more{}, revert{}, done{}, strip{};
    D2D1_RECT_F tabs[4]{};
    bool beforeShown = false, tabsShown = false, moreShown = false, revertShown = false, doneShown = false;
};
EditBarLayout LayoutEditBar(double width, float captionButtons, const EditBarTextWidths& texts);
// Revert is offered while the working or the stored recipe holds an edit.
bool CanRevert(const EditSession& session);
float EditCaptionButtonsWidth();
void DrawCropOverlay(const D2D1_RECT_F& crop, const D2D1_RECT_F& area, float opacity);
// The edited mark in the bottom-right corner of a library tile.
void DrawEditedBadge(const D2D1_RECT_F& tile, float opacity);

// --- Input ---
bool EditPanelHandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
int HitTestEditPanel(int x, int y, HitRegion* region = nullptr);
void EditPanelMouseDown(int x, int y, bool doubleClick);
LPCWSTR EditPanelCursorAt(int x, int y);
void SetEditTool(int tab);
void SetPickMode(int mode);
void SetSliderFromDrag(const HitRegion& region, int slider, int x);
void SetMaskAmount(int index, float value);

// --- Animation ---
bool EditPanelAnimTick(double elapsedMs);
// Whether a key is down on the keyboard itself; nullptr restores the system's answer.
void SetKeyHeldForTesting(bool (*held)(int key));
bool IsOverEditControl(int x, int y);

// --- More menu ---
// Opens under the More button's rectangle.
void ShowMore(const D2D1_RECT_F& anchor);
// The menu's items for the session as it is now; "还原到原始" among them when
// the last paint found no room for it on the edit bar.
std::vector<CardMenuItem> MoreMenuItems(const EditSession& session);
