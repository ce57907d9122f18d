// The slideshow: crossfades, slow pan and zoom, paced frames.
#pragma once

#include <windows.h>

// Consumes input and decode messages while a slideshow runs.
bool SlideshowFilterMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
bool IsSlideshowRunning();
// While the show runs the photo list must not change under it: a folder change
// is noted and refreshed when the show ends. True when the show took it.
bool SlideshowTakesFolderChange();
// True while the slideshow runs, the window is not minimised and something moves.
bool IsSlideshowAnimating();
double FrameIntervalMs();
void SlideshowTick();
// Starts from the current photo; fromLibrary returns to the library at the end.
void StartSlideshow(bool fromLibrary);
void StopSlideshow();
void ResetSlideFrames();
void PaintSlideshow(float width, float height);
