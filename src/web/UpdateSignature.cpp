/*
 * Hashes bytes and checks Ed25519 detached signatures with OpenSSL. A PEM key is parsed into an
 * owned EVP_PKEY, which must be Ed25519, and is then used for a one-shot verify.
 * VerifyDetachedSignature reads the file and its signature, each with a size cap, and passes both
 * to VerifySignatureBytes. Each OpenSSL object is held by a unique_ptr with its matching free, so
 * every early return releases it.
 */
#include "web/UpdateSignature.h"

#include "base/FileIo.h"

#include <climits>
#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace ir::web {

namespace {

struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// The PEM's key when it is an Ed25519 public key; null otherwise.
std::unique_ptr<EVP_PKEY, KeyDeleter> readEd25519PublicKey(std::string_view pem) {
    // BIO_new_mem_buf takes an int length, so a PEM longer than INT_MAX cannot be passed, and an
    // empty one holds no key.
    if (pem.empty() || pem.size() > INT_MAX) return nullptr;
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return nullptr;
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // Any other kind of key would let another algorithm's rules decide what "verified" means.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
    return key;
}

} // namespace

std::string Sha256Hex(std::span<const std::uint8_t> data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    // Each digest byte becomes two digits, high nibble first: byte 0xA7 gives "a" then "7".
    // SHA-256 fills 32 bytes, so the text is 64 characters. An empty result means the digest call
    // failed.
    for (unsigned int i = 0; i < size; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    return hex;
}

std::string Sha256Hex(std::string_view data) {
    return Sha256Hex(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

std::filesystem::path SignatureFileOf(const std::filesystem::path& file) {
    // += appends to the whole path text instead of replacing the extension: "dir/app.bin" becomes
    // "dir/app.bin.sig".
    std::filesystem::path signature = file;
    signature += ".sig";
    return signature;
}

bool VerifySignatureBytes(std::span<const std::uint8_t> data, std::span<const std::uint8_t> signature,
                          std::string_view publicKeyPem) {
    // The length checks come before the key is parsed, so a wrong-sized signature or an over-cap
    // message is refused without any OpenSSL work.
    if (signature.size() != kEd25519SignatureBytes || data.size() > kMaxSignedFileBytes) return false;
    const auto key = readEd25519PublicKey(publicKeyPem);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> ctx(EVP_MD_CTX_new());
    if (!ctx) return false;
    // Ed25519 signs the message itself: no digest is named, and the check is one-shot.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}

bool VerifyDetachedSignature(const std::filesystem::path& file, const std::filesystem::path& signatureFile,
                             std::string_view publicKeyPem) {
    // The signature file is read with a 64-byte cap. A shorter file then fails the exact size
    // check in VerifySignatureBytes.
    const auto signature = ir::base::readFileBytes(signatureFile, kEd25519SignatureBytes);
    if (!signature) return false;
    const auto data = ir::base::readFileBytes(file, kMaxSignedFileBytes);
    if (!data) return false;
    return VerifySignatureBytes(*data, *signature, publicKeyPem);
}

} // namespace ir::web
