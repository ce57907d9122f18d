// SHA-256 and the manifest signature check through the system's BCrypt provider,
// with the update public key compiled in from the build settings.
#pragma once

#include <windows.h>
#include <bcrypt.h>

#include <cstdint>
#include <string>
#include <string_view>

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

// The 411-byte RSAPUBLICBLOB of the built-in key (exponent 65537, 3072 bits).
std::string UpdatePublicKeyBlob();

// PKCS#1 v1.5 over SHA-256 of the text with the built-in key; a signature of any
// length other than 384 bytes fails.
bool VerifyManifestSignature(std::string_view signedText, std::string_view signature);

struct FileDigest {
    std::string sha256;  // lower-case hex
    uint64_t bytes = 0;
};

// Hashes an open file from its current position to its end in 64 KiB blocks.
bool HashOpenFileSha256(HANDLE file, FileDigest& digest);
// Opens the file for reading (read sharing only) and hashes it whole.
bool HashFileSha256(const std::wstring& path, FileDigest& digest);
