/*
 * Checks the routes clients read lists from: the news summary, the owner and public code lists,
 * factory download counts and code texts. It also checks how uploads, edits, downloads and reports
 * change those lists. ListsTest adds three helpers: one fetches a route with gzip accepted and
 * unpacks the reply, one seeds a shared code straight into server_'s CodeLists, and one writes a
 * zlib-packed remote.db into the static data folder. Most tests seed data first and then compare
 * whole JSON replies, counts or order. The last test takes a plain and a packed answer on each
 * side of a change, and requires the two to agree and to differ from the answer before.
 */
#include "ServerFixture.h"
#include "server/CodeLists.h"
#include "server/DeviceTextHeader.h"

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <zlib.h>

using namespace ir::server;
using ir::server::testing::ServerFixture;
using nlohmann::json;

namespace {

class ListsTest : public ServerFixture {
  protected:
    // A JSON reply to a request that accepted gzip: must come compressed.
    json gzipJson(const std::string& path) const {
        auto res = get(path, acceptGzip());
        EXPECT_TRUE(res);
        // With no reply this returns a null json, so the caller's comparisons fail instead of
        // parse throwing on a missing body.
        if (!res) return {};
        EXPECT_EQ(res->status, 200) << path << ": " << res->body;
        EXPECT_EQ(res->get_header_value("Content-Encoding"), "gzip") << path;
        // The body is unpacked before parsing, so a reply that claims gzip but is not packed fails
        // here.
        return json::parse(gunzip(res->body));
    }

    void putShared(const std::string& key, const std::string& brand, const std::string& model) {
        const std::string text = deviceText(brand, model, "TV");
        // ReadDeviceTextHeader is dereferenced directly, so the text must have a readable header.
        // The arguments "irremote" and 3 become the entry's "n" and starting "ct", as
        // PublicListHoldsTheSharedCodes shows.
        server_->codeLists().putShared(key, *ReadDeviceTextHeader(text), "irremote", 3, text);
    }

    void writeRemoteDb(const std::string& inflated) {
        // compressBound gives the worst-case packed size. compress lowers size to the real length,
        // and resize then trims the string to it.
        uLongf size = compressBound(inflated.size());
        std::string packed(size, '\0');
        ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                           reinterpret_cast<const Bytef*>(inflated.data()), inflated.size()),
                  Z_OK);
        packed.resize(size);
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the next request reads it.
        std::ofstream(dataDir_ / "static" / "remote.db", std::ios::binary) << packed;
    }
};

TEST_F(ListsTest, NewsCountsTheCustomersUploadsAndThePublicCodes) {
    const std::string owner = newUser("owner", 7);
    const std::string other = newUser("other", 8);
    ASSERT_GT(upload(owner, deviceText("Sony", "RM-1", "TV")), 0);
    ASSERT_GT(upload(owner, deviceText("LG", "AKB", "TV")), 0);
    ASSERT_GT(upload(other, deviceText("Sony", "RM-2", "TV")), 0);
    putShared("a", "Sony", "RM-3");
    server_->codeLists().setSetting(CodeLists::kTips, 1);
    server_->codeLists().setSetting(CodeLists::kShowAll, 1);

    // Customer 7 has two uploads and customer 8 has one; there is one shared code. sys is 0
    // because no remote.db was written.
    const json news = gzipJson("/root/ClientNewInfo?data=1&guestid=7&SOFTV=1.0.0.25");
    EXPECT_EQ(news, json::parse(R"({"UpCount":2,"RawCount":1,"sys":0,"tips":1,"ShowAll":1})"));
    // Customer 9 uploaded nothing, so its count is 0.
    EXPECT_EQ(gzipJson("/root/ClientNewInfo?data=1&guestid=9")["UpCount"], 0);

    // Without "Accept-Encoding: gzip" the same answer comes plain.
    auto plain = get("/root/ClientNewInfo?data=1&guestid=8");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->has_header("Content-Encoding"));
    EXPECT_EQ(json::parse(plain->body)["UpCount"], 1);
}

