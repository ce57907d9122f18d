// Compare mode: two photos side by side.
#pragma once

#include "base/messages.h"

// A decode of the index arrived (WM_DECODED).
void CompareOnImageReady(int index, DecodedKind kind);
// The photo marks act on: the selected compare side, else the current photo.
int CompareTargetIndex();
bool IsCompareActive();
// The left pane's photo while compare mode is on, whichever side is selected; -1 otherwise.
int CompareLeftIndex();
void SelectSide(bool right);
// 0 the left pane is selected, 1 the right one.
int CompareSelectedSide();
void ToggleCompare();
void LeaveCompareIfActive();
// Re-finds the left photo after the list changed; leaves compare mode when it is gone.
void CompareCheckList();
void CompareRightToLeft();
void CompareSwapSides();
// The two panes; their captions sit above the filmstrip band of that height.
void PaintCompare(float width, float height, float filmstripHeight);
void ReleaseCompareLeftBitmap();
