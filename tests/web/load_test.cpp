// Many installations at once against the real web service on loopback: list downloads as the
// share-download run asks for them and background uploads as the upload thread sends them, all
// released together. Every request must be answered whole and every upload stored once; the
// throughput and latencies are printed for reading, never asserted.

#include "WebFixture.h"
#include "web/HttpClient.h"
#include "web/UserCodesUploadThread.h"
#include "web/WebRecords.h"
#include "web/WebText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <latch>
#include <map>
#include <sqlite3.h>
#include <thread>
#include <utility>
#include <vector>

using namespace ir::web;
using namespace ir::web::testing;
namespace server = ir::server;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kListClients = 200;
constexpr int kUploadClients = 50;
constexpr int kUploadsPerClient = 4;

constexpr int kSharedCodes = 30;
constexpr int kOwnerCodes = 30;
constexpr int kSysDownEntries = 30;

// What the test's clients wait for an answer, lists and uploads alike. What is checked (every
// request answered, every upload stored once) must not depend on the machine's speed: a loaded
// 2-core machine at low priority answers some requests only after many seconds, past the upload
// thread's 3 s (which stays the product's). The run's own client waits this long too; a service
// that stalls still ends the test.
constexpr int kClientTimeoutMs = 60000;

enum class Kind { OwnerList, PublicList, SysDown, Upload };

const char* nameOf(Kind kind) {
    switch (kind) {
    case Kind::OwnerList:
        return "owner list";
    case Kind::PublicList:
        return "public list";
    case Kind::SysDown:
        return "download counts";
    case Kind::Upload:
        return "upload";
    }
    return "?";
}

struct Timed {
    Kind kind;
    double latencyMs;
};

// What one client thread saw: the time of every answered request and the first failure.
struct ClientLog {
    std::vector<Timed> requests;
    std::string failure;
};

// The three lists as a quiet service sends them; every reply under load must read the same.
struct Lists {
    SharedCodeItems owner;
    SharedCodeItems shared;
    DownloadCounts sysDown;
};

// One list request as the share-download run makes it: the client cleared, gzip asked for, the
// reply inflated when it says gzip. The readable body, or the reason it is not.
bool getList(HttpClient& client, const std::string& url, std::string& body, std::string& failure) {
    client.clear();
    client.addHeader("Accept-Encoding: gzip");
    if (!client.httpMethod("GET", url)) {
        failure = "no reply (" + SocketErrorText(client.resultCode()) + ")";
        return false;
    }
    if (client.resultCode() != 200) {
        failure = "status " + std::to_string(client.resultCode());
        return false;
    }
    body = client.replyIsGzip() ? GunzipReply(client.document(), kMaxInflatedReplyBytes) : client.document();
    if (body.empty()) {
        failure = "empty or broken gzip body";
        return false;
    }
    return true;
}

// One request of a list client: the reply must parse and equal the quiet service's list.
bool fetchAndCompare(HttpClient& client, const std::string& root, Kind kind, std::uint16_t customer,
                     const Lists& expected, std::string& failure) {
    std::string url = root;
    if (kind == Kind::OwnerList) url += "search_list?data=1&guestid=" + std::to_string(customer);
    if (kind == Kind::PublicList) url += "search_list?data=2";
    if (kind == Kind::SysDown) url += "ClientSysDownInfo";
    std::string body;
    if (!getList(client, url, body, failure)) return false;
    bool same = false;
    if (kind == Kind::SysDown) {
        DownloadCounts read;
        same = ParseSysItems(body, read) && read == expected.sysDown;
    } else {
        SharedCodeItems read;
        same = ParseShareItems(body, read) &&
               read == (kind == Kind::OwnerList ? expected.owner : expected.shared);
    }
    if (!same) failure = "reply differs from the quiet service's: " + body.substr(0, 200);
    return same;
}

