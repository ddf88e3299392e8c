/*
 * Builds one OpenSSL server context from a PEM certificate chain and key, after setting the
 * protocol floor, the TLS 1.2 suites and the write modes. Any failure ends in a std::runtime_error
 * carrying OpenSSL's error text. The context is freed by the destructor, or before the throw when
 * set-up fails.
 */
#include "server/TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <stdexcept>
#include <string>

namespace ir::server {

namespace {

std::string lastError() {
    char text[256] = {};
    // Takes the oldest entry from this thread's OpenSSL error queue and copies it, cut to fit 256
    // bytes.
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return text;
}

} // namespace

TlsContext::TlsContext(const std::filesystem::path& certificateChain,
                       const std::filesystem::path& privateKey) {
    context_ = SSL_CTX_new(TLS_server_method());
    if (!context_) throw std::runtime_error("TLS: " + lastError());
    SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    // TLS 1.2 only with forward secrecy and AEAD; TLS 1.3 suites are all of that already.
    SSL_CTX_set_cipher_list(context_, kTls12Ciphers);
    // The server's suite order wins over the client's, and renegotiation is refused.
    SSL_CTX_set_options(context_, SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_RENEGOTIATION);
    // Replies are written in pieces as the socket takes them.
    SSL_CTX_set_mode(context_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_use_certificate_chain_file(context_, certificateChain.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, privateKey.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context_) != 1) {
        // The reason is read before freeing, so cleanup cannot disturb the error queue first.
        const std::string reason = lastError();
        // A constructor that throws gets no destructor call, so the context must be freed here.
        SSL_CTX_free(context_);
        context_ = nullptr;
        throw std::runtime_error("TLS certificate " + certificateChain.string() + " / key " +
                                 privateKey.string() + ": " + reason);
    }
}

TlsContext::~TlsContext() {
    SSL_CTX_free(context_);
}

} // namespace ir::server
