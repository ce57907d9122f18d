#include "photo/decode_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "photo/display_rotation.h"
#include "tests/photo/exif_fixture.h"
#include "tests/photo/fake_wic.h"
#include "tests/photo/photo_samples.h"
#include "tests/photo/scratch_folder.h"

using Microsoft::WRL::ComPtr;
using namespace fakewic;

namespace {

// "message（错误码 0xXXXXXXXX）" with eight upper-case hexadecimal digits.
bool IsPartError(const std::wstring& text, const std::wstring& message) {
    const std::wstring head = message + L"（错误码 0x";
    if (text.size() != head.size() + 9 || text.compare(0, head.size(), head) != 0 || text.back() != L'）')
        return false;
    for (size_t i = head.size(); i < head.size() + 8; ++i)
        if (!((text[i] >= L'0' && text[i] <= L'9') || (text[i] >= L'A' && text[i] <= L'F'))) return false;
    return true;
}

bool IsDecodeError(const std::wstring& text) {
    for (const wchar_t* message : {L"打不开这个文件，可能缺少对应的系统解码组件", L"读取图像失败", L"图片尺寸不对",
                                   L"内存不够", L"像素格式转换失败", L"解码失败", L"这个文件已损坏或不完整"})
        if (IsPartError(text, message)) return true;
    return false;
}

// The pipeline driven by small fake decoders and frames on a real factory.
class DecodeImageFakes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(wic_.Factory(), nullptr); }

    Image Decode(Frame* frame, IWICBitmapSource* preview, uint32_t boxW, uint32_t boxH, bool full, DecodeMode mode) {
        ComPtr<Decoder> decoder = MakeDecoder(frame, preview);
        return DecodeFromDecoder(wic_.Factory(), decoder.Get(), path_, boxW, boxH, full, mode);
    }
    ComPtr<IWICBitmapSource> Bitmap(UINT w, UINT h) { return MakeBitmap(wic_.Factory(), w, h); }

    WicForTest wic_;
    ScratchFolder folder_;
    std::wstring path_ = folder_ / L"IMG_0001.jpg";  // never created: no sidecar, no header blocks
};

TEST_F(DecodeImageFakes, OrientedFrameIsReducedScaledAndTurned) {
    ComPtr<Frame> frame = MakeFrame({6000, 4000, 6, true});
    Image image = Decode(frame.Get(), nullptr, 1920, 1080, false, DecodeMode::Preview);
    ASSERT_TRUE(image.ok) << std::string(image.error.begin(), image.error.end());
    // Transposed: box 1080 x 1920 in frame coordinates, target 1080 x 720; 1/8 (750 x 500)
    // is below the target and never asked, 1/4 gives 1500 x 1000.
    ASSERT_EQ(frame->closestAsked.size(), 1u);
    EXPECT_EQ(frame->closestAsked[0], (Size32{1500, 1000}));
    EXPECT_EQ(frame->reducedCopy, (Size32{1500, 1000}));
    EXPECT_EQ(image.scaleDenominator, 4);
    EXPECT_FALSE(image.needsSharp);
    EXPECT_FALSE(image.fromEmbedded);
    EXPECT_EQ(image.width, 720u);
    EXPECT_EQ(image.height, 1080u);
    EXPECT_EQ(image.fullWidth, 4000u);
    EXPECT_EQ(image.fullHeight, 6000u);
    ASSERT_EQ(image.pixels.size(), size_t(720) * 1080 * 4);
    EXPECT_EQ(image.pixels[0], 40);  // the frame's colour, opaque and premultiplied alike
    EXPECT_EQ(image.pixels[3], 255);
    EXPECT_TRUE(image.fullRequest == false);
}

TEST_F(DecodeImageFakes, DisplayRotationCancelsAnOddOrientation) {
    ComPtr<Frame> frame = MakeFrame({6000, 4000, 6, true});
    SetDisplayRotation(path_, 1);
    Image image = Decode(frame.Get(), nullptr, 1920, 1080, false, DecodeMode::Preview);
    SetDisplayRotation(path_, 0);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.fullWidth, 6000u);
    EXPECT_EQ(image.fullHeight, 4000u);
    // Not transposed: target 1620 x 1080, reached first by 1/2.
    EXPECT_EQ(image.scaleDenominator, 2);
    EXPECT_EQ(image.width, 1620u);
    EXPECT_EQ(image.height, 1080u);
}

