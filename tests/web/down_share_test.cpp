/*
 * Tests the share-download run against the fixture's service and, where a test scripts the
 * replies, a LocalHttpServer. run() drives one ShareDownloadThread synchronously on the test
 * thread. The tests then check the result lists, the caches encrypted with CacheKeyText, the
 * status text and the listener's finishing calls. The factory database tests go through serve(),
 * which re-signs up.txt with the hashes of whatever is served. The pair keysData.rif/remote.db on
 * disk, and the [databse] s value in config.ini, must change together or not at all. The last
 * tests run DownShareModel and NewsCheckThread on their own threads, with a Qt event loop.
 */
#include "LocalHttpServer.h"
#include "SigningKey.h"
#include "WebFixture.h"
#include "base/Compression.h"
#include "base/IniFile.h"
#include "core/ConfigFile.h"
#include "core/FactoryDb.h"
#include "core/KeysDataFile.h"
#include "core/RemoteDbFile.h"
#include "web/CacheCipher.h"
#include "web/DownShareModel.h"
#include "web/NewsCheckThread.h"
#include "web/ShareDownloadThread.h"
#include "web/ShareLists.h"
#include "web/UpdateSignature.h"

using namespace ir::web;
using namespace ir::web::testing;

namespace {

// Set as web().CustomerNumber and used as the guestno of every uploading user, so those uploads
// count as the owner's own in an owner run.
constexpr std::uint16_t kCustomer = 7;
// Written into the test Language.ini as con_str220, con_str303 and con_str304 by SetUp, so tests
// can compare status_ with the exact text the run reports.
constexpr const char* kDbNotReplacedText = "Old code database kept.";
constexpr const char* kDbNotSignedText = "No signed list names the new code database.";
constexpr const char* kDbNotNewerText = "The offered code database is not newer.";

// One char per byte, so file bytes can be compared with readFile output as strings.
std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A factory database whose one code set and one model carry the given number, so that pairs tell
// apart.
std::vector<ir::core::FactoryCodeSets> KeysDataSets(std::int32_t code) {
    // CodeNumber is what FactoryDb::LoadKeysDatabase reads back into CodeNumbers; the test that
    // loads the pair expects {4} for code 4.
    ir::core::FactoryCodeSet set;
    set.CodeNumber = code;
    set.Items.push_back({"PID0051", 1, {4, 0xFB, 8}});
    return {{set}};
}
std::string KeysDataFile(std::int32_t code) {
    return AsText(ir::core::WriteKeysDataFile(KeysDataSets(code)));
}
// The version goes into the file and comes back as CodeDbVersion (9 for version 9). The code names
// the single model "RM-<code>" and becomes its number, so two pairs built with different codes
// differ byte for byte.
std::string RemoteDbFile(std::uint32_t version, std::uint16_t code) {
    ir::core::FactoryIndex db;
    db.Devices.push_back({"TV"});
    db.Brands.push_back({"Sony", 0});
    db.Models.push_back({0, "RM-" + std::to_string(code), 0, code});
    return AsText(ir::core::WriteRemoteDbFile(db, version));
}

// Keeps every status text and finished flag in order; progress only counts calls, since tests just
// check that progress was reported.
struct RecordingListener : DownShareListener {
    void status(const std::string& text) override { statuses.push_back(text); }
    void progress(std::int64_t, std::int64_t) override { ++progressCalls; }
    void finished(bool success) override { finishes.push_back(success); }
    std::vector<std::string> statuses;
    int progressCalls = 0;
    std::vector<bool> finishes;
};

class DownShareTest : public WebFixture {
  protected:
    void SetUp() override {
        WebFixture::SetUp();
        web().CustomerNumber = kCustomer;
        // Clears what an earlier test loaded, so each test sets CodeDbVersion and CodeNumbers
        // itself; TearDown clears it again.
        factoryDb_.reset();
        // Lines end in \r\n like the other ini files the tests write; the three extra keys give
        // the factory database refusals known texts.
        put("data/Language.ini", kWebLanguageIni + "con_str220=" + kDbNotReplacedText + "\r\ncon_str303=" +
                                     kDbNotSignedText + "\r\ncon_str304=" + kDbNotNewerText + "\r\n");
    }
    void TearDown() override {
        factoryDb_.reset();
        WebFixture::TearDown();
    }

