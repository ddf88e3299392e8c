/*
 * Exercises HttpClient against an in-process LocalHttpServer that records each request it handles.
 * It covers the headers and body that are sent, gzip replies kept compressed, an abort or stop
 * request ending a blocked transfer, progress callbacks, a reply size cap, going direct despite
 * proxy environment variables, the proxy from config.ini, and HTTPS certificate checks. Each test
 * registers handlers on local_.server() before local_.start() and reads local_.seen() after its
 * calls. A handler that calls holdUntilReleased keeps its request pending until the test calls
 * release, which holds a transfer open for the abort and stop tests.
 */
#include "LocalHttpServer.h"
#include "WebFixture.h"
#include "web/HttpClient.h"
#include "web/WebText.h"

#include <cstdio>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <thread>

using namespace ir::web;
using namespace ir::web::testing;

namespace {

class HttpClientTest : public WebFixture {
  protected:
    LocalHttpServer local_;
};

TEST_F(HttpClientTest, LeavesGzipBodiesAsTheyCameAndSendsItsHeaders) {
    // The server sends these compressed bytes, and the client must hand them back unchanged, only
    // flagging them through replyIsGzip().
    const std::vector<std::uint8_t> gzip = GzipMember("{\"a\":1}");
    local_.server().Get("/root/x", [&](const httplib::Request& req, httplib::Response& res) {
        local_.see(req);
        res.set_header("Content-Encoding", "gzip");
        // With a charset the HTTP library leaves the type alone, as the web service does.
        res.set_content(std::string(gzip.begin(), gzip.end()), "application/json; charset=utf-8");
    });
    local_.server().Post("/root/y", [&](const httplib::Request& req, httplib::Response& res) {
        local_.see(req);
        res.status = 500;
        res.set_content("no", "text/plain");
    });
    local_.start();

    HttpClient client;
    // With keep-alive off the client sends "Connection: close", which is checked on the first
    // recorded request.
    client.setKeepAlive(false);
    client.addHeader("Accept-Encoding: gzip");
    client.addHeader("Cookie: sid=abc");
    ASSERT_TRUE(client.httpMethod("GET", local_.root() + "x"));
    EXPECT_EQ(client.resultCode(), 200);
    EXPECT_TRUE(client.replyIsGzip());
    EXPECT_EQ(client.document(), std::string(gzip.begin(), gzip.end()));

    // clear() drops the added headers, so the second request carries no Cookie, while the document
    // assigned next becomes the POST body.
    client.clear();
    client.document() = "body text";
    // A completed call is a success whatever its status.
    ASSERT_TRUE(client.httpMethod("POST", local_.root() + "y?a=1"));
    EXPECT_EQ(client.resultCode(), 500);
    EXPECT_EQ(client.document(), "no");

    const auto seen = local_.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].headers.find("Cookie")->second, "sid=abc");
    EXPECT_EQ(seen[0].headers.find("Connection")->second, "close");
    EXPECT_EQ(seen[1].target, "/root/y?a=1");
    EXPECT_EQ(seen[1].body, "body text");
    EXPECT_EQ(seen[1].headers.count("Cookie"), 0u) << "clear() drops the request headers";
    // With no MIME type set, the POST body goes out as text/plain with a UTF-8 charset.
    EXPECT_EQ(seen[1].headers.find("Content-Type")->second, "text/plain; charset=utf-8");
}

TEST_F(HttpClientTest, AbortFromAnotherThreadEndsAWaitingTransfer) {
    local_.server().Get("/root/slow", [&](const httplib::Request&, httplib::Response& res) {
        local_.holdUntilReleased();
        res.set_content("late", "text/plain");
    });
    local_.start();

    HttpClient client;
    // done starts true so that the final check proves httpMethod returned false, rather than done
    // never being assigned.
    bool done = true;
    std::thread caller([&] { done = client.httpMethod("GET", local_.root() + "slow"); });
    // Aborting only once the handler is holding ensures the transfer is already in progress when
    // abort() is called.
    local_.waitUntilHeld();
    client.abort();
    caller.join();
    // The server is released only after join, so the client cannot have returned because the reply
    // arrived.
    local_.release();
    EXPECT_FALSE(done);
    EXPECT_TRUE(client.aborted());
    EXPECT_NE(client.document(), "late");
    // An aborted client stays aborted.
    EXPECT_FALSE(client.httpMethod("GET", local_.root() + "slow"));
}

TEST_F(HttpClientTest, AStopRequestEndsTheTransferToo) {
    local_.server().Get("/root/slow", [&](const httplib::Request&, httplib::Response& res) {
        local_.holdUntilReleased();
        res.set_content("late", "text/plain");
    });
    local_.start();

    bool done = true;
    // request_stop on the jthread reaches the client through the token given to setStopToken; the
    // client lives only inside the thread.
    std::jthread caller([&](std::stop_token stop) {
        HttpClient client;
        client.setStopToken(stop);
        done = client.httpMethod("GET", local_.root() + "slow");
    });
    local_.waitUntilHeld();
    caller.request_stop();
    caller.join();
    local_.release();
    EXPECT_FALSE(done);
}

