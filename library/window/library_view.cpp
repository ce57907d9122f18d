/*
 * Holds the library window's single LibraryView and the small rules other code asks of it:
 * clearing hover, the file that carries a photo's marks, the numbering of sidebar hover keys, the
 * rating and colour-label filters, and unique album names.
 */
#include "library/window/library_view.h"

#include "i18n/translate.h"
#include "photo/catalog.h"
#include "photo/xmp_sidecar_text.h"

LibraryView& TheLibraryView() {
    // A function-local static, built on the first call and kept until the process ends.
    static LibraryView view;
    return view;
}

bool IsLibraryShown() { return TheLibraryView().shown; }
bool IsViewerListFromLibrary() { return TheLibraryView().viewerListFromLibrary; }

void ClearLibraryHover(LibraryView& view) {
    view.hoverKey = -1;
    view.hoverSubButton = -1;
    // Fades are set to 0 rather than erased, so no control keeps fading out.
    for (auto& fade : view.hoverAnim) fade.second = 0;
}

const std::wstring& MarkFile(const std::wstring& path, const std::vector<std::wstring>& companions) {
    return companions.empty() ? path : companions.front();
}

int32_t SideRowHitId(int32_t position) { return kSideRowKeyBase + position; }
bool IsSideRowKey(int32_t key) { return key >= kSideRowKeyBase && key < kSideRowKeyLimit; }
// Position 3 gives row key 100000003, end button 300000003 and menu button 500000003, all within
// int32.
int32_t SideEndButtonKey(int32_t hitId) { return hitId + (kSideRowKeyLimit - kSideRowKeyBase); }
int32_t SideMenuButtonKey(int32_t hitId) { return hitId + 2 * (kSideRowKeyLimit - kSideRowKeyBase); }

bool RatingFilterMatches(const LibraryView& view, int32_t rating) {
    if (view.ratingMask == 0) return true;
    // The unsigned cast makes a rejected rating of -1 very large, so it fails r <= 5 whenever a
    // mask is set.
    const uint32_t r = static_cast<uint32_t>(rating);
    return r <= 5 && (view.ratingMask & (1u << r)) != 0;
}

void SetLabelFilter(LibraryView& view, int32_t index) {
    static const wchar_t* const kColours[] = {L"Red", L"Yellow", L"Green", L"Blue", L"Purple"};
    if (index >= 1 && index <= 5) {
        const std::wstring name = NormalizeColorLabel(kColours[index - 1]);
        // Choosing the active colour again goes back to "*".
        view.labelFilter = view.labelFilter == name ? L"*" : name;
    } else {
        view.labelFilter = L"*";
    }
    view.scrollY = view.scrollTarget = 0;
}

std::wstring UniqueAlbumName(CatalogContent& catalog, const std::wstring& name) {
    if (!catalog.FindAlbum(name)) return name;
    // "Trip" and "Trip 2" taken gives "Trip 3".
    for (uint64_t n = 2;; ++n) {
        std::wstring candidate = name + L" " + std::to_wstring(n);
        if (!catalog.FindAlbum(candidate)) return candidate;
    }
}

std::wstring UniqueAlbumName(const std::wstring& name) { return UniqueAlbumName(TheCatalog(), name); }
