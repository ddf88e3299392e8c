#include "server/OpenFileLimit.h"

#include <sys/resource.h>

namespace ir::server {

namespace {

// What a limit of "infinity" counts as: far more connections than a process should hold.
constexpr rlim_t kUnlimited = rlim_t{1} << 20;

std::size_t countOf(rlim_t value) {
    return static_cast<std::size_t>(value == RLIM_INFINITY ? kUnlimited : value);
}

} // namespace

std::size_t OpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    return countOf(limit.rlim_cur);
}

std::size_t RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        // An unlimited hard limit is refused above the kernel's nr_open; a large finite one is not.
        if (::setrlimit(RLIMIT_NOFILE, &raised) != 0 && limit.rlim_max == RLIM_INFINITY) {
            raised.rlim_cur = kUnlimited;
            ::setrlimit(RLIMIT_NOFILE, &raised);
        }
    }
    return OpenFileLimit();
}

} // namespace ir::server