TEST_F(ListsTest, NewsSysIsTheVersionWordOfTheServedRemoteDb) {
    struct Case {
        const char* what;
        std::string inflated; // empty: no file
        std::int64_t sys;
    };
    // Sixteen zero bytes follow the four version bytes, so each file is longer than the version
    // word.
    const std::string rest(16, '\0');
    const Case cases[] = {
        {"no file", "", 0},
        {"version 0x01020304", std::string("\x04\x03\x02\x01", 4) + rest, 16909060},
        {"top bit set reads as the signed number clients compare", std::string("\xFE\xFF\xFF\xFF", 4) + rest,
         -2},
    };
    for (const auto& c : cases) {
        // The file is removed before every case, so the "no file" case never sees a file left by
        // another case.
        std::filesystem::remove(dataDir_ / "static" / "remote.db");
        if (!c.inflated.empty()) writeRemoteDb(c.inflated);
        EXPECT_EQ(gzipJson("/root/ClientNewInfo?data=1&guestid=1")["sys"], c.sys) << c.what;
    }
    // Text that does not inflate as zlib must give sys 0, the same as a missing file.
    std::ofstream(dataDir_ / "static" / "remote.db", std::ios::binary) << "not a zlib stream";
    EXPECT_EQ(gzipJson("/root/ClientNewInfo?data=1&guestid=1")["sys"], 0) << "damaged file";
}

TEST_F(ListsTest, OwnerListHoldsTheCustomersUploadsGroupedByBrand) {
    const std::string a = newUser("alice", 7);
    const std::string b = newUser("bob", 7);
    // Alice and bob share customer number 7. Carol's upload under customer 8 must not appear in
    // the list.
    const std::string c = newUser("carol", 8);
    const auto id1 = upload(a, deviceText("sony", "RM-B", "TV"));
    const auto id2 = upload(b, deviceText("LG", "AKB", "AC"));
    const auto id3 = upload(a, deviceText("Sony", "RM-A", "DVD"));
    ASSERT_GT(upload(c, deviceText("Philips", "X", "TV")), 0);

    auto res = get("/root/search_list?data=1&guestid=7", acceptGzip());
    ASSERT_TRUE(res);
    const std::string text = gunzip(res->body);
    // Keys in the order of the clients' records.
    EXPECT_EQ(text.rfind(R"([{"ID":)" + std::to_string(id2) +
                             R"(,"pp":"LG","xh":"AKB","dev":"AC","ct":0,"n":"bob"})",
                         0),
              0u)
        << text;
    const json list = json::parse(text);
    ASSERT_EQ(list.size(), 3u);
    // "sony" and "Sony" count as one brand, and RM-A sorts before RM-B, so the order is LG, then
    // id3, then id1.
    EXPECT_EQ(list[1]["ID"], id3) << "brands grouped ignoring case, then by model";
    EXPECT_EQ(list[2]["ID"], id1);
    EXPECT_EQ(list[2]["n"], "alice");
}

TEST_F(ListsTest, PublicListHoldsTheSharedCodes) {
    putShared("k1", "Sony", "RM-ED009");
    putShared("k2", "LG", "AKB72915207");
    const json list = gzipJson("/root/search_list?data=2");
    ASSERT_EQ(list.size(), 2u);
    // LG sorts before Sony. Its ct of 3 and n of "irremote" come from putShared.
    EXPECT_EQ(list[0]["pp"], "LG");
    EXPECT_EQ(list[0]["ct"], 3);
    EXPECT_EQ(list[0]["n"], "irremote");
    EXPECT_EQ(list[1]["xh"], "RM-ED009");
}

// An empty list is answered as the object {"rowCount":0}, not as an empty array.
TEST_F(ListsTest, EmptyListsAnswerRowCount) {
    for (const char* path :
         {"/root/search_list?data=1&guestid=5", "/root/search_list?data=2", "/root/ClientSysDownInfo"})
        EXPECT_EQ(gzipJson(path), json::parse(R"({"rowCount":0})")) << path;
}

// A code whose brand and model contain rowCount must still come back as a one-entry array that
// keeps those names.
TEST_F(ListsTest, AnEntryNamedRowCountIsNotMistakenForAnEmptyList) {
    putShared("k", "rowCount", "xrowCountx");
    auto res = get("/root/search_list?data=2", acceptGzip());
    ASSERT_TRUE(res);
    const std::string text = gunzip(res->body);
    EXPECT_EQ(text.find("rowCount"), std::string::npos) << text;
    const json list = json::parse(text);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["pp"], "rowCount");
    EXPECT_EQ(list[0]["xh"], "xrowCountx");
}

