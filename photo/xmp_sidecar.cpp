#include "photo/xmp_sidecar.h"

#include "app/i18n/translate.h"
#include "base/scoped_win.h"
#include "base/utf8.h"
#include "photo/data_dirs.h"
#include "photo/extensions.h"
#include "photo/text_store.h"
#include "photo/xmp_scanner.h"

#include <windows.h>

#include <algorithm>

namespace {



bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring FileNamePart(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The written label is a UTF-8 attribute or element value: quotes, '<' and
// '&' are escaped and control characters XML cannot carry (a NUL would make
// the whole sidecar unreadable) become U+FFFD, so no label breaks the file.
std::string LabelValueBytes(const std::wstring& label) {
    std::wstring clean = label;
    for (wchar_t& c : clean) {
        if (c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r') c = 0xFFFD;
    }
    std::string out;
    for (char c : Utf8FromWide(clean)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}


}  // namespace

// ---------------------------------------------------------------- text side


std::string SidecarTemplate() {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Velisk\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "  <rdf:Description rdf:about=\"\"\n"
           "    xmlns:xmp=\"" + std::string(kXmpBasicNamespace) + "\"/>\n"
           " </rdf:RDF>\n"
           "</x:xmpmeta>\n";
}

bool IsUsableSidecarText(std::string_view text) {
    if (text.size() > kMaxSidecarBytes) return false;
    if (text.size() >= 2 && (static_cast<unsigned char>(text[0]) == 0xFF ||
                             static_cast<unsigned char>(text[0]) == 0xFE)) {
        return false;
    }
    return text.find('\0') == std::string_view::npos;
}

bool IsRewritableSidecarText(std::string_view text) {
    return IsUsableSidecarText(text) && text.size() >= 16 &&
           text.find("<rdf:Description") != std::string_view::npos;
}

int32_t ParseXmpRating(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    int64_t magnitude = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        magnitude = std::min<int64_t>(magnitude * 10 + (value[i] - '0'), 1000);  // saturate
    }
    const int64_t rating = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(rating, -1, 5));
}

bool ReadRatingLabelFromText(std::string_view text, XmpRatingLabel& out) {
    const std::vector<std::string> prefixes = XmpSearchPrefixes(text);
    bool unsupported = false;  // an unsupported form counts as absent
    const XmpProperty rating = FindXmpProperty(text, prefixes, "Rating", unsupported);
    const XmpProperty label = FindXmpProperty(text, prefixes, "Label", unsupported);
    if (rating.start < 0 && label.start < 0) return false;
    out.rating = rating.start >= 0 ? ParseXmpRating(rating.value) : 0;
    out.label = label.start >= 0 ? WideFromUtf8(label.value) : std::wstring();
    out.found = true;
    return true;
}

SidecarEdit ApplyRatingLabel(std::string& text, bool setRating, int32_t rating, bool setLabel,
                             const std::wstring& label) {
    if (setRating) {
        const std::string value = std::to_string(std::clamp<int32_t>(rating, -1, 5));
        if (!UpdateXmpText(text, "Rating", value)) return SidecarEdit::RatingRefused;
    }
    if (setLabel) {
        if (!UpdateXmpText(text, "Label", LabelValueBytes(label))) return SidecarEdit::LabelRefused;
    }
    return SidecarEdit::Done;
}

std::wstring NormalizeColorLabel(const std::wstring& label) {
    static const struct {
        const wchar_t* english;
        const wchar_t* chinese;
    } kColours[] = {
        {L"red", L"红"}, {L"yellow", L"黄"}, {L"green", L"绿"}, {L"blue", L"蓝"}, {L"purple", L"紫"},
    };
    const std::wstring lower = ToLowerPath(label);
    for (const auto& colour : kColours) {
        if (lower.find(colour.english) != std::wstring::npos ||
            lower.find(colour.chinese) != std::wstring::npos) {
            return colour.english;
        }
    }
    return {};
}

// ---------------------------------------------------------------- file side

std::wstring PathWithoutExtension(const std::wstring& path) {
    const size_t dot = path.rfind(L'.');
    const size_t slash = path.rfind(L'\\');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && slash > dot)) return path;
    return path.substr(0, dot);
}

