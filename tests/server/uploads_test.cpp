/*
 * Exercises the upload routes through a running test server. It covers user uploads, reads, edits
 * and deletes over HTTP with a session cookie, and gzipped background uploads keyed by PCID.
 * Results are checked both through the routes and through server_->uploads() or the database file
 * directly. Tests that change ServerLimits call restart, so their counts start from an empty
 * database. gzipOf builds the gzip bodies the background route takes, and storedPcBodies reads
 * back exactly what was kept for a PC.
 */
#include "ServerFixture.h"
#include "server/UploadRoutes.h"
#include "server/Uploads.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <zlib.h>

using namespace ir::server;
using ir::server::testing::ServerFixture;
using nlohmann::json;

namespace {

using UploadsTest = ServerFixture;

std::string gzipOf(const std::string& text) {
    z_stream z{};
    // Window bits of 16 + MAX_WBITS make zlib write a gzip header and trailer rather than a zlib
    // stream, at compression level 9.
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is an upper bound for the whole output, so a single deflate call with Z_FINISH
    // can finish the stream in this buffer; the expectation below checks that it did.
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // Trim the buffer to the bytes actually written.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST_F(UploadsTest, AnUploadJoinsTheUploadersCustomerList) {
    const std::string cookie = newUser("uploader", 42);
    const std::string text = deviceText("Sony", "RM-ED009", "TV");
    // The USERID query value does not choose the owner; the second half of this test shows that
    // the cookie's user does.
    auto res = post("/root/ClientUpload?USERID=1", text, withCookie(cookie));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The reply carries the new id after a V; the first upload here is id 1, as the list below
    // also shows.
    EXPECT_NE(res->body.find("V1"), std::string::npos) << "the reply is shown to the user: " << res->body;

    // guestid matches the number given to newUser, so this lists customer 42's uploads with the
    // uploader's name in n and ct at 0.
    auto list = get("/root/search_list?data=1&guestid=42");
    ASSERT_TRUE(list);
    EXPECT_EQ(json::parse(list->body),
              json::parse(R"([{"ID":1,"pp":"Sony","xh":"RM-ED009","dev":"TV","ct":0,"n":"uploader"}])"));

    // USERID names the first user, the cookie another: the upload is the cookie's user's.
    const std::string other = newUser("other", 43);
    // Posted with the first user's USERID but the second user's cookie.
    auto claimed = post("/root/ClientUpload?USERID=1", deviceText("LG", "AKB", "TV"), withCookie(other));
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->status, 200);
    EXPECT_EQ(json::parse(get("/root/search_list?data=1&guestid=43")->body)[0]["n"], "other");
    // Customer 42 still has only its first upload, so the claimed USERID moved nothing to it.
    EXPECT_EQ(json::parse(get("/root/search_list?data=1&guestid=42")->body).size(), 1u);
}

TEST_F(UploadsTest, RefusedUploadsSayWhy) {
    const std::string cookie = newUser("uploader");
    struct Case {
        const char* what;
        std::string cookie;
        std::string body;
        int status;
    };
    // Each case fails a different check: session (401), body shape (400) or size (413). The
    // too-large body exceeds kMaxTextBytes by the device text's own length.
    const Case cases[] = {
        {"nobody logged in", "", deviceText("A", "B", "TV"), 401},
        {"an unknown session", "sid=" + std::string(64, 'a'), deviceText("A", "B", "TV"), 401},
        {"an empty body", cookie, "", 400},
        {"not a device text", cookie, "hello world\r\n", 400},
        {"a NUL byte", cookie, deviceText("A", "B", "TV") + std::string(1, '\0'), 400},
        {"too large", cookie, deviceText("A", "B", "TV") + std::string(UploadRoutes::kMaxTextBytes, 'x'),
         413},
    };
    for (const auto& c : cases) {
        auto res = post("/root/ClientUpload?USERID=1", c.body,
                        c.cookie.empty() ? httplib::Headers{} : withCookie(c.cookie));
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        EXPECT_FALSE(res->body.empty()) << c.what << ": the client shows the body";
    }
    // None of the refused bodies was stored for user 1.
    EXPECT_TRUE(server_->uploads().listForUser(1).empty());
}