TEST_F(DecodeImageFakes, EmbeddedPreviewBySizeAndMode) {
    struct Case {
        const char* name;
        UINT frameW, frameH, previewW, previewH;
        bool full;
        DecodeMode mode;
        bool fromEmbedded, needsSharp;
        uint32_t recordedWidth, width;
    };
    const Case cases[] = {
        {"wide enough", 6000, 4000, 1616, 1077, false, DecodeMode::Preview, true, false, 1616, 1616},
        {"provisional", 6000, 4000, 1280, 853, false, DecodeMode::Preview, true, true, 1280, 1280},
        {"too small", 6000, 4000, 1000, 667, false, DecodeMode::Preview, false, false, 1000, 1620},
        {"sharp ignores", 6000, 4000, 1616, 1077, false, DecodeMode::Sharp, false, false, 0, 1620},
        {"exact ignores", 6000, 4000, 1616, 1077, false, DecodeMode::Exact, false, false, 0, 1620},
        {"full: half width", 6000, 4000, 3000, 2000, true, DecodeMode::Full, true, false, 3000, 3000},
        {"full: below half", 6000, 4000, 2999, 2000, true, DecodeMode::Full, false, false, 2999, 4500},
        {"full: no provisional", 6000, 4000, 1280, 853, true, DecodeMode::Preview, false, false, 1280, 4500},
        {"4,000,000 px: not looked at", 2000, 2000, 1800, 1800, false, DecodeMode::Preview, false, false, 0, 1080},
        {"just over: looked at", 2001, 2000, 900, 900, false, DecodeMode::Preview, false, false, 900, 1081},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<Frame> frame = MakeFrame({c.frameW, c.frameH, 1, false});  // no reduced decode to muddle
        // Full requests use a square box of the larger side; memory permitting, nothing is capped here.
        uint32_t boxW = c.full ? 4500 : 1920, boxH = c.full ? 4500 : 1080;
        Image image = Decode(frame.Get(), Bitmap(c.previewW, c.previewH).Get(), boxW, boxH, c.full, c.mode);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.fromEmbedded, c.fromEmbedded);
        EXPECT_EQ(image.needsSharp, c.needsSharp);
        EXPECT_EQ(image.previewWidth, c.recordedWidth);
        EXPECT_EQ(image.width, c.width);
    }
}

TEST_F(DecodeImageFakes, ThumbnailModeTakesOnlyAMatchingThumbnail) {
    struct Case {
        const char* name;
        UINT thumbW, thumbH;
        uint32_t box;
        bool accepted;
    };
    const Case cases[] = {
        {"4:3 as large as the target", 160, 120, 160, true},
        {"3:2 for a 4:3 frame", 180, 120, 160, false},
        {"4:3 but too small", 100, 75, 160, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameSetup setup{4000, 3000, 1, true};
        setup.thumbnail = Bitmap(c.thumbW, c.thumbH);
        ComPtr<Frame> frame = MakeFrame(setup);
        Image image = Decode(frame.Get(), nullptr, c.box, c.box, false, DecodeMode::Thumbnail);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.fromEmbedded, c.accepted);
        EXPECT_EQ(image.width, 160u);
        EXPECT_EQ(image.height, 120u);
        EXPECT_EQ(frame->closestAsked.empty(), c.accepted);
        EXPECT_EQ(image.fileSize, 0u);  // thumbnails read no file data
    }
}

TEST_F(DecodeImageFakes, SecondReducedDecodeAtFourFifthsOnlyForQuickModes) {
    // The decoder reduces by 1/4 and 1/8 only: 1/2 answers the full size. Target
    // 1620 x 1080 needs 1/2; 0.8 of it (1296 x 864) is met by 1/4.
    for (DecodeMode mode : {DecodeMode::Preview, DecodeMode::Thumbnail, DecodeMode::Sharp, DecodeMode::Full}) {
        SCOPED_TRACE(int(mode));
        FrameSetup setup{6000, 4000, 1, true};
        setup.denominators = {4, 8};
        ComPtr<Frame> frame = MakeFrame(setup);
        Image image = Decode(frame.Get(), nullptr, 1920, 1080, false, mode);
        ASSERT_TRUE(image.ok);
        const bool quick = mode == DecodeMode::Preview || mode == DecodeMode::Thumbnail;
        EXPECT_EQ(image.scaleDenominator, quick ? 4 : 1);
        EXPECT_EQ(image.needsSharp, quick);
        // Below the target, the provisional image keeps the reduced size.
        EXPECT_EQ(image.width, quick ? 1500u : 1620u);
    }
}