    // One run on this thread.
    DownShareResult run(std::uint8_t listMode) {
        // listMode 1 asks for the public index list only; listMode 0 is the owner run, with
        // download counts, the owner's list, news and the factory database check.
        ShareDownloadThread::Setup setup = ShareDownloadThread::SetupOfRun(web(), listMode);
        // Points up.txt and its signature at the fixture service's update folder, where
        // publishList writes them.
        setup.UpdateBaseUrl = "http://127.0.0.1:" + std::to_string(port_) + "/update/";
        // The run verifies up.txt against this key, so only lists signed by releaseKey_ count as
        // signed.
        setup.PublicKeyPem = releaseKey_.publicPem();
        ShareDownloadThread thread(std::move(setup), listener_);
        // An empty stop token: nothing can abort this run, and Execute returns only when the run
        // is over, so status and result are final.
        thread.Execute({});
        status_ = thread.statusText();
        return thread.result();
    }

    std::string cacheText(const char* name) const {
        // Decrypts with the same key the run used; a missing file or one that does not decrypt
        // under this key reads as "".
        return ReadCacheFile(core_.appFile(name), web().CacheKeyText);
    }
    bool cacheExists(const char* name) const { return std::filesystem::exists(core_.appFile(name)); }

    void share(const std::string& key, const std::string& brand, const std::string& model) {
        // The "irremote" argument is what the entries' n field carries (checked in the public-run
        // test).
        server_->codeLists().putShared(key, {"NUVASTO", "TV", brand, model}, "irremote", 3,
                                       deviceText(brand, model, "TV"));
    }
    void ownUpload(const std::string& brand, const std::string& model) {
        ir::server::UserRecord user;
        // guestno equal to kCustomer makes the upload show in the owner run's ShareList.
        user.id = addUser("u" + model, "pass-" + model, kCustomer);
        user.guestno = kCustomer;
        server_->uploads().add(user, {"NUVASTO", "TV", brand, model}, deviceText(brand, model, "TV"));
    }
    // A file of the service's static folder; the signed update list is made anew to name the
    // factory database files served now.
    void serve(const char* name, const std::string& bytes) const {
        std::ofstream(dir_ / "server" / "static" / name, std::ios::binary) << bytes;
        // filecount is always 2 and both files are always named, but a filehash line is only added
        // for a file already in the static folder. In a fresh folder, serving keysData.rif alone
        // therefore lists remote.db with no hash.
        std::string list = "softid=25\r\nlast_setupid=25\r\nfilecount=2\r\n";
        int i = 0;
        for (const char* db : {"keysData.rif", "remote.db"}) {
            const std::filesystem::path file = dir_ / "server" / "static" / db;
            const std::string index = std::to_string(i++);
            // The listed name uses a backslash, "data\\keysData.rif", as the run expects in
            // up.txt.
            list += "filename" + index + "=data\\" + db + "\r\nfiledate" + index + "=2020-01-01\r\n";
            if (std::filesystem::exists(file))
                list += "filehash" + index + "=" + Sha256Hex(readFile(file)) + "\r\n";
        }
        // Re-signing after every file means even a damaged file is listed with its own correct
        // hash, so only content checks can refuse it.
        publishList(list, releaseKey_);
    }
    // up.txt and its signature by key in the service's update folder.
    void publishList(const std::string& list, const SigningKey& key) const {
        const std::filesystem::path file = dir_ / "server" / "update" / "up.txt";
        std::ofstream(file, std::ios::binary) << list;
        // The signature goes to up.txt.sig beside the list; tests delete that file to leave a list
        // unsigned.
        key.signFile(file);
    }
    // The factory database files the service offers; sys is remote.db's first word.
    void serveFactoryDb(std::uint32_t version, bool withRemoteDb = true) {
        // The code number follows the version (version 9 gives code 9), so a taken pair can be
        // told from the old one by its code.
        keysData_ = KeysDataFile(static_cast<std::int32_t>(version % 100000));
        serve("keysData.rif", keysData_);
        // Leaves remote.db unserved, so up.txt names it without a hash.
        if (!withRemoteDb) return;
        remoteDb_ = RemoteDbFile(version, static_cast<std::uint16_t>(version));
        serve("remote.db", remoteDb_);
    }
    // The pair the program has on disk before the run.
    void putOldFactoryDb() {
        // Code 11 and version 3 match the s=3 the tests write to config.ini, so a refused run must
        // leave all three unchanged.
        oldKeysData_ = KeysDataFile(11);
        oldRemoteDb_ = RemoteDbFile(3, 11);
        put("data/keysData.rif", oldKeysData_);
        put("data/remote.db", oldRemoteDb_);
    }
    // Files of the data folder the run left under names of its own.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(app() / "data"))
            if (entry.path().filename().string().front() == '.')
                names.push_back(entry.path().filename().string());
        return names;
    }
    // Reloaded on each call, so it shows what the run wrote to config.ini.
    ir::base::IniFile config() const { return ir::core::LoadConfigIni(core_); }

