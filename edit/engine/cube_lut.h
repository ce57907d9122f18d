// 3D colour lookup tables read from ".cube" text files, and the process-wide
// cache the effect graph loads them through. The reading of the text is plain
// C++ (the bytes are whatever a file may hold); ParseCubeFile, LutFolderPath
// and LoadCubeLutCached are the thin file layer around it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One parsed 3D LUT. Entry (red·N + green)·N + blue of the table holds the
// output R, G, B and an alpha of 1: blue changes fastest, the opposite of the
// file's row order, which is what a 3D texture with strides of one row (N·16
// bytes) and one plane (N²·16 bytes) expects.
struct CubeLut {
    int32_t size = 0;  // grid points per axis, 2..65 once parsed; 0 = empty
    float domainMin[3] = {0.0f, 0.0f, 0.0f};
    float domainMax[3] = {1.0f, 1.0f, 1.0f};
    std::wstring title;
    std::vector<float> table;  // size³ × 4 floats
};

inline constexpr int32_t kMinCubeSize = 2;
inline constexpr int32_t kMaxCubeSize = 65;
// The longest line of a ".cube" file, in UTF-16 units without its line end.
inline constexpr size_t kMaxCubeLineUnits = 4094;

enum class CubeParseResult {
    Ok,
    Invalid,        // anything this reader refuses
    OneDimensional  // a LUT_1D_SIZE line: a kind of file the program does not apply
};

// The LUT of the file's lines (line ends already removed). out is reset first
// and holds the LUT only on Ok.
CubeParseResult ParseCubeLines(const std::vector<std::wstring>& lines, CubeLut& out);
// The same over the file's bytes: UTF-8 with or without a byte-order mark,
// lines ending in LF or CR LF; invalid UTF-8 or a longer line is Invalid.
CubeParseResult ParseCubeBytes(std::string_view bytes, CubeLut& out);
// The untranslated message of a refusal (empty for Ok).
const wchar_t* CubeParseMessage(CubeParseResult result);

// "<path>:<time high>:<time low>:<size low>:<size high>", the halves in
// decimal: what tells the cache that a file changed.
std::wstring LutCacheKey(const std::wstring& path, uint32_t timeHigh, uint32_t timeLow, uint32_t sizeLow,
                         uint32_t sizeHigh);

// --- files ---

// Reads the file at path. True with the LUT in out and error emptied; else
// false, out empty and error holding the translated message to show.
bool ParseCubeFile(const std::wstring& path, CubeLut& out, std::wstring& error);

// RoamingDataDir() + "\luts", created on every call; empty without a data folder.
std::wstring LutFolderPath();

struct LoadedLut {
    std::wstring key;                     // empty when no file was examined
    std::shared_ptr<const CubeLut> lut;   // null: invalid name, missing or damaged file
};

// The LUT of that file name in the luts folder, parsed once per size and
// last-write time of the file (a damaged file too: it is not read again until
// it changes). Any thread may call it; a returned LUT stays valid after the
// cache lets it go. Never reports a message.
LoadedLut LoadCubeLutCached(const std::wstring& name);