std::array<std::wstring, 2> SidecarCandidates(const std::wstring& photo) {
    std::wstring stemForm = PathWithoutExtension(photo) + L".xmp";
    std::wstring nameForm = photo + L".xmp";
    if (IsRawExt(photo)) return {std::move(stemForm), std::move(nameForm)};
    return {std::move(nameForm), std::move(stemForm)};
}

bool HasRawSibling(const std::wstring& photo) {
    const std::wstring stemPath = PathWithoutExtension(photo);
    const std::wstring stemName = FileNamePart(stemPath);
    const std::wstring pattern = stemPath + L".*";
    WIN32_FIND_DATAW data{};
    UniqueFindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, 0));
    if (!find) return false;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::wstring name = data.cFileName;
        if (IsRawExt(name) && EqualNoCase(PathWithoutExtension(name), stemName)) return true;
    } while (FindNextFileW(find.get(), &data));
    return false;
}

bool SidecarClaimedByRaw(const std::wstring& photo, const std::wstring& candidate) {
    if (IsRawExt(photo)) return false;
    return EqualNoCase(candidate, PathWithoutExtension(photo) + L".xmp") && HasRawSibling(photo);
}

bool ReadFileBytes(const std::wstring& path, std::string& bytes) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
        static_cast<uint64_t>(size.QuadPart) > kMaxSidecarBytes) {
        return false;
    }
    std::string buffer(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) ||
        read != buffer.size()) {
        return false;
    }
    bytes = std::move(buffer);
    return true;
}

bool ReadXmpRatingLabel(const std::wstring& photo, XmpRatingLabel& out,
                        const std::set<std::wstring>* knownSidecars) {
    for (const std::wstring& candidate : SidecarCandidates(photo)) {
        if (knownSidecars && !knownSidecars->count(ToLowerPath(candidate))) continue;
        if (SidecarClaimedByRaw(photo, candidate)) continue;
        std::string text;
        if (!ReadFileBytes(candidate, text) || !IsUsableSidecarText(text)) continue;
        XmpRatingLabel result;
        if (!ReadRatingLabelFromText(text, result)) continue;
        out = std::move(result);
        return true;
    }
    return false;
}

bool WriteXmpRatingLabel(const std::wstring& photo, bool setRating, int32_t rating, bool setLabel,
                         const std::wstring& label, std::wstring& error) {
    const std::array<std::wstring, 2> candidates = SidecarCandidates(photo);
    std::wstring target = candidates[0];
    bool exists = false;
    for (const std::wstring& candidate : candidates) {
        if (Exists(candidate) && !SidecarClaimedByRaw(photo, candidate)) {
            target = candidate;
            exists = true;
            break;
        }
    }

    std::string text;
    if (exists) {
        if (!ReadFileBytes(target, text)) {
            error = Tr(L"读不了旁车文件（可能被 Lightroom 等程序占用）");
            return false;
        }
        // Another program's file in a form we cannot edit safely stays as it is.
        if (!IsRewritableSidecarText(text)) {
            error = Tr(L"旁车文件的格式不认识，为了不弄坏它，没有修改");
            return false;
        }
    } else {
        text = SidecarTemplate();
    }
    const std::string original = text;

    switch (ApplyRatingLabel(text, setRating, rating, setLabel, label)) {
        case SidecarEdit::RatingRefused:
            error = Tr(L"旁车文件里星级的写法不认识，为了不弄坏它，没有修改");
            return false;
        case SidecarEdit::LabelRefused:
            error = Tr(L"旁车文件里色标的写法不认识，为了不弄坏它，没有修改");
            return false;
        case SidecarEdit::Done:
            break;
    }
    if (exists && text == original) return true;  // keeps the file and its time stamps

    if (!ReplaceFileContents(target, text)) {
        error = Tr(L"写不了旁车文件（文件夹只读，或者没有权限）");
        return false;
    }
    return true;
}

std::set<std::wstring> ScanFolderSidecars(const std::wstring& folder) {
    std::set<std::wstring> sidecars;
    std::wstring prefix = folder;
    if (!prefix.empty() && prefix.back() != L'\\') prefix += L'\\';
    const std::wstring pattern = prefix + L"*.xmp";
    WIN32_FIND_DATAW data{};
    UniqueFindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find) return sidecars;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            sidecars.insert(ToLowerPath(prefix + data.cFileName));
        }
    } while (FindNextFileW(find.get(), &data));
    return sidecars;
}
