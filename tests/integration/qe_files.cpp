/*
 * Handles the files around a qe.exe run. TempFolder creates a uniquely named folder under the temp
 * path, and its destructor removes it with RemoveTree. ReadFileBytes reads a whole file.
 * ReportLines checks that file for a UTF-8 byte-order mark and splits it with SplitCrLfLines, and
 * IniSection picks one section's entries out of INI text. The remaining helpers make test inputs
 * and keys: the UTF-8 form of wide text, the sample photo folders, a photo's edits.txt key, a
 * solid-colour JPEG written through WIC, and a fixed last-write time.
 */
#include "tests/integration/qe_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>

#include <wincodec.h>
#include <wrl/client.h>

#include "base/scoped_win.h"

namespace {

std::string Lower(std::string text) {
    // The cast to unsigned char keeps UTF-8 bytes above 0x7F from reaching std::tolower as
    // negative values.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    // Only spaces and tabs are trimmed, so "  a b\t" becomes "a b" and an all-blank line becomes
    // empty.
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
}

}  // namespace

TempFolder::TempFolder() {
    // One counter serves every TempFolder in the process, so two folders made within the same tick
    // still get different names.
    static std::atomic<unsigned> counter{0};
    wchar_t temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    // A result above MAX_PATH is the size the path would need. path_ then stays empty and ok() is
    // false.
    if (n == 0 || n > MAX_PATH) return;
    // A name that is already taken makes CreateDirectoryW fail, and the next attempt uses the next
    // counter value. After 100 failures path_ stays empty.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For example, a temp path "C:\Temp\", process 4120, counter 0 and tick remainder 83456
        // give "C:\Temp\qe-itest-4120-0-83456". GetTempPathW's trailing backslash supplies the
        // separator.
        std::wstring candidate = std::wstring(temp) + L"qe-itest-" + std::to_wstring(GetCurrentProcessId()) +
                                 L"-" + std::to_wstring(counter++) + L"-" +
                                 std::to_wstring(GetTickCount64() % 100000);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
    }
}

TempFolder::~TempFolder() {
    // A folder that was never created has an empty path, so nothing is removed.
    if (!path_.empty()) RemoveTree(path_);
}

std::wstring TempFolder::MakeSubfolder(const std::wstring& name) const {
    std::wstring sub = Join(name);
    // Also returns empty when the sub-folder already exists.
    return CreateDirectoryW(sub.c_str(), nullptr) ? sub : std::wstring();
}

bool RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW fd{};
    // The pattern "\*" lists every entry. For a missing folder the search fails, and only the
    // RemoveDirectoryW below runs.
    UniqueFindHandle find(FindFirstFileW((path + L"\\*").c_str(), &fd));
    if (find) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring child = path + L"\\" + name;
            // A directory that is a reparse point is not entered, so the walk never follows a
            // junction out of the tree.
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                RemoveTree(child);
            } else {
                // Clearing the attributes first lets DeleteFileW remove files marked read-only.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find.get(), &fd));
    }
    RemoveDirectoryW(path.c_str());
    // The result tells whether the path is gone, not whether each delete succeeded, so a path that
    // never existed also gives true.
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
    return bytes;
}

std::vector<std::string> SplitCrLfLines(const std::string& text, bool* badEnding) {
    std::vector<std::string> lines;
    bool bad = false;
    size_t start = 0;
    // Empty text gives no lines, and badEnding stays false.
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        if (lf == std::string::npos) {
            bad = true;  // the last line has no line end at all
            lines.push_back(text.substr(start));
            break;
        }
        size_t end = lf;
        // The CR is stripped only when it sits directly before the LF. For example, "a\nb\r\n"
        // gives "a" and "b" with bad set.
        if (end > start && text[end - 1] == '\r') {
            --end;
        } else {
            bad = true;
        }
        lines.push_back(text.substr(start, end - start));
        start = lf + 1;
    }
    if (badEnding) *badEnding = bad;
    return lines;
}

std::vector<std::string> ReportLines(const std::wstring& path) {
    const auto bytes = ReadFileBytes(path);
    // rfind at position 0 tests only whether the text starts with the mark. A file without the
    // mark returns no lines and does not fail the test.
    if (!bytes || bytes->rfind("\xEF\xBB\xBF", 0) != 0) return {};
    bool badEnding = false;
    // substr(3) drops the three-byte mark before the text is split.
    std::vector<std::string> lines = SplitCrLfLines(bytes->substr(3), &badEnding);
    // A non-fatal gtest failure that names the file. The lines are still returned for further
    // checks.
    EXPECT_FALSE(badEnding) << Narrow(path);
    return lines;
}

