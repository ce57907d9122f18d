// The tools the panel hands over to but that do nothing yet: the content of
// the four tabs, the histogram, the crop view, the curve editor, the masks and
// the user filters. The panel around them (session, bar, input, animation,
// undo, menu) works without them; each returns what "nothing there" means.
#include "edit/panel/edit_tools.h"

#include "edit/panel/edit_session.h"

float DrawAdjustTab(float, float, float, float) { return 0; }
float DrawFiltersTab(float, float, float, float) { return 0; }
float DrawMasksTab(float, float, float, float) { return 0; }

void RefreshEditHistogram() {}
void DrawHistogramPanel(const D2D1_RECT_F&, float) {}
void CancelEditHistogram() {}

float DrawCurveEditor(float, float, float, float, bool) { return 0; }
void CurveMouseDown(int, int, bool) {}
void DragCurvePoint(int, int) {}
void PickFromPreview(int, int) {}
void ShowChanMenu(const D2D1_RECT_F&) {}

void MaskPress(int, int) {}
int HitTestMaskHandle(int, int) { return 0; }
void DragMaskHandle(int, int) {}
void MaskSliderPress(int, int, int, bool) {}
void MaskSliderStep(int) {}
void FinishMaskCreation() {}
void DrawMaskOverlays(float) {}

void SectionSwitchPress(int) {}
void AutoPress(int) {}
int UserFilterCount() { return 0; }
void UserFilterPress(int) {}
void ShowUserFilterMenu(int, POINT) {}
void PromptSaveAsFilter() {}
void ImportLutDialog() {}