TEST_F(DecodeImageFakes, NothingFittedOrReducedWithoutABoxOrWhenSmall) {
    struct Case {
        UINT w, h;
        uint32_t boxW, boxH;
    };
    const Case cases[] = {{1200, 800, 0, 0}, {1200, 800, 0, 400}, {300, 200, 1920, 1080}};
    for (const Case& c : cases) {
        ComPtr<Frame> frame = MakeFrame({c.w, c.h, 1, true});
        Image image = Decode(frame.Get(), nullptr, c.boxW, c.boxH, false, DecodeMode::Preview);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.width, c.w);
        EXPECT_EQ(image.height, c.h);
        EXPECT_EQ(image.scaleDenominator, 1);
        EXPECT_TRUE(frame->closestAsked.empty());
    }
}

TEST_F(DecodeImageFakes, FailuresCarryTheTranslatedMessageAndCode) {
    {
        ComPtr<Decoder> decoder = MakeDecoder(MakeFrame({10, 10}), nullptr, E_FAIL);
        Image image = DecodeFromDecoder(wic_.Factory(), decoder.Get(), path_, 0, 0, false, DecodeMode::Preview);
        EXPECT_FALSE(image.ok);
        EXPECT_EQ(image.error, L"读取图像失败（错误码 0x80004005）");
    }
    {
        Image image = Decode(MakeFrame({0, 10}).Get(), nullptr, 0, 0, false, DecodeMode::Preview);
        EXPECT_FALSE(image.ok);
        EXPECT_EQ(image.error, L"图片尺寸不对（错误码 0x00000000）");
    }
    {
        // Nothing limits this decode; 40000 x 30000 x 4 bytes overflows 32-bit
        // sizes. The file starts like a JPEG, and still the panorama is not
        // called damaged: it is only too large.
        const std::wstring panorama = folder_ / L"panorama.jpg";
        ASSERT_TRUE(WriteFileBytes(panorama, "\xFF\xD8\xFF\xE0"));
        ComPtr<Decoder> decoder = MakeDecoder(MakeFrame({40000, 30000}), nullptr);
        Image image = DecodeFromDecoder(wic_.Factory(), decoder.Get(), panorama, 0, 0, false, DecodeMode::Exact);
        EXPECT_FALSE(image.ok);
        EXPECT_EQ(image.error, L"内存不够（错误码 0x8007000E）");
        EXPECT_EQ(image.fullWidth, 40000u);  // what was known before the failure stays
        EXPECT_TRUE(image.pixels.empty());

        // The imaging component runs out of memory while the pixels are copied
        // out (where a turned panorama's whole frame is held): the same JPEG is
        // still not called damaged.
        ComPtr<Frame> frame = MakeFrame({64, 48});
        frame->failAtRow = 20;
        frame->failWith = E_OUTOFMEMORY;
        image = DecodeFromDecoder(wic_.Factory(), MakeDecoder(frame).Get(), panorama, 0, 0, false, DecodeMode::Exact);
        EXPECT_FALSE(image.ok);
        EXPECT_EQ(image.error, L"内存不够（错误码 0x8007000E）");
        EXPECT_TRUE(image.pixels.empty());
    }
    {
        Image image = DecodeImage(wic_.Factory(), path_, 100, 100, true, DecodeMode::Full);
        EXPECT_FALSE(image.ok);
        EXPECT_TRUE(image.fullRequest);
        EXPECT_TRUE(IsPartError(image.error, L"打不开这个文件，可能缺少对应的系统解码组件"))
            << std::string(image.error.begin(), image.error.end());
    }
}

