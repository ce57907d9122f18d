// Fingerprints of the photos that carry records, so the file tracker can know a
// moved or renamed photo by its content: the digest of a file, and the table's
// store fingerprints.txt in the roaming data folder (the pure half is in
// fingerprint_table.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "library/index/fingerprint_table.h"

// SHA-256 over the size (8 bytes, little-endian) and the blocks of
// FingerprintBlocks, as 64 lower-case hex digits. False when the file cannot be
// opened, is a cloud placeholder (never recalled for this), or changes size
// while it is read; the outputs are then not to be used.
bool ComputeFingerprint(const std::wstring& path, uint64_t& size, std::string& fingerprint);

// RoamingDataDir() + "\fingerprints.txt"; empty without a data folder.
std::wstring FingerprintsPath();
// Reads fingerprints.txt on the first call and never again. A file that is there
// but cannot be read sets readFailed: the table then works in memory only.
void LoadFingerprints(FingerprintTable& table);
// Writes the table through a temporary file moved over the old one, unless the
// file was not read at load; clears the dirty flag either way, so a failed write
// waits for the next change.
void SaveFingerprints(FingerprintTable& table);
// Re-keys the rows of moved photos and drops those of deleted ones (an empty new
// path), then saves when something changed.
void ApplyMovesToFingerprints(FingerprintTable& table,
                              const std::vector<std::pair<std::wstring, std::wstring>>& pairs);
