#pragma once
// The TLS side of the service: the certificate chain and private key it presents, as PEM files.
// TLS 1.2 at least; under TLS 1.2 only ECDHE key exchange with AES-GCM or ChaCha20-Poly1305.

#include <filesystem>

struct ssl_ctx_st;

namespace ir::server {

class TlsContext {
  public:
    // The TLS 1.2 suites offered, in OpenSSL's notation.
    static constexpr const char* kTls12Ciphers = "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                                 "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                                 "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

    // Throws std::runtime_error when a file cannot be read or the key does not match.
    TlsContext(const std::filesystem::path& certificateChain, const std::filesystem::path& privateKey);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    ssl_ctx_st* get() const { return context_; }

  private:
    ssl_ctx_st* context_ = nullptr;
};

} // namespace ir::server
