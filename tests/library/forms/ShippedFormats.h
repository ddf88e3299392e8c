#pragma once
// The staged program folder's protocol library, loaded once for the form tests.
#include "base/PathResolver.h"
#include "engine/ProtocolLibrary.h"

#include <filesystem>

namespace ir::library::test {

inline const engine::ProtocolList& shippedLibrary() {
    static const engine::ProtocolList library = [] {
        engine::ProtocolList list;
        const std::filesystem::path file = base::PathResolver(IR_APP_DIR).resolve("data\\sys02.lib");
        engine::LoadProtocolLibrary(file, list);
        return list;
    }();
    return library;
}

// The first offered entry whose protocol id is id; -1 when none.
inline std::int32_t shippedIndex(const std::string& id) {
    const engine::ProtocolList& lib = shippedLibrary();
    for (std::size_t i = 0; i < lib.size(); ++i)
        if (lib[i].format->root().protocol().protocolId == id) return static_cast<std::int32_t>(i);
    return -1;
}

} // namespace ir::library::test
