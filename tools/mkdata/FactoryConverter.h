#pragma once
// Converts the public code collection into the factory code database: every .ir file of the
// collection is one appliance model and one code set.
//
// A key (a signal of the file) is stored when its name names a key of the set's device type
// (FactoryKeyNames.h), no earlier key of the set took that KeyID, and a row of its protocol takes
// its address and command (FlipperProtocolMap.h) with a code that is recognised back as itself
// (FactoryRoundTrip.h). When recognition gives another protocol for a row's code and that
// protocol's values encode exactly the same wave, the key is stored as recognition gives it: the
// code set holds what learning the real remote gives. Otherwise the next row is tried; a key no
// row carries is left out. Each key left out is counted with its first reason.
//
// A set is mapped when at least one of its keys is stored; it then gets its code number from
// codes.txt, or the next number above all numbers there. Sets left out are counted with their
// reason.

#include "FactoryKeyNames.h"
#include "FactorySources.h"
#include "FlipperProtocolMap.h"
#include "core/KeysDataFile.h"
#include "core/RemoteDbFile.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ir::mkdata {

struct FactoryReport {
    std::int32_t files = 0;
    std::int32_t setsMapped = 0;
    std::map<std::string, std::int32_t> setsLeftOut; // by reason
    std::vector<std::string> setNotes;               // "file: reason" for every set left out
    std::int32_t signals = 0;
    std::int32_t keysStored = 0;
    std::map<std::string, std::int32_t> keysLeftOut;    // by reason
    std::map<std::string, std::int32_t> namesLeftOut;   // "TV: PICTURE SIZE": keys whose name maps to no key
    std::map<std::string, std::int32_t> keysByProtocol; // stored keys by our protocol id
    std::map<std::string, std::int32_t> takenAsRecognised;            // "PID0203 -> PID0202": keys stored so
    std::vector<std::pair<std::string, std::int32_t>> newCodeNumbers; // files codes.txt lacks

    std::int32_t setsLeftOutCount() const;
    std::int32_t keysLeftOutCount() const;
};

struct FactoryBuild {
    core::FactoryCodeSets codeSets; // by code number
    core::FactoryIndex db;          // models by brand name, then model name
    std::uint32_t version = 0;
    FactoryReport report;
};

// collectionDir: the collection's folder (sources.collection under data-src). Throws
// DataSourceError when the folder cannot be listed or the code numbers run out.
FactoryBuild ConvertCollection(const FactorySources& sources, const FlipperProtocolMap& protocols,
                               const FactoryKeyNames& keyNames, engine::ProtocolList& library,
                               const std::filesystem::path& collectionDir);

} // namespace ir::mkdata
