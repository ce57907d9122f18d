// "--edittest" and "--exporttest": the headless export renderer on a real
// photo. The first renders one recipe and appends a line of measurements to
// qe-edittest.txt in the temporary folder; the second checks the export rules
// (long edge without enlarging, aspect, watermark, location kept or dropped
// with the rest of the shooting data, numbered names, an untouched source).
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <string>

#include "base/self_test_report.h"

int RunEditTest(const std::wstring& photo, const std::wstring& recipe, const std::wstring& output);
int RunExportTest(const std::wstring& photo, const std::wstring& reportPath);

// The aspect check of "--exporttest": both renders succeeded with non-zero
// sizes and the shrunk one has the full one's aspect (exactly, or within 0.01).
bool ShrunkKeepsAspect(bool shrunkOk, uint32_t shrunkWidth, uint32_t shrunkHeight, bool fullOk, uint32_t fullWidth,
                       uint32_t fullHeight);

// Writes "通过 n，失败 m" and the check lines to a new report (BOM, CR LF):
// 2 when it cannot be opened, 1 when a check failed or the report could not
// be written whole, else 0.
// headFormat takes the two counts, passed first.
int WriteCountedReport(const std::wstring& path, int32_t passed, int32_t failed, const std::wstring& lines,
                       const wchar_t* headFormat = L"通过 %d，失败 %d\n");

// The work folder's path for a file name: any file left there by an earlier run
// is deleted and the path joins the clean-up list.
std::wstring MakeExportTestPath(TestWorkFolder& folder, const std::wstring& name);

// Writes an 800 x 600 grey-ramp JPEG whose EXIF block carries the latitude
// reference "N" and the latitude 40/1, 30/1, 0/1; true when every step succeeded.
bool MakeGpsTestJpeg(IWICImagingFactory* factory, const std::wstring& path);

// True when frame 0 of the file answers the metadata query with a value. Where
// the platform's reader finds nothing, the file's own EXIF block answers the
// "/app1/ifd..." queries.
bool HasMetadataItem(IWICImagingFactory* factory, const std::wstring& path, const std::wstring& query);

// The pixel size of frame 0; false, outputs untouched, when it cannot be read.
bool ReadImageSize(IWICImagingFactory* factory, const std::wstring& path, uint32_t& width, uint32_t& height);
