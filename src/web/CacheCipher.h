#pragma once
// The cipher of the list caches (data\share.item, data\ShareIndex.dat, data\sysdown.item):
// AES-256 in ECB mode with PKCS#7 padding and no initialisation vector; a cache file is the
// ciphertext alone, its length a multiple of 16.
//
// The key is SHA256Weak of a key text: a text shorter than 256 bytes is copied to the start of a
// 256-byte buffer whose other bytes all hold the text's length, and the SHA-256 of the buffer is
// the key; a longer text is hashed as it is.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::web {

// The program's own key text (64 upper-case hexadecimal digits); config.ini may name another.
inline constexpr std::string_view kDefaultCacheKeyText =
    "5D3A9C71E08B4F26A1C7D95E3B0F8246C2E7194AD05B8F3361A9E4C7D2B0F518";
// Cache files are not read past this size.
inline constexpr std::size_t kMaxCacheFileBytes = std::size_t{64} << 20;

using CacheKey = std::array<std::uint8_t, 32>;

CacheKey SHA256Weak(std::string_view keyText);

std::vector<std::uint8_t> EncryptCacheWithKey(std::string_view plain, const CacheKey& key);
// Empty when the bytes are no whole blocks or their padding is wrong.
std::string DecryptCacheWithKey(std::span<const std::uint8_t> cipher, const CacheKey& key);

std::vector<std::uint8_t> EncryptCache(std::string_view plain, std::string_view keyText);
std::string DecryptCache(std::span<const std::uint8_t> cipher, std::string_view keyText);

// The text enciphered into the file, replacing it atomically; false when it cannot be written.
bool WriteCacheFile(const std::filesystem::path& file, std::string_view plain, std::string_view keyText);
// The deciphered text; empty when the file is missing, too large or cannot be deciphered.
std::string ReadCacheFile(const std::filesystem::path& file, std::string_view keyText);

} // namespace ir::web