TEST_F(ListsTest, BadListQueriesAre400) {
    // Refused cases: a data value other than 1 or 2; no data; data=1 with no guestid; guestid
    // 65536 or -1; guestid with a trailing letter; and an empty guestid. Each must give 400 with a
    // reason in the body.
    for (const char* path : {"/root/search_list?data=3", "/root/search_list", "/root/search_list?data=1",
                             "/root/search_list?data=1&guestid=65536", "/root/search_list?data=1&guestid=-1",
                             "/root/search_list?data=1&guestid=7x", "/root/ClientNewInfo?data=1",
                             "/root/ClientNewInfo?data=1&guestid="}) {
        auto res = get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 400) << path;
        EXPECT_FALSE(res->body.empty()) << path << ": the reason is shown to the user";
    }
}

TEST_F(ListsTest, FactoryDownloadsAreCountedPerBrandModelAndDevice) {
    server_->codeLists().putSysDown({"Sony", "RM-ED009", "TV", 1234, 5});
    server_->codeLists().putSysDown({"A&B Co", "M1", "TV", 77, 0});
    // The brand "A&B Co" as the client encodes it.
    for (const char* path : {"/root/ClientDownSysLog?pp=A%26B+Co&xh=M1&dev=TV",
                             "/root/ClientDownSysLog?pp=a%26b+co&xh=m1&dev=tv",
                             "/root/ClientDownSysLog?pp=sony&xh=RM-ED009&dev=TV",
                             "/root/ClientDownSysLog?pp=Beko&xh=Z&dev=AC"}) {
        auto res = get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << path;
    }
    const json list = gzipJson("/root/ClientSysDownInfo");
    // A&B Co goes from 0 to 2 and Sony from 5 to 6. The list is sorted by brand, and the unknown
    // Beko report adds no row.
    EXPECT_EQ(list, json::parse(R"([
        {"pp":"A&B Co","xh":"M1","dev":"TV","code":77,"ct":2},
        {"pp":"Sony","xh":"RM-ED009","dev":"TV","code":1234,"ct":6}])"))
        << "Beko is no factory code the list knows";

    // A report with no brand, or with no model, is refused with 400.
    for (const char* path : {"/root/ClientDownSysLog?xh=M1&dev=TV", "/root/ClientDownSysLog?pp=A&dev=TV"}) {
        auto res = get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << path;
    }
}

TEST_F(ListsTest, AnonymousReportsDoNotGrowThePublicCountList) {
    server_->codeLists().putSysDown({"Sony", "RM-ED009", "TV", 1234, 5});
    const std::string before = get("/root/ClientSysDownInfo")->body;
    // 300 reports of unknown brands, each with a 200-character model, are all answered with 200
    // and leave the count list byte for byte as it was.
    for (int i = 0; i < 300; ++i) {
        auto res = get("/root/ClientDownSysLog?pp=Brand" + std::to_string(i) +
                       "&xh=" + std::string(200, 'm') + "&dev=TV");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << "the client ignores the reply; it learns nothing from it";
    }
    EXPECT_EQ(get("/root/ClientSysDownInfo")->body, before);
}

