/*
 * Tests how the server serves files from the update and static folders under dataDir_, and the
 * up.txt list it builds. With acceptGzip, update files come back packed: a 12-byte header then raw
 * deflate, marked only in Content-Type. Static files come back with HTTP gzip Content-Encoding.
 * The made up.txt lists the update folder's files, then the served static database files, each
 * with a date and a SHA-256. The remaining tests show that hidden names, escapes out of a folder,
 * and symbolic links leading outside all answer 404. Only a link to a file inside the same folder
 * is served.
 */
#include "ServerFixture.h"

#include <fstream>
#include <zlib.h>

using ir::server::testing::ServerFixture;

namespace {

class FilesTest : public ServerFixture {
  protected:
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next request. An existing file is overwritten.
    void put(const std::string& folder, const std::string& name, const std::string& bytes) {
        std::ofstream(dataDir_ / folder / name, std::ios::binary) << bytes;
    }

    // A negative window size makes zlib expect raw deflate with no header or trailer. The output
    // buffer is fixed at 1 MiB, so anything larger would not reach Z_STREAM_END and would fail the
    // expectation.
    static std::string rawInflate(const std::string& bytes) {
        z_stream z{};
        EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
        std::string out(1 << 20, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z.avail_in = static_cast<uInt>(bytes.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
        out.resize(z.total_out);
        inflateEnd(&z);
        return out;
    }
};

// The packed layout checked here: bytes 0–3 hold the little-endian file length, 4–7 are not read,
// 8–11 hold the Adler-32, and the deflate data starts at offset 12.
TEST_F(FilesTest, UpdateFilesComePackedForClientsThatAcceptGzip) {
    put("update", "hello.txt", "hello");
    auto res = get("/update/hello.txt", acceptGzip());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Clients look for "gzip" anywhere in the reply headers.
    EXPECT_NE(res->get_header_value("Content-Type").find("gzip"), std::string::npos);
    EXPECT_FALSE(res->has_header("Content-Encoding")) << "the body is not an HTTP gzip encoding";

    const std::string& body = res->body;
    ASSERT_GT(body.size(), 12u);
    // Length 5, four unread bytes, Adler-32 of "hello" (0x062C0215), all little-endian.
    EXPECT_EQ(body.substr(0, 4), std::string("\x05\x00\x00\x00", 4));
    EXPECT_EQ(body.substr(8, 4), std::string("\x15\x02\x2C\x06", 4));
    // Raw deflate: neither a zlib header (78 xx) nor a gzip one (1F 8B).
    EXPECT_NE(static_cast<unsigned char>(body[12]), 0x78);
    EXPECT_NE(static_cast<unsigned char>(body[12]), 0x1F);
    EXPECT_EQ(rawInflate(body.substr(12)), "hello");

    // Without acceptGzip the file comes back as is, and nothing in its type says gzip.
    auto plain = get("/update/hello.txt");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->body, "hello");
    EXPECT_EQ(plain->get_header_value("Content-Type").find("gzip"), std::string::npos);
}

TEST_F(FilesTest, ABinaryUpdateFileRoundTrips) {
    std::string bytes;
    // Multiplying and shifting gives 70000 varied bytes, more than 64 KiB, so the length field
    // needs its third byte.
    for (int i = 0; i < 70000; ++i)
        bytes += static_cast<char>((i * 7919) >> 3);
    put("update", "RUpdate.exe", bytes);
    auto res = get("/update/RUpdate.exe", acceptGzip());
    ASSERT_TRUE(res);
    const std::string& body = res->body;
    ASSERT_GT(body.size(), 12u);
    EXPECT_EQ(body.substr(0, 4), std::string("\x70\x11\x01\x00", 4)) << "70000 = 0x11170";
    const std::string file = rawInflate(body.substr(12));
    EXPECT_EQ(file, bytes);
    const uLong adler =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    std::string adlerBytes;
    for (int i = 0; i < 4; ++i)
        adlerBytes += static_cast<char>((adler >> (8 * i)) & 0xFF);
    EXPECT_EQ(body.substr(8, 4), adlerBytes);
}

TEST_F(FilesTest, UpTxtIsTheFoldersOwnOrMadeFromItsFiles) {
    put("update", "nuvasto.exe", "program");
    put("update", "data.bin", "data");
    put("update", "up.txt.sig", "a signature is served, never listed");
    // With no up.txt in the folder, the list is made per request. Here data.bin comes first as
    // file 0, the .sig file is left out, and filecount=2 counts only the listed files.
    auto made = get("/update/up.txt");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->status, 200);
    const std::string& list = made->body;
    EXPECT_EQ(list.rfind("softid=25\r\nAppDate=", 0), 0u) << list;
    EXPECT_NE(list.find("\r\nlast_setupid=25\r\nfilecount=2\r\nfilename0=data.bin\r\nfiledate0="),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("\r\nfilename1=nuvasto.exe\r\nfiledate1="), std::string::npos) << list;
    // Each file's SHA-256 follows its date: what the release signs along with the list.
    EXPECT_NE(list.find("\r\nfilehash0=3a6eb0790f39ac87c94f3856b2dd2c5d110e6811602261a9a923d3bb23adc8b7\r\n"),
              std::string::npos)
        << list;
    EXPECT_EQ(list.find("up.txt.sig"), std::string::npos) << list;
    EXPECT_EQ(get("/update/up.txt.sig")->body, "a signature is served, never listed");
    // yyyy-mm-dd-hh-nn-ss
    const auto date = list.find("filedate0=") + 10;
    const std::string value = list.substr(date, list.find("\r\n", date) - date);
    ASSERT_EQ(value.size(), 19u) << value;
    // A 19-character date has dashes at offsets 4, 7, 10, 13 and 16, between its six fields.
    for (std::size_t i : {4u, 7u, 10u, 13u, 16u})
        EXPECT_EQ(value[i], '-') << value;

