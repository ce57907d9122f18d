/*
 * Checks how photo metadata becomes Image fields. FakeSource answers named queries from a map of
 * PROPVARIANT values built by small helpers, so ReadExifInfo, ReadRatingLabel, ReadOrientation and
 * the conversion functions can be driven case by case; a missing name answers with a failure
 * HRESULT. Further tests build JPEG bytes, parse them with ParseJpegMetadata and query them
 * through MakeJpegBlocksSource using the same names. The sample tests read real camera files
 * through WIC when a sample folder is configured, and are skipped otherwise.
 */
#include "photo/metadata.h"

#include <gtest/gtest.h>
#include <wrl/client.h>

#include <cstring>
#include <functional>
#include <map>

#include "tests/photo/exif_fixture.h"
#include "tests/photo/photo_samples.h"

using Microsoft::WRL::ComPtr;

namespace {

// An owned PROPVARIANT for building fake answers.
struct Value {
    PROPVARIANT v;
    Value() { PropVariantInit(&v); }
    // Deep copy through PropVariantCopy, so each Value owns its own buffers; initializer lists and
    // the map in FakeSource copy Values, and the destructor clears each copy once.
    Value(const Value& o) {
        PropVariantInit(&v);
        PropVariantCopy(&v, &o.v);
    }
    // Assignment is removed, so a Value is only ever built or copy-constructed.
    Value& operator=(const Value&) = delete;
    ~Value() { PropVariantClear(&v); }
};

// The text is copied with its terminator into CoTaskMemAlloc memory, which PropVariantClear frees
// in the destructor.
Value Wide(const wchar_t* s) {
    Value r;
    size_t bytes = (wcslen(s) + 1) * sizeof(wchar_t);
    r.v.vt = VT_LPWSTR;
    r.v.pwszVal = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    std::memcpy(r.v.pwszVal, s, bytes);
    return r;
}
Value Narrow(const char* s) {
    Value r;
    r.v.vt = VT_LPSTR;
    r.v.pszVal = static_cast<char*>(CoTaskMemAlloc(strlen(s) + 1));
    std::memcpy(r.v.pszVal, s, strlen(s) + 1);
    return r;
}
Value UI2(USHORT x) {
    Value r;
    r.v.vt = VT_UI2;
    r.v.uiVal = x;
    return r;
}
Value UI4(ULONG x) {
    Value r;
    r.v.vt = VT_UI4;
    r.v.ulVal = x;
    return r;
}
Value R8(double x) {
    Value r;
    r.v.vt = VT_R8;
    r.v.dblVal = x;
    return r;
}
// Packs a rational as VT_UI8 with the numerator in the low 32 bits and the denominator in the high
// 32 bits: 1/250 becomes 250 << 32 | 1, which reads back as 0.004.
Value URational(uint32_t n, uint32_t d) {
    Value r;
    r.v.vt = VT_UI8;
    r.v.uhVal.QuadPart = uint64_t(d) << 32 | n;
    return r;
}
// Each half goes through uint32_t, so a negative numerator such as -2 fills only the low word as
// 0xFFFFFFFE instead of sign-extending over the denominator.
Value SRational(int32_t n, int32_t d) {
    Value r;
    r.v.vt = VT_I8;
    r.v.hVal.QuadPart = LONGLONG(uint64_t(uint32_t(d)) << 32 | uint32_t(n));
    return r;
}
Value UI2Vector(std::vector<USHORT> xs) {
    Value r;
    r.v.vt = VT_VECTOR | VT_UI2;
    r.v.caui.cElems = ULONG(xs.size());
    // An empty vector gets a zero count and a null element pointer.
    r.v.caui.pElems = xs.empty() ? nullptr : static_cast<USHORT*>(CoTaskMemAlloc(xs.size() * sizeof(USHORT)));
    if (!xs.empty()) std::memcpy(r.v.caui.pElems, xs.data(), xs.size() * sizeof(USHORT));
    return r;
}
Value Empty() { return Value(); }
Value Time(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s) {
    // Day of week is left at 0, and the clock fields are converted exactly as given, with no
    // local-time shift.
    SYSTEMTIME st{y, mo, 0, d, h, mi, s, 0};
    Value r;
    r.v.vt = VT_FILETIME;
    SystemTimeToFileTime(&st, &r.v.filetime);
    return r;
}

class FakeSource : public MetadataSource {
public:
    FakeSource(std::initializer_list<std::pair<const std::wstring, Value>> values) : values_(values) {}
    // Copies the stored value into the caller's PROPVARIANT, which the caller then owns and must
    // clear; an unknown name gives a fixed failure HRESULT.
    HRESULT GetMetadataByName(const wchar_t* name, PROPVARIANT* value) override {
        auto it = values_.find(name);
        if (it == values_.end()) return static_cast<HRESULT>(0x88982F40);
        return PropVariantCopy(value, &it->second.v);
    }

private:
    std::map<std::wstring, Value> values_;
};

}  // namespace

