/*
 * Runs RenderEditedToFile end to end on sample photos copied into a scratch folder. It covers
 * orientation, resizing, metadata copying, location removal from EXIF and XMP, automatic naming
 * beside the source, and the message for each failing step. The fixture starts COM for WIC and
 * sets simplified Chinese as the UI language, so messages can be compared literally. Samples come
 * from SamplePhotosDir, and a test skips when that gives nothing. SetExportFailureForTesting makes
 * one pipeline step fail with a chosen HRESULT, and the returned ExportResult carries the flag,
 * message, sizes and output path that the checks inspect.
 */
#include "edit/engine/export_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "i18n/ui_language.h"
#include "edit/engine/export_app1.h"
#include "photo/exif_reader.h"
#include "tests/photo/photo_samples.h"
#include "tests/photo/scratch_folder.h"
#include "tests/support/scoped_ui_language.h"

namespace {

std::vector<uint8_t> Bytes(const std::wstring& path) {
    const std::string bytes = ReadBytes(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Resets the failure seam whatever a test does.
struct NoForcedFailure {
    // Runs after the test body even when an ASSERT returns early, so a forced failure cannot carry
    // over into the next test.
    ~NoForcedFailure() { SetExportFailureForTesting(ExportStep::kNone, S_OK); }
};

// A small photo of the shared set, copied into the folder.
std::wstring CopiedSample(const ScratchFolder& folder, const wchar_t* relative, const wchar_t* name) {
    const std::wstring root = SamplePhotosDir();
    // An empty path is the signal for the caller to skip.
    if (root.empty()) return {};
    const std::wstring target = folder / name;
    // The FALSE argument allows overwriting an earlier copy of the same name. The attribute reset
    // then clears any read-only or other flag the copy took from the sample.
    CopyFileW((root + relative).c_str(), target.c_str(), FALSE);
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    return target;
}

// Members are built in declaration order and destroyed in reverse, so the failure reset runs first
// and COM for the thread is released last, after the folder.
class ExportRender : public ::testing::Test {
protected:
    WicForTest wic;  // COM for the thread
    ScopedUiLanguage simplified{kUiSimplified};
    ScratchFolder folder;
    NoForcedFailure reset;
};

TEST_F(ExportRender, TurnedPhotoExportsUprightTaggedOneWithoutThumbnail) {
    // The sample is tagged with a non-upright orientation. The export must write upright pixels
    // tagged orientation 1, with no embedded thumbnail, while make, model and capture date are
    // carried over.
    const std::wstring photo = CopiedSample(folder, L"large\\canon_hdr_NO.jpg", L"turned.jpg");
    if (photo.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    const ExportResult r = RenderEditedToFile(photo, Recipe(), folder / L"out.jpg", ExportOptions());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.outputPath, folder / L"out.jpg");
    // Default ExportOptions leave this photo at its own size, so input and output dimensions
    // match.
    EXPECT_EQ(r.inputWidth, 1536u);
    EXPECT_EQ(r.inputHeight, 2048u);
    EXPECT_EQ(r.outputWidth, 1536u);
    EXPECT_EQ(r.outputHeight, 2048u);
    EXPECT_TRUE(r.metadataCopied);
    EXPECT_TRUE(r.effects.empty());
    // Only requires that some time was measured, not a particular duration.
    EXPECT_GT(r.elapsedMs, 0.0);
    const std::vector<uint8_t> out = Bytes(r.outputPath);
    const JpegMetadata m = ParseJpegMetadata(out.data(), out.size());
    EXPECT_EQ(m.exif.orientation, 1);
    EXPECT_EQ(m.thumbnailLength, 0u);
    EXPECT_EQ(m.exif.make, "Canon");
    EXPECT_EQ(m.exif.model, "Canon PowerShot SX60 HS");
    EXPECT_FALSE(m.exif.dateTimeOriginal.empty());
}

TEST_F(ExportRender, LocationLeavesTheBytesUnlessKept) {
    const std::wstring photo = CopiedSample(folder, L"large\\iphone_hdr_NO.jpg", L"gps.jpg");
    if (photo.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    ExportOptions options;
    // A 640 limit on the long edge of a 4:3 photo gives 640 x 480, which the size checks in the
    // loop expect.
    options.maxEdge = 640;
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "left out");
        options.keepLocation = keep;
        const ExportResult r = RenderEditedToFile(photo, Recipe(), folder / (keep ? L"keep.jpg" : L"drop.jpg"), options);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_TRUE(r.metadataCopied);
        EXPECT_EQ(r.outputWidth, 640u);
        EXPECT_EQ(r.outputHeight, 480u);
        const std::vector<uint8_t> out = Bytes(r.outputPath);
        const JpegMetadata m = ParseJpegMetadata(out.data(), out.size());
        EXPECT_EQ(m.exif.make, "Apple");
        EXPECT_EQ(m.exif.model, "iPhone 6");
        EXPECT_FALSE(m.exif.dateTimeOriginal.empty());
        // When location is left out, the GPS directory must be absent, not merely emptied. The raw
        // byte search below also proves that no latitude value survives anywhere in the file, even
        // outside parsed EXIF.
        EXPECT_EQ(ExifHasItem(out.data(), out.size(), "/app1/ifd/gps"), keep);
        // 4910/100 seconds of latitude as the big-endian block stores them.
        const std::vector<uint8_t> seconds = {0, 0, 0x13, 0x2E, 0, 0, 0, 100};
        EXPECT_EQ(std::search(out.begin(), out.end(), seconds.begin(), seconds.end()) != out.end(), keep);
        if (keep) {
            ASSERT_TRUE(m.exif.gpsLatitude.has_value());
            // 40 + 26/60 + 49.10/3600 = 40 + 0.43333 + 0.01364 ≈ 40.44697 degrees.
            EXPECT_NEAR(*m.exif.gpsLatitude, 40 + 26 / 60.0 + 49.10 / 3600.0, 1e-9);  // 40° 26′ 49.10″ N
        }
    }
}

// A source with two XMP packets, the second holding a position: the block
// copy carries both, so the export must find and mend the second too.
TEST_F(ExportRender, WithoutLocationNoXmpPacketKeepsAPosition) {
    const std::wstring sample = CopiedSample(folder, L"large\\iphone_hdr_NO.jpg", L"sample.jpg");
    if (sample.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    // The signature includes its terminating NUL, 29 bytes in all, so the length must be given
    // explicitly rather than stopping at the NUL.
    const std::string signature("http://ns.adobe.com/xap/1.0/\0", 29);
    const auto segment = [&](const std::string& packet) {
        // A JPEG segment length counts its own two length bytes and the payload but not the FF E1
        // marker. For a 60-byte packet it is 29 + 60 + 2 = 91.
        const size_t length = signature.size() + packet.size() + 2;
        return std::string{'\xFF', '\xE1', char(length >> 8), char(length & 0xFF)} + signature + packet;
    };
    std::string bytes = ReadBytes(sample);
    ASSERT_GT(bytes.size(), 2u);
    // Inserted at offset 2, right after the start-of-image marker, so both APP1 segments come
    // before anything else in the file.
    bytes.insert(2, segment(R"(<x:xmpmeta><rdf:Description xmp:Rating="5" dc:format="image/jpeg"/></x:xmpmeta>)") +
                        segment(R"(<x:xmpmeta><rdf:Description dwc:decimalLatitude="-33.85"/></x:xmpmeta>)"));
    const std::wstring photo = folder / L"two packets.jpg";
    ASSERT_TRUE(WriteFileBytes(photo, bytes));

    ExportOptions options;
    options.maxEdge = 640;
    options.keepLocation = false;
    const ExportResult r = RenderEditedToFile(photo, Recipe(), folder / L"out.jpg", options);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.metadataCopied);
    const std::string out = ReadBytes(r.outputPath);
    // Both the property name and its value must be missing from the whole output, not just from
    // the packet the parser returns.
    EXPECT_EQ(out.find("decimalLatitude"), std::string::npos);
    EXPECT_EQ(out.find("-33.85"), std::string::npos);
    const std::vector<uint8_t> outBytes(out.begin(), out.end());
    // The first packet's non-location content must survive the cleaning.
    EXPECT_NE(ParseJpegMetadata(outBytes.data(), outBytes.size()).xmp.find("xmp:Rating=\"5\""), std::string::npos);
}

TEST_F(ExportRender, APngWithoutMetadataIsWrittenWithoutIt) {
    // A 64 x 48 PNG made here.
    const std::wstring png = folder / L"plain.png";
    {
        Microsoft::WRL::ComPtr<IWICStream> stream;
        Microsoft::WRL::ComPtr<IWICBitmapEncoder> encoder;
        Microsoft::WRL::ComPtr<IWICBitmapFrameEncode> frame;
        std::vector<uint8_t> pixels(64 * 48 * 4, 0x80);
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
        // One chained assertion: any failing step stops the chain, and the PNG is complete only
        // after both Commit calls.
        ASSERT_TRUE(SUCCEEDED(wic.Factory()->CreateStream(&stream)) &&
                    SUCCEEDED(stream->InitializeFromFilename(png.c_str(), GENERIC_WRITE)) &&
                    SUCCEEDED(wic.Factory()->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
                    SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
                    SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
                    SUCCEEDED(frame->SetSize(64, 48)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
                    SUCCEEDED(frame->WritePixels(48, 64 * 4, UINT(pixels.size()), pixels.data())) &&
                    SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit()));
    }
    // No output options are given, so the only difference from the JPEG tests is a source with no
    // metadata.
    const ExportResult r = RenderEditedToFile(png, Recipe(), folder / L"png.jpg", ExportOptions());
    ASSERT_TRUE(r.ok) << r.message;
    // With nothing to copy, the result reports no metadata copied and the output has no EXIF
    // block.
    EXPECT_FALSE(r.metadataCopied);
    const std::vector<uint8_t> out = Bytes(r.outputPath);
    EXPECT_FALSE(ParseJpegMetadata(out.data(), out.size()).hasExif);
}

TEST_F(ExportRender, NeverOverwritesAndNamesAutomaticallyBesideTheSource) {
    const std::wstring photo = CopiedSample(folder, L"orientation\\landscape_1.jpg", L"photo.jpg");
    if (photo.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    const std::wstring taken = folder / L"taken.jpg";
    ASSERT_TRUE(WriteFileBytes(taken, "mine"));
    ExportResult r = RenderEditedToFile(photo, Recipe(), taken, ExportOptions());
    EXPECT_FALSE(r.ok);
    // An occupied explicit target fails with this message and an empty outputPath, and the
    // existing bytes stay as they were.
    EXPECT_EQ(r.message, L"目标文件已经存在，没有覆盖");
    EXPECT_TRUE(r.outputPath.empty());
    EXPECT_EQ(ReadBytes(taken), "mine");

    // With the plain automatic name occupied, an empty target makes the export choose the next
    // free one, which adds " 2" before the extension.
    ASSERT_TRUE(WriteFileBytes(folder / L"photo-编辑.jpg", "earlier"));
    r = RenderEditedToFile(photo, Recipe(), L"", ExportOptions());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.outputPath, folder / L"photo-编辑 2.jpg");

    // A source written with forward slashes lands beside it too.
    std::wstring slashed = photo;
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    // The third export finds the first two names taken and must land on " 3"; the forward slashes
    // must not make it write elsewhere.
    r = RenderEditedToFile(slashed, Recipe(), L"", ExportOptions());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(Exists(folder / L"photo-编辑 3.jpg"));

    // Only the last extension is removed, so the stem keeps its inner dot.
    const std::wstring dotted = CopiedSample(folder, L"orientation\\landscape_1.jpg", L"a.b.jpg");
    r = RenderEditedToFile(dotted, Recipe(), L"", ExportOptions());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.outputPath, folder / L"a.b-编辑.jpg");
}

TEST_F(ExportRender, AllAutomaticNamesTaken) {
    const std::wstring photo = CopiedSample(folder, L"orientation\\landscape_1.jpg", L"busy.jpg");
    if (photo.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    // Occupies the plain name and " 2" through " 999", so no free automatic name remains and the
    // export must fail instead of overwriting.
    for (int n = 1; n <= 999; ++n)
        ASSERT_TRUE(WriteFileBytes(folder / (L"busy-编辑" + (n >= 2 ? L" " + std::to_wstring(n) : L"") + L".jpg"), ""));
    const ExportResult r = RenderEditedToFile(photo, Recipe(), L"", ExportOptions());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, L"同名的导出文件太多了");
}

TEST_F(ExportRender, EachFailingStepGivesItsTextAndWritesNothing) {
    const std::wstring photo = CopiedSample(folder, L"orientation\\landscape_1.jpg", L"photo.jpg");
    if (photo.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    // Steps that fail with an HRESULT append its code to the message, while kDecode and kGraph
    // give text alone.
    struct Case {
        ExportStep step;
        const wchar_t* message;
    } cases[] = {
        {ExportStep::kFactory, L"图像组件打不开（错误码 0x80004005）"},
        {ExportStep::kDevice, L"显卡设备建不起来（错误码 0x80004005）"},
        {ExportStep::kDirect2D, L"Direct2D 建不起来（错误码 0x80004005）"},
        {ExportStep::kDecode, L"读不出这张照片"},
        {ExportStep::kSourceBitmap, L"照片传不上显卡（错误码 0x80004005）"},
        {ExportStep::kGraph, L"效果链建不起来"},
        {ExportStep::kTargetBitmap, L"显存不够（错误码 0x80004005）"},
        {ExportStep::kEndDraw, L"渲染失败（错误码 0x80004005）"},
        {ExportStep::kReadBack, L"读不回渲染结果（错误码 0x80004005）"},
        {ExportStep::kEncode, L"JPEG 编码失败（错误码 0x80004005）"},
    };
    const std::wstring target = folder / L"never.jpg";
    for (const Case& c : cases) {
        // E_FAIL is 0x80004005, which is why that code appears in each expected message.
        SetExportFailureForTesting(c.step, E_FAIL);
        const ExportResult r = RenderEditedToFile(photo, Recipe(), target, ExportOptions());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_FALSE(Exists(target));
    }
    // The write step fails after encoding, so outputWidth is already filled in while the file must
    // still be absent; the message carries E_OUTOFMEMORY's 0x8007000E.
    SetExportFailureForTesting(ExportStep::kWrite, E_OUTOFMEMORY);
    const ExportResult r = RenderEditedToFile(photo, Recipe(), target, ExportOptions());
    EXPECT_EQ(r.message, L"写不进文件（错误码 0x8007000E）");
    EXPECT_EQ(r.outputWidth, 600u);  // encoding had succeeded
    EXPECT_FALSE(Exists(target));

    // The seam is cleared first, so the missing source fails for real and not through a forced
    // step.
    SetExportFailureForTesting(ExportStep::kNone, S_OK);
    const ExportResult broken = RenderEditedToFile(folder / L"missing.jpg", Recipe(), target, ExportOptions());
    EXPECT_FALSE(broken.ok);
    // Only a non-empty message is required, since the text depends on where the real failure
    // happens.
    EXPECT_FALSE(broken.message.empty());
}

}  // namespace
