// Given a certificate and key, the service speaks HTTPS only, with the same deadlines.

#include "RawConnection.h"
#include "ServerFixture.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

using namespace ir::server;
using ir::server::testing::RawConnection;
using ir::server::testing::ServerFixture;
using namespace std::chrono_literals;

namespace {

class TlsTest : public ServerFixture {
  protected:
    // A throw-away self-signed certificate for 127.0.0.1, made for the test.
    void makeCertificate() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        ASSERT_NE(key, nullptr);
        X509* cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                                   -1, -1, 0);
        X509_set_issuer_name(cert, name);
        ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
        certFile_ = dir_ / "cert.pem";
        keyFile_ = dir_ / "key.pem";
        FILE* out = std::fopen(certFile_.c_str(), "w");
        PEM_write_X509(out, cert);
        std::fclose(out);
        out = std::fopen(keyFile_.c_str(), "w");
        PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(out);
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    std::unique_ptr<httplib::SSLClient> tlsClient() const {
        auto cli = std::make_unique<httplib::SSLClient>("127.0.0.1", port_);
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
    limits.headTime = 1s;
    restart(limits, [&](IrServer& server) { server.useTls(certFile_, keyFile_); });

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
    EXPECT_TRUE(silent.serverSpoke(5s));
}

TEST_F(TlsTest, AMissingOrMismatchedKeyIsRefusedAtStart) {
    makeCertificate();
    IrServer other(dir_ / "other");
    EXPECT_THROW(other.useTls(certFile_, dir_ / "missing.pem"), std::runtime_error);
    EXPECT_THROW(other.useTls(keyFile_, certFile_), std::runtime_error);
}

} // namespace
