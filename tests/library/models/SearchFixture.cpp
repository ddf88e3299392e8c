/*
 * Builds the data the search models read, for the candidate-filter tests: the shipped protocol
 * library, key names with one alias record, and factory and user databases that tests supply. The
 * constructor loads the library from the program folder and looks up the NEC and Sony protocol
 * indices. It then fills the names store. setFactory and setUserRecords write each database in its
 * file format and read it back, so the models see parsed data. nec and sony build search codes
 * against the indices the constructor found, so they are only meaningful after it has run.
 */
#include "SearchFixture.h"

#include "engine/FormatQueries.h"

#include <gtest/gtest.h>

namespace ir::library::testing {

SearchFixture::SearchFixture() {
    EXPECT_EQ(engine::LoadProtocolLibrary(std::filesystem::path(IR_APP_DIR) / "data" / "sys02.lib", library),
              engine::LibraryLoadResult::Ok);
    // A negative index means the protocol was not found; the EXPECT checks below report that but
    // let construction continue.
    necIndex = engine::FindProtocolIn(library, "PID0051");
    sonyIndex = engine::FindProtocolIn(library, "PID0003");
    EXPECT_GE(necIndex, 0);
    EXPECT_GE(sonyIndex, 0);
    // Column 0 is the power key in every group; "STANDBY" is an alias of "POWER".
    core::KeyNameGroup group;
    group.GroupName = "TV";
    group.KeyNames[0] = "POWER";
    // Column 24 and column 9 name OK and MUTE, so a factory key with index 9 reads as MUTE in the
    // filter tests.
    group.KeyNames[24] = "OK";
    group.KeyNames[9] = "MUTE";
    names.KeyNameGroups.push_back(group);
    // This alias record is why a user key named "STANDBY" is found by a search for "POWER".
    core::KeyCareEntry alias;
    alias.KeyId = 0;
    alias.Names[0] = "POWER";
    alias.Names[1] = "STANDBY";
    names.KeyCareItems.push_back(alias);
}

void SearchFixture::setFactory(const core::FactoryCodeSets& sets) {
    engine::Int32List numbers;
    // The sets go through WriteKeysDataFile and are loaded back from those bytes, so the filter
    // reads parsed keys. On a load failure, ASSERT_EQ returns from this method before CodeNumbers
    // is set.
    ASSERT_EQ(factory.LoadKeysDatabaseBytes(numbers, core::WriteKeysDataFile({sets})),
              core::FactoryDbResult::Ok);
    // The code numbers the loader reported become the list of code sets the factory database
    // holds.
    factory.CodeNumbers = numbers;
}

void SearchFixture::setUserRecords(const core::UserCodeSets& records) {
    const std::vector<std::uint8_t> bytes = core::WriteMyDatabase(records, 45000.0);
    // The file is written under the name that data() hands to the models as the user database
    // path.
    folder.write("MyDatabase.dat", std::string(bytes.begin(), bytes.end()));
}

SearchKeyCode SearchFixture::nec(std::int32_t device, std::int32_t sub, std::int32_t function) const {
    SearchKeyCode code;
    code.libIndex = necIndex;
    // The parameter count comes from the protocol's own format, not from the three values given.
    code.paramCount = engine::CountTrueParams(*library[static_cast<std::size_t>(necIndex)].format);
    code.params[0] = device;
    code.params[1] = sub;
    code.params[2] = function;
    return code;
}

SearchKeyCode SearchFixture::sony(std::int32_t device, std::int32_t function) const {
    SearchKeyCode code;
    code.libIndex = sonyIndex;
    code.paramCount = engine::CountTrueParams(*library[static_cast<std::size_t>(sonyIndex)].format);
    code.params[0] = device;
    code.params[1] = function;
    return code;
}

core::FactoryKey SearchFixture::factoryKey(std::string protocolId, std::uint8_t keyId,
                                           std::vector<std::uint32_t> params) {
    core::FactoryKey key;
    key.ProtocolId = std::move(protocolId);
    key.KeyIndex = keyId;
    // Values past the key's Params array are dropped, and slots with no value keep their defaults.
    for (std::size_t i = 0; i < params.size() && i < key.Params.size(); ++i)
        key.Params[i] = params[i];
    return key;
}

core::UserCodeKey SearchFixture::userKey(std::string name, std::int32_t keyId, std::string protocolId,
                                         std::vector<std::int64_t> params) {
    core::UserCodeKey key;
    key.Name = std::move(name);
    key.KeyId = keyId;
    key.ProtocolId = std::move(protocolId);
    // Every user key built here carries library index 0, whatever its protocol id.
    key.LibIndex = 0;
    for (std::size_t i = 0; i < params.size() && i < key.Params.size(); ++i)
        key.Params[i] = params[i];
    return key;
}

SearchCandidates SearchFixture::factoryCandidates(const std::vector<std::int32_t>& codes) {
    SearchCandidates candidates;
    for (const std::int32_t code : codes)
        candidates.push_back({0, code, 1});
    return candidates;
}

SearchCandidates SearchFixture::userCandidates(std::int32_t count) {
    SearchCandidates candidates;
    for (std::int32_t i = 0; i < count; ++i)
        candidates.push_back({i, i + 1, 1});
    return candidates;
}

} // namespace ir::library::testing
