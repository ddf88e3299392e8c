#pragma once
// An allocator whose containers leave new elements of trivial types unwritten when they grow, for
// buffers that a writer fills straight after (an inflated database of tens of megabytes would
// otherwise be zero-filled first); a large block is backed by huge pages where the system can.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace ir::base {

// Asks the system to back a large block with huge pages where it can, so that filling it takes a
// few page faults instead of one per 4 KiB; a hint only, nothing happens for small blocks.
void adviseLargeBlock(void* block, std::size_t bytes) noexcept;

template <typename T> class DefaultInitAllocator : public std::allocator<T> {
  public:
    template <typename U> struct rebind { using other = DefaultInitAllocator<U>; };

    DefaultInitAllocator() noexcept = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>& other) noexcept : std::allocator<T>(other) {}

    T* allocate(std::size_t n) {
        T* block = std::allocator<T>::allocate(n);
        adviseLargeBlock(block, n * sizeof(T));
        return block;
    }

    // Default-initialised: nothing is written for a trivial type.
    template <typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Bytes whose growth (resize) leaves the new room as it finds it.
using ByteBuffer = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

} // namespace ir::base
