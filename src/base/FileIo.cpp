#include "base/FileIo.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ir::base {

namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // close() can report a failed write-back, so the atomic write checks it.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

constexpr std::string_view kTempMark = ".tmp";
constexpr int kMaxLinkDepth = 40;
// No save takes this long: an older temporary is left over even when its pid is alive again.
constexpr auto kTempMaxAge = std::chrono::hours(1);

// A name no other writer (thread or process) picks: pid, a per-process counter and a random part.
std::string tempNameFor(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 rng{std::random_device{}()};
    return "." + target.filename().string() + std::string(kTempMark) + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1)) + "-" + std::to_string(rng() & 0xFFFFFFu);
}

// Temporaries this process is writing now; a pid alone cannot tell them from a leftover of an
// earlier run that had the same pid.
class TempsInFlight {
  public:
    void add(const std::string& name) {
        const std::lock_guard lock(mutex_);
        names_.insert(name);
    }
    void remove(const std::string& name) {
        const std::lock_guard lock(mutex_);
        names_.erase(name);
    }
    bool contains(const std::string& name) {
        const std::lock_guard lock(mutex_);
        return names_.count(name) != 0;
    }

  private:
    std::mutex mutex_;
    std::set<std::string> names_;
};

TempsInFlight& tempsInFlight() {
    static TempsInFlight temps;
    return temps;
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The target's file name and the writer's pid of a temporary name; false for any other name.
bool parseTempName(std::string_view name, std::string_view& target, long& pid) {
    const std::size_t mark = name.rfind(kTempMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2) return false;
    const std::string_view tail = name.substr(mark + kTempMark.size());
    const std::size_t dash1 = tail.find('-');
    const std::size_t dash2 = dash1 == std::string_view::npos ? dash1 : tail.find('-', dash1 + 1);
    if (dash2 == std::string_view::npos) return false;
    const std::string_view pidText = tail.substr(0, dash1);
    if (!allDigits(pidText) || !allDigits(tail.substr(dash1 + 1, dash2 - dash1 - 1)) ||
        !allDigits(tail.substr(dash2 + 1)))
        return false;
    const auto parsed = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    if (parsed.ec != std::errc() || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    target = name.substr(1, mark - 1);
    return true;
}

bool isStaleTemp(const std::filesystem::path& temp, long pid) {
    struct stat st {};
    if (::lstat(temp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (pid == static_cast<long>(::getpid())) return !tempsInFlight().contains(temp.string());
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
    const auto modified = std::chrono::system_clock::from_time_t(st.st_mtime);
    return std::chrono::system_clock::now() - modified > kTempMaxAge;
}

// Removes the stale temporaries in dir; of the one target only unless targetName is empty.
std::size_t removeStaleTemps(const std::filesystem::path& dir, std::string_view targetName) {
    std::size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::string_view target;
        long pid = 0;
        if (!parseTempName(name, target, pid)) continue;
        if (!targetName.empty() && target != targetName) continue;
        if (isStaleTemp(it->path(), pid) && ::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

// The kernel's protected_symlinks rule, which does not apply here since the links are read by
// hand: in a sticky world-writable folder (/tmp, say) a link is followed only when it belongs to
// this user or to the folder's owner, so no other user can plant one to redirect a save.
bool mayFollowLink(const std::filesystem::path& link, const struct stat& linkStat) {
    const std::filesystem::path folder = link.has_parent_path() ? link.parent_path() : ".";
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) return false;
    const bool stickyShared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return !stickyShared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == dir.st_uid;
}

// The folders on the way to file, walked as the kernel walks them, so that a link planted as a
// folder ("<sticky>/dirlink/remote.irp") is held to the same rule as a link in the last place.
// False on a loop or a link that may not be followed; a missing folder is left to the save.
bool folderLinksMayBeFollowed(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    std::vector<std::filesystem::path> rest(folder.begin(), folder.end());
    std::filesystem::path at;
    int links = 0;
    while (!rest.empty()) {
        const std::filesystem::path part = rest.front();
        rest.erase(rest.begin());
        if (part == ".") continue;
        if (part == ".." && !at.empty() && at != at.root_path() && at.filename() != "..") {
            at = at.parent_path();
            continue;
        }
        const std::filesystem::path next = at / part;
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            at = next;
            continue;
        }
        if (++links > kMaxLinkDepth || !mayFollowLink(next, st)) return false;
        std::error_code ec;
        const std::filesystem::path link = std::filesystem::read_symlink(next, ec);
        if (ec) return false;
        if (link.is_absolute()) at.clear();
        rest.insert(rest.begin(), link.begin(), link.end());
    }
    return true;
}

// The file a save replaces: symbolic links followed to their target. Empty on a loop or a link
// that may not be followed, in the last place or as a folder on the way.
std::filesystem::path resolveLinks(const std::filesystem::path& path) {
    std::filesystem::path at = path;
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return folderLinksMayBeFollowed(at) ? at : std::filesystem::path();
        if (!mayFollowLink(at, st)) return {};
        std::error_code ec;
        const std::filesystem::path link = std::filesystem::read_symlink(at, ec);
        if (ec) return {};
        at = link.is_absolute() ? link : at.parent_path() / link;
    }
    return {};
}

// The process's umask, read without changing it (umask() would, for a moment, for every thread).
mode_t currentUmask() {
    Fd fd(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    if (fd.ok()) {
        char buf[4096];
        const ssize_t n = ::read(fd.get(), buf, sizeof buf - 1);
        if (n > 0) {
            const std::string_view text(buf, static_cast<std::size_t>(n));
            const std::size_t at = text.find("Umask:");
            if (at != std::string_view::npos) {
                std::size_t i = at + 6;
                while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
                    ++i;
                unsigned value = 0;
                const auto parsed = std::from_chars(text.data() + i, text.data() + text.size(), value, 8);
                if (parsed.ec == std::errc()) return static_cast<mode_t>(value & 0777);
            }
        }
    }
    return 022;
}

// Read-only by its mode bits, not only by access(): root may write anything, but a file the
// user marked read-only is not replaced.
bool isReadOnly(const std::filesystem::path& file, const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(file.c_str(), W_OK) != 0;
}

} // namespace

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path,
                                                       std::size_t maxBytes) {
    // Opening a FIFO for reading waits for a writer unless non-blocking; fstat then refuses it.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.ok()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return std::nullopt;

    // The size is only a hint: the file may change while it is read, so the cap is checked again.
    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[16384];
    for (;;) {
        const ssize_t r = ::read(fd.get(), buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (r == 0) break;
        if (static_cast<std::size_t>(r) > maxBytes - data.size()) return std::nullopt;
        data.insert(data.end(), buf, buf + r);
    }
    return data;
}

bool writeFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     LinkPolicy links) {
    if (path.filename().empty()) return false;
    struct stat self {};
    if (links == LinkPolicy::Refuse && ::lstat(path.c_str(), &self) == 0 && S_ISLNK(self.st_mode))
        return false;
    // Renaming over a link would replace the link: the new file goes beside its target.
    const std::filesystem::path target = resolveLinks(path);
    if (target.empty() || target.filename().empty()) return false;
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // A save never replaces a device, FIFO, socket or folder by a regular file.
    if (exists && !S_ISREG(old.st_mode)) return false;
    if (exists && isReadOnly(target, old)) return false;
    const std::filesystem::path dir =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    removeStaleTemps(dir, target.filename().string());

    std::filesystem::path temp;
    int rawFd = -1;
    for (int attempt = 0; attempt < 16 && rawFd < 0; ++attempt) {
        temp = dir / tempNameFor(target);
        tempsInFlight().add(temp.string());
        // Private until it is whole: the old file's mode (or the umask's) is given just before
        // the rename, so no other user can open the new contents through a wider mode meanwhile.
        rawFd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (rawFd < 0) tempsInFlight().remove(temp.string());
        if (rawFd < 0 && errno != EEXIST) return false;
    }
    Fd fd(rawFd);
    if (!fd.ok()) return false;

    bool ok = writeAll(fd.get(), bytes.data(), bytes.size());
    // Keep the permissions of the file being replaced (new files get the umask default).
    if (ok) ok = ::fchmod(fd.get(), exists ? (old.st_mode & 07777) : (0666 & ~currentUmask())) == 0;
    ok = ok && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    tempsInFlight().remove(temp.string());
    if (!ok) return false;
    // Make the rename itself durable; the new content is already in place if this fails.
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.ok()) ::fsync(dirFd.get());
    return true;
}

bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, LinkPolicy links) {
    return writeFileAtomic(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                           links);
}

