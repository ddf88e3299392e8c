// INI files are placed and edited by users: any text must parse, and what we write must read back
// to the same values.
#include "base/IniFile.h"
#include "base/TextCodec.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = ir::base::gbToUtf8(std::string(reinterpret_cast<const char*>(data), size));
    ir::base::IniFile ini;
    ini.loadFromText(text);
    ir::base::IniFile again;
    again.loadFromText(ini.toText());
    for (const auto& section : ini.sectionNames()) {
        for (const auto& key : ini.keyNames(section)) {
            if (ini.value(section, key) != again.value(section, key)) std::abort();
        }
    }
    ini.writeString("Config", "lang", "2");
    if (ini.readString("config", "LANG", "") != "2") std::abort();
    return 0;
}
