#pragma once
// The TLS side of the service: the certificate chain and private key it presents, as PEM files.
// TLS 1.2 at least.

#include <filesystem>

struct ssl_ctx_st;

namespace ir::server {

class TlsContext {
  public:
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
