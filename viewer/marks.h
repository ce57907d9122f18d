// The mark commands on the photo marks act on (the selected compare side, else
// the current photo): star ratings, reject and unreject, colour labels in the
// photo's XMP sidecar (mirrored in its list entry), favourites in the catalog,
// and the switch that moves on to the next photo after each mark. Every
// command ends with a toast. UI thread only.
#pragma once

#include <cstdint>
#include <string>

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

// The one writer behind ratings, rejects and labels: writes the sidecar of the
// target's RAW companion (else its own), mirrors what the sidecar then holds in
// the list entry, toasts and, with auto-advance on, moves on. On a failed write
// the entry stays as it was and the toast gives the reason.
void SaveRatingLabel(bool setRating, int32_t rating, bool setLabel, const std::wstring& label,
                     const std::wstring& toast);

// "已拒绝" below 0, "清除星级" for 0, else five of ★ and ☆ (the glyphs untranslated).
std::wstring RatingText(int32_t n);

// --- Pure decisions ---

struct LabelChange {
    std::wstring label;  // empty = remove the label
    std::wstring toast;
};
// The label key `english`/`chinese` pressed on a photo labelled `current`: the
// same colour removes it; a label stored in Chinese stays Chinese ("红色").
LabelChange PlanColorLabel(const wchar_t* english, const wchar_t* chinese, const std::wstring& current);
// After a successful mark of photo `marked`: whether to step to current + 1.
bool ShouldAutoAdvance(bool autoAdvance, int marked, int current, int count);
