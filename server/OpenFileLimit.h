#pragma once
// The process's limit of open files. Each connection holds one, and a service started from a
// shell or a unit keeps the soft limit it inherited (often 1024) while the hard limit allows far
// more; beyond the soft limit accept() fails and new clients wait unseen in the kernel's queue.

#include <cstddef>

namespace ir::server {

// Raises the soft limit to the hard one (as far as the system lets it); the soft limit then.
std::size_t RaiseOpenFileLimit();
// The soft limit as it is.
std::size_t OpenFileLimit();

} // namespace ir::server
