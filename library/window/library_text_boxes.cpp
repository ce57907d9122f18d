#include "library/window/library_text_boxes.h"

std::vector<TextBox> LibraryTextBoxes() {
    return {
        kSideLibrary, kSideFavorites, kSideHidden, kSideSimilar, kSideImport, kSideOptions,
        kSidePhotosHeader, kSideAlbumsHeader, kSideFoldersHeader,
        // The grid's footer lines, 400 wide and centred.
        {L"{1} 张照片", 9, 400, 1, L"99,999", 99999},
        {L"正在查找新照片…", 9, 400},
        // The keeper's pill on a similar-photos tile grows with its label; a
        // tile is at least 96 wide.
        {L"留下", 21, 96 - 16},
    };
}
