// By hand, for tools/bench.sh: the plain way to show a large photo at screen
// size with the platform's imaging component, timed the way qe times its own
// decode (from opening the file to the last pixel in memory). Per file:
// decoder from the file name, 32bppPBGRA converter, Fant scaler fitted into
// the box, one CopyPixels of the whole output. Prints one time in ms per line.
//   wic_reference.exe WIDTH HEIGHT FILE...
// Built by the bench script alone; no part of qe.
#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "bench_clock.h"

using Microsoft::WRL::ComPtr;

namespace {

// Never enlarges; each side rounded, at least 1.
void Fit(UINT width, UINT height, UINT boxWidth, UINT boxHeight, UINT& outWidth, UINT& outHeight) {
    const double scale = std::fmin(1.0, std::fmin(double(boxWidth) / width, double(boxHeight) / height));
    outWidth = UINT(std::fmax(1.0, std::round(width * scale)));
    outHeight = UINT(std::fmax(1.0, std::round(height * scale)));
}

// The time of one decode, or a negative number when a step failed.
double DecodeOnce(IWICImagingFactory* factory, const wchar_t* path, UINT boxWidth, UINT boxHeight) {
    const double start = BenchNowMs();
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    ComPtr<IWICBitmapScaler> scaler;
    UINT width = 0, height = 0, fitWidth = 0, fitHeight = 0;
    if (FAILED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&width, &height)) || !width || !height ||
        FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                     0.0, WICBitmapPaletteTypeMedianCut)))
        return -1;
    Fit(width, height, boxWidth, boxHeight, fitWidth, fitHeight);
    if (FAILED(factory->CreateBitmapScaler(&scaler)) ||
        FAILED(scaler->Initialize(converter.Get(), fitWidth, fitHeight, WICBitmapInterpolationModeFant)))
        return -1;
    std::vector<BYTE> pixels(size_t(fitWidth) * fitHeight * 4);
    WICRect whole{0, 0, INT(fitWidth), INT(fitHeight)};
    if (FAILED(scaler->CopyPixels(&whole, fitWidth * 4, UINT(pixels.size()), pixels.data()))) return -1;
    return BenchNowMs() - start;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: wic_reference WIDTH HEIGHT FILE...\n");
        return 2;
    }
    const UINT boxWidth = UINT(std::wcstoul(argv[1], nullptr, 10));
    const UINT boxHeight = UINT(std::wcstoul(argv[2], nullptr, 10));
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
    int failed = 0;
    {
        ComPtr<IWICImagingFactory> factory;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(&factory))))
            return 1;
        for (int i = 3; i < argc; ++i) {
            const double ms = DecodeOnce(factory.Get(), argv[i], boxWidth, boxHeight);
            if (ms < 0) {
                ++failed;
                std::fwprintf(stderr, L"failed: %ls\n", argv[i]);
                continue;
            }
            std::printf("%.1f\n", ms);
            std::fflush(stdout);
        }
    }
    CoUninitialize();
    return failed == 0 ? 0 : 1;
}
