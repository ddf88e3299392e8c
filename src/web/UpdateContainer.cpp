/*
 * Unpacks the update container described in the header by reading the little-endian length and
 * Adler-32 from the 12-byte header and refusing a length over the cap before inflating. It then
 * inflates the raw deflate body and returns the file only when both its length and its checksum
 * match. Every failure, allocation failure included, yields an empty string.
 */
#include "web/UpdateContainer.h"

#include "base/Compression.h"

#include <cstdint>
#include <new>
#include <span>

namespace ir::web {

namespace {

constexpr std::size_t kHeaderBytes = 12;
// The header plus at least one byte of deflate data.
constexpr std::size_t kMinContainerBytes = 13;

// Assembles four bytes little-endian: bytes 01 02 03 04 give 0x04030201. The caller's size check
// guarantees offset + 4 fits.
std::uint32_t u32At(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return value;
}

} // namespace

std::string DecodeUpdateContainer(std::string_view container, std::size_t maxBytes) {
    if (container.size() < kMinContainerBytes) return {};
    const std::uint32_t length = u32At(container, 0);
    const std::uint32_t adler = u32At(container, 8);
    if (length > maxBytes) return {};
    try {
        const std::string_view packed = container.substr(kHeaderBytes);
        const ir::base::InflateResult inflated = ir::base::inflateAll(
            std::span(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size()),
            ir::base::ZFormat::Raw, length);
        // An exact length match rejects both truncated and overlong streams.
        if (!inflated.ok() || inflated.data.size() != length) return {};
        if (ir::base::adler32Of(inflated.data) != adler) return {};
        return std::string(inflated.data.begin(), inflated.data.end());
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace ir::web
