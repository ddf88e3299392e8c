/*
 * Reads and writes the main window's layout in the UI section of an ini file.
 */
#include "main/models/UiSettings.h"

namespace ir::main {

namespace {
constexpr const char* kSection = "UI";
}

UiSettings readUiSettings(const base::IniFile& config) {
    UiSettings s;
    // A negative or missing page2H leaves lowerPanelHeight empty.
    if (config.valueExists(kSection, "page2H")) {
        const std::int32_t height = config.readInteger(kSection, "page2H", -1);
        if (height >= 0) s.lowerPanelHeight = height;
    }
    s.upperGridAdmin = config.readBool(kSection, "page1Admin", false);
    s.lowerGridAdmin = config.readBool(kSection, "page2Admin", false);
    return s;
}

void writeUiSettings(base::IniFile& config, const UiSettings& settings) {
    // An empty height writes nothing, so a page2H already in the file stays as it was.
    if (settings.lowerPanelHeight) config.writeInteger(kSection, "page2H", *settings.lowerPanelHeight);
    config.writeBool(kSection, "page1Admin", settings.upperGridAdmin);
    config.writeBool(kSection, "page2Admin", settings.lowerGridAdmin);
}

} // namespace ir::main
