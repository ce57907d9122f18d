// The library's fixed text boxes: the sidebar's rows and section headers, the
// options button and the grid's footer. The painters lay these texts out in
// these widths (DIP), and the text-fit unit test measures every one of them in
// each UI language.
#pragma once

#include <vector>

#include "ui/text_fit.h"

// A sidebar row's label runs from 26 right of its icon's column to 8 inside
// the row (row 10..222, content from 18): 170.
inline constexpr float kSideLabelWidth = 222 - 8 - (18 + 26);
inline constexpr TextBox kSideLibrary{L"图库", 2, kSideLabelWidth};
inline constexpr TextBox kSideFavorites{L"收藏", 2, kSideLabelWidth, 1, nullptr, -1, L"side"};
inline constexpr TextBox kSideHidden{L"已隐藏", 2, kSideLabelWidth};
inline constexpr TextBox kSideSimilar{L"相似照片", 2, kSideLabelWidth};
inline constexpr TextBox kSideImport{L"导入", 2, kSideLabelWidth};
inline constexpr TextBox kSideOptions{L"选项", 2, kSideLabelWidth};
// Section headers start 8 inside the row and end at the row's buttons: none
// for photos, "+" (26) for albums, "…" and "+" (50) for folders.
inline constexpr TextBox kSidePhotosHeader{L"照片", 5, 222 - 18};
inline constexpr TextBox kSideAlbumsHeader{L"相册", 5, 222 - 26 - 18};
inline constexpr TextBox kSideFoldersHeader{L"文件夹", 5, 222 - 50 - 18};

// Every fixed text box of the library's chrome and sidebar, for the measuring test.
std::vector<TextBox> LibraryTextBoxes();
