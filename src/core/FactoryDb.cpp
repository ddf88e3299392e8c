/*
 * Loads the two factory database files and answers code, key and name queries over them.
 * keysData.rif is inflated and kept whole, and remote.db is decoded into RemoteDb. A load runs
 * either directly or on a FactoryDbLoad thread begun by StartLoad. Every query first calls
 * AwaitLoad, so members are read only after that thread has finished writing them. Key queries
 * walk KeysDbStream again on every call through WalkKeysData, checking its header first and
 * reporting a bad header through the reporter when one is set. reset and StartLoad drop any
 * running load before touching the members it writes.
 */
#include "core/FactoryDb.h"

#include "base/Compression.h"
#include "base/FileIo.h"
#include "base/TextTrim.h"
#include "core/CodeNumberForm.h"
#include "core/FactoryDbLoad.h"
#include "core/KeyNameStore.h"
#include "core/KeysDataFile.h"
#include "core/MessageReporter.h"
#include "engine/EngineState.h"

#include <algorithm>
#include <optional>

namespace ir::core {

namespace {

// The file inflated, within the cap. expectedSize: what the data says it inflates to (0 = unknown).
base::InflateBufferResult inflateFile(std::span<const std::uint8_t> file, std::size_t expectedSize,
                                      const std::stop_token& stop) {
    // The cap bounds the inflated output, and expectedSize lets the buffer be sized once.
    return base::inflateToBuffer(file, base::ZFormat::Zlib, kMaxFactoryDbBytes, expectedSize, stop);
}

// Only a stop maps to Stopped; every other inflate error counts as Unreadable.
FactoryDbResult failureOf(const base::InflateBufferResult& inflated) {
    return inflated.error == base::InflateError::Stopped ? FactoryDbResult::Stopped
                                                         : FactoryDbResult::Unreadable;
}

// The inflated size a file's header states in the u32 at offset (0 when the head is short), so
// the whole stream is inflated into room made once.
std::size_t statedSize(std::span<const std::uint8_t> file, std::size_t offset) {
    // Inflates only as far as the end of the size field, not the whole stream.
    const std::vector<std::uint8_t> head =
        base::inflateHead(file, base::ZFormat::Zlib, offset + sizeof(std::uint32_t));
    std::size_t stated = 0;
    // Reads the four bytes little-endian: 00 10 00 00 gives 4096.
    if (head.size() == offset + sizeof(std::uint32_t))
        for (std::size_t i = 0; i < sizeof(std::uint32_t); ++i)
            stated |= std::size_t{head[offset + i]} << (8 * i);
    return stated;
}

} // namespace

FactoryDb::FactoryDb() = default;

FactoryDb::~FactoryDb() = default;

FactoryDbResult FactoryDb::LoadKeysDatabase(engine::Int32List& numbers, const std::filesystem::path& fileName,
                                            const std::stop_token& stop) {
    // Cleared first, so a file that cannot be read leaves the list empty.
    numbers.clear();
    const auto file = base::readFileBytes(fileName, kMaxFactoryDbBytes);
    if (!file) return FactoryDbResult::Unreadable;
    return LoadKeysDatabaseBytes(numbers, *file, stop);
}

FactoryDbResult FactoryDb::LoadKeysDatabaseBytes(engine::Int32List& numbers,
                                                 std::span<const std::uint8_t> file,
                                                 const std::stop_token& stop) {
    numbers.clear();
    // Cleared before inflating, so a failed inflation leaves no stale stream behind for the
    // queries.
    KeysDbStream.clear();
    base::InflateBufferResult inflated = inflateFile(file, statedSize(file, kKeysDataSizeOffset), stop);
    if (!inflated.ok()) return failureOf(inflated);
    KeysDbStream = std::move(inflated.data);
    engine::Int32List found;
    // Returning true keeps the walk going over every record; records with negative numbers or no
    // keys are not listed.
    const KeysDataCheck check = WalkKeysData(KeysDbStream, [&](const KeysDataRecord& record) {
        if (record.codeNumber >= 0 && record.keyCount > 0) found.push_back(record.codeNumber);
        return true;
    });
    // The stream is kept even here, but numbers stays empty.
    if (check != KeysDataCheck::Ok) return FactoryDbResult::Unreadable;
    numbers = std::move(found);
    return FactoryDbResult::Ok;
}

FactoryDbResult FactoryDb::LoadRemoteDatabase(const std::filesystem::path& fileName, FactoryIndex& db,
                                              const std::stop_token& stop) {
    db.clear();
    // Zeroed before reading, so every failure leaves the version at 0.
    CodeDbVersion = 0;
    const auto file = base::readFileBytes(fileName, kMaxFactoryDbBytes);
    if (!file) return FactoryDbResult::Unreadable;
    return LoadRemoteDatabaseBytes(*file, db, stop);
}

FactoryDbResult FactoryDb::LoadRemoteDatabaseBytes(std::span<const std::uint8_t> file, FactoryIndex& db,
                                                   const std::stop_token& stop) {
    db.clear();
    CodeDbVersion = 0;
    const base::InflateBufferResult inflated = inflateFile(file, statedSize(file, kRemoteDbSizeOffset), stop);
    if (!inflated.ok()) return failureOf(inflated);
    std::uint32_t version = 0;
    switch (ReadRemoteDb(inflated.data, db, version)) {
    case RemoteDbResult::Ok:
        // The version is stored only on a full success.
        CodeDbVersion = version;
        return FactoryDbResult::Ok;
    case RemoteDbResult::SizeMismatch:
        return FactoryDbResult::SizeMismatch;
    // Falls through to the common Unreadable return.
    case RemoteDbResult::Unreadable:
        break;
    }
    return FactoryDbResult::Unreadable;
}

void FactoryDb::StartLoad(const std::filesystem::path& keysFile, const std::filesystem::path& remoteFile) {
    // Destroying the old load stops and joins its thread first, so two threads never write these
    // members together. SearchIgnoreChars is copied when the new load is built, so it must be set
    // before this call.
    load_.reset();
    load_ = std::make_unique<FactoryDbLoad>(*this, keysFile, remoteFile);
}

FactoryDbLoadOutcome FactoryDb::AwaitLoad() const {
    // With no load started, the default outcome is Ok for both files.
    return load_ ? load_->wait() : FactoryDbLoadOutcome{};
}

void FactoryDb::WhenLoaded(std::function<void(const FactoryDbLoadOutcome&)> f) {
    // With no load, f runs on the calling thread; whenEnded also calls it on the caller's thread
    // when the load has already ended.
    if (load_)
        load_->whenEnded(std::move(f));
    else
        f(FactoryDbLoadOutcome{});
}

void FactoryDb::StopLoad() {
    // Does nothing when no load was started.
    if (load_) load_->stop();
}

void FactoryDb::FindKeysForCode(std::int64_t wantedNumber, FactoryKeys& resultItems) const {
    // Called only to wait; the outcome is not checked, and an empty stream below covers a failed
    // load.
    AwaitLoad();
    resultItems.clear();
    if (KeysDbStream.empty()) return;
    // The header is checked on every call; a bad one is shown only when a reporter was set.
    if (CheckKeysDataHeader(KeysDbStream) != KeysDataCheck::Ok) {
        if (reporter_) reporter_->show(kKeysDbErrorText);
        return;
    }
    // Returning false stops at the first matching record, so later records with the same number
    // are never read.
    WalkKeysData(KeysDbStream, [&](const KeysDataRecord& record) {
        if (record.codeNumber < 0 || record.codeNumber != wantedNumber) return true;
        resultItems = ReadKeyItems(record);
        return false;
    });
}

void FactoryDb::LoadAllCodeGroups(FactoryCodeSets& groups) const {
    AwaitLoad();
    groups.clear();
    if (KeysDbStream.empty()) return;
    if (CheckKeysDataHeader(KeysDbStream) != KeysDataCheck::Ok) {
        if (reporter_) reporter_->show(kKeysDbErrorText);
        return;
    }
    WalkKeysData(KeysDbStream, [&](const KeysDataRecord& record) {
        // Unlike the list built at load time, records with no keys are kept here.
        if (record.codeNumber >= 0) groups.push_back({record.codeNumber, ReadKeyItems(record)});
        return true;
    });
}

void FactoryDb::KeysOfCode(const KeyNameStore& names, const engine::ProtocolList& library,
                           std::string_view groupText, std::int64_t codeIndex, CodeKeys& keys) const {
    AwaitLoad();
    keys.clear();
    // An index out of range leaves keys empty.
    if (codeIndex < 0 || static_cast<std::uint64_t>(codeIndex) >= CodeNumbers.size()) return;
    FactoryKeys items;
    FindKeysForCode(CodeNumbers[static_cast<std::size_t>(codeIndex)], items);
    // A group that is not found, a negative index, falls back to group 0.
    const std::int32_t group = std::max(names.IndexOfKeyNameGroup(groupText), 0);
    for (const FactoryKey& item : items) {
        // Control characters are trimmed off the id before lookup, and a key with nothing left is
        // skipped.
        const std::string_view id = base::TrimControl(item.ProtocolId);
        if (id.empty()) continue;
        const std::int32_t libIndex = engine::FindProtocolIn(library, id);
        if (libIndex < 0) continue; // a protocol this library does not have: the key is dropped
        CodeKey& key = keys.emplace_back();
        key.LibIndex = libIndex;
        key.KeyIndex = item.KeyIndex;
        std::copy(item.Params.begin(), item.Params.end(), key.Params.begin());
        key.Name = names.GetKeyName(group, item.KeyIndex);
    }
}

std::int32_t FactoryDb::IndexOfCodeNumber(std::int64_t n) const {
    AwaitLoad();
    // A linear search where the first match wins: with CodeNumbers {5,7,5}, n=5 gives 0.
    const auto it = std::find(CodeNumbers.begin(), CodeNumbers.end(), n);
    return it == CodeNumbers.end() ? -1 : static_cast<std::int32_t>(it - CodeNumbers.begin());
}

std::int32_t FactoryDb::ParseCodeNumber(std::string_view text) const {
    // A negative result means the text is no display form; IndexOfCodeNumber does the waiting.
    const std::int64_t n = CodeNumberOfDisplay(text);
    return n < 0 ? -1 : IndexOfCodeNumber(n);
}

std::string FactoryDb::DeviceTypeName(std::int64_t i) const {
    AwaitLoad();
    // The negative test comes first, so the unsigned cast only sees indexes that are not negative.
    if (i < 0 || static_cast<std::uint64_t>(i) >= RemoteDb.Devices.size()) return {};
    return RemoteDb.Devices[static_cast<std::size_t>(i)].Name;
}

std::string FactoryDb::BrandName(std::int64_t i) const {
    AwaitLoad();
    if (i < 0 || static_cast<std::uint64_t>(i) >= RemoteDb.Brands.size()) return {};
    return RemoteDb.Brands[static_cast<std::size_t>(i)].Name;
}

std::int32_t FactoryDb::CodeCount() const {
    AwaitLoad();
    std::int64_t count = 0;
    const auto& models = RemoteDb.Models;
    for (std::size_t b = 0; b < RemoteDb.Brands.size(); ++b) {
        // A brand whose first model is out of range adds nothing. Otherwise the loop counts models
        // from FirstModel while BrandIndex equals b: with FirstModel 3, models 3 and 4 of brand b
        // and model 5 of another brand, it adds 2.
        const std::int32_t first = RemoteDb.Brands[b].FirstModel;
        if (first < 0 || static_cast<std::size_t>(first) >= models.size()) continue;
        // Runs of different brands never overlap, so this stays linear in the tables.
        for (std::size_t m = static_cast<std::size_t>(first);
             m < models.size() && models[m].BrandIndex == static_cast<std::int64_t>(b); ++m)
            ++count;
    }
    // Summed in 64 bits, then narrowed for the return.
    return static_cast<std::int32_t>(count);
}

void FactoryDb::reset() {
    // Stops and joins any running load before clearing the members its thread writes.
    load_.reset();
    CodeNumbers.clear();
    KeysDbStream.clear();
    RemoteDb.clear();
    SearchIgnoreChars.clear();
    CodeDbVersion = 0;
}

} // namespace ir::core