// True when some thread holds the huge-decode lock. Asked from a thread of its own,
// so the answer is right even when the asking decode holds it; a try that fails
// three times is no spurious failure.
bool HugeDecodeLockHeld() {
    bool held = true;
    std::thread([&] {
        for (int attempt = 0; attempt < 3 && held; ++attempt) {
            std::unique_lock<std::mutex> probe(HugeDecodeLock(), std::try_to_lock);
            held = !probe.owns_lock();
        }
    }).join();
    return held;
}

// An unreduced decode of over 40,000,000 pixels reads its pixels under the lock, so
// two of them run one at a time; a reduced or thumbnail decode of the same frame
// does not take it.
TEST_F(DecodeImageFakes, HugeUnreducedDecodesRunOneAtATime) {
    struct Case {
        const char* name;
        FrameSetup frame;
        DecodeMode mode;
        bool locked;
    };
    const Case cases[] = {
        {"unreduced", {8000, 6000}, DecodeMode::Exact, true},
        {"reduced by 1/8", {8000, 6000, 1, true}, DecodeMode::Exact, false},
        {"thumbnail", {8000, 6000}, DecodeMode::Thumbnail, false},
        {"40,000,000 pixels", {8000, 5000}, DecodeMode::Exact, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<Frame> frame = MakeFrame(c.frame);
        int copies = 0;
        bool lockedAtFirstCopy = false;
        frame->onCopy = [&] {
            if (copies++ == 0) lockedAtFirstCopy = HugeDecodeLockHeld();
        };
        Image image = Decode(frame.Get(), nullptr, 400, 300, false, c.mode);
        EXPECT_TRUE(image.ok);
        ASSERT_GT(copies, 0) << "the decode never read the frame's pixels";
        EXPECT_EQ(lockedAtFirstCopy, c.locked);
        EXPECT_FALSE(HugeDecodeLockHeld()) << "released when the decode returns";
    }
}

TEST(DecodeImageSettings, FantOnlyByItsNameInAnyCase) {
    EXPECT_TRUE(IsFantSetting(L"fant"));
    EXPECT_TRUE(IsFantSetting(L"FANT"));
    EXPECT_TRUE(IsFantSetting(L"Fant"));
    EXPECT_FALSE(IsFantSetting(L"fan"));
    EXPECT_FALSE(IsFantSetting(L"fants"));
    EXPECT_FALSE(IsFantSetting(L""));
    EXPECT_FALSE(IsFantSetting(nullptr));
}

// Real decoding through the platform's codecs: generated JPEGs and the sample photos.
class DecodeImageWic : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(wic_.Factory(), nullptr); }

    // A baseline JPEG of that size, grey with a red square in the stored top-left corner.
    bool EncodeJpeg(const std::wstring& path, UINT width, UINT height) {
        IWICImagingFactory* f = wic_.Factory();
        ComPtr<IWICStream> stream;
        ComPtr<IWICBitmapEncoder> encoder;
        ComPtr<IWICBitmapFrameEncode> frame;
        ComPtr<IPropertyBag2> options;
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        if (FAILED(f->CreateStream(&stream)) || FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
            FAILED(f->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) ||
            FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
            FAILED(encoder->CreateNewFrame(&frame, &options)) || FAILED(frame->Initialize(options.Get())) ||
            FAILED(frame->SetSize(width, height)) || FAILED(frame->SetPixelFormat(&format)) ||
            format != GUID_WICPixelFormat24bppBGR)
            return false;
        const UINT band = 64, stride = width * 3, mark = height / 4;
        std::vector<BYTE> rows(size_t(stride) * band);
        for (UINT y = 0; y < height; y += band) {
            UINT count = std::min(band, height - y);
            for (UINT r = 0; r < count; ++r) {
                for (UINT x = 0; x < width; ++x) {
                    BYTE* px = &rows[size_t(r) * stride + x * 3];
                    bool red = y + r < mark && x < mark;
                    px[0] = red ? 0 : 128;
                    px[1] = red ? 0 : 128;
                    px[2] = red ? 255 : 128;
                }
            }
            if (FAILED(frame->WritePixels(count, stride, UINT(size_t(stride) * count), rows.data()))) return false;
        }
        return SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    }

    WicForTest wic_;
    ScratchFolder folder_;
};

