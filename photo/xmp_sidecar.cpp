/*
 * Links each photo to its XMP sidecar on disk and reads or rewrites the rating and label there.
 * SidecarCandidates gives the two possible sidecar names in search order, and SidecarClaimedByRaw
 * skips the stem-form name when a RAW sibling owns it. Reading takes the first candidate that can
 * be read, is usable and parses. Writing edits the first existing unclaimed candidate, or creates
 * the first candidate from the template. ScanFolderSidecars builds the lower-cased path set that
 * reading can use to avoid opening absent files.
 */
#include "photo/xmp_sidecar.h"

#include "i18n/translate.h"
#include "base/file_bytes.h"
#include "base/scoped_win.h"
#include "base/utf8.h"
#include "photo/data_dirs.h"
#include "photo/extensions.h"
#include "photo/text_store.h"
#include "photo/xmp_scanner.h"
#include "photo/write_failure.h"
#include <windows.h>

#include <algorithm>

#include "i18n/translate.h"
#include "base/file_exists.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "photo/extensions.h"
#include "photo/text_store.h"

namespace {

// Ordinal comparison that ignores case; both lengths are passed, so the whole of each string is
// compared.
bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

// ---------------------------------------------------------------- file side

std::wstring PathWithoutExtension(const std::wstring& path) {
    // C:\x\IMG_0001.CR2 becomes C:\x\IMG_0001, but in C:\a.b\photo the dot lies before the last
    // backslash, so the path comes back whole.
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
    const std::wstring stemName = FileNameOf(stemPath);
    // The pattern stem.* also matches the photo itself and longer names, so each hit's own stem
    // must equal stemName. For example, IMG_0001.edit.CR2 has stem IMG_0001.edit and is rejected.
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
    // A RAW photo is never blocked. A JPEG with a RAW sibling gives IMG_0001.xmp to the RAW and
    // keeps only its name-form sidecar.
    if (IsRawExt(photo)) return false;
    return EqualNoCase(candidate, PathWithoutExtension(photo) + L".xmp") && HasRawSibling(photo);
}

bool ReadXmpRatingLabel(const std::wstring& photo, XmpRatingLabel& out,
                        const std::set<std::wstring>* knownSidecars) {
    for (const std::wstring& candidate : SidecarCandidates(photo)) {
        // With a known set, a candidate missing from it is skipped without touching the disk; the
        // set holds lower-cased paths, hence ToLowerPath.
        if (knownSidecars && !knownSidecars->count(ToLowerPath(candidate))) continue;
        if (SidecarClaimedByRaw(photo, candidate)) continue;
        std::string text;
        // A file that cannot be read, is unusable or does not parse does not fail the call; the
        // loop moves on to the next candidate.
        if (!ReadFileBytes(candidate, kMaxSidecarBytes, text) || !IsUsableSidecarText(text)) continue;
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
    // A claimed or missing candidate is passed over; when none qualifies, target stays
    // candidates[0], the preferred form, and exists stays false.
    for (const std::wstring& candidate : candidates) {
        if (PathExists(candidate) && !SidecarClaimedByRaw(photo, candidate)) {
            target = candidate;
            exists = true;
            break;
        }
    }

    std::string text;
    if (exists) {
        if (!ReadFileBytes(target, kMaxSidecarBytes, text)) {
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
    // Kept for the comparison after the edit. A new file is written even when the template needs
    // no change, because it must be created.
    const std::string original = text;

    // Rating and label refusals are told apart so the message names the property that could not be
    // handled.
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

    DWORD code = 0;
    // The system error code goes to WriteFailureReason together with the general message.
    if (!ReplaceFileContents(target, text, &code)) {
        error = WriteFailureReason(code, Tr(L"写不了旁车文件（文件夹只读，或者没有权限）"));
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
        // Directories named *.xmp are left out. Paths are lower-cased to match the lookup in
        // ReadXmpRatingLabel.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            sidecars.insert(ToLowerPath(prefix + data.cFileName));
        }
    } while (FindNextFileW(find.get(), &data));
    return sidecars;
}
