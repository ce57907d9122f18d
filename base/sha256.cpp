/*
 * Computes SHA-256 with the Windows BCrypt API. The hasher opens a provider and a hash object
 * once, Add feeds bytes, Finish returns lower-case hex, and a failing call leaves ok() false.
 * HashOpenFileSha256 reads a handle to its end in 64 KiB blocks through one hasher while counting
 * bytes, and HashFileSha256 opens the path first.
 */
#include "base/sha256.h"

#include <vector>

#include "base/number_format.h"
#include "base/scoped_win.h"

namespace {

// NTSTATUS success and informational codes are non-negative; warnings and errors are negative.
bool Succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

Sha256Hasher::Sha256Hasher() {
    if (!Succeeded(BCryptOpenAlgorithmProvider(&provider_, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
        // Reset to null so the destructor closes only what was actually opened.
        provider_ = nullptr;
        return;
    }
    if (!Succeeded(BCryptCreateHash(provider_, &hash_, nullptr, 0, nullptr, 0, 0))) {
        hash_ = nullptr;
        return;
    }
    ok_ = true;
}

Sha256Hasher::~Sha256Hasher() {
    if (hash_) BCryptDestroyHash(hash_);
    if (provider_) BCryptCloseAlgorithmProvider(provider_, 0);
}

void Sha256Hasher::Add(const void* data, uint32_t count) {
    // Zero-length input is skipped, and after any failure all further data is ignored.
    if (!ok_ || count == 0) return;
    auto bytes = static_cast<PUCHAR>(const_cast<void*>(data));
    if (!Succeeded(BCryptHashData(hash_, bytes, count, 0))) ok_ = false;
}

std::string Sha256Hasher::Finish() {
    if (!ok_) return {};
    unsigned char digest[32];
    // On success ok_ is cleared just below, so a second Finish returns empty.
    ok_ = Succeeded(BCryptFinishHash(hash_, digest, sizeof digest, 0));
    if (!ok_) return {};
    // A finished hash object takes no more data.
    ok_ = false;
    return HexLower(digest, sizeof digest);
}

bool HashOpenFileSha256(HANDLE file, FileDigest& digest) {
    // Cleared first, so a failure leaves no digest from an earlier call.
    digest = {};
    Sha256Hasher hasher;
    std::vector<unsigned char> block(65536);
    bool readOk = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) {
            readOk = false;
            break;
        }
        if (got == 0) break;
        hasher.Add(block.data(), got);
        digest.bytes += got;
    }
    // A read error or a hasher failure gives false even though bytes may already be counted.
    if (!readOk || !hasher.ok()) return false;
    digest.sha256 = hasher.Finish();
    return !digest.sha256.empty();
}

bool HashFileSha256(const std::wstring& path, FileDigest& digest) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;
    return HashOpenFileSha256(file.get(), digest);
}
