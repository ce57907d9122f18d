#include "viewer/compare.h"

#include "viewer/app_state.h"

// Compare mode is not built yet.
void CompareOnImageReady(int, int) {}
int CompareTargetIndex() { return App().current; }
bool IsCompareActive() { return false; }
void SelectSide(bool) {}
int CompareSelectedSide() { return 1; }
void ToggleCompare() {}
void LeaveCompareIfActive() {}
void CompareRightToLeft() {}
void CompareSwapSides() {}
void PaintCompare(float, float) {}
void ReleaseCompareLeftBitmap() {}
