// "--luttest": the ".cube" reader, LUT names in recipes, user filters, a batch
// paste of edits with its undo, and the rendered result of LUTs through the
// edit test's export, all on data redirected to a fresh folder under the
// temporary folder, which is removed again at the end.
#pragma once

#include <string>

#include "photo/image.h"

int RunLutTest(const std::wstring& reportPath);

// The test cube: size^3 rows, red fastest, with a TITLE holding "#", comments
// after the data, optionally the red and green outputs swapped and a DOMAIN.
bool WriteTestCube(const std::wstring& path, int size, bool swapRG, bool withDomain);
// The text as UTF-8 with a byte-order mark, line feeds as CR LF.
bool WriteTestText(const std::wstring& path, const std::wstring& text);
// Both files open and hold the same bytes.
bool FilesEqual(const std::wstring& pathA, const std::wstring& pathB);
// The file decoded upright within 512 x 512.
Image ReadImagePixels(const std::wstring& path);
// Mean absolute difference over the colour bytes of b against a, with a's red
// and green mixed by amount when swapRG; 1e9 when the images cannot be compared.
double ImageMeanAbsDiff(const Image& a, const Image& b, float amount, bool swapRG);
