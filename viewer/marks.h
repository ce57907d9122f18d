// Ratings, colour labels, rejects and favourites of the photo marks act on.
#pragma once

// 0 clears, 1..5 stars.
void SetRating(int stars);
void SetRejected(bool reject);
// The label's English word and its Chinese character ("Red", "红").
void SetColorLabel(const wchar_t* english, const wchar_t* chinese);
void ClearColorLabel();
void ToggleAutoAdvance();
void ToggleFavorite();
// Off at every start; the context menu shows it with a tick.
bool AutoAdvanceOn();