    RecordingListener listener_;
    std::string status_;
    std::string keysData_;
    std::string remoteDb_;
    std::string oldKeysData_;
    std::string oldRemoteDb_;
    // Not started unless a test adds routes and starts it; those tests then point WebServiceRoot
    // at its root.
    LocalHttpServer local_;
    SigningKey releaseKey_;
};

TEST_F(DownShareTest, APublicRunReadsTheListAndCachesIt) {
    share("a", "LG", "akb-1");
    share("b", "Sony", "RM 2");
    // With '-' and ' ' ignored, model keys are built without them and upper-cased: "akb-1" gives
    // "AKB1" and "RM 2" gives "RM2".
    factoryDb_.SearchIgnoreChars = "- ";
    const DownShareResult result = run(1);
    EXPECT_EQ(listener_.finishes, std::vector<bool>{true});
    EXPECT_EQ(listener_.statuses.front(), "Asking the service...");
    EXPECT_EQ(listener_.statuses.back(), "Reading the answer...");
    ASSERT_TRUE(result.ShareIndexList.has_value());
    ASSERT_EQ(result.ShareIndexList->size(), 2u);
    EXPECT_EQ((*result.ShareIndexList)[0].pp, "LG");
    EXPECT_EQ((*result.ShareIndexList)[1].n, "irremote");
    EXPECT_EQ(result.ShareIndexModelKeys, (std::vector<std::string>{"AKB1", "RM2"}));
    EXPECT_FALSE(result.ShareList.has_value());

    // The cache holds the JSON as it came, and the next start reads it back.
    EXPECT_EQ(cacheText(kShareIndexCache).front(), '[');
    // apply copies the run's lists into web(); LoadShareIndexList then rebuilds the same list from
    // the cache file alone.
    result.apply(web());
    EXPECT_EQ(web().ShareIndexList, *result.ShareIndexList);
    web().ShareIndexList.clear();
    ASSERT_TRUE(LoadShareIndexList(web()));
    EXPECT_EQ(web().ShareIndexList, *result.ShareIndexList);
}

TEST_F(DownShareTest, AnEmptyListDeletesItsCache) {
    // A cache from an earlier start, which the empty reply must remove.
    ASSERT_TRUE(WriteCacheFile(core_.appFile(kShareIndexCache), "[{\"ID\":1}]", web().CacheKeyText));
    const DownShareResult result = run(1);
    EXPECT_EQ(listener_.finishes, std::vector<bool>{true});
    ASSERT_TRUE(result.ShareIndexList.has_value());
    EXPECT_TRUE(result.ShareIndexList->empty());
    EXPECT_FALSE(cacheExists(kShareIndexCache));
}