// Inserts an EXIF block holding the orientation (and a thumbnail) after the encoder's JFIF segment.
std::string WithOrientation(const std::string& jpeg, uint16_t orientation, const std::string& thumbnail = {}) {
    TiffBuilder tiff(true);
    tiff.Short(TiffBuilder::kIfd0, 0x0112, {orientation});
    if (!thumbnail.empty()) tiff.Thumbnail(std::vector<uint8_t>(thumbnail.begin(), thumbnail.end()));
    std::vector<uint8_t> segment = ExifSegment(tiff.Build());
    size_t at = 2;
    if (jpeg.size() > 6 && uint8_t(jpeg[2]) == 0xFF && uint8_t(jpeg[3]) == 0xE0)
        at = 4 + (size_t(uint8_t(jpeg[4])) << 8 | uint8_t(jpeg[5]));
    return jpeg.substr(0, at) + std::string(segment.begin(), segment.end()) + jpeg.substr(at);
}

// Mean absolute difference per channel of two same-sized BGRA images, compared
// as averages of 10 x 10 blocks: nearest-neighbour scaling samples a turned
// photo at slightly different pixels, a wrong turn differs everywhere.
double MeanDifference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1e9;
    uint64_t sum = 0, count = 0;
    for (uint32_t by = 0; by + 10 <= a.height; by += 10) {
        for (uint32_t bx = 0; bx + 10 <= a.width; bx += 10) {
            for (int c = 0; c < 3; ++c) {
                int64_t ta = 0, tb = 0;
                for (uint32_t y = by; y < by + 10; ++y)
                    for (uint32_t x = bx; x < bx + 10; ++x) {
                        ta += a.pixels[(size_t(y) * a.width + x) * 4 + c];
                        tb += b.pixels[(size_t(y) * b.width + x) * 4 + c];
                    }
                sum += uint64_t(std::abs(ta - tb)) / 100;
                ++count;
            }
        }
    }
    return count ? double(sum) / double(count) : 1e9;
}

const uint8_t* PixelAt(const Image& image, uint32_t x, uint32_t y) {
    return &image.pixels[(size_t(y) * image.width + x) * 4];
}

TEST_F(DecodeImageWic, LargeJpegPreviewFitsTheScreenBox) {
    const std::wstring plain = folder_ / L"large.jpg";
    ASSERT_TRUE(EncodeJpeg(plain, 6000, 4000));
    Image image = DecodeImage(wic_.Factory(), plain, 1920, 1080, false, DecodeMode::Preview);
    ASSERT_TRUE(image.ok) << std::string(image.error.begin(), image.error.end());
    EXPECT_EQ(image.width, 1620u);
    EXPECT_EQ(image.height, 1080u);
    EXPECT_EQ(image.fullWidth, 6000u);
    EXPECT_EQ(image.fullHeight, 4000u);
    EXPECT_EQ(image.fileSize, uint64_t(ReadBytes(plain).size()));
    EXPECT_GT(PixelAt(image, 10, 10)[2], 200);  // the red corner stays top-left
    EXPECT_LT(PixelAt(image, 10, 10)[0], 60);

    // Stored with orientation 6: shown turned a quarter clockwise, the red corner top-right.
    const std::wstring turned = folder_ / L"large-6.jpg";
    ASSERT_TRUE(WriteFileBytes(turned, WithOrientation(ReadBytes(plain), 6)));
    image = DecodeImage(wic_.Factory(), turned, 1920, 1080, false, DecodeMode::Preview);
    ASSERT_TRUE(image.ok) << std::string(image.error.begin(), image.error.end());
    EXPECT_EQ(image.width, 720u);
    EXPECT_EQ(image.height, 1080u);
    EXPECT_EQ(image.fullWidth, 4000u);
    EXPECT_EQ(image.fullHeight, 6000u);
    EXPECT_GT(PixelAt(image, image.width - 10, 10)[2], 200);
    EXPECT_LT(PixelAt(image, image.width - 10, 10)[0], 60);
    EXPECT_LT(PixelAt(image, 10, 10)[2], 160);
}