double percentileMs(const std::vector<double>& sortedMs, double q) {
    if (sortedMs.empty()) return 0;
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(sortedMs.size()) + 0.999999);
    return sortedMs[std::clamp<std::size_t>(rank, 1, sortedMs.size()) - 1];
}

void printLatencies(const char* label, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("  %-16s %4zu requests  p50 %8.2f ms  p99 %8.2f ms  max %8.2f ms\n", label, ms.size(),
                percentileMs(ms, 0.50), percentileMs(ms, 0.99), ms.empty() ? 0.0 : ms.back());
}

class LoadTest : public WebFixture {
  protected:
    // Every client of this test comes from one address: lift the per-address connection cap so
    // the test measures the service, not the cap.
    server::ServerLimits serverLimits() const override {
        server::ServerLimits limits;
        limits.maxConnectionsPerAddress = 4096;
        return limits;
    }

  protected:
    // The owner's uploads join the installation's list; the same account sends the uploads.
    void seed() {
        const std::int64_t ownerId = addUser("owner", "owner-password", web().CustomerNumber);
        ASSERT_GT(ownerId, 0);
        owner_ = {ownerId, "owner", 0, web().CustomerNumber};
        cookie_ = std::string(server::Accounts::kCookieName) + "=" + server_->accounts().openSession(ownerId);
        for (int i = 0; i < kSharedCodes; ++i) {
            const server::DeviceTextHeader header{"NUVASTO", "TV", "Brand" + std::to_string(i % 7),
                                                  "Shared-" + std::to_string(i)};
            server_->codeLists().putShared("load-" + std::to_string(i), header, "irremote", i,
                                           deviceText(header.brand, header.model, header.device));
        }
        for (int i = 0; i < kOwnerCodes; ++i) {
            const server::DeviceTextHeader header{"NUVASTO", "DVD", "Brand" + std::to_string(i % 5),
                                                  "Own-" + std::to_string(i)};
            server_->uploads().add(owner_, header, deviceText(header.brand, header.model, header.device));
        }
        for (int i = 0; i < kSysDownEntries; ++i)
            server_->codeLists().putSysDown(
                {"Brand" + std::to_string(i % 4), "Sys-" + std::to_string(i), "TV", i, i});
    }

    // Each upload client's records, as the background upload builds them from the user database.
    std::vector<std::vector<SpiderMyRecord>> uploadRecords() const {
        std::vector<std::vector<SpiderMyRecord>> all;
        for (int c = 0; c < kUploadClients; ++c) {
            ir::core::UserCodeSets items;
            for (int r = 0; r < kUploadsPerClient; ++r) {
                ir::core::UserCodeSet item;
                item.RecordId = std::to_string(r + 1);
                item.Device = "TV";
                item.Brand = "Load";
                item.Model = "M" + std::to_string(c) + "-" + std::to_string(r);
                ir::core::UserCodeKey key;
                key.KeyId = 3;
                key.Name = "Power";
                key.ProtocolId = "PID0051";
                key.Params = {c & 0xFF, r, 8};
                item.Keys.push_back(key);
                items.push_back(item);
            }
            all.push_back(SpiderMyRecords(items, engine_.ProtocolLib));
        }
        return all;
    }

    static std::string pcOf(int client) { return "load pc " + std::to_string(client); }

    // (PC identifier, device text) -> rows, and the number of rows not sent by the uploader.
    std::map<std::pair<std::string, std::string>, int> storedPcUploads(int& foreignRows) const {
        std::map<std::pair<std::string, std::string>, int> rows;
        foreignRows = 0;
        sqlite3* db = nullptr;
        const auto file = dir_ / "server" / server::IrServer::kDatabaseName;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << file;
            sqlite3_close(db);
            return rows;
        }
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT pcid, user_id, body FROM pc_uploads", -1, &query, nullptr) !=
            SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db);
        } else {
            while (sqlite3_step(query) == SQLITE_ROW) {
                const std::string pcid(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
                const auto* blob = static_cast<const char*>(sqlite3_column_blob(query, 2));
                const std::string body =
                    blob ? std::string(blob, static_cast<std::size_t>(sqlite3_column_bytes(query, 2)))
                         : std::string();
                if (sqlite3_column_int64(query, 1) != owner_.id) ++foreignRows;
                ++rows[{pcid, body}];
            }
        }
        sqlite3_finalize(query);
        sqlite3_close(db);
        return rows;
    }

    server::UserRecord owner_;
    std::string cookie_;
};