TEST_F(UploadsTest, TheUploaderReadsEditsAndDeletesTheCode) {
    const std::string cookie = newUser("owner", 3);
    // upload returns the new record's id, checked positive before it is used.
    const auto id = upload(cookie, deviceText("Sony", "RM-1", "TV"));
    ASSERT_GT(id, 0);
    const std::string idText = std::to_string(id);

    auto read = get("/root/upinfo/data/" + idText, withCookie(cookie));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 200);
    // The stored text comes back byte for byte.
    EXPECT_EQ(read->body, deviceText("Sony", "RM-1", "TV"));

    const std::string edited = deviceText("Sony", "RM-2", "DVD", "0,Power=0003 15 1\r\n");
    // rmtid names the record whose text is replaced.
    auto edit = post("/root/ClientEditUpload?rmtid=" + idText + "&vip=1", edited, withCookie(cookie));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->status, 200);
    // The edit replaces both the stored body and the header fields parsed from it.
    const auto record = server_->uploads().find(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->body, edited);
    EXPECT_EQ(record->entry.model, "RM-2") << "the list shows the edited header";
    EXPECT_EQ(record->entry.device, "DVD");

    // The client's DELETE path is spelled with a capital letter.
    auto removed = del("/root/Upinfo/" + idText, withCookie(cookie));
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->status, 200);
    EXPECT_FALSE(server_->uploads().find(id));
    // After the delete, the read route answers 404 for the same id.
    auto gone = get("/root/upinfo/data/" + idText, withCookie(cookie));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 404);
}

TEST_F(UploadsTest, NobodyElseReadsEditsOrDeletesAnUpload) {
    const std::string owner = newUser("owner", 5);
    // Same customer number, even an "owner" of it: still someone else.
    const std::string intruder = newUser("intruder", 5);
    const std::string text = deviceText("Sony", "RM-1", "TV");
    const auto id = upload(owner, text);
    ASSERT_GT(id, 0);
    const std::string idText = std::to_string(id);
    // The owner's own user id is put into USERID below, to show that naming the owner in the query
    // grants nothing.
    const std::string ownerId = std::to_string(server_->uploads().find(id)->userId);

    struct Case {
        const char* who;
        httplib::Headers headers;
        int status;
    };
    // owner.substr(4) drops the four characters of sid=, so the last case sends the owner's
    // session value under another cookie name and is still refused.
    const Case cases[] = {
        {"another user", withCookie(intruder), 403},
        {"no cookie", {}, 401},
        {"a made-up session", withCookie("sid=0000"), 401},
        {"a cookie of another name", withCookie("session=" + owner.substr(4)), 401},
    };
    for (const auto& c : cases) {
        // A refused read must not leak the text, checked by the absence of the device text's
        // FileFormat line.
        auto read = get("/root/upinfo/data/" + idText + "?USERID=" + ownerId + "&vip=1", c.headers);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->status, c.status) << c.who;
        EXPECT_EQ(read->body.find("FileFormat"), std::string::npos) << c.who;

        auto edit = post("/root/ClientEditUpload?rmtid=" + idText + "&vip=1&USERID=" + ownerId,
                         deviceText("Hacked", "X", "TV"), c.headers);
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->status, c.status) << c.who;
        EXPECT_FALSE(edit->body.empty()) << c.who << ": the reason is shown";

        auto removed = del("/root/Upinfo/" + idText + "?USERID=" + ownerId + "&vip=1", c.headers);
        ASSERT_TRUE(removed);
        EXPECT_EQ(removed->status, c.status) << c.who;
    }
    // After all twelve refused calls, four callers times read, edit and delete, the owner's text
    // is unchanged.
    const auto record = server_->uploads().find(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->body, text);
}

TEST_F(UploadsTest, UnknownAndMalformedIds) {
    const std::string cookie = newUser("owner");
    // The only upload in this fixture is id 1, which the refused edit below targets.
    ASSERT_GT(upload(cookie, deviceText("A", "B", "TV")), 0);
    // Each path is refused as not found: an unused id, non-digits, zero, a negative and a number
    // past 32 bits.
    for (const char* path : {"/root/upinfo/data/999", "/root/upinfo/data/abc", "/root/upinfo/data/0",
                             "/root/upinfo/data/-1", "/root/upinfo/data/99999999999"}) {
        auto res = get(path, withCookie(cookie));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404) << path;
    }
    auto del404 = del("/root/Upinfo/999", withCookie(cookie));
    ASSERT_TRUE(del404);
    EXPECT_EQ(del404->status, 404);
    auto edit404 =
        post("/root/ClientEditUpload?rmtid=999&vip=1", deviceText("A", "B", "TV"), withCookie(cookie));
    ASSERT_TRUE(edit404);
    EXPECT_EQ(edit404->status, 404);
    EXPECT_FALSE(edit404->body.empty());
    // An edit of an existing id with a body that is not a device text gets 400, not 404, and
    // leaves the record as it was.
    auto editBad = post("/root/ClientEditUpload?rmtid=1&vip=1", "not a device text", withCookie(cookie));
    ASSERT_TRUE(editBad);
    EXPECT_EQ(editBad->status, 400);
    EXPECT_EQ(server_->uploads().find(1)->entry.brand, "A") << "a refused edit changes nothing";
}