// The codec here offers no thumbnail; the EXIF block's own JPEG thumbnail serves instead.
TEST_F(DecodeImageWic, ExifThumbnailServesThumbnailDecodes) {
    const std::wstring small = folder_ / L"thumb.jpg", main = folder_ / L"main.jpg";
    ASSERT_TRUE(EncodeJpeg(small, 160, 120));
    ASSERT_TRUE(EncodeJpeg(main, 2400, 1800));
    const std::wstring withThumb = folder_ / L"with-thumb.jpg";
    ASSERT_TRUE(WriteFileBytes(withThumb, WithOrientation(ReadBytes(main), 1, ReadBytes(small))));

    Image image = DecodeImage(wic_.Factory(), withThumb, 160, 160, false, DecodeMode::Thumbnail);
    ASSERT_TRUE(image.ok) << std::string(image.error.begin(), image.error.end());
    EXPECT_TRUE(image.fromEmbedded);
    EXPECT_EQ(image.width, 160u);
    EXPECT_EQ(image.height, 120u);
    EXPECT_EQ(image.fullWidth, 2400u);

    // Too small for a larger box: the frame itself is decoded.
    image = DecodeImage(wic_.Factory(), withThumb, 400, 400, false, DecodeMode::Thumbnail);
    ASSERT_TRUE(image.ok);
    EXPECT_FALSE(image.fromEmbedded);
    EXPECT_EQ(image.width, 400u);

    // A large frame's preview records the thumbnail's size without using it.
    image = DecodeImage(wic_.Factory(), withThumb, 1920, 1080, false, DecodeMode::Preview);
    ASSERT_TRUE(image.ok);
    EXPECT_FALSE(image.fromEmbedded);
    EXPECT_EQ(image.thumbWidth, 160u);
    EXPECT_EQ(image.thumbHeight, 120u);
    EXPECT_EQ(image.height, 1080u);
}

TEST_F(DecodeImageWic, TruncatedJpegFailsWithItsMessage) {
    const std::wstring whole = folder_ / L"whole.jpg";
    ASSERT_TRUE(EncodeJpeg(whole, 640, 480));
    const std::string bytes = ReadBytes(whole);
    const std::wstring half = folder_ / L"half.jpg";
    ASSERT_TRUE(WriteFileBytes(half, bytes.substr(0, bytes.size() / 2)));
    const std::wstring garbage = folder_ / L"garbage.jpg";
    ASSERT_TRUE(WriteFileBytes(garbage, std::string(4096, '\x5A')));
    const std::wstring empty = folder_ / L"empty.jpg";
    ASSERT_TRUE(WriteFileBytes(empty, ""));
    const std::wstring header = folder_ / L"header.jpg";
    ASSERT_TRUE(WriteFileBytes(header, "\xFF\xD8\xFF"));
    // An empty file or a broken JPEG is damaged: every system has the JPEG codec.
    const std::pair<std::wstring, const wchar_t*> cases[] = {
        {half, L"这个文件已损坏或不完整"},
        {empty, L"这个文件已损坏或不完整"},
        {header, L"这个文件已损坏或不完整"},
        {garbage, L"打不开这个文件，可能缺少对应的系统解码组件"},
    };
    for (const auto& [path, message] : cases) {
        Image image = DecodeImage(wic_.Factory(), path, 320, 240, false, DecodeMode::Preview);
        EXPECT_FALSE(image.ok);
        EXPECT_TRUE(IsPartError(image.error, message)) << std::string(image.error.begin(), image.error.end());
    }
}

TEST(DecodeFailureMessage, EmptyOrJpegBytesAreDamagedTheRestMayLackACodec) {
    const wchar_t* codec = L"打不开这个文件，可能缺少对应的系统解码组件";
    const wchar_t* memory = L"内存不够";
    struct Case {
        const wchar_t* message;
        bool read;
        std::string_view head;
        const wchar_t* expected;
    } cases[] = {
        {codec, true, "", L"这个文件已损坏或不完整"},
        {codec, true, "\xFF\xD8", L"这个文件已损坏或不完整"},
        {codec, true, "\xFF", codec},
        {codec, true, "\x89P", codec},
        {codec, false, "", codec},  // not even readable: nothing known about its bytes
        {memory, true, "\xFF\xD8", memory},  // a good JPEG too large to hold is not damaged
    };
    for (const Case& c : cases) EXPECT_STREQ(DecodeFailureMessage(c.message, c.read, c.head), c.expected);
}

