// Any byte string must open as an archive or fail cleanly; every entry must read back exactly its
// declared size and crc, or fail with nothing returned.

#include "base/Compression.h"
#include "support/ZipReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kCap = 1u << 20;
    ir::testsupport::ZipReader zip;
    if (zip.open(std::span<const std::uint8_t>(data, size)) != ir::testsupport::ZipError::None) {
        if (!zip.entries().empty()) std::abort();
        return 0;
    }
    std::vector<std::uint8_t> out;
    for (const auto& entry : zip.entries()) {
        const auto r = zip.read(entry, out, kCap);
        if (r != ir::testsupport::ZipError::None) {
            if (!out.empty()) std::abort();
            continue;
        }
        if (out.size() != entry.size || out.size() > kCap || ir::base::crc32Of(out) != entry.crc32)
            std::abort();
    }
    return 0;
}
