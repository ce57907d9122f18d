#include "viewer/slideshow.h"

// The slideshow is not built yet.
bool SlideshowFilterMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
bool IsSlideshowRunning() { return false; }
bool IsSlideshowAnimating() { return false; }
double FrameIntervalMs() { return 1000.0 / 60.0; }
void SlideshowTick() {}
void StartSlideshow(bool) {}
void StopSlideshow() {}
void ResetSlideFrames() {}
void PaintSlideshow(float, float) {}