    // A real up.txt is served byte for byte in place of the made list, even when requested as
    // UP.TXT.
    const std::string own = "softid=26\r\nlast_setupid=26\r\nfilecount=0\r\n";
    put("update", "up.txt", own);
    auto given = get("/update/UP.TXT");
    ASSERT_TRUE(given);
    EXPECT_EQ(given->body, own) << "names match without regard to case";
}

// Served static files join the list after the update files, named with a "data\" prefix. Adding
// remote.db raises the count on the next request, so the list is rebuilt each time.
TEST_F(FilesTest, TheMadeListNamesTheServedFactoryDatabaseWithItsHashes) {
    put("update", "data.bin", "data");
    put("static", "keysData.rif", "keys");
    auto res = get("/update/up.txt");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("\r\nfilecount=2\r\n"), std::string::npos) << res->body;
    EXPECT_NE(res->body.find("\r\nfilename1=data\\keysData.rif\r\nfiledate1="), std::string::npos)
        << res->body;
    EXPECT_NE(
        res->body.find("\r\nfilehash1=48a53f0774c8ceff574a1fdcb0d470dbd382b3db273cff4344b6d39d5379c923\r\n"),
        std::string::npos)
        << res->body;
    put("static", "remote.db", "remote");
    res = get("/update/up.txt");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("\r\nfilename2=data\\remote.db\r\nfiledate2="), std::string::npos) << res->body;
    EXPECT_NE(
        res->body.find("\r\nfilehash2=b71199ebd070b36beab7317920c2c2f1d777df8d05e5527d8458fda57cb17a7a\r\n"),
        std::string::npos)
        << res->body;
}

TEST_F(FilesTest, OnlyPlainNamesInsideTheFoldersAreServed) {
    put("update", ".hidden", "secret");
    put("static", "keysData.rif", "keys");
    std::ofstream(dataDir_ / "outside.txt") << "outside";
    // Covers a dot-file, ".." sent plain, percent-encoded or with encoded slashes, missing files,
    // and the database file. Every one must answer 404 without leaking either file's text.
    for (const char* path :
         {"/update/.hidden", "/update/..%2Foutside.txt", "/update/%2E%2E%2Foutside.txt",
          "/update/../outside.txt", "/root/static/..%2F..%2Fdata%2Foutside.txt",
          "/root/static/..%2Foutside.txt", "/root/static/%2E%2E", "/update/missing.bin",
          "/root/static/missing.rif", "/root/static/irserver.db", "/root/static/..%2Firserver.db"}) {
        auto res = get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
        EXPECT_EQ(res->body.find("secret"), std::string::npos);
        EXPECT_EQ(res->body.find("outside"), std::string::npos);
    }
}

TEST_F(FilesTest, FactoryDatabaseFilesComeGzipped) {
    // Static files are sent with HTTP gzip encoding when accepted, and gunzip must restore the
    // exact bytes, including zero and 0xFF.
    const std::string keys("\x78\x9C\x01\x02\x03\x00\xFF", 7);
    put("static", "keysData.rif", keys);
    put("static", "remote.db", "remote-bytes");
    auto res = get("/root/static/keysData.rif", acceptGzip());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(gunzip(res->body), keys);

    // Without acceptGzip, the static file comes back unencoded.
    auto plain = get("/root/static/remote.db");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->has_header("Content-Encoding"));
    EXPECT_EQ(plain->body, "remote-bytes");
}

TEST_F(FilesTest, TheTipsPageIsAlwaysThere) {
    // With no file on disk a built-in HTML page answers; once a tips.html is put in static, that
    // file wins.
    auto builtIn = get("/root/static/tips.html");
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(builtIn->status, 200);
    EXPECT_NE(builtIn->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(builtIn->body.find("<html>"), std::string::npos);

    put("static", "tips.html", "<html>own tips</html>");
    auto own = get("/root/static/tips.html");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->body, "<html>own tips</html>");
}

TEST_F(FilesTest, SymbolicLinksAreFollowedOnlyInsideTheFolder) {
    const auto outside = dir_ / "secret.txt";
    std::ofstream(outside) << "not for the web";
    put("static", "inside.txt", "served");
    struct Case {
        const char* what;
        std::filesystem::path link;
        std::filesystem::path target;
        std::string url;
        int status;
    };
    // Links to a file outside the data folder, or to a directory elsewhere, answer 404. The
    // relative link "inside.txt" resolves beside the link itself and is served.
    const Case cases[] = {
        {"static, out of the data folder", dataDir_ / "static" / "leak.bin", outside, "/root/static/leak.bin",
         404},
        {"update, out of the data folder", dataDir_ / "update" / "leak.bin", outside, "/update/leak.bin",
         404},
        {"static, through a linked folder", dataDir_ / "static" / "etc", "/etc", "/root/static/etc", 404},
        {"static, to a file beside it", dataDir_ / "static" / "alias.txt", "inside.txt",
         "/root/static/alias.txt", 200},
    };
    for (const auto& c : cases) {
        // create_symlink throws if the link cannot be made. Each case uses its own link name, so
        // the cases do not collide.
        std::filesystem::create_symlink(c.target, c.link);
        auto res = get(c.url);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        EXPECT_EQ(res->body.find("not for the web"), std::string::npos) << c.what;
    }
    // Nor does a made-up update list name it.
    auto list = get("/update/up.txt");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body.find("leak.bin"), std::string::npos) << list->body;
}

} // namespace
