// Any byte string, in each wrapping, must inflate, fail cleanly or stop at the cap.

#include "base/Compression.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kCap = 1u << 20;
    const std::span<const std::uint8_t> input(data, size);
    for (auto format : {ir::base::ZFormat::Zlib, ir::base::ZFormat::Raw, ir::base::ZFormat::Gzip}) {
        const auto r = ir::base::inflateAll(input, format, kCap);
        if (r.data.size() > kCap || (!r.ok() && !r.data.empty())) std::abort();
    }
    return 0;
}