TEST_F(DownShareTest, AnOwnerRunFetchesCountsListNewsAndANewerFactoryDatabase) {
    ownUpload("Sony", "RM-1");
    server_->codeLists().putSysDown({"Sony", "RM-1", "TV", 1234, 5});
    // kShowAll on the service reaches the result as NewsFlags.ShowAllShares, but core_ only takes
    // it on apply.
    server_->codeLists().setSetting(ir::server::CodeLists::kShowAll, 1);
    // Served version 9 is newer than the loaded 5, so the pair is downloaded and replaced.
    serveFactoryDb(9);
    putOldFactoryDb();
    // What the program loaded at start stays in use until the next start.
    factoryDb_.CodeDbVersion = 5;
    factoryDb_.CodeNumbers = {11};
    core_.ShowAllShares = false;

    const DownShareResult result = run(0);
    EXPECT_EQ(listener_.finishes, std::vector<bool>{true});
    EXPECT_TRUE(result.Success);
    ASSERT_TRUE(result.SysDownList.has_value());
    ASSERT_EQ(result.SysDownList->size(), 1u);
    EXPECT_EQ((*result.SysDownList)[0], (DownloadCount{"Sony", "RM-1", "TV", 1234, 5}));
    ASSERT_TRUE(result.ShareList.has_value());
    ASSERT_EQ(result.ShareList->size(), 1u);
    EXPECT_EQ((*result.ShareList)[0].xh, "RM-1");
    ASSERT_TRUE(result.NewsFlags.has_value());
    EXPECT_TRUE(result.NewsFlags->ShowAllShares);

    // The owner cache starts with ShowAllShares as it was when the list arrived.
    EXPECT_EQ(cacheText(kShareListCache).substr(0, 2), "0[");
    EXPECT_EQ(cacheText(kSysDownCache).front(), '[');
    EXPECT_EQ(readFile(app() / "data" / "keysData.rif"), keysData_);
    EXPECT_EQ(readFile(app() / "data" / "remote.db"), remoteDb_);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(config().readString("databse", "s"), "9");
    // Only the files and config.ini change; the in-memory database keeps version 5 and code 11
    // until a new start.
    EXPECT_EQ(factoryDb_.CodeDbVersion, 5u);
    EXPECT_EQ(factoryDb_.CodeNumbers, (ir::engine::Int32List{11}));
    EXPECT_EQ(config().readString("updateinfo", "keysData.rif"), TodayText());
    EXPECT_GT(listener_.progressCalls, 0);

    result.apply(web());
    EXPECT_TRUE(core_.ShowAllShares);
    // The lookup uses lower-case names against the entry stored as "Sony"/"RM-1"/"TV" and yields
    // its last field, 5.
    EXPECT_EQ(GetSysDownCount(web().SysDownList, "sony", "rm-1", "tv"), 5);
}

TEST_F(DownShareTest, AnUpToDateFactoryDatabaseIsNotDownloadedButTheDateIsWritten) {
    // Equal to the loaded version, so nothing is fetched; only the check date is recorded.
    serveFactoryDb(5);
    factoryDb_.CodeDbVersion = 5;
    const DownShareResult result = run(0);
    EXPECT_TRUE(result.Success);
    EXPECT_FALSE(std::filesystem::exists(app() / "data" / "keysData.rif"));
    EXPECT_FALSE(config().valueExists("databse", "s"));
    EXPECT_EQ(config().readString("updateinfo", "keysData.rif"), TodayText());
    // Nothing uploaded and no counts: both lists empty, no caches.
    EXPECT_TRUE(result.ShareList->empty());
    EXPECT_TRUE(result.SysDownList->empty());
    EXPECT_FALSE(cacheExists(kShareListCache));
}

TEST_F(DownShareTest, WhenRemoteDbFailsTheOldPairStaysAndTheRunFails) {
    serveFactoryDb(0, false);               // no remote.db: the service reports sys 0
    factoryDb_.CodeDbVersion = 0xFFFFFFFFu; // -1 as a signed number, older than 0
    putOldFactoryDb();
    put("config.ini", "[databse]\r\ns=3\r\n");
    // As a signed number the loaded version is -1, so the offered version 0 counts as newer and
    // the run tries to take the pair.
    const DownShareResult result = run(0);
    EXPECT_FALSE(result.Success);
    EXPECT_EQ(listener_.finishes, std::vector<bool>{false});
    // The signed list names no remote.db: nothing says which bytes to take.
    EXPECT_EQ(status_, kDbNotSignedText);
    EXPECT_EQ(readFile(app() / "data" / "keysData.rif"), oldKeysData_);
    EXPECT_EQ(readFile(app() / "data" / "remote.db"), oldRemoteDb_);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(config().readString("databse", "s"), "3");
    // The lists of the run still arrived.
    EXPECT_TRUE(result.ShareList.has_value());
    // The date is written even though the run failed.
    EXPECT_EQ(config().readString("updateinfo", "keysData.rif"), TodayText());
}

