/*
 * Exercises the compression helpers. inflateAll returns data and an InflateError; inflateToBuffer
 * keeps the same contract and adds a stop token; inflateHead returns a prefix. deflateAll, CRC-32
 * and Adler-32 are covered too. Fixed "hello" streams in zlib, raw and gzip wrapping pin down
 * success, trailing garbage, truncation and corruption. Larger seeded data checks round trips, the
 * inclusive output cap and the stated-size hint. The failing calls checked here return empty data.
 */
#include "base/Compression.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

using namespace ir::base;

namespace {

using Bytes = std::vector<std::uint8_t>;

// "hello" as made by a stock zlib at level 6, in the three wrappings.
const Bytes kZlibHello = {0x78, 0x9C, 0xCB, 0x48, 0xCD, 0xC9, 0xC9, 0x07, 0x00, 0x06, 0x2C, 0x02, 0x15};
// The same deflate body as inside kZlibHello, without its two-byte header and four-byte trailer.
const Bytes kRawHello = {0xCB, 0x48, 0xCD, 0xC9, 0xC9, 0x07, 0x00};
// The deflate body again, behind a 10-byte gzip header and followed by an 8-byte trailer of CRC-32
// and length, both little-endian.
const Bytes kGzipHello = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xCB, 0x48, 0xCD,
                          0xC9, 0xC9, 0x07, 0x00, 0x86, 0xA6, 0x10, 0x36, 0x05, 0x00, 0x00, 0x00};
const Bytes kHello = {'h', 'e', 'l', 'l', 'o'};

struct Stream {
    ZFormat format;
    const Bytes* bytes;
    const char* name;
};

const Stream kStreams[] = {
    {ZFormat::Zlib, &kZlibHello, "zlib"},
    {ZFormat::Raw, &kRawHello, "raw"},
    {ZFormat::Gzip, &kGzipHello, "gzip"},
};

TEST(Compression, InflatesHandMadeStreams) {
    for (const auto& s : kStreams) {
        // The cap of 1024 is far above the 5 output bytes, so only the stream itself can cause an
        // error.
        const auto r = inflateAll(*s.bytes, s.format, 1024);
        EXPECT_EQ(r.error, InflateError::None) << s.name;
        EXPECT_EQ(r.data, kHello) << s.name;
    }
}

TEST(Compression, IgnoresBytesAfterTheStream) {
    for (const auto& s : kStreams) {
        Bytes input = *s.bytes;
        input.insert(input.end(), {'G', 'A', 'R', 'B', 'A', 'G', 'E', 0xFF});
        const auto r = inflateAll(input, s.format, 1024);
        EXPECT_TRUE(r.ok()) << s.name;
        EXPECT_EQ(r.data, kHello) << s.name;
    }
}

TEST(Compression, EveryShortenedStreamIsTruncated) {
    for (const auto& s : kStreams) {
        // Every prefix, the empty one included, must report Truncated with no partial output.
        for (std::size_t len = 0; len < s.bytes->size(); ++len) {
            const auto r = inflateAll(std::span(s.bytes->data(), len), s.format, 1024);
            EXPECT_EQ(r.error, InflateError::Truncated) << s.name << " cut to " << len;
            EXPECT_TRUE(r.data.empty());
        }
    }
}

TEST(Compression, DamagedStreamsAreCorrupt) {
    auto flipped = [](Bytes b, std::size_t i) {
        // Flips the lowest bit of byte i in a copy.
        b[i] ^= 0x01;
        return b;
    };
    const std::vector<std::pair<ZFormat, Bytes>> cases = {
        {ZFormat::Zlib, flipped(kZlibHello, 12)},       // Adler-32 wrong
        {ZFormat::Zlib, flipped(kZlibHello, 1)},        // header check bits wrong
        {ZFormat::Zlib, Bytes{0x78, 0x9C, 0x07, 0x00}}, // block type 3 does not exist
        {ZFormat::Gzip, flipped(kGzipHello, 17)},       // CRC-32 wrong
        {ZFormat::Gzip, flipped(kGzipHello, 21)},       // length wrong
        {ZFormat::Gzip, kZlibHello},                    // not a gzip header
        {ZFormat::Zlib, kGzipHello},                    // not a zlib header
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto r = inflateAll(cases[i].second, cases[i].first, 1024);
        EXPECT_EQ(r.error, InflateError::Corrupt) << "case " << i;
    }
}

