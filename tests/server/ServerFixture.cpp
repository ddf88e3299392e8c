/*
 * Gives each test a unique temporary folder from mkdtemp with a data subfolder, and a server on
 * port 0 so that the system picks a free port, which start returns. restart replaces the server,
 * keeping the data folder or wiping it first. Each HTTP helper builds a new httplib client without
 * keep-alive, so every call opens its own connection. registerUser, login and upload chain the
 * program's flow: register, log in to obtain the session cookie, then upload with that cookie.
 * Static helpers build device texts, URL-encode strings, inflate gzip bodies and read files.
 */
#include "ServerFixture.h"

#include <cstdlib>
#include <fstream>
#include <zlib.h>

namespace ir::server::testing {

void ServerFixture::SetUp() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "irserver-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside tmpl's own buffer, which is why its data is passed; null
    // means no folder was made.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    dataDir_ = dir_ / "data";
    server_ = std::make_unique<IrServer>(dataDir_);
    // Port 0 lets the system choose; start returns the bound port, and a value that is not
    // positive fails the test.
    port_ = server_->start("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
}

void ServerFixture::restart(const ServerLimits& limits, const std::function<void(IrServer&)>& prepare,
                            bool emptyData) {
    // The old server is stopped and destroyed before a new one opens the same data folder.
    if (server_) server_->stop();
    server_.reset();
    if (emptyData) {
        std::error_code ec;
        // The error_code overload means a missing folder is not an exception.
        std::filesystem::remove_all(dataDir_, ec);
    }
    server_ = std::make_unique<IrServer>(dataDir_, limits);
    // prepare sees the server before start, while settings such as TLS can still change.
    if (prepare) prepare(*server_);
    port_ = server_->start("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
}

void ServerFixture::TearDown() {
    if (server_) server_->stop();
    server_.reset();
    std::error_code ec;
    // Removes the whole temporary folder, data included; errors are ignored.
    std::filesystem::remove_all(dir_, ec);
}

std::unique_ptr<httplib::Client> ServerFixture::client() const {
    auto cli = std::make_unique<httplib::Client>("127.0.0.1", port_);
    // Paths go out as given, so a query already built with urlEncode is not encoded a second time.
    cli->set_url_encode(false);
    // Compressed bodies stay as they arrived, for gunzip to check.
    cli->set_decompress(false);
    cli->set_keep_alive(false);
    // As long as the program waits: a loaded machine must not turn slow password hashing into a failure.
    cli->set_read_timeout(60, 0);
    cli->set_write_timeout(60, 0);
    return cli;
}

httplib::Result ServerFixture::get(const std::string& path, const httplib::Headers& headers) const {
    return client()->Get(path.c_str(), headers);
}

httplib::Result ServerFixture::post(const std::string& path, const std::string& body,
                                    const httplib::Headers& headers, const char* contentType) const {
    return client()->Post(path.c_str(), headers, body, contentType);
}

httplib::Result ServerFixture::del(const std::string& path, const httplib::Headers& headers) const {
    return client()->Delete(path.c_str(), headers);
}

int ServerFixture::registerUser(const std::string& name, const std::string& password, int guestno) const {
    const std::string form = "LogonName=" + urlEncode(name) + "&Password=" + urlEncode(password) +
                             "&guestno=" + std::to_string(guestno);
    auto res = post("/root/Register", form, {}, "application/x-www-form-urlencoded");
    // -1 when no reply arrived at all, which keeps it apart from any HTTP status.
    return res ? res->status : -1;
}

std::string ServerFixture::login(const std::string& name, const std::string& password) const {
    auto res = get("/root/ClientLogin?LOGONNAME=" + urlEncode(name) + "&PASSWORD=" + urlEncode(password) +
                   "&SOFTV=1.0.0.25");
    if (!res || res->status != 200) return {};
    const std::string header = res->get_header_value("Set-Cookie");
    if (header.empty()) return {};
    // As the client keeps it: up to the first ";".
    return header.substr(0, header.find(';'));
}

std::string ServerFixture::newUser(const std::string& name, int guestno) {
    // EXPECT rather than ASSERT because the function returns a value; the test goes on with an
    // empty cookie.
    EXPECT_EQ(registerUser(name, "pass-" + name, guestno), 200) << name;
    const std::string cookie = login(name, "pass-" + name);
    EXPECT_FALSE(cookie.empty()) << name;
    return cookie;
}

std::int64_t ServerFixture::upload(const std::string& cookie, const std::string& text) const {
    auto res = post("/root/ClientUpload?USERID=1", text, withCookie(cookie));
    if (!res || res->status != 200) return 0;
    // The id follows the first 'V' in the body; for example, "V42" gives 42, and no digits after
    // it give 0.
    const auto v = res->body.find('V');
    return v == std::string::npos ? 0 : std::atoll(res->body.c_str() + v + 1);
}

std::string ServerFixture::deviceText(const std::string& brand, const std::string& model,
                                      const std::string& device, const std::string& keyLines) {
    // Lines end in CRLF, and the indented fields follow the keymap line.
    std::string text = "FileFormat=NUVASTO\r\nRemote control descripe=:  \r\nkeymap=universal\r\n";
    if (!device.empty()) text += "  Device=" + device + "\r\n";
    if (!brand.empty()) text += "  Brand=" + brand + "\r\n";
    if (!model.empty()) text += "  Model=" + model + "\r\n";
    text += "\r\nButton's counts=1\r\n" + keyLines + "\r\n********device file end********\r\n\r\n";
    return text;
}

std::string ServerFixture::urlEncode(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // These are the unreserved characters of RFC 3986, passed through unchanged.
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
            b == '.' || b == '_' || b == '~') {
            out += ch;
        } else if (b == ' ') {
            // Form encoding writes a blank as '+'.
            out += '+';
        } else {
            out += '%';
            // The high nibble comes first; for example, '&' (0x26) becomes "%26".
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

std::string ServerFixture::gunzip(const std::string& bytes) {
    z_stream z{};
    // 16 + MAX_WBITS makes zlib expect a gzip header and trailer instead of a zlib one.
    EXPECT_EQ(inflateInit2(&z, 16 + MAX_WBITS), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char buf[4096];
    int rc = Z_OK;
    // The loop continues only while inflate returns Z_OK; Z_STREAM_END and any error end it.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    // inflate stops at the end of the first member, so any bytes after it are not read.
    EXPECT_EQ(rc, Z_STREAM_END) << "not one whole gzip member";
    inflateEnd(&z);
    return out;
}

std::string ServerFixture::readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace ir::server::testing
