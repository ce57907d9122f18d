// "--importtest <source> <target>": the scan, the silent copy and a second scan
// without any window, reported in qe-importtest.txt of the temporary folder,
// which every run appends to. The verdict is read from the report; the exit
// code says only whether the report could be written.
#include <atomic>

#include "base/clock.h"
#include "base/self_test_report.h"
#include "library/window/card_import.h"
#include "library/window/import_copy.h"
#include "library/window/import_scan.h"

int RunImportTest(const std::wstring& sourceFolder, const std::wstring& targetFolder) {
    const std::atomic<bool> cancel{false};
    ImportTestFigures figures;
    const double t0 = NowMs();
    const ImportScanResult first = ScanImportSource(sourceFolder, targetFolder, cancel);
    const double t1 = NowMs();
    figures.copied = CopyImportItems(first, nullptr, true, figures.failed, figures.cancelled);
    const double t2 = NowMs();
    figures.scanMs = t1 - t0;
    figures.copyMs = t2 - t1;
    const ImportScanResult second = ScanImportSource(sourceFolder, targetFolder, cancel);

    const std::wstring temp = TempFolderPath();
    if (temp.empty()) return kTestExitReportFailed;
    ReportFile report;
    if (!report.Open(temp + L"qe-importtest.txt", ReportMode::Append)) return kTestExitReportFailed;
    report.Write(ImportTestReportText(first, figures, second));
    return report.Close() ? kTestExitPassed : kTestExitReportFailed;
}
