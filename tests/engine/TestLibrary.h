#pragma once
// Libraries of the small test formats, for the tests that recognise waves against a library.

#include "engine/FormatQueries.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <string>

namespace ir::engine::test {

// Appends an entry built by build, with the given id, description and carrier; returns its index.
template <typename Build>
std::int32_t addEntry(ProtocolList& library, Build build, const std::string& protocolId,
                      std::int32_t carrierHz, std::uint8_t category = kCategorySystem,
                      const std::string& description = "") {
    LibraryEntry& entry = library.emplace_back();
    build(*entry.format);
    ProtocolRecord& protocol = entry.format->root().protocol();
    protocol.protocolId = protocolId;
    protocol.description = description.empty() ? protocolId : description;
    protocol.carrierHz = carrierHz;
    entry.category = category;
    entry.singleDuration = HasSingleDurationSymbol(*entry.format);
    return static_cast<std::int32_t>(library.size() - 1);
}

} // namespace ir::engine::test
