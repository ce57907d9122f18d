/*
 * Tests colour management: an on/off switch, a display profile loaded from an ICC file that sets
 * the target, and ApplyColorManagement, which records the source profile's label in an Image and
 * converts pixels only when the source and the target differ. Profiles are either built in memory
 * or taken from sample photos under the folder named by QE_TEST_PHOTOS, and the sample tests are
 * skipped when that variable is unset. Because the switch and the display profile stay set after a
 * test, each test puts the defaults back through DisplayProfileReset.
 */
#include "photo/color_management.h"

#include <gtest/gtest.h>
#include <shlwapi.h>


#include "base/scoped_win.h"
#include "photo/metadata.h"
#include "tests/photo/photo_samples.h"

using Microsoft::WRL::ComPtr;

namespace {

// A unique folder under the temporary path, removed with its files.
class TempDir {
public:
    // The process id and tick count keep the folder names of concurrent or successive runs apart;
    // errors are not checked.
    TempDir() {
        wchar_t base[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, base);
        path_ = std::wstring(base) + L"qe-color-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(GetTickCount64()) + L"\\";
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    // Only files written through Write are deleted, so removing the folder fails if anything else
    // was put there.
    ~TempDir() {
        for (const std::wstring& f : files_) DeleteFileW(f.c_str());
        RemoveDirectoryW(path_.c_str());
    }
    // Creates or truncates the file; the name is recorded even when the open fails, and a failed
    // write is not reported.
    std::wstring Write(const std::wstring& name, const std::vector<uint8_t>& bytes) {
        std::wstring full = path_ + name;
        UniqueHandle h(
            CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (h) WriteFile(h.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr);
        files_.push_back(full);
        return full;
    }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    std::vector<std::wstring> files_;
};

// The smallest profile ParseIccDescription names: a header and one "desc" tag.
std::vector<uint8_t> NamedProfile(const std::string& description) {
    // A 128-byte header left zero, then a tag count of 1 at 128 and a single tag entry at 132 to
    // 143 giving the signature, offset 144 and size, with the tag data starting at 144.
    std::vector<uint8_t> d(144, 0);
    auto be32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) d[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    be32(128, 1);
    be32(132, 0x64657363);  // "desc"
    be32(136, 144);
    // 12 header bytes plus the text and its terminating zero, so "Display P3" gives 12 + 10 + 1 =
    // 23.
    be32(140, uint32_t(12 + description.size() + 1));
    // Type signature, four zero reserved bytes, then a big-endian count that includes the
    // terminator; only the low byte is filled, so the description must stay under 255 characters.
    std::vector<uint8_t> tag = {'d', 'e', 's', 'c', 0, 0, 0, 0, 0, 0, 0, uint8_t(description.size() + 1)};
    tag.insert(tag.end(), description.begin(), description.end());
    tag.push_back(0);
    d.insert(d.end(), tag.begin(), tag.end());
    return d;
}

// Reads the whole image at 4 bytes per pixel with a stride of w * 4, so the source must already be
// 32-bit; an empty vector signals a failed copy.
std::vector<uint8_t> Pixels(IWICBitmapSource* source) {
    UINT w = 0, h = 0;
    source->GetSize(&w, &h);
    std::vector<uint8_t> out(size_t(w) * h * 4);
    WICRect rect{0, 0, INT(w), INT(h)};
    if (FAILED(source->CopyPixels(&rect, w * 4, UINT(out.size()), out.data()))) out.clear();
    return out;
}

// Converts to 32bpp BGRA, giving a null pointer if WIC fails.
ComPtr<IWICBitmapSource> Bgra(IWICBitmapSource* source) {
    ComPtr<IWICBitmapSource> out;
    WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, source, &out);
    return out;
}

// A converted image must really differ; an unconverted one must be the very source.
void ExpectHonest(IWICBitmapSource* before, const ComPtr<IWICBitmapSource>& after, const Image& image) {
    if (image.colorConverted) {
        std::vector<uint8_t> a = Pixels(before), b = Pixels(after.Get());
        ASSERT_EQ(a.size(), b.size());
        EXPECT_NE(a, b) << "reported as converted, pixels unchanged";
    } else {
        // Pointer identity: an image left alone must be returned as the same object, not as a
        // copy.
        EXPECT_EQ(after.Get(), before);
    }
}

// Runs on scope exit, even after a failed assertion, so the next test starts with no display
// profile and the switch on.
struct DisplayProfileReset {
    ~DisplayProfileReset() {
        LoadDisplayProfile(L"");
        SetColorManagement(true);
    }
};

}  // namespace

TEST(ColorManagement, SwitchTurnsOffAndOn) {
    DisplayProfileReset reset;
    // The switch is on by default.
    EXPECT_TRUE(ColorManagementEnabled());
    SetColorManagement(false);
    EXPECT_FALSE(ColorManagementEnabled());
    SetColorManagement(true);
    EXPECT_TRUE(ColorManagementEnabled());
}

// A readable profile is named after its description, and an sRGB description becomes the short
// name "sRGB" with an empty profile path. A readable file with no description, such as the empty
// one, is named after its file name. A missing file is judged by its name, and an empty path means
// sRGB.
TEST(ColorManagement, DisplayProfileTarget) {
    DisplayProfileReset reset;
    TempDir dir;
    std::wstring srgb = dir.Write(L"display1.icm", NamedProfile("sRGB IEC61966-2.1"));
    std::wstring p3 = dir.Write(L"display2.icm", NamedProfile("Display P3"));
    std::wstring empty = dir.Write(L"empty.icc", {});
    struct Case {
        std::wstring path;
        std::wstring name;
        bool isSrgb;
    };
    const Case cases[] = {
        {srgb, L"sRGB", true},
        {p3, L"Display P3", false},
        {empty, L"empty.icc", false},
        {dir.Path() + L"missing\\My sRGB.icc", L"sRGB", true},  // unreadable: the file name decides
        {dir.Path() + L"missing\\monitor.icm", L"monitor.icm", false},
        {L"", L"sRGB", true},
    };
    for (const Case& c : cases) {
        LoadDisplayProfile(c.path);
        ColorTarget t = CurrentColorTarget();
        EXPECT_EQ(t.name, c.name);
        EXPECT_EQ(DisplayProfileName(), c.name);
        EXPECT_EQ(t.isSrgb, c.isSrgb);
        // Only a non-sRGB target keeps the profile file path.
        EXPECT_EQ(t.profilePath, c.isSrgb ? L"" : c.path);
    }
    EXPECT_EQ(ReadIccDescription(p3), L"Display P3");
    EXPECT_EQ(ReadIccDescription(empty), L"");
}

// One sample embeds sRGB and the other a non-sRGB profile. With management on, only the non-sRGB
// one is converted; with it off, the label is still recorded but the source comes back unchanged.
TEST(ColorManagementSamples, EmbeddedProfilesAreNamedAndConverted) {
    std::wstring dir = SamplePhotosDir();
    if (dir.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    DisplayProfileReset reset;
    WicForTest wic;
    ASSERT_NE(wic.Factory(), nullptr);

    struct Case {
        const wchar_t* file;
        const wchar_t* label;
        bool isSrgb;
    };
    const Case cases[] = {
        {L"cameras\\Canon_40D.jpg", L"sRGB IEC61966-2.1", true},
        {L"orientation\\landscape_6.jpg", L"Generic RGB Profile", false},
    };
    for (const Case& c : cases) {
        std::wstring path = dir + c.file;
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        ComPtr<IWICBitmapFrameDecode> frame = wic.Frame(path);
        ASSERT_TRUE(frame);
        // Gives the profile code the file's JPEG blocks, which include its embedded ICC data.
        JpegFileBlocks file(path);
        SourceColorProfile profile = DescribeColorProfile(wic.Factory(), frame.Get(), &file);
        EXPECT_EQ(profile.label, c.label);
        EXPECT_EQ(profile.isSrgb, c.isSrgb);

        ComPtr<IWICBitmapSource> source = Bgra(frame.Get());
        ASSERT_TRUE(source);
        Image exact;
        ComPtr<IWICBitmapSource> out = ApplyColorManagement(wic.Factory(), frame.Get(), source.Get(), exact, true, &file);
        EXPECT_EQ(exact.colorProfile, c.label);
        ExpectHonest(source.Get(), out, exact);
        // Generic RGB to sRGB can be done here by WIC or, where WIC's transformer is inert, by mscms.
        EXPECT_EQ(exact.colorConverted, !c.isSrgb);

        SetColorManagement(false);
        Image off;
        out = ApplyColorManagement(wic.Factory(), frame.Get(), source.Get(), off, false, &file);
        SetColorManagement(true);
        EXPECT_EQ(off.colorProfile, c.label);
        EXPECT_FALSE(off.colorConverted);
        EXPECT_EQ(out.Get(), source.Get());
    }
}

// An untagged image is treated as sRGB: it is left alone on an sRGB display and converted once a
// non-sRGB display profile is loaded.
TEST(ColorManagementSamples, UntaggedImageFollowsTheDisplayProfile) {
    std::wstring dir = SamplePhotosDir();
    if (dir.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    DisplayProfileReset reset;
    WicForTest wic;
    ASSERT_NE(wic.Factory(), nullptr);

    // A small PNG without any colour chunk, encoded and decoded in memory.
    ComPtr<IStream> stream;
    // The PNG is built in memory, so no file is needed.
    stream.Attach(SHCreateMemStream(nullptr, 0));
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frameEncode;
    ASSERT_HRESULT_SUCCEEDED(wic.Factory()->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder));
    ASSERT_HRESULT_SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache));
    ASSERT_HRESULT_SUCCEEDED(encoder->CreateNewFrame(&frameEncode, nullptr));
    ASSERT_HRESULT_SUCCEEDED(frameEncode->Initialize(nullptr));
    ASSERT_HRESULT_SUCCEEDED(frameEncode->SetSize(4, 4));
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    ASSERT_HRESULT_SUCCEEDED(frameEncode->SetPixelFormat(&format));
    std::vector<uint8_t> pixels;
    // Sixteen identical pixels of a non-grey colour in BGRA order, with a stride of 4 * 4 = 16
    // bytes.
    for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {50, 100, 200, 255});
    ASSERT_HRESULT_SUCCEEDED(frameEncode->WritePixels(4, 16, UINT(pixels.size()), pixels.data()));
    ASSERT_HRESULT_SUCCEEDED(frameEncode->Commit());
    ASSERT_HRESULT_SUCCEEDED(encoder->Commit());
    LARGE_INTEGER zero{};
    // The encoder leaves the stream at its end, so it must be rewound before decoding.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ASSERT_HRESULT_SUCCEEDED(
        wic.Factory()->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder));
    ASSERT_HRESULT_SUCCEEDED(decoder->GetFrame(0, &frame));
    ComPtr<IWICBitmapSource> source = Bgra(frame.Get());

    Image onSrgb;
    ComPtr<IWICBitmapSource> out = ApplyColorManagement(wic.Factory(), frame.Get(), source.Get(), onSrgb, false);
    EXPECT_EQ(onSrgb.colorProfile, L"未标注（按 sRGB）");
    EXPECT_FALSE(onSrgb.colorConverted);
    EXPECT_EQ(out.Get(), source.Get());

    // A display with a real non-sRGB profile (the one landscape_6.jpg embeds).
    JpegFileBlocks sample(dir + L"orientation\\landscape_6.jpg");
    // The ICC bytes embedded in the sample serve as the display profile.
    ASSERT_FALSE(sample.Get().icc.empty());
    TempDir temp;
    LoadDisplayProfile(temp.Write(L"generic.icc", sample.Get().icc));
    EXPECT_EQ(DisplayProfileName(), L"Generic RGB Profile");
    Image onDisplay;
    out = ApplyColorManagement(wic.Factory(), frame.Get(), source.Get(), onDisplay, false);
    EXPECT_TRUE(onDisplay.colorConverted);
    ExpectHonest(source.Get(), out, onDisplay);
}
