#pragma once
// The program's protocol library, a hand-made factory database and user database in a folder of
// their own, and key names with one alias record: what the search models read.

#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/UserDatabaseFile.h"
#include "engine/ProtocolLibrary.h"
#include "library/models/SearchCandidate.h"
#include "library/models/SearchData.h"
#include "library/models/SearchKeys.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ir::library::testing {

class SearchFixture {
  public:
    SearchFixture();

    SearchData data() { return {library, factory, names, folder.path() / "MyDatabase.dat"}; }
    void setFactory(const core::FactoryCodeSets& sets);
    void setUserRecords(const core::UserCodeSets& records);

    // A code of the NEC (PID0051) or Sony (PID0003) protocol.
    SearchKeyCode nec(std::int32_t device, std::int32_t sub, std::int32_t function) const;
    SearchKeyCode sony(std::int32_t device, std::int32_t function) const;
    static core::FactoryKey factoryKey(std::string protocolId, std::uint8_t keyId,
                                       std::vector<std::uint32_t> params);
    static core::UserCodeKey userKey(std::string name, std::int32_t keyId, std::string protocolId,
                                     std::vector<std::int64_t> params);
    // Factory candidates of these code numbers (device type 0).
    static SearchCandidates factoryCandidates(const std::vector<std::int32_t>& codes);
    static SearchCandidates userCandidates(std::int32_t count);

    engine::ProtocolList library;
    core::FactoryDb factory;
    core::KeyNameStore names;
    testsupport::TempFolder folder;
    std::int32_t necIndex = -1;
    std::int32_t sonyIndex = -1;
};

} // namespace ir::library::testing
