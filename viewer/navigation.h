// Opening a path and paging through the photo list.
#pragma once

#include <string>

#include "photo/image.h"

void OpenPath(const std::wstring& path);
void GoTo(int index);
void SetCurrentImage(const ImagePtr& image, bool full);
// Re-creates the bitmap from the pool's best image of the current photo.
void ShowReadyImage();
// Progress 0..1 of the crossfade between photos; 1 when none runs.
double CrossfadeProgress();
// Re-sorts the list by last-write time or by name, keeping the current photo.
void SetSortByTime(bool byTime);