TEST(Compression, ZipBombStopsAtTheCap) {
    const Bytes zeros(10u << 20, 0);
    const Bytes bomb = deflateAll(zeros, ZFormat::Zlib);
    // Ten MiB of zeros shrinks below 20000 bytes, a ratio above 500 to 1 that would make an
    // uncapped inflate costly.
    ASSERT_LT(bomb.size(), 20000u);

    const auto capped = inflateAll(bomb, ZFormat::Zlib, 1u << 20);
    EXPECT_EQ(capped.error, InflateError::TooLarge);
    EXPECT_TRUE(capped.data.empty());

    // The cap is an inclusive maximum: one byte short of the 10 MiB is TooLarge, while exactly 10
    // MiB is accepted.
    EXPECT_EQ(inflateAll(bomb, ZFormat::Zlib, zeros.size() - 1).error, InflateError::TooLarge);
    const auto exact = inflateAll(bomb, ZFormat::Zlib, zeros.size());
    EXPECT_TRUE(exact.ok());
    EXPECT_EQ(exact.data.size(), zeros.size());
}

TEST(Compression, CapAtExactSizeIsAllowed) {
    EXPECT_TRUE(inflateAll(kZlibHello, ZFormat::Zlib, 5).ok());
    EXPECT_EQ(inflateAll(kZlibHello, ZFormat::Zlib, 4).error, InflateError::TooLarge);
    // An empty zlib stream inflates to nothing, so even a cap of 0 is met.
    const Bytes emptyStream = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    const auto r = inflateAll(emptyStream, ZFormat::Zlib, 0);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.data.empty());
}

TEST(Compression, DeflateRoundTripsInEveryFormat) {
    std::mt19937 rng(7);
    Bytes data(300000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i % 97 < 60 ? i % 13 : rng()); // partly compressible
    for (const auto& s : kStreams) {
        for (int level : {0, 1, 9}) {
            const Bytes packed = deflateAll(data, s.format, level);
            const auto r = inflateAll(packed, s.format, data.size());
            EXPECT_TRUE(r.ok()) << s.name << " level " << level;
            EXPECT_EQ(r.data, data) << s.name << " level " << level;
        }
        // Empty input must round-trip with a cap of 0 in each format.
        EXPECT_EQ(inflateAll(deflateAll({}, s.format), s.format, 0).error, InflateError::None) << s.name;
    }
    // The zlib wrapping carries the checksum our helper computes.
    const Bytes packed = deflateAll(data, ZFormat::Zlib);
    // The zlib trailer stores Adler-32 big-endian in the last four bytes, so they are assembled
    // high byte first.
    const std::uint32_t trailer = (std::uint32_t{packed[packed.size() - 4]} << 24) |
                                  (std::uint32_t{packed[packed.size() - 3]} << 16) |
                                  (std::uint32_t{packed[packed.size() - 2]} << 8) | packed.back();
    EXPECT_EQ(trailer, adler32Of(data));
}

// The size a container states is only a hint: right, too small, too large or past the cap, the
// bytes and the cap are the same as without it.
TEST(Compression, AStatedSizeChangesNeitherTheBytesNorTheCap) {
    std::mt19937 rng(11);
    Bytes data(200000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i % 7 < 5 ? i % 5 : rng());
    const Bytes packed = deflateAll(data, ZFormat::Zlib);
    // Stated sizes of zero, exact, one, too small, five times too big and 2^40 must all give the
    // same outcome.
    for (const std::size_t stated : {std::size_t{0}, data.size(), std::size_t{1}, data.size() / 3,
                                     data.size() * 5, std::size_t{1} << 40}) {
        SCOPED_TRACE(stated);
        const auto r = inflateAll(packed, ZFormat::Zlib, data.size(), stated);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.data, data);
        EXPECT_EQ(inflateAll(packed, ZFormat::Zlib, data.size() - 1, stated).error, InflateError::TooLarge);
        EXPECT_EQ(
            inflateAll(std::span(packed.data(), packed.size() - 9), ZFormat::Zlib, data.size(), stated).error,
            InflateError::Truncated);
    }
}

