/*
 * Checks the layer that reads and writes a photo's rating and label in an .xmp sidecar beside it.
 * WriteXmpRatingLabel picks a file from SidecarCandidates and starts from SidecarTemplate when
 * none exists. It edits the text through the XMP scanner and replaces the file through a .tmp
 * file. On failure it sets a user message and keeps the old bytes. A JPEG uses the stem .xmp only
 * when no RAW of that stem exists. ReadXmpRatingLabel can be limited to the set that
 * ScanFolderSidecars found.
 */
#include "photo/xmp_sidecar.h"

#include "base/file_exists.h"
#include "base/scoped_win.h"
#include "tests/photo/scratch_folder.h"

#include <gtest/gtest.h>

namespace {

// The exact user messages the sidecar code sets; the tests compare them whole, so a change of
// wording must be made here as well.
const wchar_t* const kReadError = L"读不了旁车文件（可能被 Lightroom 等程序占用）";
const wchar_t* const kFormatError = L"旁车文件的格式不认识，为了不弄坏它，没有修改";
const wchar_t* const kRatingError = L"旁车文件里星级的写法不认识，为了不弄坏它，没有修改";
const wchar_t* const kLabelError = L"旁车文件里色标的写法不认识，为了不弄坏它，没有修改";
const wchar_t* const kWriteError = L"写不了旁车文件（文件夹只读，或者没有权限）";

// The template bytes themselves are checked by the text tests.
const std::string kTemplate = SidecarTemplate();

// A sidecar as another program writes it: CR LF, a comment, other properties.
const std::string kForeign =
    "\xEF\xBB\xBF<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\r\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Other 1.0\">\r\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\r\n"
    "  <!-- keep me -->\r\n"
    "  <rdf:Description rdf:about=\"\"\r\n"
    "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\r\n"
    "    xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\"\r\n"
    "    xmp:Rating=\"3\"\r\n"
    "    xmp:Label=\"Blue\"\r\n"
    "    crs:Exposure2012=\"+0.50\"/>\r\n"
    " </rdf:RDF>\r\n"
    "</x:xmpmeta>\r\n"
    "<?xpacket end=\"w\"?>";

// Replaces only the first occurrence; with none, the text comes back as it was.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

FILETIME LastWrite(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// Back-dating the sidecar lets a test tell "not written" from "rewritten with the same bytes",
// even within the file system's timestamp resolution.
void SetOldLastWrite(const std::wstring& path) {
    UniqueHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    FILETIME old{};  // 2001-01-01
    old.dwHighDateTime = 0x01C07385;
    old.dwLowDateTime = 0xC89DC000;
    SetFileTime(file.get(), nullptr, nullptr, &old);
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwHighDateTime == b.dwHighDateTime && a.dwLowDateTime == b.dwLowDateTime;
}

class Sidecar : public ::testing::Test {
protected:
    // Stops the test early when the scratch folder has no path, before any file is written.
    void SetUp() override { ASSERT_FALSE(dir.path().empty()); }
    std::wstring Photo(const wchar_t* name) {
        const std::wstring path = dir / name;
        EXPECT_TRUE(WriteFileBytes(path, "photo"));
        return path;
    }
    ScratchFolder dir;
    std::wstring error;
};

}  // namespace

// ---------------------------------------------------------------- names

TEST(SidecarNames, PathWithoutExtension) {
    // The extension is cut at the last dot after the last backslash, so a dot in a folder name is
    // kept and ".jpg" alone leaves an empty name.
    struct Case {
        const wchar_t* path;
        const wchar_t* stem;
    } cases[] = {
        {L"C:\\p\\IMG_0001.CR2", L"C:\\p\\IMG_0001"},
        {L"C:\\p\\a.tar.jpg", L"C:\\p\\a.tar"},
        {L"C:\\p.d\\IMG", L"C:\\p.d\\IMG"},   // the dot belongs to a folder
        {L"IMG", L"IMG"},
        {L"C:\\p\\.jpg", L"C:\\p\\"},
        {L"a/b.c", L"a/b"},                   // only '\' separates
    };
    for (const Case& c : cases) EXPECT_EQ(PathWithoutExtension(c.path), c.stem) << c.path;

    // For a RAW the stem sidecar comes first and name.ext.xmp second; for a JPEG the order is
    // reversed.
    EXPECT_EQ(SidecarCandidates(L"C:\\p\\IMG_0001.CR2"),
              (std::array<std::wstring, 2>{L"C:\\p\\IMG_0001.xmp", L"C:\\p\\IMG_0001.CR2.xmp"}));
    EXPECT_EQ(SidecarCandidates(L"C:\\p\\IMG_0001.jpg"),
              (std::array<std::wstring, 2>{L"C:\\p\\IMG_0001.jpg.xmp", L"C:\\p\\IMG_0001.xmp"}));
}

// ---------------------------------------------------------------- file side

TEST_F(Sidecar, NewSidecarFromTemplate) {
    const std::wstring jpg = Photo(L"IMG_0001.jpg");
    // The rating goes right after <rdf:Description in the template, and only name.jpg.xmp is
    // created for a JPEG.
    ASSERT_TRUE(WriteXmpRatingLabel(jpg, true, 3, false, L"", error)) << error;
    EXPECT_EQ(ReadBytes(dir / L"IMG_0001.jpg.xmp"),
              Replaced(kTemplate, "<rdf:Description", "<rdf:Description\n    xmp:Rating=\"3\""));
    EXPECT_FALSE(PathExists(dir / L"IMG_0001.jpg.xmp.tmp"));
    EXPECT_FALSE(PathExists(dir / L"IMG_0001.xmp"));

    // Clearing the label of a photo without a sidecar writes the bare template.
    const std::wstring png = Photo(L"b.png");
    // A label set to empty is a removal, which changes nothing in the template, yet the file is
    // still created.
    ASSERT_TRUE(WriteXmpRatingLabel(png, false, 0, true, L"", error)) << error;
    EXPECT_EQ(ReadBytes(dir / L"b.png.xmp"), kTemplate);
}

TEST_F(Sidecar, ZeroStarsAndRejectAreWrittenNotRemoved) {
    const std::wstring jpg = Photo(L"a.jpg");
    const std::wstring xmp = dir / L"a.jpg.xmp";
    // Ratings are clamped to -1..5, so 9 is stored as 5 and -7 as -1; 0 and -1 are written as
    // values, not treated as clearing the property.
    struct Step {
        int32_t rating;
        const char* stored;
        int32_t read;
    } steps[] = {{4, "xmp:Rating=\"4\"", 4}, {0, "xmp:Rating=\"0\"", 0},
                 {-1, "xmp:Rating=\"-1\"", -1}, {9, "xmp:Rating=\"5\"", 5}, {-7, "xmp:Rating=\"-1\"", -1}};
    for (const Step& s : steps) {
        ASSERT_TRUE(WriteXmpRatingLabel(jpg, true, s.rating, false, L"", error)) << error;
        EXPECT_EQ(ReadBytes(xmp), Replaced(kTemplate, "<rdf:Description",
                                           std::string("<rdf:Description\n    ") + s.stored))
            << s.rating;
        XmpRatingLabel r;
        ASSERT_TRUE(ReadXmpRatingLabel(jpg, r));
        EXPECT_EQ(r.rating, s.read);
    }
}

TEST_F(Sidecar, RawAndJpegOfOneStemKeepSeparateSidecars) {
    const std::wstring raw = Photo(L"IMG_0001.CR2");
    const std::wstring jpg = Photo(L"IMG_0001.jpg");
    ASSERT_TRUE(WriteXmpRatingLabel(raw, true, 2, false, L"", error)) << error;
    ASSERT_TRUE(PathExists(dir / L"IMG_0001.xmp"));
    const std::string rawSidecar = ReadBytes(dir / L"IMG_0001.xmp");

    XmpRatingLabel r;
    EXPECT_FALSE(ReadXmpRatingLabel(jpg, r));  // the stem sidecar belongs to the RAW
    EXPECT_TRUE(HasRawSibling(jpg));
    // Names compare without regard to case, so img_0001.XMP is the same stem sidecar the RAW owns.
    EXPECT_TRUE(SidecarClaimedByRaw(jpg, dir / L"img_0001.XMP"));
    // The RAW is never blocked from its own stem sidecar.
    EXPECT_FALSE(SidecarClaimedByRaw(raw, dir / L"IMG_0001.xmp"));

    ASSERT_TRUE(WriteXmpRatingLabel(jpg, false, 0, true, L"Red", error)) << error;
    // The JPEG's write goes to name.jpg.xmp, and the RAW's sidecar stays byte for byte the same.
    EXPECT_EQ(ReadBytes(dir / L"IMG_0001.xmp"), rawSidecar);
    ASSERT_TRUE(PathExists(dir / L"IMG_0001.jpg.xmp"));

    ASSERT_TRUE(ReadXmpRatingLabel(jpg, r));
    EXPECT_EQ(r.rating, 0);
    EXPECT_EQ(r.label, L"Red");
    XmpRatingLabel rr;
    ASSERT_TRUE(ReadXmpRatingLabel(raw, rr));
    EXPECT_EQ(rr.rating, 2);
    EXPECT_EQ(rr.label, L"");
}

TEST_F(Sidecar, JpegAloneUsesAnExistingStemSidecar) {
    const std::wstring jpg = Photo(L"IMG_0002.jpg");
    ASSERT_TRUE(WriteFileBytes(dir / L"IMG_0002.xmp", kForeign));
    EXPECT_FALSE(HasRawSibling(jpg));

    XmpRatingLabel r;
    // With no RAW sibling, the stem sidecar counts as the JPEG's own.
    ASSERT_TRUE(ReadXmpRatingLabel(jpg, r));
    EXPECT_EQ(r.rating, 3);
    EXPECT_EQ(r.label, L"Blue");

    // Only the one property's bytes change: BOM, CR LF, comment, packet stay.
    ASSERT_TRUE(WriteXmpRatingLabel(jpg, false, 0, true, L"Purple", error)) << error;
    EXPECT_EQ(ReadBytes(dir / L"IMG_0002.xmp"),
              Replaced(kForeign, "xmp:Label=\"Blue\"", "xmp:Label=\"Purple\""));
    // The existing stem sidecar is edited in place; no name.jpg.xmp is created beside it.
    EXPECT_FALSE(PathExists(dir / L"IMG_0002.jpg.xmp"));
}

TEST_F(Sidecar, WriteThatChangesNothingLeavesTheFileAlone) {
    const std::wstring jpg = Photo(L"c.jpg");
    const std::wstring xmp = dir / L"c.jpg.xmp";
    ASSERT_TRUE(WriteFileBytes(xmp, kForeign));
    SetOldLastWrite(xmp);
    const FILETIME before = LastWrite(xmp);
    // Rating 3 and label Blue already match kForeign, so nothing is written and the back-dated
    // time survives.
    ASSERT_TRUE(WriteXmpRatingLabel(jpg, true, 3, true, L"Blue", error)) << error;
    EXPECT_TRUE(SameTime(LastWrite(xmp), before));
    EXPECT_EQ(ReadBytes(xmp), kForeign);
    EXPECT_FALSE(PathExists(xmp + L".tmp"));
}

TEST_F(Sidecar, RefusesSidecarsItCannotEditSafely) {
    const std::string emptyElementRating = Replaced(
        kTemplate, "\"/>\n </rdf:RDF>", "\">\n   <xmp:Rating/>\n  </rdf:Description>\n </rdf:RDF>");
    const std::string labelAlternative = Replaced(
        kTemplate, "\"/>\n </rdf:RDF>",
        "\">\n   <xmp:Label><rdf:Alt><rdf:li>Red</rdf:li></rdf:Alt></xmp:Label>\n  </rdf:Description>\n </rdf:RDF>");
    // Format errors cover bytes that are not a readable UTF-8 XMP packet with a Description;
    // rating and label errors name the property the scanner refused. The UTF-16 and NUL cases pass
    // explicit lengths so the embedded zero bytes are kept.
    struct Case {
        const char* name;
        std::string bytes;
        bool setRating;
        bool setLabel;
        const wchar_t* message;
    } cases[] = {
        {"empty file", "", true, false, kFormatError},
        {"UTF-16", std::string("\xFF\xFE<\0x\0:\0x\0m\0p\0m\0e\0t\0a\0>\0", 24), true, false, kFormatError},
        {"holds a NUL", Replaced(kTemplate, "Velisk", std::string("Vel\0sk", 6)), true, false, kFormatError},
        {"no Description", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>\n", false, true, kFormatError},
        {"empty-element rating", emptyElementRating, true, true, kRatingError},
        {"label as an alternative", labelAlternative, true, true, kLabelError},
    };
    const std::wstring jpg = Photo(L"d.jpg");
    const std::wstring xmp = dir / L"d.jpg.xmp";
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileBytes(xmp, c.bytes));
        std::wstring message;
        EXPECT_FALSE(WriteXmpRatingLabel(jpg, c.setRating, 4, c.setLabel, L"Green", message)) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(ReadBytes(xmp), c.bytes) << c.name;
        EXPECT_FALSE(PathExists(xmp + L".tmp")) << c.name;
    }
}

