#include "viewer/navigation.h"

// Opening and paging are not built yet.
void OpenPath(const std::wstring&) {}
void GoTo(int) {}
void SetCurrentImage(const ImagePtr&, bool) {}
void ShowReadyImage() {}
double CrossfadeProgress() { return 1.0; }
void SetSortByTime(bool) {}
