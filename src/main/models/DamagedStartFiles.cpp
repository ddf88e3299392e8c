#include "main/models/DamagedStartFiles.h"

#include "base/FileIo.h"
#include "base/IniFile.h"
#include "core/ConfigFile.h"
#include "core/CoreState.h"
#include "core/LanguageSil.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"

namespace ir::main {

namespace {

// The INI files are small; a bigger one is no settings file of ours and is read as it is.
constexpr std::size_t kMaxStartFileBytes = 64u << 20;

} // namespace

std::vector<DamagedStartFile> keepDamagedStartFiles(const core::CoreState& core) {
    const std::filesystem::path files[] = {
        core::ConfigIniPath(core),          core::LanguageSilPath(core.AppPath),
        core.appFile("data\\Language.ini"), core.appFile("data\\print.ini"),
        core.appFile("data\\App.info"),     core.appFile("data\\keyname.ini"),
    };
    std::vector<DamagedStartFile> damaged;
    for (const std::filesystem::path& file : files) {
        const auto bytes = base::readFileBytes(file, kMaxStartFileBytes);
        if (!bytes || !base::iniBytesLookDamaged(*bytes)) continue;
        damaged.push_back({file, base::keepDamagedFileCopy(file)});
    }
    return damaged;
}

std::string damagedStartFileMessage(const core::CoreState& core, const DamagedStartFile& damaged) {
    const std::string file = damaged.file.string();
    std::string text = damaged.copy ? core::GetLangMessage(core, core::msg::kStartFileDamagedKept,
                                                           {file, damaged.copy->string()})
                                    : core::GetLangMessage(core, core::msg::kStartFileDamagedNoCopy, {file});
    // The language file itself may be the damaged one and lack the text.
    if (text.find(file) == std::string::npos)
        text = file + ": damaged" + (damaged.copy ? ", kept as " + damaged.copy->string() : std::string());
    return text;
}

} // namespace ir::main