TEST_F(DownShareTest, ADamagedDownloadedFileKeepsTheOldPair) {
    const std::string goodKeys = KeysDataFile(4);
    const std::string goodRemote = RemoteDbFile(9, 4);
    std::string wrongSizeKeys;
    {
        // A whole zlib stream whose inflated size field says one byte more than there is.
        std::vector<std::uint8_t> inflated = ir::core::BuildKeysData(KeysDataSets(4));
        // One more than the real inflated length, in the stream's own size field.
        inflated[ir::core::kKeysDataSizeOffset] += 1;
        wrongSizeKeys = AsText(ir::base::deflateAll(inflated, ir::base::ZFormat::Zlib));
    }
    std::string wrongSizeRemote;
    {
        std::vector<std::uint8_t> inflated = ir::core::BuildRemoteDb({}, 9);
        inflated[16] += 1; // the inflated size field
        wrongSizeRemote = AsText(ir::base::deflateAll(inflated, ir::base::ZFormat::Zlib));
    }
    // Drops the last 6 bytes of the compressed stream, so it ends early.
    const std::string cutKeys = goodKeys.substr(0, goodKeys.size() - 6);
    // A remote.db of sys 9 the service can read the version of, with its counts past the end.
    std::string countsPastTheEnd;
    {
        std::vector<std::uint8_t> inflated = ir::core::BuildRemoteDb({}, 9);
        inflated[12] = 5; // five models, none there
        countsPastTheEnd = AsText(ir::base::deflateAll(inflated, ir::base::ZFormat::Zlib));
    }

    struct Case {
        const char* name;
        std::string keys;
        std::string remote;
    };
    const std::vector<Case> cases = {
        {"keysData.rif is no zlib stream", std::string(3000, 'k'), goodRemote},
        {"keysData.rif's size field is wrong", wrongSizeKeys, goodRemote},
        {"keysData.rif is cut short", cutKeys, goodRemote},
        {"remote.db's size field is wrong", goodKeys, wrongSizeRemote},
        {"remote.db's counts pass its end", goodKeys, countsPastTheEnd},
    };
    // Each case restores the old pair, config.ini and version 3 first, so the cases do not depend
    // on each other.
    for (const Case& c : cases) {
        putOldFactoryDb();
        put("config.ini", "[databse]\r\ns=3\r\n");
        // serve signs each damaged file with its own hash, so every refusal here is
        // kDbNotReplacedText rather than kDbNotSignedText.
        serve("keysData.rif", c.keys);
        serve("remote.db", c.remote);
        factoryDb_.CodeDbVersion = 3;
        // Resets the recorded calls, so finishes holds only this run's flag.
        listener_ = {};
        const DownShareResult result = run(0);
        EXPECT_FALSE(result.Success) << c.name;
        EXPECT_EQ(listener_.finishes, std::vector<bool>{false}) << c.name;
        EXPECT_EQ(status_, kDbNotReplacedText) << c.name;
        EXPECT_EQ(readFile(app() / "data" / "keysData.rif"), oldKeysData_) << c.name;
        EXPECT_EQ(readFile(app() / "data" / "remote.db"), oldRemoteDb_) << c.name;
        EXPECT_TRUE(leftovers().empty()) << c.name;
        EXPECT_EQ(config().readString("databse", "s"), "3") << c.name;
    }

    // The same service with both files good replaces both.
    serve("keysData.rif", goodKeys);
    serve("remote.db", goodRemote);
    listener_ = {};
    const DownShareResult result = run(0);
    EXPECT_TRUE(result.Success);
    EXPECT_EQ(listener_.finishes, std::vector<bool>{true});
    EXPECT_EQ(readFile(app() / "data" / "keysData.rif"), goodKeys);
    EXPECT_EQ(readFile(app() / "data" / "remote.db"), goodRemote);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(config().readString("databse", "s"), "9");

    // And what is in place now is what the next start loads.
    ir::core::FactoryDb next;
    ASSERT_EQ(next.LoadKeysDatabase(next.CodeNumbers, app() / "data" / "keysData.rif"),
              ir::core::FactoryDbResult::Ok);
    ASSERT_EQ(next.LoadRemoteDatabase(app() / "data" / "remote.db", next.RemoteDb),
              ir::core::FactoryDbResult::Ok);
    EXPECT_EQ(next.CodeNumbers, (ir::engine::Int32List{4}));
    EXPECT_EQ(next.CodeDbVersion, 9u);
}

