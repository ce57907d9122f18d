// The shared sample photos (QE_TEST_PHOTOS) and a WIC factory for tests that decode them.
#pragma once

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <string>

#include "base/scoped_win.h"

// The sample folder's path with a trailing backslash, or empty when QE_TEST_PHOTOS is unset.
inline std::wstring SamplePhotosDir() {
    wchar_t buffer[1024] = {};
    DWORD n = GetEnvironmentVariableW(L"QE_TEST_PHOTOS", buffer, 1024);
    if (n == 0 || n >= 1024) return {};
    std::wstring dir(buffer, n);
    if (dir.back() != L'\\') dir.push_back(L'\\');
    return dir;
}

// COM for the test's thread plus a WIC factory.
class WicForTest {
public:
    WicForTest() {
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory_));
    }
    IWICImagingFactory* Factory() const { return factory_.Get(); }

    Microsoft::WRL::ComPtr<IWICBitmapFrameDecode> Frame(const std::wstring& path) const {
        Microsoft::WRL::ComPtr<IWICBitmapDecoder> decoder;
        Microsoft::WRL::ComPtr<IWICBitmapFrameDecode> frame;
        if (factory_ && SUCCEEDED(factory_->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                                       WICDecodeMetadataCacheOnDemand, &decoder)))
            decoder->GetFrame(0, &frame);
        return frame;
    }

private:
    ScopedComInit com_{COINIT_MULTITHREADED};  // declared first: the factory goes before the apartment
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory_;
};
