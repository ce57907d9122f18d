// Star ratings, rejects and colour labels in XMP sidecar files beside the
// photos: which sidecar belongs to a photo (RAW photos own IMG_0001.xmp, other
// photos IMG_0001.jpg.xmp), reading xmp:Rating and xmp:Label, rewriting just
// those two properties in place through a temporary file, and a folder's
// sidecar set. The text rules are in xmp_sidecar_text.h.
// No state; callable from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "photo/xmp_sidecar_text.h"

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

// Stem form and name form, the RAW photo's stem form first, others' name form first.
std::array<std::wstring, 2> SidecarCandidates(const std::wstring& photo);
// The candidate is the stem form of a non-RAW photo that has a RAW sibling.
bool SidecarClaimedByRaw(const std::wstring& photo, const std::wstring& candidate);
// A RAW file of the same stem lies beside the photo.
bool HasRawSibling(const std::wstring& photo);
// The path cut before its last '.', unless there is none in the last component.
std::wstring PathWithoutExtension(const std::wstring& path);
