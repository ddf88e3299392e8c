/*
 * Tests the upload of the user's own code records. StartSpiderMy runs a background job that sends
 * each record whose numeric RecordId is above the last sent number in data/tempmy. It then writes
 * the number of the last record sent back to that file. Uploads go as gzip bodies to SpiderUpload,
 * with the PC id, the logged-in user and the login cookie. A local HTTP server records or holds
 * requests where a test needs to look at them. The cases cover which records go, what counts as
 * sent, a second start during a run, shutdown mid-run, and how ReadLastSent reads the file.
 */
#include "LocalHttpServer.h"
#include "WebFixture.h"
#include "base/Compression.h"
#include "web/UserCodesUploadThread.h"

using namespace ir::web;
using namespace ir::web::testing;

namespace {

// Builds a numbered Sony TV record with one Power key, whose protocol and parameters appear in the
// uploaded text.
ir::core::UserCodeSet record(const std::string& number, const std::string& model) {
    ir::core::UserCodeSet item;
    item.RecordId = number;
    item.Device = "TV";
    item.Brand = "Sony";
    item.Model = model;
    ir::core::UserCodeKey key;
    key.KeyId = 3;
    key.Name = "Power";
    key.ProtocolId = "PID0051";
    key.Params = {4, 0xFB, 8};
    item.Keys.push_back(key);
    return item;
}

class SpiderMyTest : public WebFixture {
  protected:
    void SetUp() override {
        WebFixture::SetUp();
        // The space in this id shows how it is encoded in the request query.
        core_.PcIdentifier = "pc 7";
    }
    std::filesystem::path tempMy() const { return app() / "data" / "tempmy"; }
    // Starts the job and waits for all jobs, so the running flag must already be cleared when the
    // run ends.
    void runToEnd(const ir::core::UserCodeSets& items) {
        StartSpiderMy(web(), items, engine_.ProtocolLib);
        jobs().waitAll();
        EXPECT_FALSE(web().SpiderMyRunning);
    }

    LocalHttpServer local_;
};

TEST_F(SpiderMyTest, RecordsAfterTheLastSentOneGoAndTheLastNumberIsKept) {
    put("data/tempmy", "4");
    // With 4 already sent, records 5 and 7 go and 3 is skipped. The file then holds 7, the last
    // record sent.
    runToEnd({record("5", "A"), record("3", "B"), record("7", "C")});
    EXPECT_EQ(server_->uploads().pcUploadCount("pc 7"), 2);
    EXPECT_EQ(readFile(tempMy()), "7");

    // Nothing newer: nothing is sent and the file stays.
    runToEnd({record("5", "A"), record("7", "C")});
    // The second run finds nothing above 7, so the count stays at two and the file is left as it
    // was.
    EXPECT_EQ(server_->uploads().pcUploadCount("pc 7"), 2);
    EXPECT_EQ(readFile(tempMy()), "7");
}

TEST_F(SpiderMyTest, WithoutTempMyEveryNumberedRecordGoesInArrayOrder) {
    local_.server().Post("/root/SpiderUpload", [&](const httplib::Request& req, httplib::Response& res) {
        local_.see(req);
        res.set_content("OK", "text/plain");
    });
    local_.start();
    web().WebServiceRoot = local_.root();
    // The padded number counts as 2, while the letter and the empty number are skipped. The two
    // remaining records go in array order, A before C.
    runToEnd({record(" 2 ", "A"), record("x", "B"), record("1", "C"), record("", "D")});
    const auto seen = local_.seen();
    ASSERT_EQ(seen.size(), 2u);
    const std::string models[] = {"A", "C"};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Before any login: user -1 and no cookie value.
        EXPECT_EQ(seen[i].target, "/root/SpiderUpload?PCID=pc+7&DIR=my&USERID=-1");
        const auto cookie = seen[i].headers.find("Cookie");
        EXPECT_TRUE(cookie == seen[i].headers.end() || cookie->second.empty());
        // Bodies are gzip; inflating caps the output at 1 MiB.
        const auto inflated = ir::base::inflateAll(
            std::span(reinterpret_cast<const std::uint8_t*>(seen[i].body.data()), seen[i].body.size()),
            ir::base::ZFormat::Gzip, 1 << 20);
        ASSERT_TRUE(inflated.ok());
        const std::string text(inflated.data.begin(), inflated.data.end());
        EXPECT_NE(text.find("  Model=" + models[i] + "\r\n"), std::string::npos) << text;
        // The key line is the id, the name, the protocol id without its PID prefix, then the
        // parameters in hex: 4, 0xFB and 8 become 4 FB 8.
        EXPECT_NE(text.find("3,Power=0051 4 FB 8"), std::string::npos) << text;
    }
    // The last record sent, not the largest number.
    EXPECT_EQ(readFile(tempMy()), "1");
}