// The buffer zlib writes first gives the same bytes and the same refusals as the zero-filled one,
// over several steps of output, with and without a stated size.
TEST(Compression, TheUnfilledBufferInflatesAlike) {
    std::mt19937 rng(5);
    Bytes data(700000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i % 9 < 6 ? i % 3 : rng());
    const Bytes packed = deflateAll(data, ZFormat::Zlib);
    for (const std::size_t stated : {std::size_t{0}, data.size(), std::size_t{1}, data.size() * 5}) {
        SCOPED_TRACE(stated);
        const auto r = inflateToBuffer(packed, ZFormat::Zlib, data.size(), stated);
        ASSERT_TRUE(r.ok());
        EXPECT_TRUE(std::ranges::equal(r.data, data));
        EXPECT_EQ(inflateToBuffer(packed, ZFormat::Zlib, data.size() - 1, stated).error,
                  InflateError::TooLarge);
        EXPECT_EQ(
            inflateToBuffer(std::span(packed.data(), packed.size() - 9), ZFormat::Zlib, data.size(), stated)
                .error,
            InflateError::Truncated);
    }
    Bytes damaged = packed;
    // The byte second from the end lies in the four-byte Adler-32 trailer, so only the check
    // fails.
    damaged[damaged.size() - 2] ^= 0xFF; // the check sum
    const auto r = inflateToBuffer(damaged, ZFormat::Zlib, data.size());
    EXPECT_EQ(r.error, InflateError::Corrupt);
    EXPECT_TRUE(r.data.empty());
    std::stop_source stop;
    // The stop is requested before the call, so inflateToBuffer must report Stopped and hand back
    // nothing.
    stop.request_stop();
    const auto stopped = inflateToBuffer(packed, ZFormat::Zlib, data.size(), 0, stop.get_token());
    EXPECT_EQ(stopped.error, InflateError::Stopped);
    EXPECT_TRUE(stopped.data.empty());
}

// A stated size no input of its length could inflate to (a damaged or hostile header) takes no
// room: the output grows with what the stream really holds.
TEST(Compression, AStatedSizeBeyondTheInputTakesNoRoom) {
    const Bytes data(1000, 7);
    const Bytes packed = deflateAll(data, ZFormat::Zlib);
    const auto r = inflateAll(packed, ZFormat::Zlib, std::size_t{1} << 30, std::size_t{64} << 20);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.data, data);
    // A stated 64 MiB for a small input reserves nothing like it: capacity stays under 1 MiB.
    EXPECT_LT(r.data.capacity(), std::size_t{1} << 20);
}

TEST(Compression, TheHeadOfAStream) {
    const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const Bytes packed = deflateAll(data, ZFormat::Zlib);
    EXPECT_EQ(inflateHead(packed, ZFormat::Zlib, 4), (Bytes{1, 2, 3, 4}));
    // A limit above the 10 bytes returns all 10; with only the two header bytes, nothing comes
    // out.
    EXPECT_EQ(inflateHead(packed, ZFormat::Zlib, 20), data) << "a shorter stream gives what it has";
    EXPECT_EQ(inflateHead(std::span(packed.data(), 2), ZFormat::Zlib, 4), Bytes{});
    EXPECT_EQ(inflateHead(kRawHello, ZFormat::Raw, 2), (Bytes{'h', 'e'}));
}

TEST(Compression, ChecksumsMatchKnownValues) {
    const Bytes digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(crc32Of(digits), 0xCBF43926u);
    EXPECT_EQ(adler32Of(kHello), 0x062C0215u);
    EXPECT_EQ(crc32Of(kHello), 0x3610A686u);
    // With no input, Adler-32 is its start value 1 and CRC-32 is 0.
    EXPECT_EQ(adler32Of({}), 1u);
    EXPECT_EQ(crc32Of({}), 0u);
}

} // namespace
