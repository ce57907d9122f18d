#include "viewer/marks.h"

// The mark commands are not built yet.
void SetRating(int) {}
void SetRejected(bool) {}
void SetColorLabel(const wchar_t*, const wchar_t*) {}
void ClearColorLabel() {}
void ToggleAutoAdvance() {}
void ToggleFavorite() {}
bool AutoAdvanceOn() { return false; }