TEST_F(DownShareTest, AFactoryDatabaseWithoutItsSignedHashesKeepsTheOldPair) {
    serveFactoryDb(9);
    const std::string keysHash = Sha256Hex(keysData_);
    const std::string remoteHash = Sha256Hex(remoteDb_);
    const std::string head = "softid=25\r\nlast_setupid=25\r\nfilecount=2\r\n";
    const std::string keysLine = "filename0=data\\keysData.rif\r\nfilehash0=" + keysHash + "\r\n";
    const SigningKey stranger;
    struct Case {
        const char* name;
        std::string list;
        const SigningKey* key; // nullptr: no signature
        const char* status;    // why the old pair stays
    };
    // Only a listed hash that differs from the served bytes gives kDbNotReplacedText. A missing
    // signature, a wrong signer, a missing entry or a missing hash all give kDbNotSignedText.
    const std::vector<Case> cases = {
        {"no signature", head + keysLine + "filename1=data\\remote.db\r\nfilehash1=" + remoteHash + "\r\n",
         nullptr, kDbNotSignedText},
        {"signed by another key",
         head + keysLine + "filename1=data\\remote.db\r\nfilehash1=" + remoteHash + "\r\n", &stranger,
         kDbNotSignedText},
        {"remote.db not listed", head + keysLine, &releaseKey_, kDbNotSignedText},
        {"remote.db listed with another hash",
         head + keysLine + "filename1=data\\remote.db\r\nfilehash1=" + keysHash + "\r\n", &releaseKey_,
         kDbNotReplacedText},
        {"no hash for remote.db", head + keysLine + "filename1=data\\remote.db\r\n", &releaseKey_,
         kDbNotSignedText},
    };
    for (const Case& c : cases) {
        putOldFactoryDb();
        put("config.ini", "[databse]\r\ns=3\r\n");
        // Removed first so an unsigned case cannot reuse the signature of the case before it.
        std::filesystem::remove(dir_ / "server" / "update" / "up.txt.sig");
        if (c.key)
            publishList(c.list, *c.key);
        else
            std::ofstream(dir_ / "server" / "update" / "up.txt", std::ios::binary) << c.list;
        factoryDb_.CodeDbVersion = 3;
        listener_ = {};
        const DownShareResult result = run(0);
        EXPECT_FALSE(result.Success) << c.name;
        EXPECT_EQ(status_, c.status) << c.name;
        EXPECT_EQ(readFile(app() / "data" / "keysData.rif"), oldKeysData_) << c.name;
        EXPECT_EQ(readFile(app() / "data" / "remote.db"), oldRemoteDb_) << c.name;
        EXPECT_TRUE(leftovers().empty()) << c.name;
        EXPECT_EQ(config().readString("databse", "s"), "3") << c.name;
    }
    // No list at all (the service makes an unsigned one): the same.
    std::filesystem::remove(dir_ / "server" / "update" / "up.txt");
    std::filesystem::remove(dir_ / "server" / "update" / "up.txt.sig");
    putOldFactoryDb();
    EXPECT_FALSE(run(0).Success);
    EXPECT_EQ(status_, kDbNotSignedText);
    EXPECT_EQ(readFile(app() / "data" / "remote.db"), oldRemoteDb_);
}

// The news reply is not signed and an old signed pair stays signed: a pair is taken only when the
// version inside its remote.db is the announced one and newer than the pair in use, and config.ini
// keeps the version read from the file.
TEST_F(DownShareTest, AnOlderSignedPairOrAForgedAnnouncementIsRefused) {
    // Captured by reference: each case sets it before run(), and the news reply reports it as sys.
    std::int32_t announced = 0;
    local_.server().Get("/root/ClientSysDownInfo", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("[]", "application/json; charset=utf-8");
    });
    local_.server().Get("/root/search_list", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("[]", "application/json; charset=utf-8");
    });
    local_.server().Get("/root/ClientNewInfo", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"UpCount":0,"RawCount":0,"sys":)" + std::to_string(announced) + R"(,"tips":0})",
                        "application/json; charset=utf-8");
    });
    // The files as the real service's static folder holds them, listed in its signed up.txt.
    local_.server().Get(R"(/root/static/(keysData\.rif|remote\.db))",
                        [&](const httplib::Request& req, httplib::Response& res) {
                            res.set_content(readFile(dir_ / "server" / "static" / req.matches[1].str()),
                                            "application/octet-stream");
                        });
    local_.start();
    web().WebServiceRoot = local_.root();

    constexpr std::uint32_t kLoaded = 5;
    struct Case {
        const char* name;
        std::uint32_t onDisk; // the pair on disk: the loaded one, or one taken since the start
        std::uint32_t offered;
        std::int32_t announced;
        bool taken;
    };
    // Case 4 is newer than the loaded 5 but older than the 7 on disk, so the pair on disk counts
    // as well as the loaded version. Cases 1 and 3 fail only because the file's version differs
    // from the announced one, and case 2 because 5 is not newer than 5.
    const Case cases[] = {
        {"an older signed pair replayed, announced far ahead", kLoaded, 4, 2000000000, false},
        {"the pair in use sent again as a newer one", kLoaded, kLoaded, 6, false},
        {"a newer pair announced as another version", kLoaded, 9, 10, false},
        {"a pair older than the one taken since the start", 7, 6, 6, false},
        {"a newer pair announced as itself", kLoaded, 9, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string diskKeys = KeysDataFile(static_cast<std::int32_t>(c.onDisk));
        const std::string diskRemote = RemoteDbFile(c.onDisk, static_cast<std::uint16_t>(c.onDisk));
        put("data/keysData.rif", diskKeys);
        put("data/remote.db", diskRemote);
        put("config.ini", "[databse]\r\ns=" + std::to_string(c.onDisk) + "\r\n");
        factoryDb_.CodeDbVersion = kLoaded;
        serveFactoryDb(c.offered);
        announced = c.announced;
        listener_ = {};
        const DownShareResult result = run(0);
        EXPECT_EQ(result.Success, c.taken);
        EXPECT_EQ(readFile(app() / "data" / "keysData.rif"), c.taken ? keysData_ : diskKeys);
        EXPECT_EQ(readFile(app() / "data" / "remote.db"), c.taken ? remoteDb_ : diskRemote);
        // s follows the pair actually on disk: the offered version when taken, otherwise the one
        // written before the run.
        EXPECT_EQ(config().readString("databse", "s"), std::to_string(c.taken ? c.offered : c.onDisk));
        if (!c.taken) EXPECT_EQ(status_, kDbNotNewerText);
        EXPECT_TRUE(leftovers().empty());
    }
}

