#include "base/Compression.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <zlib.h>

namespace ir::base {

namespace {

int windowBitsFor(ZFormat format) {
    switch (format) {
    case ZFormat::Zlib:
        return MAX_WBITS;
    case ZFormat::Raw:
        return -MAX_WBITS;
    case ZFormat::Gzip:
        return MAX_WBITS + 16;
    }
    return MAX_WBITS;
}

// zlib counts in uInt; longer inputs are fed in pieces of at most this size.
constexpr std::size_t kMaxFeed = UINT_MAX;
constexpr std::size_t kChunk = std::size_t{64} << 10;
// Output room handed to zlib per call: small enough to stay in the cache.
constexpr std::size_t kStep = std::size_t{256} << 10;
// Deflate's best ratio is about 1032:1; no stream of n bytes inflates to more.
constexpr std::size_t kMaxRatio = 1032;

class InflateStream {
  public:
    explicit InflateStream(ZFormat format) {
        if (inflateInit2(&z_, windowBitsFor(format)) != Z_OK) throw std::bad_alloc();
    }
    ~InflateStream() { inflateEnd(&z_); }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    z_stream* get() { return &z_; }

  private:
    z_stream z_{};
};

class DeflateStream {
  public:
    DeflateStream(ZFormat format, int level) {
        const int r = deflateInit2(&z_, level, Z_DEFLATED, windowBitsFor(format), 8, Z_DEFAULT_STRATEGY);
        if (r == Z_STREAM_ERROR) throw std::invalid_argument("deflate level out of range");
        if (r != Z_OK) throw std::bad_alloc();
    }
    ~DeflateStream() { deflateEnd(&z_); }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;
    z_stream* get() { return &z_; }