TEST_F(LoadTest, ListDownloadsAndUploadsAtOnceAreAllAnsweredAndEachUploadStoredOnce) {
    ASSERT_NO_FATAL_FAILURE(seed());
    const std::string rootUrl = root();
    const std::uint16_t customer = web().CustomerNumber;

    // The lists of a quiet service, read with the same requests.
    Lists expected;
    {
        HttpClient client;
        std::string body;
        std::string failure;
        ASSERT_TRUE(getList(client, rootUrl + "search_list?data=1&guestid=" + std::to_string(customer), body,
                            failure))
            << failure;
        ASSERT_TRUE(ParseShareItems(body, expected.owner));
        ASSERT_TRUE(getList(client, rootUrl + "search_list?data=2", body, failure)) << failure;
        ASSERT_TRUE(ParseShareItems(body, expected.shared));
        ASSERT_TRUE(getList(client, rootUrl + "ClientSysDownInfo", body, failure)) << failure;
        ASSERT_TRUE(ParseSysItems(body, expected.sysDown));
    }
    ASSERT_EQ(expected.owner.size(), std::size_t{kOwnerCodes});
    ASSERT_EQ(expected.shared.size(), std::size_t{kSharedCodes});
    ASSERT_EQ(expected.sysDown.size(), std::size_t{kSysDownEntries});

    const auto records = uploadRecords();
    for (const auto& clientRecords : records) {
        ASSERT_EQ(clientRecords.size(), std::size_t{kUploadsPerClient});
        for (const auto& record : clientRecords)
            ASSERT_FALSE(record.DeviceText.empty());
    }

    std::vector<ClientLog> logs(kListClients + kUploadClients);
    std::latch start(kListClients + kUploadClients + 1);
    // The run's client lives as long as its dialog, so its connection stays open after the last
    // request; list clients here keep theirs until every client is done.
    std::latch finished(kListClients + kUploadClients);
    std::vector<std::thread> threads;
    threads.reserve(logs.size());

    for (int c = 0; c < kListClients; ++c) {
        threads.emplace_back([&, c] {
            ClientLog& log = logs[static_cast<std::size_t>(c)];
            // One client for the whole run, kept alive between its requests as the run's is.
            HttpClient client;
            client.setTimeoutMs(kClientTimeoutMs);
            client.setKeepAlive(true);
            client.setProxy({}, {});
            start.arrive_and_wait();
            for (const Kind kind : {Kind::SysDown, Kind::OwnerList, Kind::PublicList}) {
                const auto begin = Clock::now();
                std::string failure;
                if (!fetchAndCompare(client, rootUrl, kind, customer, expected, failure)) {
                    log.failure = std::string(nameOf(kind)) + ": " + failure;
                    break;
                }
                log.requests.push_back(
                    {kind, std::chrono::duration<double, std::milli>(Clock::now() - begin).count()});
            }
            finished.arrive_and_wait();
        });
    }
    for (int c = 0; c < kUploadClients; ++c) {
        threads.emplace_back([&, c] {
            ClientLog& log = logs[static_cast<std::size_t>(kListClients + c)];
            const std::string url =
                rootUrl + UserCodesUploadThread::Path(pcOf(c), static_cast<std::int32_t>(owner_.id));
            start.arrive_and_wait();
            struct Done {
                std::latch& finished;
                ~Done() { finished.count_down(); }
            } done{finished};
            for (const SpiderMyRecord& record : records[static_cast<std::size_t>(c)]) {
                const std::vector<std::uint8_t> gzip = GzipMember(record.DeviceText);
                const auto begin = Clock::now();
                // The upload thread's request: a fresh client, no keep-alive, no proxy, waiting as
                // long as a loaded machine needs. Sent once: a retry would hide a lost answer and
                // could store the record twice.
                HttpClient client;
                client.setTimeoutMs(kClientTimeoutMs);
                client.setKeepAlive(false);
                client.setProxy({}, {});
                client.setMimeType("application/octet-stream");
                client.addHeader("Cookie: " + cookie_);
                client.document().assign(gzip.begin(), gzip.end());
                if (!client.httpMethod("POST", url)) {
                    log.failure = "upload: no reply (" + SocketErrorText(client.resultCode()) + ")";
                    return;
                }
                if (client.resultCode() != 200 || client.document() != "OK") {
                    log.failure = "upload: status " + std::to_string(client.resultCode()) + " " +
                                  client.document().substr(0, 200);
                    return;
                }
                log.requests.push_back(
                    {Kind::Upload, std::chrono::duration<double, std::milli>(Clock::now() - begin).count()});
            }
        });
    }

    start.arrive_and_wait();
    const auto begin = Clock::now();
    for (std::thread& thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();

    std::vector<std::string> failures;
    std::vector<double> all;
    std::vector<double> lists;
    std::vector<double> uploads;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        if (!logs[i].failure.empty())
            failures.push_back("client " + std::to_string(i) + ": " + logs[i].failure);
        for (const Timed& t : logs[i].requests) {
            all.push_back(t.latencyMs);
            (t.kind == Kind::Upload ? uploads : lists).push_back(t.latencyMs);
        }
    }

    std::printf("load: %d list clients x 3 requests, %d upload clients x %d uploads, %u hardware threads\n",
                kListClients, kUploadClients, kUploadsPerClient, std::thread::hardware_concurrency());
    std::printf("  %zu requests answered in %.3f s: %.0f requests/s\n", all.size(), seconds,
                seconds > 0 ? static_cast<double>(all.size()) / seconds : 0.0);
    printLatencies("all", all);
    printLatencies("lists", lists);
    printLatencies("uploads", uploads);
    const auto beyondUploadWait = std::count_if(
        uploads.begin(), uploads.end(), [](double ms) { return ms > UserCodesUploadThread::kTimeoutMs; });
    std::printf("  uploads answered after the upload thread's %d ms: %td\n",
                UserCodesUploadThread::kTimeoutMs, beyondUploadWait);
    std::fflush(stdout);

    EXPECT_TRUE(failures.empty()) << failures.size() << " clients failed; first: " << failures.front();
    EXPECT_EQ(lists.size(), std::size_t{kListClients} * 3);
    EXPECT_EQ(uploads.size(), std::size_t{kUploadClients} * kUploadsPerClient);

    // Every record sent is stored exactly once, under its PC and the uploader, and nothing else is.
    int foreignRows = 0;
    const auto stored = storedPcUploads(foreignRows);
    EXPECT_EQ(foreignRows, 0);
    std::size_t rows = 0;
    for (const auto& [key, count] : stored)
        rows += static_cast<std::size_t>(count);
    EXPECT_EQ(rows, std::size_t{kUploadClients} * kUploadsPerClient);
    for (int c = 0; c < kUploadClients; ++c) {
        for (const SpiderMyRecord& record : records[static_cast<std::size_t>(c)]) {
            const auto found = stored.find({pcOf(c), record.DeviceText});
            EXPECT_TRUE(found != stored.end() && found->second == 1)
                << pcOf(c) << " record " << record.Number << " stored "
                << (found == stored.end() ? 0 : found->second) << " times";
        }
    }
}

} // namespace