TEST_F(DownShareTest, ListRepliesTheServiceNeverGives) {
    // Read by the handler at request time, so one server gives a different reply in each part.
    int variant = 0;
    local_.server().Get("/root/search_list", [&](const httplib::Request&, httplib::Response& res) {
        switch (variant) {
        case 0:
            res.status = 503;
            res.set_content("busy", "text/plain");
            break;
        case 1:
            res.set_content("[{\"ID\":1,", "application/json; charset=utf-8");
            break;
        default:
            res.set_content("[]", "application/json; charset=utf-8");
            break;
        }
    });
    local_.start();
    web().WebServiceRoot = local_.root();
    // Written first, so the empty-array part can show the cache survives.
    ASSERT_TRUE(WriteCacheFile(core_.appFile(kShareIndexCache), "[{\"ID\":1}]", web().CacheKeyText));

    // Another status: its body is the status text, and the run has failed.
    DownShareResult result = run(1);
    // A non-200 reply puts its body into the status text, and no list is set.
    EXPECT_EQ(status_, "busy");
    EXPECT_EQ(listener_.finishes, std::vector<bool>{false});
    EXPECT_FALSE(result.ShareIndexList.has_value());

    // An unreadable list: the error is shown, yet the run counts as done.
    variant = 1;
    listener_ = {};
    result = run(1);
    EXPECT_EQ(status_, kNetworkErrorText);
    EXPECT_EQ(listener_.finishes, std::vector<bool>{true});
    // The list is present but empty after a parse error, unlike the 503 case where it has no
    // value.
    EXPECT_TRUE(result.ShareIndexList->empty());

    // An empty array empties the list but the old cache stays for the next start.
    variant = 2;
    listener_ = {};
    result = run(1);
    EXPECT_EQ(listener_.finishes, std::vector<bool>{true});
    EXPECT_TRUE(result.ShareIndexList->empty());
    EXPECT_EQ(cacheText(kShareIndexCache), "[{\"ID\":1}]");
}