// The make goes in front unless the model already starts with it exactly. Canon with Canon EOS R5
// gives the model alone. canon/Canon EOS (case differs), Canon/Can (model too short) and NIKON
// CORPORATION/NIKON Z 6 are joined, and an empty side leaves just the other.
TEST(Metadata, CameraNameJoinsMakeAndModel) {
    const std::tuple<const wchar_t*, const wchar_t*, const wchar_t*> cases[] = {
        {L"Canon", L"Canon EOS R5", L"Canon EOS R5"},
        {L"SONY", L"ILCE-7M3", L"SONY ILCE-7M3"},
        {L"NIKON CORPORATION", L"NIKON Z 6", L"NIKON CORPORATION NIKON Z 6"},
        {L"canon", L"Canon EOS", L"canon Canon EOS"},
        {L"Canon", L"Can", L"Canon Can"},
        {L"", L"X100V", L"X100V"},
        {L"Leica", L"", L"Leica"},
        {L"", L"", L""},
    };
    for (auto [make, model, expected] : cases) EXPECT_EQ(CameraName(make, model), expected);
}

TEST(Metadata, PropVariantToDouble) {
    // Rationals give numerator over denominator, and 0 when the denominator is 0. A UI2 vector
    // gives its first element, or 0 when empty. VT_UI4 4000000000 stays positive, and text is not
    // parsed, so it gives 0.
    const std::pair<Value, double> cases[] = {
        {URational(1, 250), 0.004}, {URational(5, 0), 0.0},      {SRational(-2, 3), -2.0 / 3.0},
        {SRational(7, 0), 0.0},     {UI2Vector({400, 800}), 400}, {UI2Vector({}), 0.0},
        {R8(2.8), 2.8},             {UI4(4000000000u), 4e9},     {Wide(L"12"), 0.0},
        {Empty(), 0.0},
    };
    for (const auto& [value, expected] : cases) EXPECT_DOUBLE_EQ(PropVariantToDouble(value.v), expected);
}

TEST(Metadata, PropVariantToText) {
    // Trailing spaces are trimmed, and narrow text is read as UTF-8 when it is valid.
    EXPECT_EQ(PropVariantToText(Wide(L"Canon EOS R5   ").v), L"Canon EOS R5");
    EXPECT_EQ(PropVariantToText(Narrow("Caf\xC3\xA9 ").v), L"Caf\u00E9");
    // Not valid UTF-8: decoded with the system's ANSI code page.
    wchar_t ansi[8] = {};
    MultiByteToWideChar(CP_ACP, 0, "Caf\xE9", 4, ansi, 8);
    EXPECT_EQ(PropVariantToText(Narrow("Caf\xE9").v), ansi);
    // Non-text types and a null text pointer both give an empty string.
    EXPECT_EQ(PropVariantToText(UI2(5).v), L"");
    Value nullText;
    nullText.v.vt = VT_LPWSTR;
    EXPECT_EQ(PropVariantToText(nullText.v), L"");
    // Set back to VT_EMPTY, so the destructor clears an empty value.
    nullText.v.vt = VT_EMPTY;
    Value bstr;
    bstr.v.vt = VT_BSTR;
    // Seven characters with two embedded zeros; the text ends at the first zero, giving NIKON.
    bstr.v.bstrVal = SysAllocStringLen(L"NIKON\0\0", 7);
    EXPECT_EQ(PropVariantToText(bstr.v), L"NIKON");
}

