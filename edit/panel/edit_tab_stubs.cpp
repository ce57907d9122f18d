// The tools the panel hands over to but that do nothing yet: the content of
// the four tabs, the histogram, the crop view, the curve editor, the masks and
// the user filters. The panel around them (session, bar, input, animation,
// undo, menu) works without them; each returns what "nothing there" means.
#include "edit/panel/edit_tools.h"

#include "edit/panel/edit_session.h"

float DrawCropTab(float, float, float, float) { return 0; }

void FinishCropAnimation() { TheEditSession().cropAnimActive = false; }
void FitCropView(const D2D1_RECT_F&) {}
D2D1_RECT_F CropRectOnScreen() { return {}; }
int HitTestCropFrame(int, int) { return 0; }
void CropFramePress(int, int) {}
void CropToolPress(int, int, int, bool) {}
void DragCropFrame(int, int) {}
void StraightenStep(int) {}
void StartCropRefit() {}
void ZoomCropAtPoint(int, int, double, const D2D1_RECT_F&) {}

