// The factory database loaded on a thread of its own: queries asked while it loads see the whole
// database, failures come back as they would from a load in line, and a stop releases waiters.

#include "ModelTestSupport.h"
#include "core/FactoryDb.h"
#include "core/KeysDataFile.h"
#include "core/RemoteDbFile.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stop_token>
#include <string>
#include <vector>

using namespace ir::core;
using namespace ir::core::testing;

namespace {

FactoryKey Key(std::uint8_t keyIndex, std::uint32_t param) {
    FactoryKey key;
    key.ProtocolId = "PID0051";
    key.KeyIndex = keyIndex;
    key.Params[0] = param;
    return key;
}

// Enough code sets that inflating them takes a while: the queries below are asked long before
// the load could have ended.
FactoryCodeSets ManyCodeSets() {
    FactoryCodeSets sets;
    for (std::int32_t n = 0; n < 4000; ++n) {
        FactoryKeys keys;
        for (std::uint8_t k = 0; k < 24; ++k)
            keys.push_back(Key(k, static_cast<std::uint32_t>(n * 31 + k)));
        sets.push_back({n, std::move(keys)});
    }
    return sets;
}

FactoryIndex Tables() {
    FactoryIndex db;
    db.Devices = {{"TV"}};
    db.Brands = {{"ACME", 0}};
    db.Models = {{0, "rc-5 .x", 0, 3999}, {0, "A1", 0, 7}};
    return db;
}

class FactoryDbLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.put("keysData.rif", WriteKeysDataFile({ManyCodeSets()}));
        folder.put("remote.db", WriteRemoteDbFile(Tables(), 9));
    }
    void start(FactoryDb& db) const { db.StartLoad(folder.data("keysData.rif"), folder.data("remote.db")); }

    TempAppFolder folder;
};

TEST_F(FactoryDbLoadTest, QueriesAskedWhileItLoadsSeeTheWholeDatabase) {
    FactoryDb db;
    db.SearchIgnoreChars = " -.";
    start(db);
    // No wait first: the queries wait themselves.
    EXPECT_EQ(db.IndexOfCodeNumber(3999), 3999);
    FactoryKeys keys;
    db.FindKeysForCode(3999, keys);
    ASSERT_EQ(keys.size(), 24u);
    EXPECT_EQ(keys[23].Params[0], 3999u * 31 + 23);
    EXPECT_EQ(db.CodeCount(), 2);
    const FactoryDbLoadOutcome outcome = db.AwaitLoad();
    EXPECT_EQ(outcome.keys, FactoryDbResult::Ok);
    EXPECT_EQ(outcome.remote, FactoryDbResult::Ok);
    EXPECT_EQ(db.CodeDbVersion, 9u);
    // The search keys are built with the characters set before the load.
    EXPECT_EQ(db.RemoteDb.SearchKeys, (std::vector<std::string>{"RC5X", "A1"}));
}

TEST_F(FactoryDbLoadTest, AFailedLoadEndsAsALoadInLineWould) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> keys;
        std::vector<std::uint8_t> remote;
        FactoryDbResult keysResult;
        FactoryDbResult remoteResult;
    };
    const std::vector<std::uint8_t> sound = WriteKeysDataFile({{{5, {Key(1, 2)}}}});
    std::vector<std::uint8_t> remoteCut = WriteRemoteDbFile(Tables(), 9);
    remoteCut.resize(remoteCut.size() / 2);
    const Case cases[] = {
        {"keysData.rif not zlib",
         {'n', 'o'},
         WriteRemoteDbFile(Tables(), 9),
         FactoryDbResult::Unreadable,
         FactoryDbResult::Ok},
        {"remote.db cut", sound, remoteCut, FactoryDbResult::Ok, FactoryDbResult::Unreadable},
        {"both sound", sound, WriteRemoteDbFile(Tables(), 9), FactoryDbResult::Ok, FactoryDbResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.put("keysData.rif", c.keys);
        folder.put("remote.db", c.remote);
        FactoryDb db;
        std::atomic<int> told = 0;
        FactoryDbLoadOutcome seen;
        db.WhenLoaded([&](const FactoryDbLoadOutcome&) { ++told; }); // none running: at once
        EXPECT_EQ(told, 1);
        start(db);
        db.WhenLoaded([&](const FactoryDbLoadOutcome& o) {
            seen = o;
            ++told;
        });
        const FactoryDbLoadOutcome outcome = db.AwaitLoad();
        EXPECT_EQ(outcome.keys, c.keysResult);
        EXPECT_EQ(outcome.remote, c.remoteResult);
        EXPECT_FALSE(outcome.stopped());
        db.StopLoad(); // joins: the callback has run by now
        EXPECT_EQ(told, 2);
        EXPECT_EQ(seen.keys, c.keysResult);
        EXPECT_EQ(seen.remote, c.remoteResult);
        EXPECT_EQ(db.CodeNumbers.empty(), c.keysResult != FactoryDbResult::Ok);
    }
}

// At the end of the run the load is cut short: whoever waits is let go, and nobody is told of a
// database that never loaded.
TEST_F(FactoryDbLoadTest, AStopLetsWaitersGoAndTellsNobody) {
    FactoryDb db;
    start(db);
    std::atomic<bool> told = false;
    db.WhenLoaded([&](const FactoryDbLoadOutcome&) { told = true; });
    db.StopLoad();
    const FactoryDbLoadOutcome outcome = db.AwaitLoad();
    if (outcome.stopped()) {
        EXPECT_FALSE(told);
        EXPECT_EQ(db.IndexOfCodeNumber(3999), db.CodeNumbers.empty() ? -1 : 3999);
    } else {
        // The load won the race: it ended whole and said so.
        EXPECT_TRUE(told);
        EXPECT_EQ(db.IndexOfCodeNumber(3999), 3999);
    }
}

TEST(FactoryDbStop, AStoppedLoadInLineGivesStoppedAndNoNumbers) {
    std::stop_source stop;
    stop.request_stop();
    FactoryDb db;
    ir::engine::Int32List numbers{1};
    EXPECT_EQ(db.LoadKeysDatabaseBytes(numbers, WriteKeysDataFile({{{5, {Key(1, 2)}}}}), stop.get_token()),
              FactoryDbResult::Stopped);
    EXPECT_TRUE(numbers.empty());
    EXPECT_EQ(db.LoadRemoteDatabaseBytes(WriteRemoteDbFile(Tables(), 9), db.RemoteDb, stop.get_token()),
              FactoryDbResult::Stopped);
    EXPECT_TRUE(db.RemoteDb.Models.empty());
}

} // namespace
