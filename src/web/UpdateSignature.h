#pragma once
// Detached signatures of downloaded programs. A program file F comes with F.sig: the raw 64-byte
// Ed25519 signature of F's bytes, as `openssl pkeyutl -sign -rawin -inkey key.pem -in F -out F.sig`
// writes it. It is checked against a public key built into the program; the release signing key
// that belongs to it is kept outside the repository.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace ir::web {

// The release key (Ed25519, PEM).
inline constexpr std::string_view kUpdatePublicKeyPem =
    "-----BEGIN PUBLIC KEY-----\n"
    "MCowBQYDK2VwAyEA5UOw4PClOvBQQKNoy4cxBSavinmG9oDX/zlDU9inhFw=\n"
    "-----END PUBLIC KEY-----\n";

inline constexpr std::size_t kEd25519SignatureBytes = 64;
// Signed files are not read past this.
inline constexpr std::size_t kMaxSignedFileBytes = std::size_t{256} << 20;

// The SHA-256 of data as 64 lower-case hex digits.
std::string Sha256Hex(std::span<const std::uint8_t> data);
std::string Sha256Hex(std::string_view data);

// The detached signature's file beside a file: "<file>.sig".
std::filesystem::path SignatureFileOf(const std::filesystem::path& file);

// True only when signature is a valid Ed25519 signature of data by the PEM public key; any fault
// (a key that is no Ed25519 public key, a signature of another length) is "not verified".
bool VerifySignatureBytes(std::span<const std::uint8_t> data, std::span<const std::uint8_t> signature,
                          std::string_view publicKeyPem = kUpdatePublicKeyPem);

// The same for a file and its signature file; a missing, unreadable or oversized file or
// signature file is "not verified".
bool VerifyDetachedSignature(const std::filesystem::path& file, const std::filesystem::path& signatureFile,
                             std::string_view publicKeyPem = kUpdatePublicKeyPem);

} // namespace ir::web
