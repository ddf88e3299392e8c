/*
 * Drives the server through its HTTP routes with strings that would change a query built by gluing
 * text together, and checks that each is stored and returned as plain data. The tests register
 * users, upload device texts, report downloads and bind PC ids using the kAttacks strings. They
 * then read the strings back through the list and detail routes, or through the server's own
 * stores via server_, and check that counts are unchanged. A numeric parameter that carries such
 * text must be refused with 400 or 404 and must not be acted on.
 */
#include "ServerFixture.h"
#include "server/CodeLists.h"
#include "server/Uploads.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

using namespace ir::server;
using ir::server::testing::ServerFixture;
using nlohmann::json;

namespace {

using InjectionTest = ServerFixture;

// Texts that would change a query built by gluing strings together.
const std::vector<std::string> kAttacks = {
    "x'; DROP TABLE uploads; --",
    "\" OR \"1\"=\"1",
    "Robert'); DELETE FROM users WHERE ('1'='1",
    "1 OR 1=1",
    "%' OR name LIKE '%",
    "\\'; UPDATE users SET type=1; --",
};

TEST_F(InjectionTest, UserNamesAreOnlyEverNames) {
    ServerLimits limits;
    // More registrations from one address than a real one makes.
    limits.registrationsPerAddress = 100;
    // restart runs before any registration, so all six registrations below count against the
    // raised limit.
    restart(limits);
    int n = 0;
    for (const auto& attack : kAttacks) {
        // Names are cut to 20 characters. For example, "Robert'); DELETE FROM users WHERE ('1'='1"
        // becomes "Robert'); DELETE FRO".
        const std::string name = attack.substr(0, 20);
        ASSERT_EQ(registerUser(name, "pass-word"), 200) << attack;
        ++n;
        auto res = get("/root/ClientLogin?LOGONNAME=" + urlEncode(name) + "&PASSWORD=pass-word");
        ASSERT_TRUE(res);
        // An id of 1 or more means the login matched the account that was just registered. A type
        // of 0 shows that the text setting type=1 never ran.
        EXPECT_GE(json::parse(res->body)["id"].get<int>(), 1) << name;
        EXPECT_EQ(json::parse(res->body)["type"], 0) << name;
    }
    ASSERT_EQ(registerUser("victim", "victim-pw"), 200);
    // These names would match every row, or cut the password test off. A login answered with id 0
    // was refused.
    for (const char* name : {"' OR '1'='1", "victim' --", "victim'/*"}) {
        auto res =
            get("/root/ClientLogin?LOGONNAME=" + urlEncode(name) + "&PASSWORD=" + urlEncode("' OR '1'='1"));
        ASSERT_TRUE(res);
        EXPECT_EQ(json::parse(res->body)["id"], 0) << name;
    }
    // A non-empty result from login means the victim row survived every string above.
    EXPECT_FALSE(login("victim", "victim-pw").empty()) << "the users table is intact";
}

TEST_F(InjectionTest, UploadedTextsComeBackVerbatim) {
    const std::string cookie = newUser("owner", 11);
    std::vector<std::pair<std::int64_t, std::string>> uploaded;
    for (const auto& attack : kAttacks) {
        // deviceText takes brand, model and device, in that order, as the pp, xh and dev checks
        // below show.
        const std::string text = deviceText(attack, attack + "-m", attack + "-d");
        const auto id = upload(cookie, text);
        ASSERT_GT(id, 0) << attack;
        uploaded.emplace_back(id, text);
    }
    for (const auto& [id, text] : uploaded) {
        // The owner route needs the cookie, while ulcodelist with NOJSON=1 needs none. Both must
        // return the text byte for byte.
        auto read = get("/root/upinfo/data/" + std::to_string(id), withCookie(cookie));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->body, text);
        auto shared = get("/root/ulcodelist?id=" + std::to_string(id) + "&NOJSON=1");
        ASSERT_TRUE(shared);
        EXPECT_EQ(shared->body, text);
    }
    // newUser gave this owner customer number 11, so this list holds exactly the six uploads.
    const json list = json::parse(get("/root/search_list?data=1&guestid=11")->body);
    ASSERT_EQ(list.size(), kAttacks.size());
    std::vector<std::string> brands;
    for (const auto& entry : list) {
        brands.push_back(entry["pp"]);
        // Model and device are derived from the brand, so a field that is shifted or mixed with
        // another row shows up here.
        EXPECT_EQ(entry["xh"], entry["pp"].get<std::string>() + "-m");
        EXPECT_EQ(entry["dev"], entry["pp"].get<std::string>() + "-d");
    }
    for (const auto& attack : kAttacks)
        EXPECT_NE(std::find(brands.begin(), brands.end(), attack), brands.end()) << attack;