int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    // rfind at position 0 tests whether a line starts with the prefix, so an empty prefix counts
    // every line.
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

std::vector<std::pair<std::string, std::string>> IniSection(const std::string& text,
                                                            const std::string& section) {
    std::vector<std::pair<std::string, std::string>> entries;
    bool inside = false;
    size_t start = 0;
    // Because of the <=, text ending in LF still visits the empty tail once before the npos break.
    while (start <= text.size()) {
        size_t lf = text.find('\n', start);
        std::string line = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = Trim(line);
        // A header sets inside for the lines after it until the next header, and a header without
        // ']' ends any section. For example, "[ Viewer ]" matches section "viewer".
        if (!line.empty() && line.front() == '[') {
            size_t close = line.find(']');
            inside = close != std::string::npos && Lower(Trim(line.substr(1, close - 1))) == Lower(section);
        } else if (inside && !line.empty() && line.front() != ';') {
            size_t eq = line.find('=');
            // The split happens at the first '=', so "a = b=c" gives key "a" and value "b=c".
            if (eq != std::string::npos) entries.emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
        }
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    return entries;
}

std::string Narrow(const std::wstring& text) {
    // Empty text returns early, so neither conversion call is made with a length of 0.
    if (text.empty()) return {};
    // The first call, with no buffer, returns the byte count and the second fills it. The explicit
    // length keeps a terminating NUL out of the result.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring SamplePhotosFolder() {
    wchar_t dir[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableW(L"QE_TEST_PHOTOS", dir, MAX_PATH);
    // A length of MAX_PATH or more is the size the value would need, so a value that does not fit
    // is treated like an unset variable.
    if (length == 0 || length >= MAX_PATH) return L"";
    return std::wstring(dir, length) + L"\\";
}

std::wstring OrientationSamples() {
    const std::wstring photos = SamplePhotosFolder();
    // Without the photos folder this stays empty rather than becoming a bare "orientation\".
    return photos.empty() ? photos : photos + L"orientation\\";
}

std::string EditStoreKey(const std::wstring& path) {
    std::wstring key = path;
    // Only ASCII A-Z are lowered, so other letters keep their case. For example, "C:\Fotos\Ä.JPG"
    // becomes "c:\fotos\Ä.jpg" in UTF-8.
    for (wchar_t& c : key)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return Narrow(key);
}

// A solid-colour JPEG through WIC's encoder.
bool WriteSolidJpeg(const std::wstring& path, UINT width, UINT height, BYTE r, BYTE g, BYTE b) {
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        return false;
    Microsoft::WRL::ComPtr<IWICStream> stream;
    Microsoft::WRL::ComPtr<IWICBitmapEncoder> encoder;
    Microsoft::WRL::ComPtr<IWICBitmapFrameEncode> frame;
    Microsoft::WRL::ComPtr<IPropertyBag2> options;
    // The || chain stops at the first failing step and returns false.
    if (FAILED(factory->CreateStream(&stream)) || FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, &options)) || FAILED(frame->Initialize(options.Get())) ||
        FAILED(frame->SetSize(width, height))) {
        return false;
    }
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // SetPixelFormat may replace the format with the nearest one the encoder supports. Only
    // 24bppBGR is accepted, because the pixel buffer below is laid out for it.
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR) return false;
    // Rows are padded to a multiple of 4 bytes, so width 5 takes 15 bytes and is rounded up to 16.
    const UINT stride = (width * 3 + 3) & ~3u;
    std::vector<BYTE> pixels(static_cast<size_t>(stride) * height);
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            BYTE* p = &pixels[static_cast<size_t>(y) * stride + x * 3];
            // The bytes are stored blue, green, red, the order of 24bppBGR.
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    // The frame is committed before the encoder, which finishes the file.
    return SUCCEEDED(frame->WritePixels(height, stride, static_cast<UINT>(pixels.size()), pixels.data())) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

bool SetLastWriteUtc(const std::wstring& path, WORD year, WORD month, WORD day, WORD hour) {
    // Minutes, seconds and milliseconds stay 0, so the stamp is exactly on the hour. An invalid
    // date such as month 13 makes SystemTimeToFileTime fail and returns false.
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    FILETIME stamp{};
    if (!SystemTimeToFileTime(&time, &stamp)) return false;
    // FILE_WRITE_ATTRIBUTES is the only access SetFileTime needs.
    UniqueHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    // The two nullptr arguments leave the creation and last-access times unchanged.
    return file && SetFileTime(file.get(), nullptr, nullptr, &stamp);
}
