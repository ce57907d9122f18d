/*
 * Checks SHA-256 file hashing: the digest is lower-case hex, the byte count matches the file, an
 * empty file hashes fine, a missing file returns false, and a file read in several blocks must
 * equal the hasher fed the same bytes in two halves.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_data_dir.h"

namespace {

TEST(HashFileSha256, DigestAndByteCount) {
    TempDataDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File(L"abc"), "abc"));
    ASSERT_TRUE(WriteFileBytes(dir.File(L"empty"), ""));
    std::string big(200000, 'x');  // more than one 64 KiB block
    ASSERT_TRUE(WriteFileBytes(dir.File(L"big"), big));
    FileDigest d;
    ASSERT_TRUE(HashFileSha256(dir.File(L"abc"), d));
    EXPECT_EQ(d.sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(d.bytes, 3u);
    ASSERT_TRUE(HashFileSha256(dir.File(L"empty"), d));
    EXPECT_EQ(d.sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(d.bytes, 0u);
    ASSERT_TRUE(HashFileSha256(dir.File(L"big"), d));
    EXPECT_EQ(d.bytes, 200000u);
    Sha256Hasher h;
    h.Add(big.data(), 100000);
    h.Add(big.data() + 100000, 100000);
    EXPECT_EQ(d.sha256, h.Finish());
    EXPECT_FALSE(HashFileSha256(dir.File(L"missing"), d));
}

}  // namespace
