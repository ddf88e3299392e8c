#pragma once
// The code sets a filter pass compares candidates against: every factory code set, or every
// record of the user database, loaded once for the candidates the chooser handed over.

#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/UserDatabaseFile.h"
#include "engine/ProtocolLibrary.h"
#include "library/models/FirstFrames.h"
#include "library/models/SearchCandidate.h"
#include "library/models/SearchKeys.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ir::library {

class CandidateSource {
  public:
    // Every factory code set with its keys (the first set of a code number counts).
    static CandidateSource factory(const core::FactoryDb& db, const engine::ProtocolList& library,
                                   const core::KeyNameStore& keyNames);
    static CandidateSource factory(core::FactoryCodeSets groups, const engine::ProtocolList& library,
                                   const core::KeyNameStore& keyNames);
    // The user database's records; a damaged or missing file gives none.
    static CandidateSource userDatabase(const std::filesystem::path& file,
                                        const engine::ProtocolList& library,
                                        const core::KeyNameStore& keyNames);
    static CandidateSource userDatabase(core::UserCodeSets records, const engine::ProtocolList& library,
                                        const core::KeyNameStore& keyNames);

    SearchSource source() const { return source_; }
    // The candidate's code set; -1 when it has gone.
    std::int32_t groupOf(const SearchCandidate& candidate) const;
    // Whether code set group holds the key (factory: by key id; user records: by name, alias or
    // key id) with this code. A key without a code or a protocol outside the library is found in
    // no code set. With first frames compared, a key of another protocol holds the code when it
    // sends the same first frame (a key of the same protocol compares its values).
    bool groupHasKeyCode(const SearchKeyCode& code, std::string_view name, std::int32_t keyId,
                         std::int32_t group) const;

    // A code with its protocol looked up once, for the many code sets of one pass.
    struct PreparedCode {
        SearchKeyCode code;
        std::string protocolId;
        std::size_t paramCount = 0;
        bool valid = false; // a code of a protocol in the library
    };
    PreparedCode prepare(const SearchKeyCode& code) const;
    bool groupHasKeyCode(const PreparedCode& code, std::string_view name, std::int32_t keyId,
                         std::int32_t group) const;

    const core::UserCodeSets& records() const { return records_; }

    // A learned code is one captured frame: compare what the keys send first, not their protocols.
    void setCompareFirstFrames(bool on) { compareFirstFrames_ = on; }

  private:
    CandidateSource(SearchSource source, const engine::ProtocolList& library,
                    const core::KeyNameStore& keyNames)
        : source_(source), library_(&library), keyNames_(&keyNames),
          frames_(std::make_unique<FirstFrames>()) {}

    // The key's protocol and values send the same first frame as the code.
    bool sameFirstFrame(const PreparedCode& code, std::string_view protocolId,
                        const engine::Int32List& values) const;

    SearchSource source_;
    const engine::ProtocolList* library_;
    const core::KeyNameStore* keyNames_;
    core::FactoryCodeSets groups_;
    std::unordered_map<std::int32_t, std::int32_t> firstGroup_; // code number -> group
    core::UserCodeSets records_;
    bool compareFirstFrames_ = false;
    std::unique_ptr<FirstFrames> frames_; // a cache: filled by const questions
};

} // namespace ir::library
