/*
 * Derives PBKDF2-HMAC-SHA256 keys through OpenSSL. hash draws a fresh salt from randomBytes and
 * derives with kIterations. verify derives again with the salt and count the record carries and
 * compares the result in constant time. burnOneVerification runs one derivation with a fixed salt
 * and throws the result away. Every derivation yields kHashBytes bytes, and an OpenSSL failure
 * surfaces as std::runtime_error.
 */
#include "server/Passwords.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace ir::server {

namespace {

// Iteration counts a stored record may carry; anything outside is a damaged record.
constexpr std::int64_t kMinIterations = 1000;
// The upper bound keeps a damaged record from making one check run very long, and keeps the count
// within the int that derive casts it to.
constexpr std::int64_t kMaxIterations = 10000000;

std::vector<std::uint8_t> derive(std::string_view password, const std::vector<std::uint8_t>& salt,
                                 std::int64_t iterations) {
    std::vector<std::uint8_t> out(Passwords::kHashBytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                          static_cast<int>(out.size()), out.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

} // namespace

std::vector<std::uint8_t> Passwords::randomBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("no random bytes");
    return bytes;
}

PasswordHash Passwords::hash(std::string_view password) {
    PasswordHash result;
    result.salt = randomBytes(kSaltBytes);
    result.iterations = kIterations;
    result.hash = derive(password, result.salt, result.iterations);
    return result;
}

bool Passwords::verify(std::string_view password, const PasswordHash& stored) {
    // A record with a wrong hash length, an empty salt or a count outside the bounds answers false
    // without deriving, so CRYPTO_memcmp below can read kHashBytes bytes from both vectors.
    if (stored.hash.size() != kHashBytes || stored.salt.empty() || stored.iterations < kMinIterations ||
        stored.iterations > kMaxIterations)
        return false;
    const std::vector<std::uint8_t> computed = derive(password, stored.salt, stored.iterations);
    return CRYPTO_memcmp(computed.data(), stored.hash.data(), kHashBytes) == 0;
}

void Passwords::burnOneVerification(std::string_view password) {
    static const std::vector<std::uint8_t> kSalt(kSaltBytes, 0x5A);
    (void)derive(password, kSalt, kIterations);
}

} // namespace ir::server
