// The arithmetic and naming rules of an export, free of any device: the
// output size under a long-edge limit, the watermark's text size, where an
// automatically named export goes, and the numbered names of a batch.
#pragma once

#include <cstdint>
#include <string>

struct ExportSize {
    uint32_t width = 1;
    uint32_t height = 1;
    float scale = 1.0f;  // below 1 when the long-edge limit shrinks the render
};

// The rendered size (as the effect graph reports it, in fractional pixels)
// rounded to whole pixels with a 0.01 allowance, then fitted into maxEdge
// (0 = no limit); never enlarged, never below 1 on either side.
ExportSize ExportOutputSize(float renderedWidth, float renderedHeight, uint32_t maxEdge);

// The watermark's text size in pixels for a width x height export.
float WatermarkFontSize(uint32_t width, uint32_t height);

// Where an automatically named export of `source` goes: the folder up to and
// including the last "\" or "/", and the file name up to its last dot.
struct ExportNameParts {
    std::wstring folder;
    std::wstring stem;
};
ExportNameParts SplitExportSource(const std::wstring& source);

// The base name of photo `number` of `total` in a batch: the number padded
// with zeros to the digits of the total (at least 3), after the prefix and a
// blank when there is a prefix.
std::wstring SequenceFileName(const std::wstring& prefix, uint32_t number, uint32_t total);

// The folder a batch writes into: the picked path without its trailing "\" or
// "/" (a drive root "D:\" becomes "D:").
std::wstring BatchExportFolder(const std::wstring& picked);
// The prefix of sequence names: the folder's own name; empty for a drive root.
std::wstring SequencePrefixOf(const std::wstring& folder);

// What photo `number` of `total` is called in a batch, before any numbering
// of a taken name: the sequence name or the photo's stem, and the photo's own
// extension (copies; empty without a dot) or ".jpg" (renders).
struct BatchFileName {
    std::wstring base;
    std::wstring extension;
};
BatchFileName BatchExportName(const std::wstring& photoPath, uint32_t number, uint32_t total, bool sequenceNames,
                              const std::wstring& prefix, bool copyUnchanged);
// Candidate `counter` (1, 2, ... 999) for that name in folder: "base.ext",
// then "base 2.ext", "base 3.ext"...
std::wstring BatchCandidatePath(const std::wstring& folder, const BatchFileName& name, int counter);
