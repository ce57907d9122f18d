// Photos for the file-tracking runs, made on the spot: small but valid JPEGs
// (an 8 x 8 grey baseline image) padded with comment segments to an exact
// size, with filler that differs per photo. The same call always writes the
// same bytes, so no binary photo has to be kept with the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of one photo of exactly `size` bytes (at least 200); `seed` picks the filler.
std::string FollowFixtureJpeg(uint64_t size, uint32_t seed);
// Writes "photo-1.jpg" ... into the folder, one per size; false when a write failed.
bool WriteFollowFixturePhotos(const std::wstring& folder, const std::vector<uint64_t>& sizes);
// The sizes of 8 photos over 196,608 bytes, all different.
std::vector<uint64_t> EightDistinctFollowSizes();
