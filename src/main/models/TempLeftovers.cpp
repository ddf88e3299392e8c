/*
 * Removes this user's leftovers from a temporary folder and counts them. Each entry is first
 * matched by name to one of two patterns: signed copies, or image hand-over sockets with their
 * set-up folders. It is then checked with lstat for owner and type, tested for staleness by the
 * rule for its kind, and removed with remove_all. An error while listing the folder ends the
 * sweep, and the count so far is returned.
 */
#include "main/models/TempLeftovers.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace ir::main {

namespace {

constexpr std::string_view kSignedPrefix = "irremote-signed-";
constexpr std::string_view kImagePrefix = "irremote-image-";
// mkdtemp's and QTemporaryDir's random part.
constexpr std::size_t kRandomLength = 6;
// ImageHandOver's random part.
constexpr std::size_t kImageHexLength = 8;

bool allOf(std::string_view text, int (*test)(int)) {
    for (const char c : text)
        if (test(static_cast<unsigned char>(c)) == 0) return false;
    return true;
}

bool isSignedCopyName(std::string_view name) {
    if (!name.starts_with(kSignedPrefix)) return false;
    const std::string_view random = name.substr(kSignedPrefix.size());
    // "irremote-signed-a1B2c3" matches; a random part of 5 or 7 characters, or one with
    // punctuation, does not.
    return random.size() == kRandomLength && allOf(random, &::isalnum);
}

// The pid of a hand-over socket's name (or of Qt's set-up folder beside it); 0 for another name.
pid_t imageOwnerPid(std::string_view name) {
    if (!name.starts_with(kImagePrefix)) return 0;
    const std::string_view rest = name.substr(kImagePrefix.size());
    const std::size_t dash = rest.find('-');
    // A dash at position 0 means there are no pid digits.
    if (dash == std::string_view::npos || dash == 0) return 0;
    const std::string_view pidText = rest.substr(0, dash);
    const std::string_view tail = rest.substr(dash + 1);
    if (!allOf(pidText, &::isdigit) || tail.size() < kImageHexLength) return 0;
    if (!allOf(tail.substr(0, kImageHexLength), &::isxdigit)) return 0;
    const std::string_view random = tail.substr(kImageHexLength);
    // After the 8 hex digits, the name ends (the socket) or has exactly 6 letters or digits (Qt's
    // folder). So "irremote-image-1234-0a1b2c3d" and "irremote-image-1234-0a1b2c3dXy12Zq" both
    // give 1234.
    if (!random.empty() && (random.size() != kRandomLength || !allOf(random, &::isalnum))) return 0;
    pid_t pid = 0;
    const auto parsed = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    // A pid too large for pid_t fails to parse, and pid 0 is refused; both give 0.
    return parsed.ec == std::errc() && pid > 0 ? pid : 0;
}

bool processIsGone(pid_t pid) {
    // Signal 0 only checks that the process exists. Only ESRCH counts as gone, so a live process
    // of another user (EPERM) is not.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

bool olderThan(const struct stat& st, std::chrono::hours age) {
    const auto modified = std::chrono::system_clock::from_time_t(st.st_mtime);
    return std::chrono::system_clock::now() - modified > age;
}

} // namespace

std::size_t sweepTempLeftovers(const std::filesystem::path& folder) {
    std::size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool signedCopy = isSignedCopyName(name);
        const pid_t imagePid = signedCopy ? 0 : imageOwnerPid(name);
        if (!signedCopy && imagePid == 0) continue;
        struct stat st {};
        // lstat reports the entry itself, never what a link points at; entries of other users are
        // skipped.
        if (::lstat(it->path().c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
        bool stale = false;
        if (signedCopy) {
            // Signed copies count only as folders, and only once older than kTempLeftoverAge.
            stale = S_ISDIR(st.st_mode) && olderThan(st, kTempLeftoverAge);
        } else if (S_ISSOCK(st.st_mode) || S_ISDIR(st.st_mode)) {
            // This run's own pid is never removed, even when its socket is older than a day.
            stale = imagePid != ::getpid() && (processIsGone(imagePid) || olderThan(st, kTempLeftoverAge));
        }
        if (!stale) continue;
        // remove_all takes links inside as links, never what they point at.
        std::error_code removeError;
        // An entry is counted only when something was removed and no error occurred.
        if (std::filesystem::remove_all(it->path(), removeError) > 0 && !removeError) ++removed;
    }
    return removed;
}

} // namespace ir::main