TEST_F(DownShareTest, FailedDownloadCountsEndTheOwnerRunWithoutTheFinishingStep) {
    local_.server().Get("/root/ClientSysDownInfo",
                        [&](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    local_.start();
    web().WebServiceRoot = local_.root();
    const DownShareResult result = run(0);
    // The status has a leading space and the HTTP status code, which is 0 when no connection was
    // made.
    EXPECT_EQ(status_, " Socket err:500");
    EXPECT_TRUE(listener_.finishes.empty());
    EXPECT_FALSE(result.ShareList.has_value());

    web().WebServiceRoot = DeadRoot();
    listener_ = {};
    // A public run that cannot connect does call finished, with false, unlike the owner run above.
    run(1);
    EXPECT_EQ(status_, " Socket err:0");
    EXPECT_EQ(listener_.finishes, std::vector<bool>{false});
}

TEST_F(DownShareTest, AbortWhileTheCountsAreFetchedEndsTheRunWithoutTheFinishingStep) {
    local_.server().Get("/root/ClientSysDownInfo", [&](const httplib::Request&, httplib::Response& res) {
        // Blocks the reply until release(), which happens only after join.
        local_.holdUntilReleased();
        res.set_content("[]", "application/json; charset=utf-8");
    });
    local_.start();
    web().WebServiceRoot = local_.root();
    ShareDownloadThread thread(ShareDownloadThread::SetupOfRun(web(), 0), listener_);
    std::jthread worker([&](std::stop_token stop) { thread.Execute(stop); });
    local_.waitUntilHeld();
    // join returns before release(), so Abort must end the run while the reply is still
    // outstanding.
    thread.Abort();
    worker.join();
    local_.release();
    EXPECT_TRUE(listener_.finishes.empty());
    EXPECT_FALSE(thread.result().Success);
}

TEST_F(DownShareTest, TheModelRunsOnAThreadAndPutsTheListsInPlace) {
    share("a", "LG", "A1");
    DownShareModel model(web());
    std::vector<bool> finished;
    std::vector<QString> statuses;
    QObject::connect(&model, &DownShareModel::finished, [&](bool success) { finished.push_back(success); });
    QObject::connect(&model, &DownShareModel::statusChanged,
                     [&](const QString& text) { statuses.push_back(text); });
    // The status before any run starts.
    EXPECT_EQ(model.status(), "Please wait...");
    model.start(1);
    // Pumps the Qt event loop until the finished signal, which arrives from the model's thread.
    ASSERT_TRUE(processEventsUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_EQ(model.status(), "Reading the answer...");
    EXPECT_EQ(statuses.front(), "Asking the service...");
    // In place by the time the finishing step is told.
    ASSERT_EQ(web().ShareIndexList.size(), 1u);
    EXPECT_EQ(web().ShareIndexList[0].xh, "A1");
}

TEST_F(DownShareTest, DestroyingTheModelStopsAWaitingRun) {
    local_.server().Get("/root/ClientSysDownInfo", [&](const httplib::Request&, httplib::Response& res) {
        local_.holdUntilReleased();
        res.set_content("[]", "application/json; charset=utf-8");
    });
    local_.start();
    web().WebServiceRoot = local_.root();
    {
        DownShareModel model(web());
        model.start(0);
        local_.waitUntilHeld();
    }
    local_.release();
    // Nothing from the stopped run was put in place.
    EXPECT_TRUE(web().SysDownList.empty());
}

TEST_F(DownShareTest, TheNewsThreadHandsItsCountersToTheGuiThread) {
    // kTips on the service makes the news reply set ShowTipsPage.
    server_->codeLists().setSetting(ir::server::CodeLists::kTips, 1);
    web().ShowTipsPage = false;
    ir::server::UserRecord user;
    user.id = addUser("owner", "pass-owner", kCustomer);
    user.guestno = kCustomer;
    // One own upload gives UpCount 1; there are no counts or raw codes, so the other two counters
    // are 0.
    server_->uploads().add(user, {"NUVASTO", "TV", "Sony", "X"}, deviceText("Sony", "X", "TV"));
    NewsCheckThread news(web());
    std::vector<int> counters;
    // Connected with news as context, so the lambda runs in this thread's event loop, inside
    // processEventsUntil.
    QObject::connect(&news, &NewsCheckThread::newsCounters, &news, [&](int up, int sys, int raw) {
        counters = {up, sys, raw};
    });
    ASSERT_TRUE(processEventsUntil([&] { return !counters.empty(); }));
    EXPECT_EQ(counters, (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(web().ShowTipsPage);
}

TEST_F(DownShareTest, TheNewsThreadIsAbortedWithItsOwner) {
    local_.server().Get("/root/ClientNewInfo", [&](const httplib::Request&, httplib::Response& res) {
        local_.holdUntilReleased();
        res.set_content(R"({"UpCount":1,"RawCount":1,"sys":1,"tips":1})", "application/json; charset=utf-8");
    });
    local_.start();
    web().WebServiceRoot = local_.root();
    {
        NewsCheckThread news(web());
        // Construction alone sends the request, since the server is held without any start call.
        local_.waitUntilHeld();
    }
    local_.release();
    // Events queued by the aborted thread would run here; ShowTipsPage staying false shows the
    // held reply's tips 1 was never applied.
    QCoreApplication::processEvents();
    EXPECT_FALSE(web().ShowTipsPage);
}

} // namespace
