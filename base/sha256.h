// SHA-256 through the system's BCrypt provider: a hash fed in pieces, and the
// digest and length of a whole file.
#pragma once

#include <windows.h>
#include <bcrypt.h>

#include <cstdint>
#include <string>

// A SHA-256 hash in progress; ok() turns false for good at the first failing call.
class Sha256Hasher {
public:
    Sha256Hasher();
    ~Sha256Hasher();
    Sha256Hasher(const Sha256Hasher&) = delete;
    Sha256Hasher& operator=(const Sha256Hasher&) = delete;

    bool ok() const { return ok_; }
    void Add(const void* data, uint32_t count);
    // The lower-case hex digest; empty when hashing failed at any point.
    std::string Finish();

private:
    BCRYPT_ALG_HANDLE provider_ = nullptr;
    BCRYPT_HASH_HANDLE hash_ = nullptr;
    bool ok_ = false;
};

struct FileDigest {
    std::string sha256;  // lower-case hex
    uint64_t bytes = 0;
};

// Hashes an open file from its current position to its end in 64 KiB blocks.
bool HashOpenFileSha256(HANDLE file, FileDigest& digest);
// Opens the file for reading (read sharing only) and hashes it whole.
bool HashFileSha256(const std::wstring& path, FileDigest& digest);
