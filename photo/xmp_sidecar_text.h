// The text side of XMP sidecars, without files: what a read finds, the template
// of a new sidecar, which texts may be read or rewritten, the rating and label
// read from a text and the edit of one write, and colour-label words to five
// names. Plain C++ over the bytes a sidecar file holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct XmpRatingLabel {
    int32_t rating = 0;   // -1 rejected, 0 no stars, 1..5 stars
    std::wstring label;   // xmp:Label exactly as stored, not normalised
    bool found = false;   // a sidecar with at least one of the two was read
};

// Largest sidecar that is read at all.
inline constexpr uint64_t kMaxSidecarBytes = 0xFFFFFF;

// "red", "yellow", "green", "blue", "purple" or empty, from English or Chinese.
std::wstring NormalizeColorLabel(const std::wstring& label);

// The six-line template of a new sidecar (line feeds only).
std::string SidecarTemplate();
// Usable for reading: no UTF-16 byte-order mark, no NUL.
bool IsUsableSidecarText(std::string_view text);
// Usable for rewriting: usable, 16 bytes or more, holds "<rdf:Description",
// and its markup can be followed from start to end (WalkXmpMarkup).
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