TEST_F(UploadsTest, AGb18030BodyIsStoredAsUtf8) {
    const std::string cookie = newUser("owner", 9);
    // "  Brand=海信" in GB18030.
    const auto id = upload(cookie, deviceText("\xBA\xA3\xD0\xC5", "H1", "TV"));
    ASSERT_GT(id, 0);
    // The same brand in UTF-8: two three-byte sequences.
    EXPECT_EQ(server_->uploads().find(id)->entry.brand, "\xE6\xB5\xB7\xE4\xBF\xA1");
}

TEST_F(UploadsTest, PcsSendGzippedRecordsWithOrWithoutALogin) {
    const std::string cookie = newUser("owner");
    const std::string text = deviceText("Sony", "RM-1", "TV");
    // PCID is URL-encoded; the count below uses the decoded ab/cd, so the route decodes it before
    // storing.
    auto withLogin = post("/root/SpiderUpload?PCID=ab%2Fcd&DIR=my&USERID=77", gzipOf(text),
                          withCookie(cookie), "application/octet-stream");
    ASSERT_TRUE(withLogin);
    EXPECT_EQ(withLogin->status, 200);
    // Before any login the client still sends, with USERID -1 and an empty cookie.
    auto anonymous = post("/root/SpiderUpload?PCID=ab%2Fcd&DIR=my&USERID=-1", gzipOf(text), withCookie(""),
                          "application/octet-stream");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 200);
    // Both uploads count for one PC, whether or not a user was logged in.
    EXPECT_EQ(server_->uploads().pcUploadCount("ab/cd"), 2);

    struct Case {
        const char* what;
        std::string path;
        std::string body;
    };
    // Each refusal is a plain 400 and none leaves a row for PC x. The too-large case compresses to
    // a small body, so the limit applies to the inflated size; a DIR holding ..%2F is refused too.
    const Case refused[] = {
        {"not gzip", "/root/SpiderUpload?PCID=x&DIR=my&USERID=1", text},
        {"gzip cut short", "/root/SpiderUpload?PCID=x&DIR=my&USERID=1", gzipOf(text).substr(0, 20)},
        {"no PCID", "/root/SpiderUpload?DIR=my&USERID=1", gzipOf(text)},
        {"a folder path as DIR", "/root/SpiderUpload?PCID=x&DIR=..%2Fetc&USERID=1", gzipOf(text)},
        {"too large inflated", "/root/SpiderUpload?PCID=x&DIR=my&USERID=1",
         gzipOf(std::string(UploadRoutes::kMaxTextBytes + 1, 'a'))},
    };
    for (const auto& c : refused) {
        auto res = post(c.path, c.body, {}, "application/octet-stream");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, 400) << c.what;
    }
    EXPECT_EQ(server_->uploads().pcUploadCount("x"), 0);
}

// The bodies stored for the PC, oldest first, read from the database file.
std::vector<std::string> storedPcBodies(const std::filesystem::path& dataDir, const std::string& pcid) {
    // Returns an empty list if the file cannot be opened; sqlite3_close accepts the null handle
    // left in that case.
    std::vector<std::string> bodies;
    sqlite3* db = nullptr;
    const auto file = dataDir / IrServer::kDatabaseName;
    // Opened read-only, so the check never changes the server's database.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT body FROM pc_uploads WHERE pcid = ?1 ORDER BY id", -1, &query,
                           nullptr);
        sqlite3_bind_text(query, 1, pcid.c_str(), -1, SQLITE_TRANSIENT);
        // Each row's body is copied by its byte count, so NULs and non-text bytes survive.
        while (sqlite3_step(query) == SQLITE_ROW)
            bodies.emplace_back(static_cast<const char*>(sqlite3_column_blob(query, 0)),
                                static_cast<std::size_t>(sqlite3_column_bytes(query, 0)));
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return bodies;
}

