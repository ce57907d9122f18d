/*
 * Computes a photo's content fingerprint and keeps the fingerprint table in step with
 * fingerprints.txt. ComputeFingerprint opens the file, hashes the 8 size bytes and then each block
 * that FingerprintBlocks names, and rejects any short read. LoadFingerprints has to run before the
 * rows mean anything: it reads the store once per table and marks a file that could not be read,
 * so that SaveFingerprints never overwrites it. ApplyMovesToFingerprints loads, re-keys the rows
 * through RekeyFingerprintRows with FileLastWrite as its time lookup, and saves whenever the table
 * is dirty.
 */
#include "library/index/fingerprints.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "base/scoped_win.h"
#include "base/sha256.h"
#include "library/index/scan_rules.h"
#include "library/index/tracker_files.h"
#include "photo/data_dirs.h"
#include "photo/text_store.h"

namespace {

// Serves as the LastWriteLookup for re-keying: any answer other than a plain file, such as a
// folder or a missing path, gives nothing.
std::optional<uint64_t> FileLastWrite(const std::wstring& path) {
    const FileAnswer answer = ReadFileAnswer(path);
    if (answer.kind != FileAnswer::Kind::File) return std::nullopt;
    return answer.lastWrite;
}

// Seeks to the block's offset and feeds the block to the hasher in buffer-sized reads. With the
// 0x10000-byte buffer, a 0x30000-byte file hashed whole takes three reads, and each sampled block
// takes one.
bool HashBlock(HANDLE file, const FingerprintBlock& block, std::vector<unsigned char>& buffer, Sha256Hasher& hasher) {
    LARGE_INTEGER offset{};
    offset.QuadPart = static_cast<LONGLONG>(block.offset);
    if (!SetFilePointerEx(file, offset, nullptr, FILE_BEGIN)) return false;
    uint64_t left = block.length;
    while (left > 0) {
        const DWORD want = static_cast<DWORD>(std::min<uint64_t>(left, buffer.size()));
        DWORD got = 0;
        // Fewer bytes than asked: the file shrank, and its digest would be of another file.
        if (!ReadFile(file, buffer.data(), want, &got, nullptr) || got != want) return false;
        hasher.Add(buffer.data(), got);
        left -= got;
    }
    return true;
}

}  // namespace

bool ComputeFingerprint(const std::wstring& path, uint64_t& size, std::string& fingerprint) {
    // The sharing flags let other programs keep writing, renaming or deleting the file while it is
    // hashed.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info) || IsCloudPlaceholder(info.dwFileAttributes)) return false;
    LARGE_INTEGER length{};
    // The size read here both starts the hashed data and chooses the blocks. If the file shrinks
    // afterwards, the short read in HashBlock fails the whole fingerprint.
    if (!GetFileSizeEx(file.get(), &length) || length.QuadPart < 0) return false;
    size = static_cast<uint64_t>(length.QuadPart);

    Sha256Hasher hasher;
    const std::string sizeBytes = FingerprintSizeBytes(size);
    hasher.Add(sizeBytes.data(), static_cast<uint32_t>(sizeBytes.size()));
    std::vector<unsigned char> buffer(static_cast<size_t>(kFingerprintBlockBytes));
    for (const FingerprintBlock& block : FingerprintBlocks(size))
        if (!HashBlock(file.get(), block, buffer, hasher)) return false;
    if (!hasher.ok()) return false;
    fingerprint = hasher.Finish();
    // The digest is checked once more against the only stored form, so a caller never gets text
    // that the loader would skip as damaged.
    return IsFingerprintText(fingerprint);
}

std::wstring FingerprintsPath() {
    const std::wstring dir = RoamingDataDir();
    return dir.empty() ? std::wstring() : dir + L"\\fingerprints.txt";
}

void LoadFingerprints(FingerprintTable& table) {
    // loaded is set before the read, so a missing or unreadable file is not tried again later in
    // the process.
    if (table.loaded) return;
    table.loaded = true;
    table.rows.clear();
    table.readFailed = false;
    const std::wstring path = FingerprintsPath();
    if (path.empty()) return;
    // Locked, no access, invalid UTF-8 or a line no row can be: kept as it is
    // rather than replaced by what this run happens to hold.
    TextFileLines file = ReadTextLines(path, kMaxFingerprintLineUnits);
    // Only the Unreadable status blocks saving. Rows are filled only on Read, and any other status
    // leaves an empty table that may still be saved.
    table.readFailed = file.status == TextReadStatus::Unreadable;
    if (file.status == TextReadStatus::Read) table.rows = FingerprintRowsFromLines(file.lines);
}

void SaveFingerprints(FingerprintTable& table) {
    // Clearing dirty before the early returns means a table that cannot be saved does not keep
    // asking to be saved.
    table.dirty = false;
    if (table.readFailed) return;
    const std::wstring path = FingerprintsPath();
    if (path.empty()) return;
    if (std::optional<std::string> bytes = FingerprintsFileBytes(table.rows)) ReplaceFileContents(path, *bytes);
}

void ApplyMovesToFingerprints(FingerprintTable& table,
                              const std::vector<std::pair<std::wstring, std::wstring>>& pairs) {
    LoadFingerprints(table);
    if (RekeyFingerprintRows(table.rows, pairs, FileLastWrite)) table.dirty = true;
    // Also saves when dirty was already set by an earlier change, not only by this re-keying.
    if (table.dirty) SaveFingerprints(table);
}
