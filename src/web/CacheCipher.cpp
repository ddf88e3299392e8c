/*
 * Enciphers and deciphers the list caches with AES-256-ECB through OpenSSL's EVP interface, keyed
 * by a 32-byte SHA-256 digest. The text-keyed functions derive that key with SHA256Weak and pass
 * it to the key-taking ones, which share one runCipher pass. The file functions add an atomic
 * write and a size-capped read on top. Failures show up as an empty result rather than a status.
 */
#include "web/CacheCipher.h"

#include "base/FileIo.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace ir::web {

namespace {

// Texts of this length or longer are hashed directly; shorter ones are padded out to it.
constexpr std::size_t kWeakBufferBytes = 256;
// The AES block size; with padding, the output is at most one block longer than the input.
constexpr std::size_t kBlockBytes = 16;

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

// One whole pass of AES-256-ECB with OpenSSL's own PKCS#7 padding; false on any failure.
bool runCipher(bool encrypt, const std::uint8_t* in, std::size_t inBytes, const CacheKey& key,
               std::vector<std::uint8_t>& out) {
    // The EVP calls take int lengths; this keeps the input plus one padding block within int
    // range, so the cast below cannot overflow.
    if (inBytes > static_cast<std::size_t>(INT32_MAX) - kBlockBytes) return false;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return false;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1)
        return false;
    // Room for a whole extra block: 32 bytes of plain text encipher to 48, because input that is
    // already a multiple of 16 still gets a full padding block.
    out.resize(inBytes + kBlockBytes);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, in, static_cast<int>(inBytes)) != 1) return false;
    int last = 0;
    // When enciphering this writes the padding block; when deciphering it checks and strips the
    // padding and fails when the padding is wrong.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) return false;
    // Trims the buffer to the bytes actually produced.
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return true;
}

} // namespace

CacheKey SHA256Weak(std::string_view keyText) {
    CacheKey key{};
    if (keyText.size() >= kWeakBufferBytes) {
        SHA256(reinterpret_cast<const unsigned char*>(keyText.data()), keyText.size(), key.data());
        return key;
    }
    std::array<unsigned char, kWeakBufferBytes> buffer;
    // The buffer is filled with the length first and the text then overwrites its start: "abc"
    // gives 'a','b','c' followed by 253 bytes of value 3, and all 256 bytes are hashed.
    buffer.fill(static_cast<unsigned char>(keyText.size()));
    std::copy(keyText.begin(), keyText.end(), buffer.begin());
    SHA256(buffer.data(), buffer.size(), key.data());
    return key;
}

std::vector<std::uint8_t> EncryptCacheWithKey(std::string_view plain, const CacheKey& key) {
    std::vector<std::uint8_t> out;
    // Even empty plain text yields 16 bytes of padding, so an empty result here means only
    // failure.
    if (!runCipher(true, reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(), key, out))
        return {};
    return out;
}

std::string DecryptCacheWithKey(std::span<const std::uint8_t> cipher, const CacheKey& key) {
    // Input that is empty or not whole blocks cannot be valid ciphertext and is refused before
    // OpenSSL is set up.
    if (cipher.empty() || cipher.size() % kBlockBytes != 0) return {};
    std::vector<std::uint8_t> out;
    if (!runCipher(false, cipher.data(), cipher.size(), key, out)) return {};
    // The bytes are copied as they are, NULs included.
    return {out.begin(), out.end()};
}

std::vector<std::uint8_t> EncryptCache(std::string_view plain, std::string_view keyText) {
    return EncryptCacheWithKey(plain, SHA256Weak(keyText));
}

std::string DecryptCache(std::span<const std::uint8_t> cipher, std::string_view keyText) {
    return DecryptCacheWithKey(cipher, SHA256Weak(keyText));
}

bool WriteCacheFile(const std::filesystem::path& file, std::string_view plain, std::string_view keyText) {
    const std::vector<std::uint8_t> cipher = EncryptCache(plain, keyText);
    // No file is written when encryption failed.
    return !cipher.empty() && ir::base::writeFileAtomic(file, cipher);
}

std::string ReadCacheFile(const std::filesystem::path& file, std::string_view keyText) {
    // A missing file or one over kMaxCacheFileBytes (64 MiB) gives no bytes and thus empty text.
    const auto bytes = ir::base::readFileBytes(file, kMaxCacheFileBytes);
    if (!bytes) return {};
    return DecryptCache(*bytes, keyText);
}

} // namespace ir::web