// A device text of the largest record the user database holds: 255 keys with 12-byte names and
// eight 32-bit parameters each.
std::string largestRecord(const std::function<std::string(std::string)>& deviceText) {
    std::string keys;
    // Key numbers run from 100000 to 100254, six digits each, so every key line has the same
    // length.
    for (int i = 0; i < 255; ++i)
        keys += std::to_string(100000 + i) +
                ",\xE7\x94\xB5\xE6\xBA\x90\xE9\x94\xAE\xE4\xBD\x8D=PID0051 "
                "FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF\r\n";
    return deviceText(keys);
}

TEST_F(UploadsTest, ABackgroundUploadIsOneRecordInSize) {
    // Brand, model and device take 32, 32 and 16 bytes, giving the longest header alongside the
    // most keys.
    const std::string largest = largestRecord([](const std::string& keys) {
        return deviceText(std::string(32, 'B'), std::string(32, 'M'), std::string(16, 'D'), keys);
    });
    std::string manyLines = deviceText("A", "B", "TV");
    // A thousand blank lines keep the text small in bytes yet give it more lines than a device
    // text has.
    for (int i = 0; i < 1000; ++i)
        manyLines += "\r\n";
    struct Case {
        const char* what;
        std::string text;
        int status;
    };
    // The second case adds kMaxPcRecordBytes bytes to the largest record, so it exceeds
    // kMaxPcRecordBytes whatever that value is.
    const Case cases[] = {
        {"the largest record", largest, 200},
        {"larger than any record", largest + std::string(UploadRoutes::kMaxPcRecordBytes, 'x'), 400},
        {"more lines than a device text has", manyLines, 400},
    };
    for (const auto& c : cases) {
        auto res = post("/root/SpiderUpload?PCID=size&DIR=my&USERID=-1", gzipOf(c.text), {},
                        "application/octet-stream");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
    }
    // Only the accepted upload is stored, and its stored body is the inflated text, not the gzip
    // bytes.
    EXPECT_EQ(storedPcBodies(dataDir_, "size"), std::vector<std::string>{largest});
}

TEST_F(UploadsTest, BackgroundUploadsAreLimitedPerPcAndAddressPerDay) {
    const std::string record = deviceText("Sony", "RM-1", "TV");
    struct Case {
        const char* what;
        std::int64_t pcRecords, pcBytes, addressRecords, addressBytes;
        // The PC of each upload in turn, and the statuses expected.
        std::string pcs;
        std::vector<int> statuses;
    };
    // big is 2^30, high enough that the limits not under test never apply.
    const auto big = std::int64_t{1} << 30;
    // two allows exactly two copies of the record in bytes, so the third upload counted against
    // that limit is the one refused.
    const auto two = static_cast<std::int64_t>(2 * record.size());
    // In records per PC, the PCs are a, a, a, b: the third a is over the limit of 2 and gets 429,
    // while b, a new PC on the same address, still gets 200. In bytes per address, the third
    // upload is refused even though each PC is new.
    const Case cases[] = {
        {"records per PC", 2, big, 100, big, "aaab", {200, 200, 429, 200}},
        {"bytes per PC", 100, two, 100, big, "aaab", {200, 200, 429, 200}},
        {"records per address", 100, big, 3, big, "abcd", {200, 200, 200, 429}},
        {"bytes per address", 100, big, 100, two, "abc", {200, 200, 429}},
    };
    int round = 0;
    for (const auto& c : cases) {
        ServerLimits limits;
        limits.pcRecordsPerDay = c.pcRecords;
        limits.pcBytesPerDay = c.pcBytes;
        limits.addressRecordsPerDay = c.addressRecords;
        limits.addressBytesPerDay = c.addressBytes;
        // Every round's uploads come from the same address: each counts from an empty database.
        restart(limits, {}, true);
        // The round number in each PCID keeps the PCs of different rounds apart in pcUploadCount.
        const std::string prefix = std::to_string(round++) + "-";
        int stored = 0;
        for (std::size_t i = 0; i < c.pcs.size(); ++i) {
            const std::string pc = prefix + c.pcs[i];
            auto res = post("/root/SpiderUpload?PCID=" + pc + "&DIR=my&USERID=-1", gzipOf(record), {},
                            "application/octet-stream");
            ASSERT_TRUE(res) << c.what;
            EXPECT_EQ(res->status, c.statuses[i]) << c.what << " upload " << i;
            // Counts accepted uploads, to compare with the stored rows.
            stored += res->status == 200;
        }
        std::int64_t rows = 0;
        for (const char pc : std::string("abcd"))
            rows += server_->uploads().pcUploadCount(prefix + pc);
        // Refused uploads leave no row: the rows for a to d equal the number of 200s.
        EXPECT_EQ(rows, stored) << c.what;
    }
}

