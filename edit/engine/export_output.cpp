/*
 * Writes new files without ever touching an existing one, and on any failure deletes what was
 * partly written. Also formats a failure message with its HRESULT, draws the export watermark, and
 * averages a file's pixels. WriteNewFile is WriteNewFileWith using the platform's WriteFile, so
 * tests can swap in a write call that fails. DrawWatermark draws with DirectWrite text on a
 * Direct2D context the caller has already begun drawing on. ComputeMeanColor decodes through WIC
 * to 32-bit BGRA and reads one row at a time, so only a single row of pixels is held in memory.
 */
#include "edit/engine/export_output.h"

#include <dwrite.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>

#include "i18n/message_format.h"
#include "i18n/ui_font.h"
#include "base/scoped_win.h"
#include "edit/engine/edit_hooks.h"
#include "edit/engine/export_rules.h"

using Microsoft::WRL::ComPtr;

DWORD WriteNewFile(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    return WriteNewFileWith(path, bytes, [](HANDLE file, const void* data, DWORD size, DWORD* written) {
        return WriteFile(file, data, size, written, nullptr);
    });
}

// CREATE_NEW fails with ERROR_FILE_EXISTS when the path exists, so an existing file is never
// opened. Share mode 0 keeps other openers out until the handle closes.
DWORD WriteNewFileWith(const std::wstring& path, const std::vector<uint8_t>& bytes, FileWriteCall write) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError();
    DWORD written = 0;
    // This truncates sizes above MAXDWORD, which is why the size check comes first in the chain
    // below, before size is used.
    const DWORD size = static_cast<DWORD>(bytes.size());
    // The cause goes to the user (a full disk above all); a short write without one is a fault.
    const auto cause = [] {
        // A write call can return FALSE without setting an error code. A 0 returned here would
        // read as success to the caller, so ERROR_WRITE_FAULT is given instead.
        const DWORD last = GetLastError();
        return last ? last : DWORD(ERROR_WRITE_FAULT);
    };
    DWORD error = 0;
    // The checks run in order: size, write, byte count, flush. Only the first failure is reported.
    // The flush makes a full disk show up here rather than later, when the file closes.
    if (bytes.size() > MAXDWORD) error = ERROR_FILE_TOO_LARGE;
    else if (!write(file.get(), bytes.data(), size, &written)) error = cause();
    else if (written != size) error = ERROR_WRITE_FAULT;
    else if (!FlushFileBuffers(file.get())) error = cause();
    if (error) {
        // The handle was opened with share mode 0, so DeleteFileW would fail while it is still
        // open. It must be closed first.
        file.reset();
        DeleteFileW(path.c_str());
        return error;
    }
    return 0;
}

std::wstring FormatHresultMessage(const std::wstring& text, HRESULT hr) {
    wchar_t code[16];
    // Gives eight uppercase hex digits of the HRESULT's bits; for example, E_OUTOFMEMORY gives
    // "8007000E". The 16-character buffer holds those eight digits and the terminator.
    std::swprintf(code, 16, L"%08X", static_cast<unsigned>(hr));
    return TrF(L"{0}（错误码 0x{1}）", text, std::wstring(code));
}

void DrawWatermark(ID2D1DeviceContext* context, const std::wstring& text, uint32_t width, uint32_t height) {
    ComPtr<IDWriteFactory> factory;
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(factory.GetAddressOf()))))
        return;
    // The font size follows the export's long edge. For example, 4000 x 3000 gives 88 px.
    const float f = WatermarkFontSize(width, height);
    // The UI face, or a stand-in where it is not installed: DirectWrite draws
    // nothing at all in a family it lacks.
    const std::wstring family = TheEditHooks().resolveUiFamily(factory.Get(), UiFontFace());
    ComPtr<IDWriteTextFormat> format;
    if (FAILED(factory->CreateTextFormat(family.c_str(), nullptr, DWRITE_FONT_WEIGHT_MEDIUM, DWRITE_FONT_STYLE_NORMAL,
                                         DWRITE_FONT_STRETCH_NORMAL, f, L"", &format)))
        return;
    // Trailing and far alignment put the text in the lower right corner of the layout rectangle.
    // No wrapping keeps it on one line, however narrow the image.
    format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_TRAILING);
    format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_FAR);
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    ComPtr<ID2D1SolidColorBrush> brush;
    // The shadow is drawn first, in black at 35% opacity. The same brush is then recoloured for
    // the text itself.
    if (FAILED(context->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 0.35f), &brush))) return;
    // The margin from the right and bottom edges is 1.1 font sizes, and the shadow offset is 5% of
    // the font size but at least 1 px. With f = 88, m = 96.8 and d = 4.4.
    const float m = f * 1.1f;
    const float d = std::max(f * 0.05f, 1.0f);
    const UINT32 length = static_cast<UINT32>(text.size());
    // The shadow's rectangle is shifted right and down by d. The white text at 85% opacity is then
    // drawn over it at the unshifted rectangle.
    context->DrawText(text.c_str(), length, format.Get(),
                      D2D1::RectF(m + d, m + d, float(width) - m + d, float(height) - m + d), brush.Get());
    brush->SetColor(D2D1::ColorF(1, 1, 1, 0.85f));
    context->DrawText(text.c_str(), length, format.Get(), D2D1::RectF(m, m, float(width) - m, float(height) - m),
                      brush.Get());
}

bool ComputeMeanColor(const std::wstring& path, double& red, double& green, double& blue) {
    ComPtr<IWICImagingFactory> wic;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    // Converting to 32bppBGRA makes every pixel four bytes in a known order, whatever the file's
    // own pixel format.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic))) ||
        FAILED(wic->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                              &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) || FAILED(wic->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return false;
    UINT width = 0, height = 0;
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) return false;
    std::vector<uint8_t> row(size_t(width) * 4);
    double sums[3] = {0, 0, 0};
    for (UINT y = 0; y < height; ++y) {
        const WICRect line = {0, INT(y), INT(width), 1};
        if (FAILED(converter->CopyPixels(&line, width * 4, UINT(row.size()), row.data()))) return false;
        for (UINT x = 0; x < width; ++x) {
            // The byte order is B, G, R, A, so byte 2 is red and byte 0 is blue. Alpha is ignored.
            sums[0] += row[x * 4 + 2];
            sums[1] += row[x * 4 + 1];
            sums[2] += row[x * 4];
        }
    }
    // Width and height were checked to be nonzero, so the divisor is at least 1.
    const double count = double(width) * double(height);
    red = sums[0] / count;
    green = sums[1] / count;
    blue = sums[2] / count;
    return true;
}

std::wstring FormatMeanColor(const std::wstring& path) {
    double r = 0, g = 0, b = 0;
    if (!ComputeMeanColor(path, r, g, b)) return L"均值 ?";
    wchar_t text[128];
    // Luminance uses the Rec. 709 weights over the 0–255 means.
    std::swprintf(text, 128, L"均值 R %.2f G %.2f B %.2f 亮度 %.2f", r, g, b, 0.2126 * r + 0.7152 * g + 0.0722 * b);
    return text;
}