    // An edit with an attack as its text, in the id too.
    const auto [firstId, firstText] = uploaded.front();
    // The new text mixes three different strings from kAttacks, so a row updated by a mangled
    // query would not match.
    const std::string edited = deviceText(kAttacks[2], kAttacks[0], kAttacks[1]);
    auto edit = post("/root/ClientEditUpload?rmtid=" + std::to_string(firstId) + "&vip=1", edited,
                     withCookie(cookie));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->status, 200);
    EXPECT_EQ(server_->uploads().find(firstId)->body, edited);
    auto idAttack =
        post("/root/ClientEditUpload?rmtid=" + urlEncode("1 OR 1=1") + "&vip=1", edited, withCookie(cookie));
    ASSERT_TRUE(idAttack);
    EXPECT_EQ(idAttack->status, 404);
    auto deleteAttack = del("/root/Upinfo/" + urlEncode("1 OR 1=1"), withCookie(cookie));
    ASSERT_TRUE(deleteAttack);
    EXPECT_EQ(deleteAttack->status, 404);
    // All six uploads are still listed after the delete attempt.
    EXPECT_EQ(server_->uploads().listForCustomer(11).size(), kAttacks.size()) << "nothing deleted";
}

TEST_F(InjectionTest, DownloadLogNamesComeBackVerbatim) {
    // Reports count only factory codes the list knows.
    for (const auto& attack : kAttacks)
        server_->codeLists().putSysDown({attack, attack + "-m", attack + "-d", 1, 0});
    for (const auto& attack : kAttacks) {
        auto res = get("/root/ClientDownSysLog?pp=" + urlEncode(attack) + "&xh=" + urlEncode(attack + "-m") +
                       "&dev=" + urlEncode(attack + "-d"));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << attack;
    }
    const json list = json::parse(get("/root/ClientSysDownInfo")->body);
    ASSERT_EQ(list.size(), kAttacks.size());
    for (const auto& entry : list) {
        EXPECT_NE(std::find(kAttacks.begin(), kAttacks.end(), entry["pp"].get<std::string>()),
                  kAttacks.end());
        EXPECT_EQ(entry["xh"], entry["pp"].get<std::string>() + "-m");
        // A count of 1 on each entry shows that every report matched only its own row.
        EXPECT_EQ(entry["ct"], 1);
    }
}

TEST_F(InjectionTest, PcIdsAreOnlyEverIds) {
    const std::string cookie = newUser("owner");
    z_stream z{};
    const std::string text = deviceText("A", "B", "TV");
    std::string gz(256, '\0');
    // A windowBits value of 16 + MAX_WBITS makes deflate write a gzip header and trailer instead
    // of a zlib one.
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(gz.data());
    z.avail_out = static_cast<uInt>(gz.size());
    // Z_STREAM_END from a single Z_FINISH call means the whole text fit into the 256-byte buffer.
    // A smaller buffer makes this assert fail.
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // total_out is the number of gzip bytes actually written, so the zero padding is dropped.
    gz.resize(z.total_out);
    deflateEnd(&z);

    for (const auto& attack : kAttacks) {
        // Each PC id is bound to user 1 before its upload.
        auto bind = get("/root/SpiderSetUser?PCID=" + urlEncode(attack) + "&USERID=1", withCookie(cookie));
        ASSERT_TRUE(bind);
        EXPECT_EQ(bind->status, 200) << attack;
        auto sent = post("/root/SpiderUpload?PCID=" + urlEncode(attack) + "&DIR=my&USERID=1", gz,
                         withCookie(cookie), "application/octet-stream");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->status, 200) << attack;
        // Each PC id has exactly one upload, so no id string matched another id's rows.
        EXPECT_EQ(server_->uploads().pcUploadCount(attack), 1) << attack;
    }
    // User 1 ends with one PC per string, six in all.
    EXPECT_EQ(server_->accounts().pcCount(1), static_cast<std::int64_t>(kAttacks.size()));
}

TEST_F(InjectionTest, NumbersInQueriesAreOnlyEverNumbers) {
    const std::string cookie = newUser("owner", 1);
    ASSERT_GT(upload(cookie, deviceText("A", "B", "TV")), 0);
    // Each parameter here must be a plain number. Text with spaces, a semicolon or a 0x prefix is
    // refused with 400 before any lookup.
    for (const std::string& path : {"/root/search_list?data=1&guestid=" + urlEncode("1 OR 1=1"),
                                    "/root/ClientNewInfo?data=1&guestid=" + urlEncode("1;--"),
                                    "/root/ulcodelist?id=" + urlEncode("1 OR 1=1") + "&NOJSON=1",
                                    "/root/rawcodelist?id=" + urlEncode("0x1") + "&NOJSON=1"}) {
        auto res = get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << path;
    }
}

} // namespace
