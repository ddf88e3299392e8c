#pragma once
// The factory code database: the code sets of keysData.rif and the device types, brands and
// models of remote.db (formats in KeysDataFile.h and RemoteDbFile.h). Loaded once at start-up and
// kept for the run; the inflated keysData.rif is kept whole and walked again for every code, so
// no code set is held decoded.

#include "base/DefaultInitAllocator.h"
#include "core/CodeKey.h"
#include "core/KeysDataFile.h"
#include "core/MessageReporter.h"
#include "core/RemoteDbFile.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {

class KeyNameStore;

inline constexpr const char* kKeysDataFileName = "data\\keysData.rif";
inline constexpr const char* kRemoteDbFileName = "data\\remote.db";
// Neither file is read past this, compressed or inflated.
inline constexpr std::size_t kMaxFactoryDbBytes = 64u << 20;
// Shown when a search finds keysData.rif's size field wrong.
inline constexpr std::string_view kKeysDbErrorText = "sys file keysdb:error!";

enum class FactoryDbResult : std::int32_t {
    Ok = 0,
    Unreadable = 1,   // missing, not a zlib stream, or damaged
    SizeMismatch = 2, // remote.db only: its size field is not the inflated size
    Stopped = 3,      // the run ended before the load did
};

// How a load of both files on a thread of their own ended.
struct FactoryDbLoadOutcome {
    FactoryDbResult keys = FactoryDbResult::Ok;
    FactoryDbResult remote = FactoryDbResult::Ok;
    bool stopped() const { return keys == FactoryDbResult::Stopped || remote == FactoryDbResult::Stopped; }
    bool loaded() const { return keys == FactoryDbResult::Ok && remote == FactoryDbResult::Ok; }
};

class FactoryDbLoad;

class FactoryDb {
  public:
    FactoryDb();
    ~FactoryDb();
    FactoryDb(const FactoryDb&) = delete;
    FactoryDb& operator=(const FactoryDb&) = delete;

    // Code numbers of keysData.rif in file order; a code's index here is its code-list index.
    engine::Int32List CodeNumbers;
    // The inflated keysData.rif.
    base::ByteBuffer KeysDbStream;
    FactoryIndex RemoteDb;
    // Characters left out of model names when searching (config.ini [Config] ignore).
    std::string SearchIgnoreChars;
    // remote.db's version word; 0 until a load succeeds.
    std::uint32_t CodeDbVersion = 0;

    // Numbers = the code numbers of every record whose code text is decimal and that holds at
    // least one key (records with other code texts are not listed); empty unless Ok. The inflated
    // file stays in KeysDbStream once it inflated, even when its header or groups are wrong.
    // A requested stop ends the inflation early with Stopped.
    FactoryDbResult LoadKeysDatabase(engine::Int32List& numbers, const std::filesystem::path& fileName,
                                     const std::stop_token& stop = {});
    FactoryDbResult LoadKeysDatabaseBytes(engine::Int32List& numbers, std::span<const std::uint8_t> file,
                                          const std::stop_token& stop = {});
    // Db is emptied first; CodeDbVersion is 0 unless the load succeeds.
    FactoryDbResult LoadRemoteDatabase(const std::filesystem::path& fileName, FactoryIndex& db,
                                       const std::stop_token& stop = {});
    FactoryDbResult LoadRemoteDatabaseBytes(std::span<const std::uint8_t> file, FactoryIndex& db,
                                            const std::stop_token& stop = {});

    // Loads keysData.rif into CodeNumbers and remote.db into RemoteDb on a thread of their own,
    // then builds the model search keys when SearchIgnoreChars (set it first) is not empty. A
    // full database takes longer to inflate than the window takes to come up. Until the load
    // ends the queries below wait for it; members are read only after AwaitLoad. A load still
    // running is stopped first.
    void StartLoad(const std::filesystem::path& keysFile, const std::filesystem::path& remoteFile);
    // How the load StartLoad began ended, once it has; Ok for both when none was started. Any
    // thread may wait.
    FactoryDbLoadOutcome AwaitLoad() const;
    // Calls f with the outcome once the load has ended: at once when none runs, else on the
    // load's thread. Not called for a load that was stopped.
    void WhenLoaded(std::function<void(const FactoryDbLoadOutcome&)> f);
    // Ends a load still running (at the end of the run) and waits for its thread; what it had
    // not loaded stays empty.
    void StopLoad();

    // The key items of the first record with that number; none when there is none. A size field
    // that no longer matches shows "sys file keysdb:error!" and gives none.
    void FindKeysForCode(std::int64_t codeNumber, FactoryKeys& items) const;
    // Every record of non-zero length with a decimal code text, in file order, with its items.
    void LoadAllCodeGroups(FactoryCodeSets& groups) const;
    // The keys of code set CodeNumbers[CodeIndex] whose protocol is in the library, named through
    // the key-name group found for GroupText (group 0 when none). Empty for an index out of range.
    void KeysOfCode(const KeyNameStore& names, const engine::ProtocolList& library,
                    std::string_view groupText, std::int64_t codeIndex, CodeKeys& keys) const;

    // First index of N in CodeNumbers; -1 when absent. The second serves other callers alike.
    std::int32_t IndexOfCodeNumber(std::int64_t n) const;
    std::int32_t IndexOfCodeNumber2(std::int64_t n) const { return IndexOfCodeNumber(n); }
    // The code-list index of a displayed code number; -1 when the text is no display form or
    // the code is not in CodeNumbers.
    std::int32_t ParseCodeNumber(std::string_view text) const;

    // Names of RemoteDb; empty for an index out of range.
    std::string DeviceTypeName(std::int64_t i) const;
    std::string BrandName(std::int64_t i) const;
    // The code sets users are told of: for every brand whose first-model index is a model, its
    // consecutive models. Only what the database holds is counted.
    std::int32_t CodeCount() const;

    // Where a damaged keysData.rif is reported; nowhere until set.
    void setReporter(const MessageReporter& reporter) { reporter_ = &reporter; }

    void reset();

  private:
    const MessageReporter* reporter_ = nullptr;
    std::unique_ptr<FactoryDbLoad> load_;
};

} // namespace ir::core
