#include "viewer/compare.h"

#include "viewer/app_state.h"

// Compare mode is not built yet.
void CompareOnImageReady(int, int) {}
int CompareTargetIndex() { return App().current; }
bool IsCompareActive() { return false; }
void SelectSide(bool) {}
void PaintCompare(float, float) {}
void ReleaseCompareLeftBitmap() {}
