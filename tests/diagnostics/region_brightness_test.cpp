/*
 * Tests the mean brightness of a region of a BGRA image, with edges given as fractions of width
 * and height. Edges are clamped to the image and floored to whole pixels, and an empty region or
 * an image with ok false gives -1. The second test writes a tiny BMP into a temporary work folder,
 * then decodes and measures it through a WIC factory.
 */
#include "diagnostics/region_brightness.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <wrl/client.h>

#include "base/scoped_win.h"
#include "base/self_test_report.h"
#include "support/temp_data_dir.h"
#include "tests/diagnostics/decoder_probe.h"

namespace {

// Every pixel gets the same colour in B, G, R order with alpha 255; the brightness is the mean of
// the three channels, so (100, 130, 160) gives 130.
Image UniformImage(uint32_t w, uint32_t h, uint8_t b, uint8_t g, uint8_t r) {
    Image image;
    image.ok = true;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t{w} * h * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = b;
        image.pixels[i + 1] = g;
        image.pixels[i + 2] = r;
        image.pixels[i + 3] = 255;
    }
    return image;
}

}  // namespace

TEST(RegionBrightness, MeanOfTheRegionHeldToTheImage) {
    Image grey = UniformImage(7, 5, 100, 130, 160);
    EXPECT_DOUBLE_EQ(RegionBrightness(grey, 0, 0, 1, 1), 130.0);
    EXPECT_EQ(RegionBrightness(grey, 0.5, 0, 0.5, 1), -1);  // x0 = x1: no pixel
    EXPECT_EQ(RegionBrightness(grey, 0, 0, 0.1, 1), -1);    // floor(7 * 0.1) = 0 columns
    EXPECT_DOUBLE_EQ(RegionBrightness(grey, -2, -1, 5, 9), 130.0);  // held to the image
    Image failed = grey;
    failed.ok = false;
    EXPECT_EQ(RegionBrightness(failed, 0, 0, 1, 1), -1);

    // Left half 0, right half 255 on a 4-wide image: columns floor(4*0.25)=1 to floor(4*0.75)-1=2.
    Image split = UniformImage(4, 2, 0, 0, 0);
    // Makes columns 2 and 3 white in both rows, so the right half is 255 and the left half 0.
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 2; x < 4; ++x)
            for (int c = 0; c < 3; ++c) split.pixels[(y * 4 + x) * 4 + c] = 255;
    // Columns 1 and 2 are one black and one white column: (0 + 255) / 2 = 127.5.
    EXPECT_DOUBLE_EQ(RegionBrightness(split, 0.25, 0, 0.75, 1), 127.5);
    EXPECT_DOUBLE_EQ(RegionBrightness(split, 0.5, 0.5, 1, 1), 255.0);
    // (1 + 2 + 4) / 3 per pixel, not integer division.
    EXPECT_DOUBLE_EQ(RegionBrightness(UniformImage(1, 1, 1, 2, 4), 0, 0, 1, 1), 7.0 / 3.0);
}

TEST(RegionBrightness, MeasuredOfADecodedFile) {
    TestWorkFolder work(L"qe-brightnesstest-" + std::to_wstring(GetCurrentProcessId()));
    ASSERT_TRUE(work.ok());
    // A missing file with no factory gives -1 rather than a crash.
    EXPECT_EQ(MeasureRegionBrightness(nullptr, work.path() + L"\\missing.bmp", 0, 0, 1, 1), -1);

    // A 4 x 2 uniformly grey 24-bit BMP (rows padded to 4 bytes: 12 bytes, no padding).
    std::string bmp = "BM";
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bmp += static_cast<char>(v >> (8 * i)); };
    auto u16 = [&](uint16_t v) { bmp += static_cast<char>(v); bmp += static_cast<char>(v >> 8); };
    // File header: size 78 (54 header bytes + 24 pixel bytes), reserved 0, pixel data at offset
    // 54. Info header: size 40, width 4, height 2, one plane, 24 bits, no compression, 24 data
    // bytes, the two resolution fields, and no palette entries.
    u32(54 + 24); u32(0); u32(54);
    u32(40); u32(4); u32(2); u16(1); u16(24); u32(0); u32(24); u32(2835); u32(2835); u32(0); u32(0);
    // Every byte is 90, so each pixel has B = G = R = 90 and the mean is 90.
    bmp += std::string(24, static_cast<char>(90));
    std::wstring path = work.File(L"grey.bmp");
    ASSERT_TRUE(WriteFileBytes(path, bmp));

    double whole = 0, none = 0;
    {
        // The inner block releases the factory before ScopedComInit uninitialises COM on this
        // thread.
        const ScopedComInit com(COINIT_APARTMENTTHREADED);
        Microsoft::WRL::ComPtr<IWICImagingFactory> factory;
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
        whole = MeasureRegionBrightness(factory.Get(), path, 0, 0, 1, 1);
        none = MeasureRegionBrightness(factory.Get(), path, 0.5, 0, 0.5, 1);
    }
    // A failed whole-image measurement skips the test only when DecodeProbeIsStandIn() says so;
    // otherwise both results are checked.
    if (whole == -1 && DecodeProbeIsStandIn()) GTEST_SKIP() << "the decoder is not built in this tree";
    EXPECT_DOUBLE_EQ(whole, 90.0);
    EXPECT_EQ(none, -1);
}