namespace {

// A whole copy of source under the free name aside (a link refused or across file systems);
// false, and nothing left under aside, when any step fails.
bool copyFileTo(const std::filesystem::path& source, const struct stat& st,
                const std::filesystem::path& aside, bool& nameTaken) {
    nameTaken = false;
    const auto bytes = readFileBytes(source, std::numeric_limits<std::size_t>::max());
    if (!bytes) return false;
    Fd fd(::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.ok()) {
        nameTaken = errno == EEXIST;
        return false;
    }
    bool ok = writeAll(fd.get(), bytes->data(), bytes->size());
    ok = ok && ::fchmod(fd.get(), st.st_mode & 07777) == 0;
    ok = ok && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    if (!ok) ::unlink(aside.c_str());
    return ok;
}

// A copy an earlier save linked aside and then failed to replace the file: the same file.
std::optional<std::filesystem::path> copyKeptBefore(const std::filesystem::path& folder,
                                                    std::string_view prefix, std::string_view extension,
                                                    const struct stat& st) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(extension)) continue;
        struct stat other {};
        if (::lstat(it->path().c_str(), &other) == 0 && S_ISREG(other.st_mode) && other.st_dev == st.st_dev &&
            other.st_ino == st.st_ino)
            return it->path();
    }
    return std::nullopt;
}

} // namespace

std::optional<std::filesystem::path> keepDamagedFileCopy(const std::filesystem::path& file) {
    if (file.filename().empty()) return std::nullopt;
    // A link's target is what a save replaces, so that is what is kept.
    const std::filesystem::path source = resolveLinks(file);
    struct stat st {};
    if (source.empty() || ::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::string prefix = file.stem().string() + ".damaged-";
    const std::string extension = file.extension().string();
    if (st.st_nlink > 1)
        if (auto kept = copyKeptBefore(folder, prefix, extension, st)) return kept;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = prefix + stamp;
    for (int n = 1; n < 1000; ++n) {
        std::string name = stem;
        if (n > 1) name.append("-").append(std::to_string(n));
        name.append(extension);
        const std::filesystem::path aside = folder / name;
        struct stat taken {};
        if (::lstat(aside.c_str(), &taken) == 0) continue;
        // link() fails rather than replace a name taken meanwhile.
        if (::link(source.c_str(), aside.c_str()) == 0) return aside;
        if (errno == EEXIST) continue;
        // Hard links refused (some file systems, another folder): the bytes are copied.
        bool nameTaken = false;
        if (copyFileTo(source, st, aside, nameTaken)) return aside;
        if (!nameTaken) return std::nullopt;
    }
    return std::nullopt;
}

std::size_t removeStaleTempFiles(const std::filesystem::path& folder) {
    return removeStaleTemps(folder, {});
}

} // namespace ir::base
