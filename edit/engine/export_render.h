// Rendering one photo with one recipe into a new JPEG file, off screen: its
// own imaging factory, Direct3D device, Direct2D context and effect cache per
// call; the photo decoded whole, the recipe's effect graph drawn at 16-bit
// float precision, shrunk to a long-edge limit, watermarked, encoded with the
// photo's shooting data and written to a file that must not exist yet.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "edit/engine/export_output.h"
#include "edit/engine/recipe.h"

struct ExportOptions {
    uint32_t maxEdge = 0;       // longest output edge; 0 = the rendered size; never enlarged
    std::wstring watermark;     // drawn in the lower right corner; empty = none
    bool keepLocation = false;  // keep GPS data in the copied metadata
};

struct ExportResult {
    bool ok = false;
    std::wstring message;     // empty on success, else the translated failure
    std::wstring outputPath;  // the file written; empty on failure
    uint32_t inputWidth = 0, inputHeight = 0;    // the decoded pixels rendered
    uint32_t outputWidth = 0, outputHeight = 0;  // the encoded JPEG
    std::wstring effects;     // the effect graph's stage names
    double elapsedMs = 0;
    bool metadataCopied = false;
};

// The calling thread must have entered a COM apartment. An empty target names
// the file next to the source ("<stem>-edited.jpg", then " 2", " 3"...).
ExportResult RenderEditedToFile(const std::wstring& sourcePath, const Recipe& recipe, const std::wstring& targetPath,
                                const ExportOptions& options);

// The render steps that can fail, for tests that make one of them fail on
// purpose: the step fails with hr as if the platform had answered it.
enum class ExportStep { kNone, kFactory, kDevice, kDirect2D, kDecode, kSourceBitmap, kGraph, kTargetBitmap,
                        kEndDraw, kReadBack, kEncode, kWrite };
void SetExportFailureForTesting(ExportStep step, HRESULT hr);
