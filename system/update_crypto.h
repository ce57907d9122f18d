// The manifest signature check through the system's BCrypt provider, with the
// update public key compiled in from the build settings.
#pragma once

#include <string>
#include <string_view>

// The 411-byte RSAPUBLICBLOB of the built-in key (exponent 65537, 3072 bits).
std::string UpdatePublicKeyBlob();

// PKCS#1 v1.5 over SHA-256 of the text with the built-in key; a signature of any
// length other than 384 bytes fails.
bool VerifyManifestSignature(std::string_view signedText, std::string_view signature);
