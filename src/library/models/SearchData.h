#pragma once
// What a code search reads: the protocol library, the factory database, the key names and the
// user database's file. Held by reference; the owner (the run's context, or a test) outlives the
// search.

#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "engine/ProtocolLibrary.h"

#include <filesystem>

namespace ir::library {

struct SearchData {
    engine::ProtocolList& library;
    const core::FactoryDb& factory;
    const core::KeyNameStore& keyNames;
    std::filesystem::path myDatabaseFile;
};

} // namespace ir::library
