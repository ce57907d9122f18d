/*
 * Checks the manifest signature with BCrypt. It builds an RSA public key blob from the compiled-in
 * modulus, hashes the signed text with Sha256Hasher, turns the hex digest back into bytes, and
 * verifies PKCS#1 v1.5 padding over SHA-256. The two handle owners release the provider and the
 * key on every return path.
 */
#include "system/update_crypto.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstdint>
#include <vector>

#include "base/scoped_win.h"
#include "base/sha256.h"
#include "system/update_manifest.h"
#include "update_build_settings.h"

namespace {

// 3072 bits divided by 8 gives the byte length of a signature for the key length set in the blob.
constexpr size_t kSignatureBytes = 384;

// NTSTATUS values below zero are failures.
bool Succeeded(NTSTATUS status) { return status >= 0; }

// Owners of the BCrypt handles the signature check opens.
struct AlgHandle {
    BCRYPT_ALG_HANDLE h = nullptr;
    ~AlgHandle() {
        if (h) BCryptCloseAlgorithmProvider(h, 0);
    }
};
struct KeyHandle {
    BCRYPT_KEY_HANDLE h = nullptr;
    ~KeyHandle() {
        if (h) BCryptDestroyKey(h);
    }
};

void AppendU32(std::string& out, uint32_t v) {
    // The value is written little-endian, which is how the blob header fields are read.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The digest bytes of a hex text made by Sha256Hasher.
std::vector<unsigned char> DigestBytes(const std::string& hex) {
    std::vector<unsigned char> bytes;
    // This expects lowercase hex: "a3" gives 10 × 16 + 3 = 163. A trailing odd character is
    // ignored.
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
    return bytes;
}

}  // namespace

std::string UpdatePublicKeyBlob() {
    std::string blob;
    // The header fields come in this order: magic, bit length, public exponent byte count (3),
    // modulus byte count, and zero for both primes, since only the public part is present. The
    // exponent and modulus bytes follow.
    AppendU32(blob, BCRYPT_RSAPUBLIC_MAGIC);
    AppendU32(blob, 3072);
    AppendU32(blob, 3);
    AppendU32(blob, static_cast<uint32_t>(sizeof kUpdateKeyModulus));
    AppendU32(blob, 0);
    AppendU32(blob, 0);
    blob += std::string("\x01\x00\x01", 3);
    blob.append(reinterpret_cast<const char*>(kUpdateKeyModulus), sizeof kUpdateKeyModulus);
    return blob;
}

bool VerifyManifestSignature(std::string_view signedText, std::string_view signature) {
    if (signature.size() != kSignatureBytes) return false;
    std::string blob = UpdatePublicKeyBlob();
    Sha256Hasher hasher;
    hasher.Add(signedText.data(), static_cast<uint32_t>(signedText.size()));
    std::string hex = hasher.Finish();
    if (hex.empty()) return false;
    std::vector<unsigned char> digest = DigestBytes(hex);

    AlgHandle rsa;
    if (!Succeeded(BCryptOpenAlgorithmProvider(&rsa.h, BCRYPT_RSA_ALGORITHM, nullptr, 0))) {
        // The handle is reset so the owner does not close a handle that was never opened.
        rsa.h = nullptr;
        return false;
    }
    KeyHandle key;
    if (!Succeeded(BCryptImportKeyPair(rsa.h, nullptr, BCRYPT_RSAPUBLIC_BLOB, &key.h,
                                       reinterpret_cast<PUCHAR>(blob.data()),
                                       static_cast<ULONG>(blob.size()), 0))) {
        key.h = nullptr;
        return false;
    }
    BCRYPT_PKCS1_PADDING_INFO padding{BCRYPT_SHA256_ALGORITHM};
    // A copy is made because BCryptVerifySignature takes a non-const buffer.
    std::string sig(signature);
    return Succeeded(BCryptVerifySignature(key.h, &padding, digest.data(),
                                           static_cast<ULONG>(digest.size()),
                                           reinterpret_cast<PUCHAR>(sig.data()),
                                           static_cast<ULONG>(sig.size()), BCRYPT_PAD_PKCS1));
}