TEST(Metadata, ReadExifInfoFillsShootingData) {
    // The manufacturer is narrow text with trailing spaces and the model is wide text; both are
    // trimmed and joined. ISO takes the first vector element, 640, and an exposure bias of 0/1
    // still counts as present.
    FakeSource source{
        {L"System.Photo.CameraManufacturer", Narrow("SONY    ")},
        {L"System.Photo.CameraModel", Wide(L"ILCE-7M3")},
        {L"System.Photo.LensModel", Wide(L"FE 85mm F1.8")},
        {L"System.Photo.FNumber", URational(18, 10)},
        {L"System.Photo.ExposureTime", URational(1, 250)},
        {L"System.Photo.FocalLength", R8(85)},
        {L"System.Photo.ISOSpeed", UI2Vector({640, 1280})},
        {L"System.Photo.ExposureBias", SRational(0, 1)},
        {L"System.Photo.ExposureProgram", UI2(3)},
        {L"System.Photo.MeteringMode", Empty()},
        {L"System.Photo.WhiteBalance", UI2(1)},
        {L"System.Photo.Flash", UI2(16)},
        {L"System.Photo.DateTaken", Narrow("2024:05:01 10:20:30")},
    };
    Image image;
    ReadExifInfo(&source, image);
    EXPECT_EQ(image.camera, L"SONY ILCE-7M3");
    EXPECT_EQ(image.lens, L"FE 85mm F1.8");
    EXPECT_DOUBLE_EQ(image.fNumber, 1.8);
    EXPECT_DOUBLE_EQ(image.exposureTime, 0.004);
    EXPECT_DOUBLE_EQ(image.focalLength, 85);
    EXPECT_EQ(image.iso, 640);
    EXPECT_TRUE(image.hasExposureBias);
    EXPECT_EQ(image.exposureBias, 0);
    EXPECT_EQ(image.exposureProgram, 3);
    EXPECT_EQ(image.meteringMode, -1);  // present but empty
    EXPECT_EQ(image.whiteBalance, 1);
    EXPECT_EQ(image.flash, 16);
    // Colons in the date part of the EXIF form become dashes, while the time part keeps its
    // colons.
    EXPECT_EQ(image.dateTaken, L"2024-05-01 10:20:30");
}

TEST(Metadata, MissingValuesKeepDefaults) {
    // An empty ExposureBias does not count as present, and all three readers accept a null source,
    // leaving the defaults checked below, including flash -1 and orientation 1.
    FakeSource source{{L"System.Photo.ExposureBias", Empty()}};
    Image image;
    ReadExifInfo(&source, image);
    ReadExifInfo(nullptr, image);
    ReadRatingLabel(nullptr, image);
    EXPECT_FALSE(image.hasExposureBias);
    EXPECT_EQ(image.camera, L"");
    EXPECT_EQ(image.dateTaken, L"");
    EXPECT_EQ(image.iso, 0);
    EXPECT_EQ(image.flash, -1);
    EXPECT_EQ(image.rating, 0);
    EXPECT_EQ(ReadOrientation(nullptr), 1);
}

TEST(Metadata, DateTakenForms) {
    // Only the full EXIF form has its date colons replaced; shorter or already dashed text is kept
    // unchanged.
    const std::pair<Value, const wchar_t*> cases[] = {
        {Narrow("2024:05:01 10:20:30"), L"2024-05-01 10:20:30"},
        {Wide(L"2024:05"), L"2024:05"},
        {Wide(L"2024-05-01"), L"2024-05-01"},
        {Time(2008, 5, 30, 15, 56, 1), L"2008-05-30 15:56:01"},  // as stored, no time-zone shift
    };
    for (const auto& [value, expected] : cases) {
        FakeSource source{{L"System.Photo.DateTaken", value}};
        Image image;
        FormatFileTime(source, L"System.Photo.DateTaken", image);
        EXPECT_EQ(image.dateTaken, expected);
    }
}

