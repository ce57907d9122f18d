/*
 * Sets the rating, reject mark, colour label and favourite of the photo that marks target, which
 * is the compare target index within the photo list. Ratings and labels go through
 * SaveRatingLabel, which writes the XMP sidecar of the raw companion and then updates the
 * in-memory entry from what it reads back. Each result is reported with a toast. A file-wide
 * auto-advance switch can move to the next photo after a mark on the current one. Favourites go to
 * the catalog instead.
 */
#include "viewer/marks.h"

#include <algorithm>

#include "ui/draw.h"
#include "viewer/hud_services.h"
#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "photo/catalog.h"
#include "photo/photo_list.h"
#include "photo/xmp_sidecar.h"
#include "photo/write_failure.h"
#include "viewer/app_state.h"
#include "viewer/compare.h"
#include "viewer/navigation.h"

namespace {

// Off at start and not persisted. Flipped by ToggleAutoAdvance and read after every successful
// rating or label save.
bool autoAdvance = false;

// The entry marks act on, or null when there is none.
PhotoEntry* TargetEntry(int& index) {
    AppState& app = App();
    index = CompareTargetIndex();
    // A negative or stale index, such as an empty list, gives null, and every caller then does
    // nothing. The pointer aims into the photo vector, so it is valid only until that vector
    // changes.
    if (index < 0 || index >= static_cast<int>(app.list.photos.size())) return nullptr;
    return &app.list.photos[static_cast<size_t>(index)];
}

}  // namespace

std::wstring RatingText(int32_t n) {
    if (n < 0) return Tr(L"已拒绝");
    if (n == 0) return Tr(L"清除星级");
    std::wstring text;
    const int32_t filled = std::min<int32_t>(n, 5);
    // Always five characters, n of them filled and the rest hollow, with n capped at 5. For
    // example, 3 gives three filled stars and two hollow ones.
    for (int32_t i = 0; i < 5; ++i) text += i < filled ? L'\x2605' : L'\x2606';
    return text;
}

LabelChange PlanColorLabel(const wchar_t* english, const wchar_t* chinese, const std::wstring& current) {
    const std::wstring englishWord = english ? english : L"";
    const std::wstring chineseWord = chinese ? chinese : L"";
    // Choosing the label the photo already has clears it: an empty label plus the cleared toast,
    // compared after normalising both sides.
    if (NormalizeColorLabel(englishWord) == NormalizeColorLabel(current)) {
        return {L"", Tr(L"已取消色标")};
    }
    // Any non-ASCII character in the current label means the Chinese form is written, the colour
    // word with the colour character appended. An empty or English label gets the English word.
    const bool chineseForm = std::any_of(current.begin(), current.end(), [](wchar_t c) { return c > 127; });
    LabelChange change;
    change.label = chineseForm ? chineseWord + L"\x8272" : englishWord;  // 色
    change.toast = TrF(L"{0}色标", Tr(chinese));
    return change;
}

bool ShouldAutoAdvance(bool on, int marked, int current, int count) {
    // Only a mark on the current photo advances, not one on the other compare side. It never
    // advances past the end: current 9 of 10 stays.
    return on && marked == current && current + 1 < count;
}

void SaveRatingLabel(bool setRating, int32_t rating, bool setLabel, const std::wstring& label,
                     const std::wstring& toast) {
    AppState& app = App();
    int index = -1;
    PhotoEntry* entry = TargetEntry(index);
    if (!entry) return;
    const std::wstring owner = RawCompanion(*entry);
    std::wstring error;
    // On a failed write the entry is left untouched, so the screen keeps showing what the sidecar
    // still holds.
    if (!WriteXmpRatingLabel(owner, setRating, rating, setLabel, label, error)) {
        ShowFailureToast(TrF(L"没保存上：{0}", error));
        InvalidateMain();
        return;
    }
    // What the sidecar holds now is the truth; the given values only when it
    // cannot be read back.
    XmpRatingLabel stored;
    if (ReadXmpRatingLabel(owner, stored) && stored.found) {
        entry->rating = stored.rating;
        entry->label = stored.label;
    } else {
        if (setRating) entry->rating = rating;
        if (setLabel) entry->label = label;
    }
    // Set on both branches, so the entry's rating and label now count as known.
    entry->metadataKnown = true;

    if (setRating && rating > 0) ShowRatingToast(rating);
    else ShowToast(toast);
    if (ShouldAutoAdvance(autoAdvance, index, app.list.current, static_cast<int>(app.list.photos.size()))) {
        // Runs after the entry was updated, because the entry pointer is not used once the list
        // position moves.
        GoTo(app.list.current + 1);
    }
    InvalidateMain();
}

void SetRating(int stars) {
    int index = -1;
    if (!TargetEntry(index)) return;
    SaveRatingLabel(true, stars, false, L"", RatingText(stars));
}

void SetRejected(bool reject) {
    int index = -1;
    PhotoEntry* entry = TargetEntry(index);
    if (!entry) return;
    if (reject) {
        SaveRatingLabel(true, -1, false, L"", Tr(L"已拒绝（按 U 取消）"));
        return;
    }
    // Only a negative rating counts as rejected. Unrejecting writes 0, so any earlier stars are
    // not restored.
    if (entry->rating >= 0) {
        ShowToast(Tr(L"这张没有拒绝标记"));
        return;
    }
    SaveRatingLabel(true, 0, false, L"", Tr(L"已取消拒绝"));
}

void SetColorLabel(const wchar_t* english, const wchar_t* chinese) {
    int index = -1;
    PhotoEntry* entry = TargetEntry(index);
    if (!entry) return;
    LabelChange change = PlanColorLabel(english, chinese, entry->label);
    SaveRatingLabel(false, 0, true, change.label, change.toast);
}

void ClearColorLabel() { SaveRatingLabel(false, 0, true, L"", Tr(L"已取消色标")); }

void ToggleAutoAdvance() {
    autoAdvance = !autoAdvance;
    ShowToast(autoAdvance ? Tr(L"打分后自动跳下一张：开") : Tr(L"打分后自动跳下一张：关"));
}

bool AutoAdvanceOn() { return autoAdvance; }

void ToggleFavorite() {
    int index = -1;
    PhotoEntry* entry = TargetEntry(index);
    if (!entry || entry->path.empty()) return;
    Catalog& catalog = TheCatalog();
    const bool was = catalog.IsFavorite(entry->path);
    catalog.SetFavorite(entry->path, !was, false);
    if (!catalog.Save()) {
        // A heart that would be gone at the next start is not shown now either.
        catalog.SetFavorite(entry->path, was, false);
        ShowFailureToast(StoreSaveFailureText(L"catalog.txt", catalog.saveError));
        InvalidateMain();
        return;
    }
    ShowToast(was ? Tr(L"已取消收藏") : Tr(L"❤ 已收藏"));
    InvalidateMain();
}
