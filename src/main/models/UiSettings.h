#pragma once
// config.ini [UI]: the main window's layout kept between runs.

#include "base/IniFile.h"

#include <cstdint>
#include <optional>

namespace ir::main {

struct UiSettings {
    std::optional<std::int32_t> lowerPanelHeight; // page2H; absent = keep the design height
    bool upperGridAdmin = false;                  // page1Admin
    bool lowerGridAdmin = false;                  // page2Admin
    bool operator==(const UiSettings&) const = default;
};

UiSettings readUiSettings(const base::IniFile& config);
void writeUiSettings(base::IniFile& config, const UiSettings& settings);

} // namespace ir::main