TEST(Metadata, RatingFromXmpTextNumberOrPercent) {
    struct Case {
        std::function<FakeSource()> make;
        int expected;
    };
    // XMP text is read as a leading integer after spaces, so ' 3stars' gives 3; -1 is kept, lower
    // values become -1 and higher ones become 5. Non-numeric text gives 0 without consulting
    // System.Rating, while empty text falls back to it, where 50 percent maps to 3 stars.
    const Case cases[] = {
        {[] { return FakeSource{{L"/xmp/xmp:Rating", Wide(L"-1")}}; }, -1},
        {[] { return FakeSource{{L"/xmp/xmp:Rating", Wide(L"7")}}; }, 5},
        {[] { return FakeSource{{L"/xmp/xmp:Rating", Wide(L"-3")}}; }, -1},
        {[] { return FakeSource{{L"/xmp/xmp:Rating", Wide(L" 3stars")}}; }, 3},
        {[] { return FakeSource{{L"/xmp/xmp:Rating", Wide(L"x")}, {L"System.Rating", UI4(99)}}; }, 0},
        {[] { return FakeSource{{L"/xmp/xmp:Rating", UI2(4)}}; }, 4},
        {[] { return FakeSource{{L"/xmp/xmp:Rating", R8(1e12)}}; }, 5},
        {[] { return FakeSource{{L"/xmp/xmp:Rating", Wide(L"")}, {L"System.Rating", UI4(50)}}; }, 3},
        {[] { return FakeSource{{L"System.Rating", UI4(50)}}; }, 3},
        {[] { return FakeSource{{L"System.Rating", UI4(99)}}; }, 5},
        {[] { return FakeSource{{L"System.Rating", UI4(1)}}; }, 1},
        {[] { return FakeSource{{L"System.Rating", UI4(0)}}; }, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        FakeSource source = cases[i].make();
        Image image;
        ReadRatingLabel(&source, image);
        EXPECT_EQ(image.rating, cases[i].expected) << "case " << i;
    }
    // Percent to stars: 0 or less gives 0, 1 to 12 gives 1, 13 to 37 gives 2, 38 to 62 gives 3, 63
    // to 87 gives 4, and 88 or more gives 5.
    const std::pair<int, int> percents[] = {{-5, 0}, {0, 0},  {1, 1},  {12, 1}, {13, 2}, {37, 2},
                                            {38, 3}, {62, 3}, {63, 4}, {87, 4}, {88, 5}, {1000, 5}};
    for (auto [percent, stars] : percents) EXPECT_EQ(RatingFromPercent(percent), stars) << percent;
}

TEST(Metadata, LabelIsKeptAsStored) {
    FakeSource source{{L"/xmp/xmp:Label", Wide(L"Red")}};
    Image image;
    ReadRatingLabel(&source, image);
    EXPECT_EQ(image.label, L"Red");
}

TEST(Metadata, OrientationIsA16BitValueFrom1To8) {
    // Only a VT_UI2 from 1 to 8 is used; 0, 9, or 6 stored as VT_UI4 all give the default 1.
    const std::pair<Value, int> cases[] = {{UI2(6), 6}, {UI2(8), 8}, {UI2(0), 1}, {UI2(9), 1}, {UI4(6), 1}};
    for (const auto& [value, expected] : cases) {
        FakeSource source{{L"System.Photo.Orientation", value}};
        EXPECT_EQ(ReadOrientation(&source), expected);
    }
}

TEST(Metadata, JpegBlocksAnswerLikeTheQueryReader) {
    // A built JPEG with one EXIF segment and one XMP packet; the parsed blocks must answer the
    // same query names FakeSource is asked above.
    std::vector<uint8_t> jpeg = JpegWith({
        ExifSegment(CameraTiff(false).Build()),
        XmpSegment(R"(<rdf:Description xmp:Rating="-1" xmp:Label="Gr&#252;n"/>)"),
    });
    JpegMetadata blocks = ParseJpegMetadata(jpeg.data(), jpeg.size());
    auto source = MakeJpegBlocksSource(blocks);
    Image image;
    ReadExifInfo(source.get(), image);
    ReadRatingLabel(source.get(), image);
    EXPECT_EQ(image.camera, L"Canon EOS R5");
    EXPECT_EQ(image.lens, L"RF24-105mm F4 L IS USM");
    EXPECT_EQ(image.dateTaken, L"2024-05-01 10:20:30");
    EXPECT_DOUBLE_EQ(image.exposureTime, 0.004);
    EXPECT_DOUBLE_EQ(image.fNumber, 2.8);
    EXPECT_DOUBLE_EQ(image.focalLength, 50);
    EXPECT_EQ(image.iso, 400);
    EXPECT_TRUE(image.hasExposureBias);
    EXPECT_DOUBLE_EQ(image.exposureBias, -2.0 / 3.0);
    EXPECT_EQ(image.exposureProgram, 3);
    EXPECT_EQ(image.meteringMode, 5);
    EXPECT_EQ(image.whiteBalance, 1);
    EXPECT_EQ(image.flash, 16);
    EXPECT_EQ(image.rating, -1);
    EXPECT_EQ(image.label, L"Gr&#252;n");  // stored text, entities untouched
    EXPECT_EQ(ReadOrientation(source.get()), 6);

    // Without DateTimeOriginal the IFD0 date stands in.
    TiffBuilder t(true);
    // Only tag 0x0132, DateTime, is written in IFD0, so the other fields checked below keep their
    // defaults.
    t.Ascii(TiffBuilder::kIfd0, 0x0132, "2024:06:02 08:00:00");
    std::vector<uint8_t> plain = JpegWith({ExifSegment(t.Build())});
    auto dated = MakeJpegBlocksSource(ParseJpegMetadata(plain.data(), plain.size()));
    Image other;
    ReadExifInfo(dated.get(), other);
    EXPECT_EQ(other.dateTaken, L"2024-06-02 08:00:00");
    EXPECT_EQ(other.camera, L"");
    EXPECT_FALSE(other.hasExposureBias);
    EXPECT_EQ(other.flash, -1);
}

// The embedded XMP packet's rating is found as the sidecar scanner finds it:
// attribute or element form, under any prefix bound to the XMP namespace.
TEST(Metadata, JpegBlocksReadTheEmbeddedXmpRating) {
    struct Case {
        const char* xmp;
        const wchar_t* rating;  // null: not found
    };
    // Attribute values may use either quote, with spaces around the equals sign. The element form
    // counts only when closed, and names must match whole. Text inside comments or other attribute
    // values is ignored. A prefix other than xmp counts only when an xmlns declaration binds it to
    // the XMP namespace. An unterminated value or a nested rdf:Alt is not read, and an empty
    // packet finds nothing.
    const Case cases[] = {
        {R"(<rdf:Description xmp:Rating="3"/>)", L"3"},
        {R"(<rdf:Description xmp:Rating = '-1' />)", L"-1"},
        {"<rdf:Description>\n <xmp:Rating>5</xmp:Rating></rdf:Description>", L"5"},
        {"<rdf:Description>\n <xmp:Rating>5</xmp:Rating>", nullptr},  // markup left open
        {R"(<rdf:Description xmp:RatingX="2" xmp:Rating="1"/>)", L"1"},
        {R"(<!-- xmp:Rating="1" --><rdf:Description a="xmp:Rating='2'" xmp:Rating="3"/>)", L"3"},
        {R"(<rdf:Description xmlns:b="http://ns.adobe.com/xap/1.0/" b:Rating="4"/>)", L"4"},
        {R"(<rdf:Description myxmp:Rating="2"/>)", nullptr},
        {R"(<rdf:Description xmp:Rating="2)", nullptr},
        {"<xmp:Rating><rdf:Alt>2</rdf:Alt></xmp:Rating>", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        JpegMetadata blocks;
        blocks.xmp = c.xmp;
        auto source = MakeJpegBlocksSource(blocks);
        Value value;
        HRESULT hr = source->GetMetadataByName(L"/xmp/xmp:Rating", &value.v);
        // Cases with no rating must make the query fail rather than return an empty value.
        if (!c.rating) {
            EXPECT_FALSE(SUCCEEDED(hr)) << c.xmp;
            continue;
        }
        ASSERT_TRUE(SUCCEEDED(hr)) << c.xmp;
        EXPECT_EQ(PropVariantToText(value.v), c.rating) << c.xmp;
    }
}

TEST(MetadataSamples, CameraFilesGiveTheirShootingData) {
    std::wstring dir = SamplePhotosDir();
    // Sample files come from a folder named by an environment variable; without it the test is
    // skipped, not failed.
    if (dir.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    WicForTest wic;
    ASSERT_NE(wic.Factory(), nullptr);
    struct Case {
        const wchar_t* file;
        const wchar_t* camera;
        const wchar_t* date;
        double fNumber, exposureTime, focalLength;
        int iso;
        double bias;
        int flash, whiteBalance, meteringMode, exposureProgram;
    };
    // An integer expectation of -1 is the unset default, as in MissingValuesKeepDefaults.
    const Case cases[] = {
        {L"Canon_40D.jpg", L"Canon EOS 40D", L"2008-05-30 15:56:01", 7.1, 0.00625, 135, 100, 0, 9, 0, 5, 1},
        {L"Fujifilm_FinePix_E500.jpg", L"FUJIFILM FinePix E500", L"2006-08-17 09:24:48", 2.9, 0.0125, 4.7, 100, 0,
         16, 0, 5, 2},
        {L"Nikon_D70.jpg", L"NIKON CORPORATION NIKON D70", L"2008-03-15 09:52:01", 9, 0.005, 100, 200, -1, 0, -1, 2,
         1},
    };
    for (const Case& c : cases) {
        std::wstring path = dir + L"cameras\\" + c.file;
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        ComPtr<IWICBitmapFrameDecode> frame = wic.Frame(path);
        ASSERT_TRUE(frame);
        JpegFileBlocks file(path);
        // The metadata source is opened from the decoded frame together with the file's own JPEG
        // blocks.
        std::unique_ptr<MetadataSource> source = OpenFrameMetadata(frame.Get(), file);
        ASSERT_TRUE(source);
        Image image;
        ReadExifInfo(source.get(), image);
        ReadRatingLabel(source.get(), image);
        EXPECT_EQ(image.camera, c.camera);
        EXPECT_EQ(image.dateTaken, c.date);
        EXPECT_NEAR(image.fNumber, c.fNumber, 1e-9);
        EXPECT_NEAR(image.exposureTime, c.exposureTime, 1e-9);
        EXPECT_NEAR(image.focalLength, c.focalLength, 1e-9);
        EXPECT_EQ(image.iso, c.iso);
        EXPECT_TRUE(image.hasExposureBias);
        EXPECT_NEAR(image.exposureBias, c.bias, 1e-9);
        EXPECT_EQ(image.flash, c.flash);
        EXPECT_EQ(image.whiteBalance, c.whiteBalance);
        EXPECT_EQ(image.meteringMode, c.meteringMode);
        EXPECT_EQ(image.exposureProgram, c.exposureProgram);
        EXPECT_EQ(image.rating, 0);
        EXPECT_EQ(ReadOrientation(source.get()), 1);
    }
}

TEST(MetadataSamples, OrientationFilesGiveTheirOrientation) {
    std::wstring dir = SamplePhotosDir();
    if (dir.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    WicForTest wic;
    for (const wchar_t* shape : {L"landscape_", L"portrait_"}) {
        for (int n = 1; n <= 8; ++n) {
            // Each file name ends in the orientation value it is expected to carry, 1 to 8, for
            // both shapes.
            std::wstring path = dir + L"orientation\\" + shape + std::to_wstring(n) + L".jpg";
            ComPtr<IWICBitmapFrameDecode> frame = wic.Frame(path);
            ASSERT_TRUE(frame);
            JpegFileBlocks file(path);
            EXPECT_EQ(ReadOrientation(OpenFrameMetadata(frame.Get(), file).get()), n) << n;
        }
    }
}

TEST(MetadataSamples, EmbeddedThumbnailRangeHoldsAJpeg) {
    std::wstring dir = SamplePhotosDir();
    if (dir.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    JpegFileBlocks file(dir + L"cameras\\Canon_40D.jpg");
    const JpegMetadata& blocks = file.Get();
    // The thumbnail offset and length are checked against HeaderBytes, so they index into those
    // bytes.
    const std::vector<uint8_t>& header = file.HeaderBytes();
    EXPECT_EQ(blocks.thumbnailOffset, 1120u);  // as exiftool reports it
    ASSERT_EQ(blocks.thumbnailLength, 1378u);
    // The range is bounded first so the marker checks below stay inside the buffer; the embedded
    // JPEG must start with FF D8 and end with FF D9.
    ASSERT_LE(blocks.thumbnailOffset + blocks.thumbnailLength, header.size());
    EXPECT_EQ(header[blocks.thumbnailOffset], 0xFF);
    EXPECT_EQ(header[blocks.thumbnailOffset + 1], 0xD8);
    EXPECT_EQ(header[blocks.thumbnailOffset + blocks.thumbnailLength - 1], 0xD9);
}
