// Star ratings, rejects and colour labels in XMP sidecar files beside the
// photos: which sidecar belongs to a photo (RAW photos own IMG_0001.xmp, other
// photos IMG_0001.jpg.xmp), reading xmp:Rating and xmp:Label, rewriting just
// those two properties in place through a temporary file, the template of a
// new sidecar, a folder's sidecar set, and colour-label words to five names.
// No state; callable from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

struct XmpRatingLabel {
    int32_t rating = 0;   // -1 rejected, 0 no stars, 1..5 stars
    std::wstring label;   // xmp:Label exactly as stored, not normalised
    bool found = false;   // a sidecar with at least one of the two was read
};

// Largest sidecar that is read at all.
inline constexpr uint64_t kMaxSidecarBytes = 0xFFFFFF;

// Reads the photo's sidecar. `knownSidecars` (lower-cased paths from
// ScanFolderSidecars) saves opening files that do not exist; null = look on
// disk. Writes `out` only when it returns true.
bool ReadXmpRatingLabel(const std::wstring& photo, XmpRatingLabel& out,
                        const std::set<std::wstring>* knownSidecars = nullptr);

// Sets the rating (clamped to -1..5) and/or the label (empty = remove) in the
// photo's sidecar, creating it from the template when none exists. On failure
// returns false with a translated message in `error` and the file unchanged.
bool WriteXmpRatingLabel(const std::wstring& photo, bool setRating, int32_t rating,
                         bool setLabel, const std::wstring& label, std::wstring& error);

// Lower-cased full paths of the folder's *.xmp files.
std::set<std::wstring> ScanFolderSidecars(const std::wstring& folder);

// "red", "yellow", "green", "blue", "purple" or empty, from English or Chinese.
std::wstring NormalizeColorLabel(const std::wstring& label);

// Stem form and name form, the RAW photo's stem form first, others' name form first.
std::array<std::wstring, 2> SidecarCandidates(const std::wstring& photo);
// The candidate is the stem form of a non-RAW photo that has a RAW sibling.
bool SidecarClaimedByRaw(const std::wstring& photo, const std::wstring& candidate);
// A RAW file of the same stem lies beside the photo.
bool HasRawSibling(const std::wstring& photo);
// The path cut before its last '.', unless there is none in the last component.
std::wstring PathWithoutExtension(const std::wstring& path);
// The whole file in one read; false when unreadable or over kMaxSidecarBytes.
bool ReadFileBytes(const std::wstring& path, std::string& bytes);

// --- The text side, without files ---

// The six-line template of a new sidecar (line feeds only).
std::string SidecarTemplate();
// Usable for reading: no UTF-16 byte-order mark, no NUL.
bool IsUsableSidecarText(std::string_view text);
// Usable for rewriting: usable, 16 bytes or more, holds "<rdf:Description".
bool IsRewritableSidecarText(std::string_view text);
// A stored rating: leading blanks, optional sign, digits; clamped to -1..5.
int32_t ParseXmpRating(std::string_view value);
// Reads both properties from a text; false when neither is found.
bool ReadRatingLabelFromText(std::string_view text, XmpRatingLabel& out);

enum class SidecarEdit { Done, RatingRefused, LabelRefused };

// The edit of one write on a text: rating first, then label. On a refusal the
// text may hold the rating edit already; callers discard it.
SidecarEdit ApplyRatingLabel(std::string& text, bool setRating, int32_t rating,
                             bool setLabel, const std::wstring& label);

