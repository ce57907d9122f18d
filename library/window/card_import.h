// The import card: copies new photos from a memory card or folder into dated folders.
#pragma once

#include <windows.h>

#include <string>

struct ImportScanResult;  // heap payload of WM_IMPORT_RESULT

void StopImportScan();
// Keeps a copy when the generation matches a waiting card; always frees the result.
void OnImportScanDone(WPARAM generation, LPARAM result);
int RunImportTest(const std::wstring& sourceFolder, const std::wstring& targetFolder);
