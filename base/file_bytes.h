// A whole file read into memory, with the caller's size cap and sharing.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

// Whom the file is shared with while it is read: the FILE_SHARE_* bits.
enum class FileSharing : uint32_t {
    Read = 0x1,
    ReadWrite = 0x3,
    ReadDelete = 0x5,
    ReadWriteDelete = 0x7,
};

inline constexpr uint64_t kNoFileSizeLimit = std::numeric_limits<uint64_t>::max();

// The whole file into bytes, at most limit bytes long; a file that shrinks while it
// is read gives what it still holds. False when the file cannot be opened, is
// longer than limit, or a read fails; bytes then holds what was read before the
// failure (nothing when it could not be opened or is too long).
bool ReadFileBytes(const std::wstring& path, uint64_t limit, std::string& bytes,
                   FileSharing sharing = FileSharing::ReadWrite);
