// What an export does around its render: writing a new file (never over an
// existing one), the failure text with its code, the watermark, and the
// mean-colour probe with which tests compare written files.
#pragma once

#include <windows.h>
#include <d2d1_1.h>

#include <cstdint>
#include <string>
#include <vector>

// Creates the file (never over an existing one) and writes all bytes: 0, the
// creation's error (ERROR_FILE_EXISTS for an existing file, left untouched), or
// after a failed or short write the write's own error (ERROR_WRITE_FAULT when
// it gave none), with the partial file deleted.
DWORD WriteNewFile(const std::wstring& path, const std::vector<uint8_t>& bytes);
// The same through another write call (tests fail it on purpose).
using FileWriteCall = BOOL (*)(HANDLE file, const void* data, DWORD size, DWORD* written);
DWORD WriteNewFileWith(const std::wstring& path, const std::vector<uint8_t>& bytes, FileWriteCall write);

// "text（错误码 0x8007000E）" in the UI language.
std::wstring FormatHresultMessage(const std::wstring& text, HRESULT hr);

// Draws the watermark text in the lower right corner of a width x height
// target, between BeginDraw and EndDraw; silently nothing when the text
// objects cannot be made.
void DrawWatermark(ID2D1DeviceContext* context, const std::wstring& text, uint32_t width, uint32_t height);

// The mean red, green and blue of a file's pixels; false when it cannot be decoded.
bool ComputeMeanColor(const std::wstring& path, double& red, double& green, double& blue);
// "均值 R %.2f G %.2f B %.2f 亮度 %.2f" of a file, or "均值 ?".
std::wstring FormatMeanColor(const std::wstring& path);
