/*
 * Keeps small per-user string values in an INI file, reached through CoreState. Before every write
 * the folder and the file are made owner-only. A name recognised as secret is never written and
 * never read back; a write of one only removes an existing copy.
 */
#include "core/UserRegistry.h"

#include "base/IniFile.h"
#include "base/TextCodec.h"
#include "core/CoreState.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ir::core {

namespace {

// The folder 0700 and the file 0600 before anything is written: the atomic save keeps the
// mode of the file it replaces, and its temporary file lies in the private folder.
bool preparePrivateFile(const std::filesystem::path& file) {
    const std::filesystem::path dir = file.parent_path();
    // A bare file name has no folder to protect and is refused.
    if (dir.empty()) return false;
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) {
        // Only the last folder is made with mode 0700. Folders above it come from
        // create_directories, and a folder that already exists keeps its mode.
        if (!std::filesystem::exists(dir.parent_path(), ec))
            std::filesystem::create_directories(dir.parent_path(), ec);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // O_NOFOLLOW refuses a symbolic link at the path. Without O_TRUNC an existing file keeps its
    // contents.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // The create mode applies only to a new file, so fchmod also narrows an existing file to 0600.
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool IsSecretValueName(std::string_view name) {
    // The name is matched without regard to ASCII case.
    return ir::base::equalsIgnoreAsciiCase(name, "KastrelPswd");
}

bool RegWriteString(const CoreState& core, std::string_view key, std::string_view name,
                    std::string_view value) {
    const std::filesystem::path file = core.UserSettingsFile;
    if (file.empty() || !preparePrivateFile(file)) return false;
    ir::base::IniFile ini(file);
    if (IsSecretValueName(name)) {
        // When no copy exists, nothing is saved and the write still reports success.
        if (!ini.valueExists(key, name)) return true;
        ini.deleteKey(key, name);
    } else if (!ini.writeString(key, name, value)) {
        return false;
    }
    return ini.save();
}

std::string RegReadString(const CoreState& core, std::string_view key, std::string_view name) {
    // Even a copy an older file still holds is never returned.
    if (IsSecretValueName(name)) return {};
    const std::filesystem::path file = core.UserSettingsFile;
    if (file.empty()) return {};
    return ir::base::IniFile(file).readString(key, name);
}

} // namespace ir::core