TEST_F(SpiderMyTest, AnyAnswerCountsAsSentAndTheLoginGoesAlong) {
    local_.server().Post("/root/SpiderUpload", [&](const httplib::Request& req, httplib::Response& res) {
        local_.see(req);
        // A 500 with no body is still an answer, so both records count as sent and 9 is stored.
        res.status = 500;
    });
    local_.start();
    web().WebServiceRoot = local_.root();
    web().UserInfo.ID = 12;
    web().UserInfo.Cookie = "sid=77";
    runToEnd({record("8", "A"), record("9", "B")});
    EXPECT_EQ(readFile(tempMy()), "9");
    const auto seen = local_.seen();
    ASSERT_EQ(seen.size(), 2u);
    // The logged-in user id goes in the query, and the stored cookie goes in the Cookie header.
    EXPECT_EQ(seen[0].target, "/root/SpiderUpload?PCID=pc+7&DIR=my&USERID=12");
    EXPECT_EQ(seen[0].headers.find("Cookie")->second, "sid=77");
}

TEST_F(SpiderMyTest, WithoutTheServiceNothingCountsAsSent) {
    // With no reachable service the upload fails. The unreadable file is neither rewritten nor
    // corrected, and it reads as no number.
    web().WebServiceRoot = DeadRoot();
    put("data/tempmy", "garbage");
    runToEnd({record("1", "A")});
    EXPECT_EQ(readFile(tempMy()), "garbage");
    EXPECT_EQ(UserCodesUploadThread::ReadLastSent(tempMy()), -1);
}

TEST_F(SpiderMyTest, ASecondStartWhileARunIsActiveDoesNothing) {
    local_.server().Post("/root/SpiderUpload", [&](const httplib::Request& req, httplib::Response& res) {
        local_.see(req);
        local_.holdUntilReleased();
        res.set_content("OK", "text/plain");
    });
    local_.start();
    web().WebServiceRoot = local_.root();
    StartSpiderMy(web(), {record("1", "A")}, engine_.ProtocolLib);
    // The first upload is held at the server, so the run is still active when the second start is
    // made.
    local_.waitUntilHeld();
    EXPECT_TRUE(web().SpiderMyRunning);
    // The second start neither queues nor runs a job. Only the first record reaches the server,
    // and only its number is stored.
    StartSpiderMy(web(), {record("2", "B")}, engine_.ProtocolLib);
    EXPECT_EQ(jobs().running(), 1u);
    local_.release();
    jobs().waitAll();
    EXPECT_EQ(local_.seen().size(), 1u);
    EXPECT_EQ(readFile(tempMy()), "1");
    EXPECT_FALSE(web().SpiderMyRunning);
}

TEST_F(SpiderMyTest, ShutdownStopsARunAndKeepsWhatWasSent) {
    int requests = 0;
    local_.server().Post("/root/SpiderUpload", [&](const httplib::Request&, httplib::Response& res) {
        // Holds the second upload, so the first has completed when shutdown comes.
        if (++requests == 2) local_.holdUntilReleased();
        res.set_content("OK", "text/plain");
    });
    local_.start();
    web().WebServiceRoot = local_.root();
    StartSpiderMy(web(), {record("1", "A"), record("2", "B"), record("3", "C")}, engine_.ProtocolLib);
    local_.waitUntilHeld();
    // The release comes only after stopAll returns, so the stop cannot wait for the held upload to
    // finish. That upload does not count, and the file keeps 1.
    jobs().stopAll();
    local_.release();
    EXPECT_FALSE(web().SpiderMyRunning);
    EXPECT_EQ(readFile(tempMy()), "1");
}

TEST(TSpiderMyThreadFile, ReadsTheLastSentNumber) {
    // A folder named by the process id keeps runs of this test in other processes apart.
    const auto dir = std::filesystem::temp_directory_path() / ("irtempmy-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const struct {
        const char* content;
        std::int32_t number;
    } cases[] = {{"17", 17}, {"", -1}, {"x1", -1}, {"-1", -1}, {"99999999999", -1}, {" 5\r\n", 5}};
    // Surrounding blanks and a CRLF are allowed. Negative, overflowing or non-numeric content, an
    // empty file and a missing file all read as -1.
    for (const auto& c : cases) {
        std::ofstream(dir / "tempmy", std::ios::binary) << c.content;
        EXPECT_EQ(UserCodesUploadThread::ReadLastSent(dir / "tempmy"), c.number) << c.content;
    }
    EXPECT_EQ(UserCodesUploadThread::ReadLastSent(dir / "missing"), -1);
    std::filesystem::remove_all(dir);
}

} // namespace