TEST_F(UploadsTest, AUsersUploadsAreLimitedPerDayAndInAll) {
    const std::string text = deviceText("Sony", "RM-1", "TV");
    // twice adds a key line and text.size() blanks, so replacing one text with it grows the stored
    // total by more than 8 bytes.
    const std::string twice =
        deviceText("Sony", "RM-1", "TV", "0,Power=0051 4 FB 8\r\n" + std::string(text.size(), ' '));
    const auto size = static_cast<std::int64_t>(text.size());
    const auto big = std::int64_t{1} << 30;
    struct Case {
        const char* what;
        std::int64_t dayUploads, dayBytes, storedUploads, storedBytes;
        // u: upload the text, d: delete the newest upload, e: edit the first into a text twice as long.
        std::string steps;
        std::vector<int> statuses;
    };
    // In bytes stored, two uploads store 2 * size, under 2 * size + 8, and editing the first into
    // twice would pass that, so the edit gets 429. In uploads stored, once the third upload is
    // refused, deleting one frees room for the next.
    const Case cases[] = {
        {"uploads per day", 2, big, 100, big, "uuu", {200, 200, 429}},
        {"bytes per day", 100, 2 * size, 100, big, "uuu", {200, 200, 429}},
        {"uploads stored", 100, big, 2, big, "uuudu", {200, 200, 429, 200, 200}},
        {"bytes stored, by an edit too", 100, big, 100, 2 * size + 8, "uue", {200, 200, 429}},
        {"within every limit", 100, big, 100, big, "uuue", {200, 200, 200, 200}},
    };
    for (const auto& c : cases) {
        ServerLimits limits;
        limits.userUploadsPerDay = c.dayUploads;
        limits.userUploadBytesPerDay = c.dayBytes;
        limits.userStoredUploads = c.storedUploads;
        limits.userStoredBytes = c.storedBytes;
        // A restart per case gives it a fresh database and these limits; the check at the end
        // reads user 1.
        restart(limits, {}, true);
        const std::string cookie = newUser("uploader");
        std::vector<std::int64_t> ids;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const char step = c.steps[i];
            auto res = step == 'u' ? post("/root/ClientUpload?USERID=1", text, withCookie(cookie))
                       : step == 'd'
                           ? del("/root/Upinfo/" + std::to_string(ids.back()), withCookie(cookie))
                           : post("/root/ClientEditUpload?rmtid=" + std::to_string(ids.front()) + "&vip=1",
                                  twice, withCookie(cookie));
            // The id is the number after the first V in the reply, so V7 gives 7; atoll stops at
            // the first non-digit.
            if (step == 'u' && res && res->status == 200)
                ids.push_back(std::atoll(res->body.c_str() + res->body.find('V') + 1));
            // A d step removes the newest id here whatever its status.
            if (step == 'd') ids.pop_back();
            ASSERT_TRUE(res) << c.what;
            EXPECT_EQ(res->status, c.statuses[i]) << c.what << " step " << i << ": " << res->body;
        }
        // The ids still held after every accepted upload and delete match what the server lists.
        EXPECT_EQ(server_->uploads().listForUser(1).size(), ids.size()) << c.what;
    }
}

TEST_F(UploadsTest, EveryGzipMemberOfABackgroundUploadIsKept) {
    const std::string first = deviceText("Sony", "RM-1", "TV");
    const std::string second = "0,Mute=0051 4 FB 9\r\n";
    // Two gzip members back to back: the server inflates both and stores them as one body, first
    // then second.
    auto both = post("/root/SpiderUpload?PCID=multi&DIR=my&USERID=-1", gzipOf(first) + gzipOf(second), {},
                     "application/octet-stream");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->status, 200);
    EXPECT_EQ(storedPcBodies(dataDir_, "multi"), std::vector<std::string>{first + second});

    // A valid member followed by bytes that are not gzip refuses the whole upload, keeping none of
    // it.
    auto trailing = post("/root/SpiderUpload?PCID=trailing&DIR=my&USERID=-1", gzipOf(first) + "not gzip", {},
                         "application/octet-stream");
    ASSERT_TRUE(trailing);
    EXPECT_EQ(trailing->status, 400);
    EXPECT_EQ(server_->uploads().pcUploadCount("trailing"), 0);
}

} // namespace