TEST_F(ListsTest, CodeTextsAreServedAndCounted) {
    const std::string cookie = newUser("owner", 7);
    const std::string uploaded = deviceText("Sony", "RM-1", "TV", "0,Power=0003 15 1\r\n");
    const auto upId = upload(cookie, uploaded);
    const std::string shared = deviceText("LG", "AKB", "TV");
    // The shared code starts at count 0, so the two rounds below take both codes to 2.
    const auto rawId =
        server_->codeLists().putShared("k", *ReadDeviceTextHeader(shared), "irremote", 0, shared);

    // The extra vid and SOFTV parameters must not stop the text from being served.
    const std::string vid = "&vid=0123456789abcdef&SOFTV=1.0.0.25";
    for (int round = 0; round < 2; ++round) {
        auto up = get("/root/ulcodelist?id=" + std::to_string(upId) + "&NOJSON=1" + vid);
        ASSERT_TRUE(up);
        EXPECT_EQ(up->status, 200);
        EXPECT_EQ(up->body, uploaded) << "no cookie needed: the owner list is shared by customer number";
        auto raw = get("/root/rawcodelist?id=" + std::to_string(rawId) + "&NOJSON=1" + vid);
        ASSERT_TRUE(raw);
        EXPECT_EQ(raw->body, shared);
    }
    EXPECT_EQ(gzipJson("/root/search_list?data=1&guestid=7")[0]["ct"], 2);
    EXPECT_EQ(gzipJson("/root/search_list?data=2")[0]["ct"], 2);

    // Without NOJSON the code text comes back inside a JSON object, under "text".
    auto asJson = get("/root/rawcodelist?id=" + std::to_string(rawId));
    ASSERT_TRUE(asJson);
    EXPECT_EQ(json::parse(asJson->body)["text"], shared);

    struct Case {
        std::string path;
        int status;
    };
    // A well-formed id that matches nothing gives 404. An uploaded id is not found through
    // rawcodelist either. A non-numeric, zero or missing id gives 400, and so does an id as large
    // as 99999999999, which is refused before any lookup.
    const Case errors[] = {{"/root/ulcodelist?id=999&NOJSON=1", 404},
                           {"/root/rawcodelist?id=999&NOJSON=1", 404},
                           {"/root/rawcodelist?id=" + std::to_string(upId + 100) + "&NOJSON=1", 404},
                           {"/root/ulcodelist?id=abc&NOJSON=1", 400},
                           {"/root/ulcodelist?id=0&NOJSON=1", 400},
                           {"/root/ulcodelist?NOJSON=1", 400},
                           {"/root/rawcodelist?id=99999999999&NOJSON=1", 400}};
    for (const auto& e : errors) {
        auto res = get(e.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, e.status) << e.path;
    }
}

} // namespace

namespace {

// The lists are answered from kept replies: each change must show in the very next answer, plain
// and packed alike.
TEST_F(ListsTest, EveryChangeShowsInTheNextListAnswer) {
    const std::string cookie = newUser("owner", 7);
    // The plain and the packed answer must parse to the same JSON. The packed one is returned in
    // text form so that before and after can be compared.
    const auto lists = [&](const std::string& path) {
        auto plain = get(path);
        EXPECT_TRUE(plain && plain->status == 200) << path;
        const json packed = gzipJson(path);
        EXPECT_EQ(plain ? json::parse(plain->body) : json(), packed) << path;
        return packed.dump();
    };
    const std::string owner = "/root/search_list?data=1&guestid=7";
    const std::string shared = "/root/search_list?data=2";
    const std::string counts = "/root/ClientSysDownInfo";
    server_->codeLists().putSysDown({"Sony", "RM-9", "TV", 12, 0});
    putShared("k1", "Sony", "RM-3");
    std::int64_t id = 0;
    // The id is taken while k1 is the only shared code. Once LG/AKB is seeded, LG sorts first and
    // index 0 would be the new code.
    const std::string sharedId = std::to_string(gzipJson(shared)[0]["ID"].get<std::int64_t>());
    struct Change {
        const char* what;
        const std::string* path;
        std::function<void()> make;
        const char* expected;
    };
    // The changes run in this order because the edit, download and delete all use the id set by
    // the upload.
    const Change changes[] = {
        {"an upload", &owner, [&] { id = upload(cookie, deviceText("LG", "A1", "TV")); }, R"("xh":"A1")"},
        {"an edit", &owner,
         [&] {
             post("/root/ClientEditUpload?rmtid=" + std::to_string(id), deviceText("LG", "A2", "TV"),
                  withCookie(cookie));
         },
         R"("xh":"A2")"},
        {"a download", &owner, [&] { get("/root/ulcodelist?id=" + std::to_string(id) + "&NOJSON=1"); },
         R"("ct":1)"},
        {"a delete", &owner, [&] { del("/root/Upinfo/" + std::to_string(id), withCookie(cookie)); },
         "rowCount"},
        {"a shared code seeded", &shared, [&] { putShared("k2", "LG", "AKB"); }, R"("xh":"AKB")"},
        {"a shared code downloaded", &shared, [&] { get("/root/rawcodelist?id=" + sharedId + "&NOJSON=1"); },
         R"("ct":4)"},
        {"a factory code downloaded", &counts, [&] { get("/root/ClientDownSysLog?pp=Sony&xh=RM-9&dev=TV"); },
         R"("ct":1)"},
    };
    for (const Change& c : changes) {
        const std::string before = lists(*c.path);
        c.make();
        const std::string after = lists(*c.path);
        EXPECT_NE(after, before) << c.what;
        EXPECT_NE(after.find(c.expected), std::string::npos) << c.what << ": " << after;
    }
}

} // namespace
