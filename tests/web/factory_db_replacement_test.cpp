/*
 * Tests ReplaceFactoryDatabase, which puts a downloaded keys-data file and remote database into
 * one folder as a pair. When the remote database cannot be put in place, the previous keys data is
 * restored, or stays absent if there was none. A first install leaves exactly the two files. An
 * empty download of either one is reported as Damaged and leaves the files already there
 * untouched. The fixture's names() lists the folder so tests can also check that no extra files
 * are left behind.
 */
#include "SigningKey.h"
#include "core/KeysDataFile.h"
#include "core/RemoteDbFile.h"
#include "web/FactoryDbReplacement.h"

#include <algorithm>

using namespace ir::web;
using namespace ir::web::testing;

namespace {

// Builds a keys-data file holding one code set with the given code number, so calls with 11 and 12
// give different bytes for telling old content from new.
std::vector<std::uint8_t> KeysData(std::int32_t code) {
    ir::core::FactoryCodeSet set;
    set.CodeNumber = code;
    set.Items.push_back({"PID0051", 1, {4, 0xFB, 8}});
    return ir::core::WriteKeysDataFile({{set}});
}
// A remote database with a single TV device, written under the given version.
std::vector<std::uint8_t> RemoteDb(std::uint32_t version) {
    ir::core::FactoryIndex db;
    db.Devices.push_back({"TV"});
    return ir::core::WriteRemoteDbFile(db, version);
}

class FactoryDbReplacementTest : public SignatureFolderTest {
  protected:
    std::filesystem::path keys() const { return dir_ / "keysData.rif"; }
    std::filesystem::path remote() const { return dir_ / "remote.db"; }
    // Sorted file names directly in the folder; sorting makes the comparison independent of the
    // order directory iteration returns.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_F(FactoryDbReplacementTest, WhenRemoteDbCannotBeRenamedTheOldKeysDataComesBack) {
    const std::vector<std::uint8_t> oldKeys = KeysData(11);
    WriteBytes(keys(), oldKeys);
    // remote.db a folder with something in it: no file can be renamed over it.
    std::filesystem::create_directories(remote() / "inside");

    EXPECT_EQ(ReplaceFactoryDatabase(keys(), KeysData(12), remote(), RemoteDb(5)),
              FactoryDbReplaceResult::NotWritten);
    EXPECT_EQ(ReadText(keys()), std::string(oldKeys.begin(), oldKeys.end()));
    // Checking the exact listing also shows that no copy of either download is left beside the two
    // names after the failed rename.
    EXPECT_EQ(names(), (std::vector<std::string>{"keysData.rif", "remote.db"}));

    // Without an old keysData.rif there is none afterwards either.
    std::filesystem::remove(keys());
    EXPECT_EQ(ReplaceFactoryDatabase(keys(), KeysData(12), remote(), RemoteDb(5)),
              FactoryDbReplaceResult::NotWritten);
    EXPECT_EQ(names(), (std::vector<std::string>{"remote.db"}));
}

TEST_F(FactoryDbReplacementTest, AFirstDatabaseIsPutInPlaceWhole) {
    const std::vector<std::uint8_t> newKeys = KeysData(12);
    const std::vector<std::uint8_t> newRemote = RemoteDb(5);
    EXPECT_EQ(ReplaceFactoryDatabase(keys(), newKeys, remote(), newRemote), FactoryDbReplaceResult::Replaced);
    EXPECT_EQ(ReadText(keys()), std::string(newKeys.begin(), newKeys.end()));
    EXPECT_EQ(ReadText(remote()), std::string(newRemote.begin(), newRemote.end()));
    EXPECT_EQ(names(), (std::vector<std::string>{"keysData.rif", "remote.db"}));

    // Empty downloads are no database.
    EXPECT_EQ(ReplaceFactoryDatabase(keys(), {}, remote(), newRemote), FactoryDbReplaceResult::Damaged);
    EXPECT_EQ(ReplaceFactoryDatabase(keys(), newKeys, remote(), {}), FactoryDbReplaceResult::Damaged);
    EXPECT_EQ(ReadText(keys()), std::string(newKeys.begin(), newKeys.end()));
    EXPECT_EQ(names(), (std::vector<std::string>{"keysData.rif", "remote.db"}));
}

} // namespace
