#include "photo/row_copy.h"

#include <gtest/gtest.h>
#include <wrl/client.h>

#include <vector>

#include "base/scoped_win.h"

using Microsoft::WRL::ComPtr;

namespace {

// A 32-bit source whose pixels are their row's number; it records every
// rectangle asked of it. Lives on the stack: its reference count is not kept.
class RowSource : public IWICBitmapSource {
public:
    RowSource(UINT width, UINT height) : width_(width), height_(height) {}
    std::vector<WICRect> asked;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IWICBitmapSource)) {
            *out = static_cast<IWICBitmapSource*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override {
        *width = width_;
        *height = height_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override {
        *format = GUID_WICPixelFormat32bppPBGRA;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetResolution(double* x, double* y) override {
        *x = *y = 96;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT size, BYTE* buffer) override {
        if (!rect) return E_INVALIDARG;
        asked.push_back(*rect);
        if (rect->Y + rect->Height > INT(height_) || failAtRow == rect->Y) return E_FAIL;
        if (uint64_t(stride) * (rect->Height - 1) + uint64_t(rect->Width) * 4 > size) return E_INVALIDARG;
        for (INT y = 0; y < rect->Height; ++y)
            for (INT x = 0; x < rect->Width * 4; ++x) buffer[size_t(y) * stride + x] = BYTE(rect->Y + y);
        return S_OK;
    }
    INT failAtRow = -1;

private:
    UINT width_, height_;
};

}  // namespace

TEST(RowCopy, AsksOneRowPerCallAndKeepsTheStride) {
    RowSource source(3, 4);
    const UINT stride = 16;  // 4 bytes of padding after each row's 12
    std::vector<BYTE> buffer(stride * 3 + 12, 0xEE);
    ASSERT_EQ(CopyRows(&source, 3, 4, stride, UINT(buffer.size()), buffer.data()), S_OK);
    ASSERT_EQ(source.asked.size(), 4u);
    for (INT y = 0; y < 4; ++y) {
        EXPECT_EQ(source.asked[y].X, 0);
        EXPECT_EQ(source.asked[y].Y, y);
        EXPECT_EQ(source.asked[y].Width, 3);
        EXPECT_EQ(source.asked[y].Height, 1);
        for (UINT x = 0; x < 12; ++x) EXPECT_EQ(buffer[y * stride + x], BYTE(y));
        if (y < 3) {
            EXPECT_EQ(buffer[y * stride + 12], 0xEE);  // padding untouched
        }
    }
}

TEST(RowCopy, TooSmallBufferOrFailingRowStops) {
    RowSource source(3, 4);
    std::vector<BYTE> buffer(12 * 4 - 1);
    EXPECT_EQ(CopyRows(&source, 3, 4, 12, UINT(buffer.size()), buffer.data()), E_INVALIDARG);
    EXPECT_TRUE(source.asked.empty());

    buffer.resize(12 * 4);
    source.failAtRow = 2;
    EXPECT_EQ(CopyRows(&source, 3, 4, 12, UINT(buffer.size()), buffer.data()), E_FAIL);
    EXPECT_EQ(source.asked.size(), 3u);  // rows after the failing one are not asked
}

TEST(RowCopy, BitmapFromRowsHoldsTheWholeSource) {
    const ScopedComInit com(COINIT_MULTITHREADED);
    ComPtr<IWICImagingFactory> factory;
    ASSERT_TRUE(SUCCEEDED(
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))));
    RowSource source(5, 3);
    ComPtr<IWICBitmap> bitmap;
    ASSERT_EQ(BitmapFromRows(factory.Get(), &source, &bitmap), S_OK);
    EXPECT_EQ(source.asked.size(), 3u);
    UINT width = 0, height = 0;
    bitmap->GetSize(&width, &height);
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(height, 3u);
    std::vector<BYTE> pixels(5 * 4 * 3);
    WICRect whole{0, 0, 5, 3};
    ASSERT_EQ(bitmap->CopyPixels(&whole, 20, UINT(pixels.size()), pixels.data()), S_OK);
    for (UINT y = 0; y < 3; ++y) EXPECT_EQ(pixels[y * 20 + 19], BYTE(y));
}