TEST_F(DecodeImageWic, SampleOrientationsAllComeOutUpright) {
    const std::wstring dir = SamplePhotosDir();
    if (dir.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    for (const wchar_t* shape : {L"landscape_", L"portrait_"}) {
        Image first;
        for (int n = 1; n <= 8; ++n) {
            const std::wstring path = dir + L"orientation\\" + shape + std::to_wstring(n) + L".jpg";
            SCOPED_TRACE(std::string(path.begin(), path.end()));
            Image image = DecodeImage(wic_.Factory(), path, 300, 300, false, DecodeMode::Preview);
            ASSERT_TRUE(image.ok) << std::string(image.error.begin(), image.error.end());
            const bool portrait = shape[0] == L'p';
            EXPECT_EQ(image.height > image.width, portrait);
            EXPECT_EQ(image.fullHeight > image.fullWidth, portrait);
            if (n == 1) {
                first = image;
                continue;
            }
            ASSERT_EQ(image.width, first.width);
            ASSERT_EQ(image.height, first.height);
            EXPECT_LT(MeanDifference(image, first), 6.0);
        }
        // The measure tells a wrong turn: the same photo given half a turn more.
        const std::wstring path = dir + L"orientation\\" + shape + L"3.jpg";
        SetDisplayRotation(path, 2);
        Image turned = DecodeImage(wic_.Factory(), path, 300, 300, false, DecodeMode::Preview);
        SetDisplayRotation(path, 0);
        ASSERT_TRUE(turned.ok);
        EXPECT_GT(MeanDifference(turned, first), 20.0);
    }
}

TEST_F(DecodeImageWic, SampleCamerasGiveNamesDatesAndSizes) {
    const std::wstring dir = SamplePhotosDir();
    if (dir.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    struct Case {
        const wchar_t* file;
        const wchar_t* camera;
        const wchar_t* date;
    };
    const Case cases[] = {
        {L"Canon_40D.jpg", L"Canon EOS 40D", L"2008-05-30 15:56:01"},
        {L"Fujifilm_FinePix_E500.jpg", L"FUJIFILM FinePix E500", L"2006-08-17 09:24:48"},
        {L"Nikon_D70.jpg", L"NIKON CORPORATION NIKON D70", L"2008-03-15 09:52:01"},
    };
    for (const Case& c : cases) {
        const std::wstring path = dir + L"cameras\\" + c.file;
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        Image image = DecodeImage(wic_.Factory(), path, 1920, 1080, false, DecodeMode::Preview);
        ASSERT_TRUE(image.ok) << std::string(image.error.begin(), image.error.end());
        EXPECT_EQ(image.camera, c.camera);
        EXPECT_EQ(image.dateTaken, c.date);
        EXPECT_EQ(image.fileSize, uint64_t(ReadBytes(path).size()));
        EXPECT_GT(image.width, 0u);
        EXPECT_EQ(image.pixels.size(), size_t(image.width) * image.height * 4);
        // Thumbnails read no metadata.
        Image thumbnail = DecodeImage(wic_.Factory(), path, 160, 160, false, DecodeMode::Thumbnail);
        ASSERT_TRUE(thumbnail.ok);
        EXPECT_TRUE(thumbnail.camera.empty());
        EXPECT_LE(std::max(thumbnail.width, thumbnail.height), 160u);
    }
}

// Damaged scan data: a decoder may recover (Wine's does, for both samples) or
// fail; either way no crash, and a failure carries its message and code.
TEST_F(DecodeImageWic, BrokenSamplesNeverCrash) {
    const std::wstring dir = SamplePhotosDir();
    if (dir.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    for (const wchar_t* file : {L"image01137.jpg", L"image02206.jpg"}) {
        const std::wstring path = dir + L"broken\\" + file;
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        for (DecodeMode mode : {DecodeMode::Preview, DecodeMode::Thumbnail, DecodeMode::Exact}) {
            Image image = DecodeImage(wic_.Factory(), path, 800, 800, false, mode);
            if (image.ok) {
                EXPECT_EQ(image.pixels.size(), size_t(image.width) * image.height * 4);
                EXPECT_TRUE(image.error.empty());
            } else {
                EXPECT_TRUE(IsDecodeError(image.error)) << std::string(image.error.begin(), image.error.end());
            }
        }
    }
}

}  // namespace
