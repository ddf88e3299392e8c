#pragma once
// Stored passwords: PBKDF2-HMAC-SHA256 with a random salt per user; the clear text is never kept.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::server {

struct PasswordHash {
    std::vector<std::uint8_t> salt;
    std::vector<std::uint8_t> hash;
    std::int64_t iterations = 0;
};

class Passwords {
  public:
    static constexpr std::int64_t kIterations = 120000;
    static constexpr std::size_t kSaltBytes = 16;
    static constexpr std::size_t kHashBytes = 32;

    // A new random salt each call. Throws std::runtime_error when no random bytes are available.
    static PasswordHash hash(std::string_view password);
    // Constant-time comparison; false for a stored record that is malformed.
    static bool verify(std::string_view password, const PasswordHash& stored);
    // Spends the time of one verification, so an unknown user name answers as slowly as a
    // wrong password.
    static void burnOneVerification(std::string_view password);

    // Random bytes from the system generator; throws std::runtime_error when it fails.
    static std::vector<std::uint8_t> randomBytes(std::size_t count);
};

} // namespace ir::server
