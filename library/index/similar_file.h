// The bytes of similar.txt, the fingerprint cache of the similar finder, without
// any file: one photo per line, fields path, size, last-write time, aspect,
// sharpness, gray grid and colour grid separated by TAB, BOM + UTF-8 with CR LF
// line ends. Plain C++: the input is any bytes a file may hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "library/index/sim_feature.h"
#include "library/index/sim_grouping.h"

// One cached fingerprint; it serves only while size and last-write time match.
struct SimCacheEntry {
    uint64_t size = 0;
    uint64_t lastWrite = 0;
    sim::Feature feature;  // invalid: this version of the photo cannot be fingerprinted

    friend bool operator==(const SimCacheEntry&, const SimCacheEntry&) = default;
};

// Keyed by the lower-cased path (ToLowerPath).
using SimCache = std::unordered_map<std::wstring, SimCacheEntry>;

// Every usable line of the bytes; a later line for a path replaces an earlier
// one. A line is used when it has exactly seven fields, whole unsigned decimal
// numbers for size and last-write time and finite decimals for aspect and
// sharpness; an aspect above 0 also needs 512 and 96 lower-case hex digits and
// gives a valid fingerprint, any other aspect an invalid one with empty grids.
SimCache ParseSimilarCacheText(std::string_view bytes);

// "%s\t%llu\t%llu\t%.5f\t%.4f\t%s\t%s" per input in input order, fingerprints[i]
// for inputs[i]; an invalid fingerprint as aspect 0.00000 with empty grids.
std::string FormatSimilarCacheText(const std::vector<SimInput>& inputs,
                                   const std::vector<sim::Feature>& fingerprints);