TEST_F(HttpClientTest, ProgressReportsBytesSoFarAndTheTotal) {
    // A 300000-byte body; the callback asserts that the byte count never goes down, and the last
    // total it receives must equal the body size.
    const std::string big(300000, 'b');
    local_.server().Get("/root/big", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "application/octet-stream");
    });
    local_.start();

    HttpClient client;
    std::int64_t lastDone = 0;
    std::int64_t lastTotal = 0;
    client.setProgress([&](std::int64_t done, std::int64_t total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
    });
    ASSERT_TRUE(client.httpMethod("GET", local_.root() + "big"));
    EXPECT_EQ(client.document().size(), big.size());
    EXPECT_EQ(lastTotal, static_cast<std::int64_t>(big.size()));
}

TEST_F(HttpClientTest, ARepliesLargerThanTheCapFailsTheCall) {
    local_.server().Get("/root/big", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(100000, 'b'), "application/octet-stream");
    });
    local_.start();

    HttpClient client;
    // A cap one byte below the 100000-byte body fails the call, and a cap equal to it passes, so
    // the limit is inclusive.
    client.setMaxReplyBytes(99999);
    EXPECT_FALSE(client.httpMethod("GET", local_.root() + "big"));
    client.setMaxReplyBytes(100000);
    EXPECT_TRUE(client.httpMethod("GET", local_.root() + "big"));
}

TEST_F(HttpClientTest, NoServerIsAFailedCallWithoutResultCode) {
    HttpClient client;
    // Nothing listens at DeadRoot; a failed connection leaves resultCode at 0 and does not count
    // as an abort.
    EXPECT_FALSE(client.httpMethod("GET", DeadRoot() + "x"));
    EXPECT_EQ(client.resultCode(), 0);
    EXPECT_FALSE(client.aborted());
}

TEST_F(HttpClientTest, NoProxyMeansNoneEvenWhenTheEnvironmentNamesOne) {
    local_.server().Get("/root/x", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("direct", "text/plain");
    });
    local_.start();
    const std::string dead = DeadRoot();
    ::setenv("http_proxy", dead.c_str(), 1);
    ::setenv("ALL_PROXY", dead.c_str(), 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    HttpClient client;
    // Empty host and port turn the proxy off; the variables name the dead root, so any call routed
    // through them would fail.
    client.setProxy({}, {});
    const bool done = client.httpMethod("GET", local_.root() + "x");
    ::unsetenv("http_proxy");
    ::unsetenv("ALL_PROXY");
    ASSERT_TRUE(done);
    EXPECT_EQ(client.document(), "direct");
}

TEST_F(HttpClientTest, TheProxyOfConfigIniCarriesTheRequest) {
    // Only a proxy can reach a host under .invalid.
    local_.server().Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        local_.see(req);
        res.set_content("via proxy", "text/plain");
    });
    local_.start();
    // config.ini points the proxy at the local server's address and port.
    put("config.ini",
        "[Config]\r\nproxySvr=127.0.0.1\r\nproxtPort=" + std::to_string(local_.port()) + "\r\n");
    HttpClient client(web());
    client.useConfiguredProxy();
    ASSERT_TRUE(client.httpMethod("GET", "http://irservice.invalid/root/ClientNewInfo?data=1"));
    EXPECT_EQ(client.document(), "via proxy");
    const auto seen = local_.seen();
    ASSERT_EQ(seen.size(), 1u);
    // The recorded target is the absolute URL, which shows that the request reached the server as
    // a proxy request.
    EXPECT_EQ(seen[0].target, "http://irservice.invalid/root/ClientNewInfo?data=1");
}

// A self-signed certificate for 127.0.0.1, written as PEM files.
void writeSelfSignedCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) {
    // A P-256 EC key, used both to sign the certificate and by the TLS server.
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    ASSERT_NE(key, nullptr);
    X509* cert = X509_new();
    // Version value 2 means X.509 v3, which the extensions added below require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago until a day ahead, so a small clock difference does not make the
    // certificate not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // The issuer is the subject, so the certificate is self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is both issuer and subject in the extension context, so the extensions
    // resolve against itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    const std::pair<int, const char*> extensions[] = {
        {NID_subject_alt_name, "IP:127.0.0.1"},
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,digitalSignature,keyCertSign"},
    };
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        ASSERT_NE(ext, nullptr);
        X509_add_ext(cert, ext, -1);
        // X509_add_ext stores its own copy, so the extension built in each pass is freed here.
        X509_EXTENSION_free(ext);
    }
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    FILE* out = std::fopen(certFile.c_str(), "w");
    PEM_write_X509(out, cert);
    std::fclose(out);
    out = std::fopen(keyFile.c_str(), "w");
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(cert);
    EVP_PKEY_free(key);
}

TEST_F(HttpClientTest, HttpsVerifiesTheServersCertificate) {
    const auto certFile = dir_ / "cert.pem";
    const auto keyFile = dir_ / "key.pem";
    writeSelfSignedCertificate(certFile, keyFile);
    // The LocalHttpServer here wraps a TLS server built from the two PEM files.
    LocalHttpServer tls(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str()));
    ASSERT_TRUE(tls.server().is_valid());
    tls.server().Get("/root/x", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
    });
    tls.start();
    const std::string url = "https://127.0.0.1:" + std::to_string(tls.port()) + "/root/x";

    HttpClient untrusting;
    // With no CaFile configured, the self-signed certificate is refused.
    EXPECT_FALSE(untrusting.httpMethod("GET", url)) << "a certificate no CA vouches for is refused";

    // Pointing CaFile at the certificate itself makes it the trust anchor for the second client.
    web().CaFile = certFile.string();
    HttpClient trusting(web());
    ASSERT_TRUE(trusting.httpMethod("GET", url));
    EXPECT_EQ(trusting.document(), "secret");
}

} // namespace
