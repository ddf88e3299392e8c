#pragma once
// Ed25519 key pairs for tests, made and used through the OpenSSL API: a signature here is the raw
// 64-byte Ed25519 signature of the bytes, as `openssl pkeyutl -sign -rawin` writes it. Also a
// scratch folder per test case.

#include "support/TempFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::web::testing {

class SigningKey {
  public:
    // A fresh random key pair.
    SigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}
    // The key pair of a 32-byte seed (the private key as RFC 8032 writes it).
    explicit SigningKey(std::span<const std::uint8_t> seed)
        : key_(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size())) {}

    bool valid() const { return key_ != nullptr; }

    std::string publicPem() const {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        if (!key_ || !bio || PEM_write_bio_PUBKEY(bio.get(), key_.get()) != 1) return {};
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio.get(), &data);
        return std::string(data, static_cast<std::size_t>(size));
    }

    std::vector<std::uint8_t> sign(std::span<const std::uint8_t> data) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        std::vector<std::uint8_t> signature(64);
        std::size_t size = signature.size();
        if (!key_ || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
            EVP_DigestSign(ctx.get(), signature.data(), &size, data.data(), data.size()) != 1)
            return {};
        signature.resize(size);
        return signature;
    }
    std::vector<std::uint8_t> sign(std::string_view text) const {
        return sign(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

    // Signs a file into <file>.sig.
    void signFile(const std::filesystem::path& file) const {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        const std::vector<std::uint8_t> signature = sign(bytes);
        ASSERT_EQ(signature.size(), 64u);
        std::filesystem::path sig = file;
        sig += ".sig";
        std::ofstream(sig, std::ios::binary)
            .write(reinterpret_cast<const char*>(signature.data()),
                   static_cast<std::streamsize>(signature.size()));
    }

  private:
    struct KeyDeleter {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    std::unique_ptr<EVP_PKEY, KeyDeleter> key_;
};

inline std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

inline void WriteBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void WriteText(const std::filesystem::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary) << text;
}
inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A folder of its own for a test case, removed afterwards.
class SignatureFolderTest : public ::testing::Test {
  protected:
    ir::testsupport::TempFolder folder_;
    const std::filesystem::path dir_ = folder_.path();
};

} // namespace ir::web::testing
