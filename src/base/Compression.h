#pragma once
// zlib wrappers. Inflation always has an output cap so a hostile stream cannot exhaust memory.

#include "base/DefaultInitAllocator.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace ir::base {

enum class ZFormat { Zlib, Raw, Gzip };

enum class InflateError { None, Corrupt, Truncated, TooLarge, Stopped };

template <typename Bytes> struct BasicInflateResult {
    Bytes data;
    InflateError error = InflateError::None;
    bool ok() const { return error == InflateError::None; }
};
using InflateResult = BasicInflateResult<std::vector<std::uint8_t>>;
using InflateBufferResult = BasicInflateResult<ByteBuffer>;

// Inflates one whole stream. TooLarge when the output would pass maxOutput bytes; Truncated when
// the input ends before the stream does. Bytes after the end of the stream are ignored.
// expectedSize: the output size the data says it has (0 = unknown), room for which is taken at
// once (never beyond maxOutput, nor beyond what the input could inflate to); a wrong figure costs
// time, never bytes.
InflateResult inflateAll(std::span<const std::uint8_t> input, ZFormat format, std::size_t maxOutput,
                         std::size_t expectedSize = 0);
// The same into a buffer that zlib's output is the first to write (for outputs of megabytes).
// Stopped, with no data, when stop is requested before the stream ends.
InflateBufferResult inflateToBuffer(std::span<const std::uint8_t> input, ZFormat format,
                                    std::size_t maxOutput, std::size_t expectedSize = 0,
                                    const std::stop_token& stop = {});
// The first count bytes of the stream's output; fewer when the stream is shorter, damaged or
// truncated.
std::vector<std::uint8_t> inflateHead(std::span<const std::uint8_t> input, ZFormat format, std::size_t count);

std::vector<std::uint8_t> deflateAll(std::span<const std::uint8_t> input, ZFormat format, int level = 9);

std::uint32_t adler32Of(std::span<const std::uint8_t> data);
std::uint32_t crc32Of(std::span<const std::uint8_t> data);

} // namespace ir::base
