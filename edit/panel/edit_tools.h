// What the panel's frame, input and animation ask of the tool tabs: the four
// tab painters, the adjust tab's histogram, the crop view and frame, the curve
// editor, the local masks and the user filters. The panel calls them at fixed
// points (paint, press, drag step, release, wheel); each tool answers for its
// own codes. Painters return the height of the content they drew.
#pragma once

#include <windows.h>
#include <d2d1_1.h>

// --- Tab painters: content from y0 between cl and cr at opacity u ---
float DrawAdjustTab(float cl, float cr, float y0, float u);
float DrawFiltersTab(float cl, float cr, float y0, float u);
float DrawCropTab(float cl, float cr, float y0, float u);
float DrawMasksTab(float cl, float cr, float y0, float u);

// --- Histogram of the adjust tab ---
void RefreshEditHistogram();
void DrawHistogramPanel(const D2D1_RECT_F& box, float u);
// Drops a pending histogram request (window destruction).
void CancelEditHistogram();

// --- Crop view and frame ---
// Ends a running crop animation at its end value.
void FinishCropAnimation();
// Fits the crop view into the area when its scale is 0.
void FitCropView(const D2D1_RECT_F& area);
D2D1_RECT_F CropRectOnScreen();
// Crop frame part under a client point (0 none, 1..4 corners, 5..8 edges, 9 inside).
int HitTestCropFrame(int x, int y);
// Presses in the crop tab: on the photo (frame drag 600) and on the tab's codes.
void CropFramePress(int x, int y);
void CropToolPress(int code, int x, int y, bool doubleClick);
void DragCropFrame(int x, int y);
void StraightenStep(int x);
void StartCropRefit();
void ZoomCropAtPoint(int x, int y, double notches, const D2D1_RECT_F& previewArea);

// --- Curve editor ---
// Channel row and graph from top between left and right; returns the height used.
float DrawCurveEditor(float left, float right, float top, float opacity, bool sectionOff);
void CurveMouseDown(int x, int y, bool doubleClick);
void DragCurvePoint(int x, int y);
void PickFromPreview(int x, int y);
void ShowChanMenu(const D2D1_RECT_F& anchor);

// --- Local masks ---
// A press on the photo or the empty panel in the local tab.
void MaskPress(int x, int y);
// The selected mask's handle under a point, 0 none.
int HitTestMaskHandle(int x, int y);
// One move step of a mask geometry drag.
void DragMaskHandle(int x, int y);
void MaskSliderPress(int slider, int x, int y, bool doubleClick);
void MaskSliderStep(int x);
void FinishMaskCreation();
void DrawMaskOverlays(float u);

// --- Adjust-tab section switch and Auto, filters ---
void SectionSwitchPress(int section);
void AutoPress(int section);
int UserFilterCount();
void UserFilterPress(int index);
void ShowUserFilterMenu(int index, POINT client);
void PromptSaveAsFilter();
void ImportLutDialog();
