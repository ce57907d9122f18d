/*
 * Tests CopyRows and BitmapFromRows against a fake WIC frame that paints every pixel one colour
 * and records each rectangle it is asked to copy. CopyRows must ask for one row per call and keep
 * a stride wider than the row. It must refuse a short buffer before asking for anything, and stop
 * at the first failing row. BitmapFromRows must give a bitmap of the source's size holding those
 * rows.
 */
#include "photo/row_copy.h"

#include <gtest/gtest.h>
#include <wrl/client.h>

#include <vector>

#include "base/scoped_win.h"
#include "tests/photo/fake_wic.h"

using Microsoft::WRL::ComPtr;

namespace {

ComPtr<fakewic::Frame> MakeFrame(UINT width, UINT height) {
    ComPtr<fakewic::Frame> frame;
    // Attach takes over the reference from new without adding one, so the frame is released along
    // with the ComPtr.
    frame.Attach(new fakewic::Frame({width, height}));
    return frame;
}

// The fake frame's one colour, as FillColour writes it.
constexpr BYTE kColour[4] = {40, 80, 160, 255};

}  // namespace

TEST(RowCopy, AsksOneRowPerCallAndKeepsTheStride) {
    ComPtr<fakewic::Frame> source = MakeFrame(3, 4);
    const UINT stride = 16;  // 4 bytes of padding after each row's 12
    // Only the last row lacks padding, so the buffer is stride * 3 + 12 bytes. The 0xEE fill shows
    // any byte that was never written.
    std::vector<BYTE> buffer(stride * 3 + 12, 0xEE);
    ASSERT_EQ(CopyRows(source.Get(), 3, 4, stride, UINT(buffer.size()), buffer.data()), S_OK);
    ASSERT_EQ(source->copiedRects.size(), 4u);
    for (INT y = 0; y < 4; ++y) {
        EXPECT_EQ(source->copiedRects[y].X, 0);
        EXPECT_EQ(source->copiedRects[y].Y, y);
        EXPECT_EQ(source->copiedRects[y].Width, 3);
        EXPECT_EQ(source->copiedRects[y].Height, 1);
        for (UINT x = 0; x < 12; ++x) EXPECT_EQ(buffer[y * stride + x], kColour[x % 4]);
        // The last row has no padding inside the buffer, so it is not checked.
        if (y < 3) {
            EXPECT_EQ(buffer[y * stride + 12], 0xEE);  // padding untouched
        }
    }
}

TEST(RowCopy, TooSmallBufferOrFailingRowStops) {
    ComPtr<fakewic::Frame> source = MakeFrame(3, 4);
    // One byte short of four 12-byte rows, so the call fails with E_INVALIDARG before any row is
    // asked.
    std::vector<BYTE> buffer(12 * 4 - 1);
    EXPECT_EQ(CopyRows(source.Get(), 3, 4, 12, UINT(buffer.size()), buffer.data()), E_INVALIDARG);
    EXPECT_TRUE(source->copiedRects.empty());

    buffer.resize(12 * 4);
    // Rows 0 and 1 succeed and row 2 fails, so three rectangles are recorded.
    source->failAtRow = 2;
    EXPECT_EQ(CopyRows(source.Get(), 3, 4, 12, UINT(buffer.size()), buffer.data()), E_FAIL);
    EXPECT_EQ(source->copiedRects.size(), 3u);  // rows after the failing one are not asked
}

TEST(RowCopy, BitmapFromRowsHoldsTheWholeSource) {
    const ScopedComInit com(COINIT_MULTITHREADED);
    ComPtr<IWICImagingFactory> factory;
    ASSERT_TRUE(SUCCEEDED(
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))));
    ComPtr<fakewic::Frame> source = MakeFrame(5, 3);
    ComPtr<IWICBitmap> bitmap;
    ASSERT_EQ(BitmapFromRows(factory.Get(), source.Get(), &bitmap), S_OK);
    EXPECT_EQ(source->copiedRects.size(), 3u);
    UINT width = 0, height = 0;
    bitmap->GetSize(&width, &height);
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(height, 3u);
    std::vector<BYTE> pixels(5 * 4 * 3);
    WICRect whole{0, 0, 5, 3};
    ASSERT_EQ(bitmap->CopyPixels(&whole, 20, UINT(pixels.size()), pixels.data()), S_OK);
    // The stride of 20 is five four-byte pixels; byte 18 is the last pixel's third channel in each
    // row.
    for (UINT y = 0; y < 3; ++y) EXPECT_EQ(pixels[y * 20 + 18], kColour[2]);
}
