/*
 * Tests for update signature checking. `UpdatePublicKeyBlob` must have the RSA public blob layout.
 * `VerifyManifestSignature` must accept only the exact SHA-256 RSA signature over the given text.
 * A signed manifest fixture, rebuilt through `BuildSignedText`, must verify. Both signature tests
 * are skipped when the build has no signed fixtures.
 */
#include "system/update_crypto.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_data_dir.h"
#include "system/update_manifest.h"
#include "update_test_fixtures.h"

namespace {

// Joins a fixture name onto the fixture folder with a backslash.
std::wstring Fixture(const wchar_t* name) { return std::wstring(kUpdateFixtureFolder) + L"\\" + name; }

// The blob is a 24-byte header of six 4-byte little-endian fields, then the public exponent, then
// the modulus: 24 + 3 + 384 = 411 bytes.
TEST(UpdatePublicKeyBlob, IsTheRsaPublicBlobLayout) {
    std::string blob = UpdatePublicKeyBlob();
    ASSERT_EQ(blob.size(), 411u);
    EXPECT_EQ(blob.substr(0, 4), "RSA1");
    EXPECT_EQ(blob.substr(4, 4), std::string("\x00\x0C\x00\x00", 4));   // 3072 bits
    EXPECT_EQ(blob.substr(8, 4), std::string("\x03\x00\x00\x00", 4));   // exponent length
    EXPECT_EQ(blob.substr(12, 4), std::string("\x80\x01\x00\x00", 4));  // modulus length 384
    // The exponent bytes start right after the 24-byte header, at offset 24.
    EXPECT_EQ(blob.substr(24, 3), std::string("\x01\x00\x01", 3));
}

// The fixture text was signed by openssl (dgst -sha256 -sign) with the build's key.
TEST(VerifyManifestSignature, AcceptsOnlyTheExactOpensslSignature) {
    if (!kUpdateFixturesSigned) GTEST_SKIP() << "no private key in this build to sign fixtures";
    std::string text = ReadFileBytes(Fixture(L"unit.txt"));
    std::string signature = ReadFileBytes(Fixture(L"unit.sig"));
    // A 3072-bit key gives a 384-byte signature (3072 / 8).
    ASSERT_EQ(signature.size(), 384u);
    EXPECT_TRUE(VerifyManifestSignature(text, signature));

    std::string flipped = signature;
    // Flipping a single bit in the middle must break the signature.
    flipped[100] = static_cast<char>(flipped[100] ^ 0x04);
    EXPECT_FALSE(VerifyManifestSignature(text, flipped));
    // One extra byte of text changes the digest, so verification must fail.
    EXPECT_FALSE(VerifyManifestSignature(text + "\n", signature));
    // Signatures of the wrong length are refused, including one padded with a zero byte at either
    // end.
    EXPECT_FALSE(VerifyManifestSignature(text, signature.substr(0, 383)));
    EXPECT_FALSE(VerifyManifestSignature(text, signature + std::string(1, '\0')));
    EXPECT_FALSE(VerifyManifestSignature(text, std::string(1, '\0') + signature));
}

// The program's signed text must match what the signing side built, byte for byte.
TEST(VerifyManifestSignature, SignedManifestFixtureVerifies) {
    if (!kUpdateFixturesSigned) GTEST_SKIP() << "no private key in this build to sign fixtures";
    // The signature in the manifest is base64 and is decoded before checking.
    Manifest m;
    ASSERT_TRUE(ParseManifest(ReadFileBytes(Fixture(L"good.json")), m));
    std::optional<std::string> signature = DecodeBase64(m.signature);
    ASSERT_TRUE(signature);
    EXPECT_TRUE(VerifyManifestSignature(BuildSignedText(m), *signature));
    // Changing any signed field, here the version, must invalidate the same signature.
    m.version = "0.9.0";
    EXPECT_FALSE(VerifyManifestSignature(BuildSignedText(m), *signature));
}

}  // namespace
