// Given a certificate and key, the service speaks HTTPS only, with the same deadlines.

#include "RawConnection.h"
#include "ServerFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ir::server;
using ir::server::testing::RawConnection;
using ir::server::testing::ServerFixture;
using namespace std::chrono_literals;

namespace {

// Serves the fixture over HTTPS using a certificate and key written under dir_.
class TlsTest : public ServerFixture {
  protected:
    // A throw-away self-signed certificate for 127.0.0.1, made for the test; an EC key unless
    // rsa.
    void makeCertificate(bool rsa = false) {
        // An RSA key is 2048 bits; the EC key is on the P-256 curve.
        EVP_PKEY* key = rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
        ASSERT_NE(key, nullptr);
        X509* cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from a minute ago to an hour ahead, so small clock differences do not make it not
        // yet valid.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer equals subject and the certificate is signed with its own key, which makes it
        // self-signed.
        X509_set_issuer_name(cert, name);
        ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
        certFile_ = dir_ / "cert.pem";
        keyFile_ = dir_ / "key.pem";
        FILE* out = std::fopen(certFile_.c_str(), "w");
        PEM_write_X509(out, cert);
        std::fclose(out);
        out = std::fopen(keyFile_.c_str(), "w");
        // The key is written without a passphrase so the server can load it unattended.
        PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(out);
        // The PEM files hold their own copies, so the in-memory objects can be freed here.
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    std::unique_ptr<httplib::SSLClient> tlsClient() const {
        auto cli = std::make_unique<httplib::SSLClient>("127.0.0.1", port_);
        // Verification is off because no trust store knows this self-signed certificate.
        cli->enable_server_certificate_verification(false);
        cli->set_read_timeout(60, 0);
        return cli;
    }

    std::filesystem::path certFile_;
    std::filesystem::path keyFile_;
};

TEST_F(TlsTest, TheServiceSpeaksHttpsWhenGivenACertificate) {
    makeCertificate();
    ServerLimits limits;
    // A one-second head deadline lets the silent-client check finish well within its five-second
    // wait.
    limits.headTime = 1s;
    restart(limits, [&](IrServer& server) { server.useTls(certFile_, keyFile_); });

    // The plain HTTP helper is expected to get no answer and return -1 once the port speaks only
    // TLS.
    ASSERT_EQ(registerUser("someone", "pass-word"), -1) << "plain HTTP is not answered";
    auto cli = tlsClient();
    auto reg = cli->Post("/root/Register", "LogonName=someone&Password=pass-word&guestno=0",
                         "application/x-www-form-urlencoded");
    ASSERT_TRUE(reg) << httplib::to_string(reg.error());
    EXPECT_EQ(reg->status, 200);
    auto login = cli->Get("/root/ClientLogin?LOGONNAME=someone&PASSWORD=pass-word");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    EXPECT_FALSE(login->get_header_value("Set-Cookie").empty());

    // A client that never starts the handshake is let go at the head deadline.
    RawConnection silent(port_);
    ASSERT_TRUE(silent.connected());
    // The server must act on a connection that never sends a handshake within five seconds.
    EXPECT_TRUE(silent.serverSpoke(5s));
}

// Whether a TLS 1.2 handshake offering only the one suite succeeds.
bool handshakeWith(int port, const char* suite) {
    // Restricts the client to TLS 1.2 so the single listed suite decides whether the handshake can
    // succeed.
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
    // The legacy suites sit below the default security level; the client must still be able to ask.
    SSL_CTX_set_security_level(context, 0);
    // Returns 1 only if this OpenSSL build knows the suite; otherwise no connection is tried and
    // the test fails below.
    const bool offered = SSL_CTX_set_cipher_list(context, suite) == 1;
    bool done = false;
    if (offered) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A ten-second receive timeout makes a stalled handshake fail instead of hanging the test.
        timeval wait{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            SSL* ssl = SSL_new(context);
            SSL_set_fd(ssl, fd);
            // SSL_connect returns 1 only for a completed handshake; the socket is closed
            // separately after SSL_free.
            done = SSL_connect(ssl) == 1;
            SSL_free(ssl);
        }
        ::close(fd);
    }
    SSL_CTX_free(context);
    EXPECT_TRUE(offered) << suite << ": this OpenSSL does not know the suite";
    return done;
}

TEST_F(TlsTest, Tls12OffersOnlyForwardSecretAeadSuites) {
    struct Case {
        bool rsaKey;
        const char* suite;
        bool accepted;
    };
    // Only ECDHE suites with GCM or ChaCha20-Poly1305 are accepted; CBC, static RSA and DHE suites
    // are refused. ECDSA suites need the EC certificate and RSA suites the RSA one, so each case
    // runs against the matching key.
    const Case cases[] = {
        {false, "ECDHE-ECDSA-AES128-GCM-SHA256", true},
        {false, "ECDHE-ECDSA-CHACHA20-POLY1305", true},
        {false, "ECDHE-ECDSA-AES128-SHA", false},
        {false, "ECDHE-ECDSA-AES256-SHA384", false},
        {true, "ECDHE-RSA-AES256-GCM-SHA384", true},
        {true, "AES128-GCM-SHA256", false},
        {true, "DHE-RSA-AES128-GCM-SHA256", false},
        {true, "ECDHE-RSA-AES128-SHA", false},
        {true, "AES256-SHA", false},
    };
    for (const bool rsa : {false, true}) {
        makeCertificate(rsa);
        // Each key type gets a fresh certificate and a restarted server before its cases run.
        restart({}, [&](IrServer& server) { server.useTls(certFile_, keyFile_); });
        for (const auto& c : cases)
            if (c.rsaKey == rsa) EXPECT_EQ(handshakeWith(port_, c.suite), c.accepted) << c.suite;
    }
    // TLS 1.3 as it comes.
    auto cli = tlsClient();
    auto res = cli->Get("/root/ClientNewInfo?data=1&guestid=1");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
}

TEST_F(TlsTest, AMissingOrMismatchedKeyIsRefusedAtStart) {
    makeCertificate();
    // useTls is called on a server that is never started, so the files are checked when they are
    // given.
    IrServer other(dir_ / "other");
    EXPECT_THROW(other.useTls(certFile_, dir_ / "missing.pem"), std::runtime_error);
    // Swapped arguments put the key where the certificate belongs, which must throw just as a
    // missing key file does.
    EXPECT_THROW(other.useTls(keyFile_, certFile_), std::runtime_error);
}

} // namespace
