#include "web/FactoryDbReplacement.h"

#include "base/FileIo.h"
#include "core/FactoryDb.h"

#include <atomic>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>

namespace ir::web {

namespace {

// A name beside target that no other run (thread or process) picks.
std::filesystem::path sideName(const std::filesystem::path& target, std::string_view kind) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 rng{std::random_device{}()};
    return target.parent_path() /
           ("." + target.filename().string() + "." + std::string(kind) + std::to_string(::getpid()) + "-" +
            std::to_string(counter.fetch_add(1)) + "-" + std::to_string(rng() & 0xFFFFFFu));
}

// A file of this run that is removed again unless it was renamed into place.
class SideFile {
  public:
    explicit SideFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~SideFile() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool renameTo(const std::filesystem::path& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

  private:
    std::filesystem::path path_;
};

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

FactoryDbReplaceResult ReplaceFactoryDatabase(const std::filesystem::path& keysFile,
                                              std::span<const std::uint8_t> keysBytes,
                                              const std::filesystem::path& remoteFile,
                                              std::span<const std::uint8_t> remoteBytes) {
    SideFile newKeys(sideName(keysFile, "new"));
    SideFile newRemote(sideName(remoteFile, "new"));
    if (!ir::base::writeFileAtomic(newKeys.path(), keysBytes) ||
        !ir::base::writeFileAtomic(newRemote.path(), remoteBytes))
        return FactoryDbReplaceResult::NotWritten;

    // What is checked is what will be renamed into place, read back as the next start reads it.
    ir::core::FactoryDb check;
    if (check.LoadKeysDatabase(check.CodeNumbers, newKeys.path()) != ir::core::FactoryDbResult::Ok ||
        check.LoadRemoteDatabase(newRemote.path(), check.RemoteDb) != ir::core::FactoryDbResult::Ok)
        return FactoryDbReplaceResult::Damaged;

    // The old keysData.rif is kept under a second name until remote.db is in place too.
    std::error_code ec;
    std::optional<SideFile> oldKeys;
    if (std::filesystem::exists(keysFile, ec)) {
        oldKeys.emplace(sideName(keysFile, "old"));
        if (::link(keysFile.c_str(), oldKeys->path().c_str()) != 0 &&
            !std::filesystem::copy_file(keysFile, oldKeys->path(), ec))
            return FactoryDbReplaceResult::NotWritten;
    }
    if (!newKeys.renameTo(keysFile)) return FactoryDbReplaceResult::NotWritten;
    if (!newRemote.renameTo(remoteFile)) {
        // When the old one cannot be put back the new one stays: the next start needs a file that loads.
        if (oldKeys)
            oldKeys->renameTo(keysFile);
        else
            std::filesystem::remove(keysFile, ec);
        return FactoryDbReplaceResult::NotWritten;
    }
    syncFolder(keysFile.parent_path());
    if (remoteFile.parent_path() != keysFile.parent_path()) syncFolder(remoteFile.parent_path());
    return FactoryDbReplaceResult::Replaced;
}

} // namespace ir::web
