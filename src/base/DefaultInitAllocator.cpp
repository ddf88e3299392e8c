#include "base/DefaultInitAllocator.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ir::base {

void adviseLargeBlock(void* block, std::size_t bytes) noexcept {
#if defined(MADV_HUGEPAGE)
    // Below a few huge pages the hint would cover little of the block.
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (block == nullptr || bytes < 4 * kHugePage) return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace ir::base
