// The private Direct3D 11 / Direct2D device that off-screen renders (an export,
// the histogram worker) draw on: never the window's, so a worker thread owns
// every object it makes.
#pragma once

#include <windows.h>
#include <d2d1_1.h>
#include <d3d11.h>
#include <wrl/client.h>

// A Direct3D 11 device with BGRA support on the default adapter: the hardware
// driver, else WARP.
HRESULT CreateOffscreenDevice(Microsoft::WRL::ComPtr<ID3D11Device>& device);
// A single-threaded Direct2D factory, device and context without options on
// that device; factory, when given, receives the factory.
HRESULT CreateOffscreenContext(ID3D11Device* device, Microsoft::WRL::ComPtr<ID2D1DeviceContext>& context,
                               Microsoft::WRL::ComPtr<ID2D1Factory1>* factory = nullptr);
// 32-bit BGRA with premultiplied alpha at 96 DPI.
D2D1_BITMAP_PROPERTIES1 OffscreenBitmapProperties(D2D1_BITMAP_OPTIONS options);
