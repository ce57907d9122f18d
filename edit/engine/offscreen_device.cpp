/*
 * Makes the private Direct3D 11 device first and then a Direct2D factory, device and context on
 * top of it; OffscreenBitmapProperties gives the pixel format for bitmaps drawn on that context.
 */
#include "edit/engine/offscreen_device.h"

#include <dxgi.h>

using Microsoft::WRL::ComPtr;

HRESULT CreateOffscreenDevice(ComPtr<ID3D11Device>& device) {
    HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                                   nullptr, 0, D3D11_SDK_VERSION, &device, nullptr, nullptr);
    // The result of the WARP attempt is what the caller sees when both fail.
    if (FAILED(hr))
        hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0,
                               D3D11_SDK_VERSION, &device, nullptr, nullptr);
    return hr;
}

HRESULT CreateOffscreenContext(ID3D11Device* device, ComPtr<ID2D1DeviceContext>& context,
                               ComPtr<ID2D1Factory1>* factoryOut) {
    ComPtr<IDXGIDevice> dxgi;
    HRESULT hr = device->QueryInterface(IID_PPV_ARGS(&dxgi));
    ComPtr<ID2D1Factory1> factory;
    if (SUCCEEDED(hr)) {
        D2D1_FACTORY_OPTIONS options = {};
        hr = D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory1), &options,
                               reinterpret_cast<void**>(factory.GetAddressOf()));
    }
    ComPtr<ID2D1Device> d2dDevice;
    // Each step runs only if every earlier one succeeded, so the first failing HRESULT is
    // returned.
    if (SUCCEEDED(hr)) hr = factory->CreateDevice(dxgi.Get(), &d2dDevice);
    if (SUCCEEDED(hr)) hr = d2dDevice->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &context);
    // factoryOut is written only on full success.
    if (SUCCEEDED(hr) && factoryOut) *factoryOut = factory;
    return hr;
}

D2D1_BITMAP_PROPERTIES1 OffscreenBitmapProperties(D2D1_BITMAP_OPTIONS options) {
    D2D1_BITMAP_PROPERTIES1 props = {};
    props.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
    props.dpiX = props.dpiY = 96;
    props.bitmapOptions = options;
    return props;
}