TEST_F(Sidecar, LockedSidecarGivesTheReadMessage) {
    const std::wstring jpg = Photo(L"e.jpg");
    const std::wstring xmp = dir / L"e.jpg.xmp";
    ASSERT_TRUE(WriteFileBytes(xmp, kTemplate));
    // Share mode 0 blocks even the read, so this write fails with the read message.
    UniqueHandle lock(CreateFileW(xmp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    EXPECT_FALSE(WriteXmpRatingLabel(jpg, true, 1, false, L"", error));
    EXPECT_EQ(error, kReadError);
    lock.reset();
    EXPECT_EQ(ReadBytes(xmp), kTemplate);
}

// Windows alone refuses to replace a read-only sidecar; these failures of the
// temporary file and of the move happen under any platform.
TEST_F(Sidecar, FailedWritesKeepTheOldFileAndLeaveNoTemporary) {
    // The photo's folder is gone: the temporary file cannot be created.
    EXPECT_FALSE(WriteXmpRatingLabel(dir / L"missing\\f.jpg", true, 2, false, L"", error));
    // Failing to create the temporary gives the write message, and the missing folder is not
    // created.
    EXPECT_EQ(error, kWriteError);
    EXPECT_FALSE(PathExists(dir / L"missing"));

    // The temporary name is taken by a folder, which must survive.
    const std::wstring jpg = Photo(L"g.jpg");
    // A folder at the temporary's name makes the temporary impossible to create, and the code must
    // not remove that folder to make room.
    ASSERT_TRUE(CreateDirectoryW((dir / L"g.jpg.xmp.tmp").c_str(), nullptr));
    error.clear();
    EXPECT_FALSE(WriteXmpRatingLabel(jpg, true, 2, false, L"", error));
    EXPECT_EQ(error, kWriteError);
    EXPECT_FALSE(PathExists(dir / L"g.jpg.xmp"));
    EXPECT_TRUE(GetFileAttributesW((dir / L"g.jpg.xmp.tmp").c_str()) & FILE_ATTRIBUTE_DIRECTORY);

    // The sidecar is open without delete sharing: the move fails.
    const std::wstring h = Photo(L"h.jpg");
    const std::wstring xmp = dir / L"h.jpg.xmp";
    ASSERT_TRUE(WriteFileBytes(xmp, kForeign));
    // Sharing read and write but not delete lets the sidecar be read and the temporary be written,
    // while blocking the final move.
    UniqueHandle reader(CreateFileW(xmp.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(reader);
    error.clear();
    EXPECT_FALSE(WriteXmpRatingLabel(h, true, 5, false, L"", error));
    EXPECT_EQ(error, kWriteError);
    reader.reset();
    EXPECT_EQ(ReadBytes(xmp), kForeign);
    EXPECT_FALSE(PathExists(xmp + L".tmp"));
}

TEST_F(Sidecar, FolderScanGatesReading) {
    const std::wstring jpg = Photo(L"IMG_7.jpg");
    ASSERT_TRUE(WriteFileBytes(dir / L"IMG_7.JPG.XMP", kForeign));
    ASSERT_TRUE(WriteFileBytes(dir / L"other.xmp", kTemplate));
    ASSERT_TRUE(CreateDirectoryW((dir / L"folder.xmp").c_str(), nullptr));

    // The expected paths are lower-cased the same ASCII-only way as the scanned ones, mapping only
    // A to Z.
    auto lower = [](std::wstring s) {
        for (wchar_t& c : s) if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
        return s;
    };
    const std::set<std::wstring> expected = {lower(dir / L"IMG_7.JPG.XMP"), lower(dir / L"other.xmp")};
    // Only files ending in .xmp, in any case, are returned; folder.xmp is a directory and is left
    // out.
    const std::set<std::wstring> scanned = ScanFolderSidecars(dir.path());
    EXPECT_EQ(scanned, expected);
    // A trailing backslash gives the same set, and a missing folder gives an empty one.
    EXPECT_EQ(ScanFolderSidecars(dir.path() + L"\\"), expected);
    EXPECT_TRUE(ScanFolderSidecars(dir / L"missing").empty());

    XmpRatingLabel r;
    const std::set<std::wstring> none;
    EXPECT_FALSE(ReadXmpRatingLabel(jpg, r, &none));  // not in the set: not opened
    // With the read gated off, r keeps its default rating of 0.
    EXPECT_EQ(r.rating, 0);
    ASSERT_TRUE(ReadXmpRatingLabel(jpg, r, &scanned));
    EXPECT_EQ(r.rating, 3);
}
