#pragma once
// The program's own language texts, as the built program folder holds them.

#include "core/CoreState.h"

#include <cstdint>
#include <filesystem>

namespace ir::library::test {

// language: 1 English, 2 Chinese.
inline core::CoreState ShippedLanguage(std::uint8_t language) {
    core::CoreState core;
    core.AppPath = std::filesystem::path(IR_APP_DIR);
    core.LangIndex = language;
    return core;
}

} // namespace ir::library::test
