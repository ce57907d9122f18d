#include "library/window/card_import.h"

#include "base/stand_in.h"

struct ImportScanResult {};

void StopImportScan() {}
void OnImportScanDone(WPARAM, LPARAM result) { delete reinterpret_cast<ImportScanResult*>(result); }
int RunImportTest(const std::wstring&, const std::wstring&) { return kStandInExitCode; }