  private:
    z_stream z_{};
};

template <typename Result>
Result inflateInto(std::span<const std::uint8_t> input, ZFormat format, std::size_t maxOutput,
                   std::size_t expectedSize, const std::stop_token& stop) {
    Result result;
    InflateStream stream(format);
    z_stream* z = stream.get();
    auto& out = result.data;
    std::size_t fed = 0;
    // One byte past the cap shows that the stream would pass it.
    const std::size_t limit = maxOutput == SIZE_MAX ? maxOutput : maxOutput + 1;
    // zlib writes straight into the result: without a size to go by, room for a typical ratio,
    // doubled when it runs out, so a large output is neither copied chunk by chunk nor moved at
    // every growth. A stated size is believed only as far as the input could inflate to.
    const std::size_t reachable =
        input.size() > SIZE_MAX / kMaxRatio ? SIZE_MAX : input.size() * kMaxRatio + kChunk;
    std::size_t room =
        expectedSize > 0 ? std::min(expectedSize, reachable) + 1 : std::max(kChunk, input.size() * 4);
    out.reserve(std::min(limit, room));
    std::size_t produced = 0;

    for (;;) {
        if (stop.stop_requested()) {
            out.clear();
            result.error = InflateError::Stopped;
            return result;
        }
        if (z->avail_in == 0 && fed < input.size()) {
            const std::size_t n = std::min(kMaxFeed, input.size() - fed);
            z->next_in = const_cast<Bytef*>(input.data() + fed);
            z->avail_in = static_cast<uInt>(n);
            fed += n;
        }
        if (produced == out.capacity()) out.reserve(std::min(limit, std::max(kChunk, 2 * out.capacity())));
        // A zeroing vector fills what it grows by: a step at a time, so zlib overwrites it while
        // it is still in the cache, and pages past the end of the output are never touched.
        const std::size_t space = std::min({out.capacity(), limit}) - produced;
        const std::size_t give = std::min({space, kMaxFeed, kStep});
        out.resize(produced + give);
        z->next_out = out.data() + produced;
        z->avail_out = static_cast<uInt>(give);
        const int r = inflate(z, Z_NO_FLUSH);
        produced += give - z->avail_out;
        out.resize(produced);
        if (produced > maxOutput) {
            out.clear();
            result.error = InflateError::TooLarge;
            return result;
        }

        if (r == Z_STREAM_END) return result;
        if (r == Z_MEM_ERROR) throw std::bad_alloc();
        if (r == Z_DATA_ERROR || r == Z_NEED_DICT || r == Z_STREAM_ERROR) {
            out.clear();
            result.error = InflateError::Corrupt;
            return result;
        }
        // Z_OK or Z_BUF_ERROR: no progress is possible once the input is used up and the output
        // room was not filled.
        if (z->avail_in == 0 && fed == input.size() && z->avail_out != 0) {
            out.clear();
            result.error = InflateError::Truncated;
            return result;
        }
    }
}

} // namespace

InflateResult inflateAll(std::span<const std::uint8_t> input, ZFormat format, std::size_t maxOutput,
                         std::size_t expectedSize) {
    return inflateInto<InflateResult>(input, format, maxOutput, expectedSize, {});
}

InflateBufferResult inflateToBuffer(std::span<const std::uint8_t> input, ZFormat format,
                                    std::size_t maxOutput, std::size_t expectedSize,
                                    const std::stop_token& stop) {
    return inflateInto<InflateBufferResult>(input, format, maxOutput, expectedSize, stop);
}

std::vector<std::uint8_t> inflateHead(std::span<const std::uint8_t> input, ZFormat format,
                                      std::size_t count) {
    InflateStream stream(format);
    z_stream* z = stream.get();
    std::vector<std::uint8_t> out(count);
    z->next_out = out.data();
    z->avail_out = static_cast<uInt>(std::min(count, kMaxFeed));
    std::size_t fed = 0;
    while (z->avail_out > 0) {
        if (z->avail_in == 0) {
            if (fed == input.size()) break;
            const std::size_t n = std::min(kMaxFeed, input.size() - fed);
            z->next_in = const_cast<Bytef*>(input.data() + fed);
            z->avail_in = static_cast<uInt>(n);
            fed += n;
        }
        const int r = inflate(z, Z_NO_FLUSH);
        if (r != Z_OK) break;
    }
    out.resize(static_cast<std::size_t>(z->next_out - out.data()));
    return out;
}

std::vector<std::uint8_t> deflateAll(std::span<const std::uint8_t> input, ZFormat format, int level) {
    DeflateStream stream(format, level);
    z_stream* z = stream.get();
    std::vector<std::uint8_t> out;
    std::size_t fed = 0;
    std::vector<std::uint8_t> buf(kChunk);
    std::uint8_t* const chunk = buf.data();

    for (;;) {
        if (z->avail_in == 0 && fed < input.size()) {
            const std::size_t n = std::min(kMaxFeed, input.size() - fed);
            z->next_in = const_cast<Bytef*>(input.data() + fed);
            z->avail_in = static_cast<uInt>(n);
            fed += n;
        }
        const int flush = (fed == input.size()) ? Z_FINISH : Z_NO_FLUSH;
        z->next_out = chunk;
        z->avail_out = kChunk;
        const int r = deflate(z, flush);
        if (r == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
        out.insert(out.end(), chunk, chunk + (kChunk - z->avail_out));
        if (r == Z_STREAM_END) return out;
    }
}

std::uint32_t adler32Of(std::span<const std::uint8_t> data) {
    uLong a = adler32(0, nullptr, 0);
    for (std::size_t pos = 0; pos < data.size();) {
        const std::size_t n = std::min(kMaxFeed, data.size() - pos);
        a = adler32(a, data.data() + pos, static_cast<uInt>(n));
        pos += n;
    }
    return static_cast<std::uint32_t>(a);
}

std::uint32_t crc32Of(std::span<const std::uint8_t> data) {
    uLong c = crc32(0, nullptr, 0);
    for (std::size_t pos = 0; pos < data.size();) {
        const std::size_t n = std::min(kMaxFeed, data.size() - pos);
        c = crc32(c, data.data() + pos, static_cast<uInt>(n));
        pos += n;
    }
    return static_cast<std::uint32_t>(c);
}

} // namespace ir::base
