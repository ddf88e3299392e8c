/*
 * Answers whether a candidate's code set holds a given key with a given code. The factory form
 * keeps every code set plus a map from code number to the first set's index; the user form keeps
 * the loaded records. groupOf turns a candidate into a set index, and prepare resolves a code's
 * protocol once. groupHasKeyCode then compares the prepared code with the set's key, either by
 * protocol id and parameters or, when enabled, by the first frame both send.
 */
#include "library/models/CandidateSource.h"

#include "base/TextTrim.h"
#include "core/UserDatabaseFile.h"
#include "engine/FormatQueries.h"
#include "library/models/UserKeyLookup.h"

#include <algorithm>

namespace ir::library {

CandidateSource CandidateSource::factory(const core::FactoryDb& db, const engine::ProtocolList& library,
                                         const core::KeyNameStore& keyNames) {
    core::FactoryCodeSets groups;
    db.LoadAllCodeGroups(groups);
    return factory(std::move(groups), library, keyNames);
}

CandidateSource CandidateSource::factory(core::FactoryCodeSets groups, const engine::ProtocolList& library,
                                         const core::KeyNameStore& keyNames) {
    CandidateSource source(SearchSource::Factory, library, keyNames);
    source.groups_ = std::move(groups);
    source.firstGroup_.reserve(source.groups_.size());
    for (std::size_t g = 0; g < source.groups_.size(); ++g)
        source.firstGroup_.try_emplace(source.groups_[g].CodeNumber, static_cast<std::int32_t>(g));
    return source;
}

CandidateSource CandidateSource::userDatabase(const std::filesystem::path& file,
                                              const engine::ProtocolList& library,
                                              const core::KeyNameStore& keyNames) {
    core::UserCodeSets records;
    // Any load result other than Ok drops whatever was read, leaving a source with no records.
    if (core::LoadMyDatabase(file, records) != core::MyDatabaseResult::Ok) records.clear();
    return userDatabase(std::move(records), library, keyNames);
}

CandidateSource CandidateSource::userDatabase(core::UserCodeSets records, const engine::ProtocolList& library,
                                              const core::KeyNameStore& keyNames) {
    CandidateSource source(SearchSource::UserDatabase, library, keyNames);
    source.records_ = std::move(records);
    return source;
}

std::int32_t CandidateSource::groupOf(const SearchCandidate& candidate) const {
    if (source_ == SearchSource::Factory) {
        // Factory candidates are found by code number (id), user candidates by their record index.
        const auto it = firstGroup_.find(candidate.id);
        return it == firstGroup_.end() ? -1 : it->second;
    }
    return candidate.index >= 0 && static_cast<std::size_t>(candidate.index) < records_.size()
               ? candidate.index
               : -1;
}

CandidateSource::PreparedCode CandidateSource::prepare(const SearchKeyCode& code) const {
    PreparedCode prepared;
    prepared.code = code;
    // A code with no code, or with a libIndex past the library, leaves valid false, and
    // groupHasKeyCode then finds it in no set.
    if (!code.hasCode() || static_cast<std::size_t>(code.libIndex) >= library_->size()) return prepared;
    const engine::ProtocolFormat& format = *(*library_)[static_cast<std::size_t>(code.libIndex)].format;
    prepared.protocolId = format.root().protocol().protocolId;
    // Only the format's true parameters, capped at kSearchKeyParams, are compared later; any
    // further values of the code are ignored.
    prepared.paramCount = static_cast<std::size_t>(
        std::clamp<std::int32_t>(engine::CountTrueParams(format), 0, kSearchKeyParams));
    prepared.valid = true;
    return prepared;
}

bool CandidateSource::groupHasKeyCode(const SearchKeyCode& code, std::string_view name, std::int32_t keyId,
                                      std::int32_t group) const {
    // Prepares the code on every call, so a pass over many sets uses the PreparedCode form
    // instead.
    return groupHasKeyCode(prepare(code), name, keyId, group);
}

bool CandidateSource::groupHasKeyCode(const PreparedCode& code, std::string_view name, std::int32_t keyId,
                                      std::int32_t group) const {
    if (group < 0 || !code.valid) return false;
    const std::size_t n = code.paramCount;
    if (source_ == SearchSource::Factory) {
        if (keyId < 0 || static_cast<std::size_t>(group) >= groups_.size()) return false;
        const core::FactoryKeys& items = groups_[static_cast<std::size_t>(group)].Items;
        // Only the first item of this key id is compared; a later item with the same key id is
        // never looked at.
        const auto item = std::find_if(items.begin(), items.end(),
                                       [&](const core::FactoryKey& k) { return k.KeyIndex == keyId; });
        if (item == items.end()) return false;
        if (base::Trim(item->ProtocolId, base::kSpaceAndNul) == code.protocolId) {
            // Compares only the first paramCount values, each as unsigned, so a code's -1 equals a
            // stored 4294967295.
            for (std::size_t i = 0; i < n; ++i)
                if (item->Params[i] != static_cast<std::uint32_t>(code.code.params[i])) return false;
            return true;
        }
        // A different protocol id is a mismatch unless first-frame comparison was switched on.
        if (!compareFirstFrames_) return false;
        return sameFirstFrame(code, base::Trim(item->ProtocolId, base::kSpaceAndNul),
                              engine::Int32List(item->Params.begin(), item->Params.end()));
    }
    if (static_cast<std::size_t>(group) >= records_.size()) return false;
    // The user record's key is located through findUserKey with both the name and the key id.
    const core::UserCodeKey* key =
        findUserKey(records_[static_cast<std::size_t>(group)], name, keyId, *keyNames_);
    if (key == nullptr) return false;
    if (base::Trim(key->ProtocolId, base::kSpaceAndNul) == code.protocolId) {
        for (std::size_t i = 0; i < n; ++i)
            if (!storedParamEquals(key->Params[i], code.code.params[i])) return false;
        return true;
    }
    if (!compareFirstFrames_) return false;
    engine::Int32List values;
    for (const std::int64_t value : key->Params)
        values.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    return sameFirstFrame(code, base::Trim(key->ProtocolId, base::kSpaceAndNul), values);
}

bool CandidateSource::sameFirstFrame(const PreparedCode& code, std::string_view protocolId,
                                     const engine::Int32List& values) const {
    // The key's protocol must be in the library, or no frame can be built and the answer is false.
    const std::int32_t libIndex = engine::FindProtocolIn(*library_, protocolId);
    if (libIndex < 0) return false;
    // Only the user parameters a format takes count; the values beyond them are not sent.
    const auto count = static_cast<std::size_t>(std::clamp<std::int32_t>(
        engine::CountTrueParams(*(*library_)[static_cast<std::size_t>(libIndex)].format), 0,
        static_cast<std::int32_t>(values.size())));
    const engine::Int32List keyValues(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count));
    const engine::Int32List learnedValues(
        code.code.params.begin(), code.code.params.begin() + static_cast<std::ptrdiff_t>(code.paramCount));
    // Both frames come from the cache behind frames_, which this const method fills through the
    // pointer.
    const engine::Int32List learned = frames_->frameOf(*library_, code.code.libIndex, learnedValues);
    return FirstFrames::same(learned, frames_->frameOf(*library_, libIndex, keyValues));
}

} // namespace ir::library
